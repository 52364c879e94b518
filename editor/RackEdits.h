#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/SlotRecords.h"

#include <array>
#include <functional>

// The editor's edits of the whole rack, over the parameter state: the undo snapshot, clear, the dice roll
// and the move of one slot. They write the slots' parameters only, each write one gesture of its own;
// whoever shows the rack refreshes it afterwards.
class RackEdits
{
public:
    explicit RackEdits (juce::AudioProcessorValueTreeState& apvts);

    // Records the rack for undo, replacing any snapshot held.
    void takeSnapshot();

    // Writes the snapshot back as it was taken and lets it go; false, and nothing written, without one.
    bool undo();

    // Lets the snapshot go without writing it.
    void dropSnapshot();

    // Takes a snapshot, then empties every slot; the slots keep their other values.
    void clear();

    // Takes a snapshot, then fills slots 0 to n - 1 with random modules (n from 2 to 6) and empties the
    // rest, every slot unmuted; returns n. The same seed gives the same rack.
    int roll (juce::int64 seed);

    // Moves slot from's values to slot to, shifting the slots between (moveSlotParameters).
    void moveSlot (int from, int to);

    // Told after the snapshot was taken or let go.
    std::function<void()> onSnapshotChanged;

    juce::AudioProcessorValueTreeState& apvts;
    std::array<SlotRecord, numSlots> snapshot {};
    bool hasSnapshot = false;

private:
    void setHasSnapshot (bool held);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackEdits)
};
