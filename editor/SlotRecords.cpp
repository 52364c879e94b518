/*
 * Treats a slot as six floats, so whole slots can be stored and reordered without naming each
 * parameter. slotParameterIds sets the field order for reading and writing alike; changing it in
 * one place keeps both in step, but code that indexes a record must follow.
 */
#include "editor/SlotRecords.h"

#include "editor/EditorParameters.h"

#include <algorithm>

std::array<juce::String, 6> slotParameterIds (int slot)
{
    return { typeParamId (slot), amountParamId (slot), p1ParamId (slot),
             p2ParamId (slot), styleParamId (slot), muteParamId (slot) };
}

SlotRecord readSlotRecord (juce::AudioProcessorValueTreeState& apvts, int slot)
{
    const auto ids = slotParameterIds (slot);
    SlotRecord record {};

    for (size_t field = 0; field < record.size(); ++field)
        record[field] = editorparams::read (apvts, ids[field]);

    return record;
}

void writeSlotRecord (juce::AudioProcessorValueTreeState& apvts, int slot, const SlotRecord& record)
{
    const auto ids = slotParameterIds (slot);

    for (size_t field = 0; field < record.size(); ++field)
        editorparams::writeAsGesture (apvts, ids[field], record[field]);
}

void moveSlotParameters (juce::AudioProcessorValueTreeState& apvts, int from, int to)
{
    if (from == to || ! juce::isPositiveAndBelow (from, numSlots) || ! juce::isPositiveAndBelow (to, numSlots))
        return;

    std::array<SlotRecord, numSlots> records;
    for (int slot = 0; slot < numSlots; ++slot)
        records[(size_t) slot] = readSlotRecord (apvts, slot);

    // Rotating the span between the two positions by one takes the record out and closes the gap.
    const auto first = records.begin();
    // With slots A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C.
    if (from < to)
        std::rotate (first + from, first + from + 1, first + to + 1);
    else
        std::rotate (first + to, first + from, first + from + 1);

    // Writing starts only after every slot was read, so no record is overwritten before it is
    // copied.
    for (int slot = 0; slot < numSlots; ++slot)
        writeSlotRecord (apvts, slot, records[(size_t) slot]);
}
