/*
 * Rewrites the rack's slots through the parameter state and keeps one snapshot for undo. clear and
 * roll record every slot before their first write, and undo writes that record back and then lets
 * it go, so a second undo does nothing until another snapshot is taken. moveSlot takes no snapshot
 * itself, so a caller that wants the move undoable calls takeSnapshot first. All random values of
 * a roll come from one seeded generator, which makes the order of the draws part of the result.
 */
#include "editor/RackEdits.h"

#include "editor/EditorParameters.h"
#include "editor/ModuleCatalogue.h"

namespace
{
    // A rolled module's amount, p1 or p2 drawn again from a narrower range, for the types that need one.
    struct RollRange
    {
        int type;
        size_t field;       // 0 amount, 1 p1, 2 p2
        float base, span;
    };

    // The new value is base + span * draw with the draw below 1, so a Delay's p2 lands between
    // 0.15 and about 0.55. A type without a row keeps its first draws.
    constexpr RollRange rollRanges[] = {
        { 1, 0, 0.2f, 0.5f },       // Drive
        { 5, 1, 0.0f, 0.6f },       // Filter
        { 6, 2, 0.15f, 0.4f },      // Delay
        { 7, 0, 0.2f, 0.45f },      // Reverb
        { 9, 2, 0.15f, 0.4f },      // Galaxy
        { 12, 1, 0.0f, 0.7f },      // Wah
        { 13, 2, 0.0f, 0.6f },      // Phaser
        { 15, 0, 0.2f, 0.45f },     // Exciter
    };

    const RollRange* findRollRange (int type)
    {
        for (const auto& range : rollRanges)
            if (range.type == type)
                return &range;

        return nullptr;
    }
}

RackEdits::RackEdits (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

void RackEdits::takeSnapshot()
{
    for (int slot = 0; slot < numSlots; ++slot)
        snapshot[(size_t) slot] = readSlotRecord (apvts, slot);

    // Raised after the slots are stored, so a listener that reads the snapshot finds it complete.
    setHasSnapshot (true);
}

bool RackEdits::undo()
{
    if (! hasSnapshot)
        return false;

    for (int slot = 0; slot < numSlots; ++slot)
        writeSlotRecord (apvts, slot, snapshot[(size_t) slot]);

    setHasSnapshot (false);
    return true;
}

void RackEdits::dropSnapshot()
{
    setHasSnapshot (false);
}

void RackEdits::setHasSnapshot (bool held)
{
    hasSnapshot = held;

    // Called even when the flag keeps its value, as in a roll straight after another roll.
    if (onSnapshotChanged != nullptr)
        onSnapshotChanged();
}

void RackEdits::clear()
{
    takeSnapshot();

    for (int slot = 0; slot < numSlots; ++slot)
        editorparams::writeAsGesture (apvts, typeParamId (slot), 0.0f);
}

int RackEdits::roll (juce::int64 seed)
{
    juce::Random random (seed);
    takeSnapshot();

    // The range excludes its end, so the count is 2 to 6.
    const int count = random.nextInt (juce::Range<int> (2, 7));

    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (slot < count)
        {
            // nextInt (16) gives 0 to 15, so the type is 1 to 16 and a filled slot never draws
            // type 0.
            const int type = 1 + random.nextInt (16);
            editorparams::writeClampedAsGesture (apvts, typeParamId (slot), normalisedType (type));

            std::array<float, 3> knobs;
            knobs[0] = 0.25f + 0.55f * random.nextFloat();
            knobs[1] = random.nextFloat();
            knobs[2] = random.nextFloat();

            // Listed types use up one more draw, which shifts all later ones: adding or removing a
            // row changes the rack a given seed produces.
            if (const auto* range = findRollRange (type))
                knobs[range->field] = range->base + range->span * random.nextFloat();

            editorparams::writeClampedAsGesture (apvts, amountParamId (slot), knobs[0]);
            editorparams::writeClampedAsGesture (apvts, p1ParamId (slot), knobs[1]);
            editorparams::writeClampedAsGesture (apvts, p2ParamId (slot), knobs[2]);

            // Every draw is made, so the rest of the roll does not depend on a module's list; the style
            // written is one the column's list shows and the module plays.
            const int draw = getModuleInfo (type).styleRandomisable ? random.nextInt (5) : 0;
            // With three styles in the list, draws 0 to 4 become 0, 1, 2, 2, 2.
            const int style = juce::jmin (draw, (int) getStylePresets (type).size() - 1);
            editorparams::writeClampedAsGesture (apvts, styleParamId (slot), normalisedStyle (style));
        }
        else
        {
            editorparams::writeAsGesture (apvts, typeParamId (slot), 0.0f);
        }

        editorparams::writeAsGesture (apvts, muteParamId (slot), 0.0f);
    }

    return count;
}

void RackEdits::moveSlot (int from, int to)
{
    moveSlotParameters (apvts, from, to);
}
