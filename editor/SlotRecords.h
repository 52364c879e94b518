#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/Parameters.h"

#include <array>

// One slot's six parameter values, normalised, in the order type, amount, p1, p2, style, mute: what the
// undo snapshot keeps of a slot and what a reorder moves.
using SlotRecord = std::array<float, 6>;

// The IDs of a slot's six parameters, in the record's order.
std::array<juce::String, 6> slotParameterIds (int slot);

// The slot's current values (0 for a missing parameter).
SlotRecord readSlotRecord (juce::AudioProcessorValueTreeState& apvts, int slot);

// Writes the values back as they are, in the record's order, each as one gesture; a missing parameter
// is skipped.
void writeSlotRecord (juce::AudioProcessorValueTreeState& apvts, int slot, const SlotRecord& record);

// Moves slot from's record to position to, shifting the slots between by one toward the gap it left,
// and writes all six slots back in rack order. Equal or out-of-range indexes do nothing.
void moveSlotParameters (juce::AudioProcessorValueTreeState& apvts, int from, int to);
