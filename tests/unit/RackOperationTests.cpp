// The edits of the whole rack (undo snapshot, clear, dice roll, move of a slot) on a real processor's
// parameters, every write observed with its gesture edges; then the editor's root, which offers them
// through its buttons and its drag-to-reorder and keeps the undo button with the snapshot.
#include <gtest/gtest.h>

#include "EditorParameterProbes.h"
#include "ProcessorFixture.h"
#include "editor/ModuleCatalogue.h"
#include "editor/PluginEditor.h"
#include "editor/RackEdits.h"
#include "editor/SlotRecords.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace testsupport;

namespace juce
{
    // Declared by hand so that deliverMessages can pump the framework's queue. Called with true it
    // returns false once nothing is pending, instead of waiting for the next message.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Writes = std::vector<std::pair<juce::String, float>>;
    using Record = std::array<float, 6>;    // type, amount, p1, p2, style, mute
    using Rack = std::array<Record, numSlots>;

    // Reads the normalised values, 0 to 1, through the same id table the tests check writes
    // against, so the field order of Record has to stay that of slotParameterIds. Racks are later
    // compared with exact float equality, which works because a value is read back the way it was
    // stored.
    Rack rackOf (VelmoraFxAudioProcessor& p)
    {
        Rack rack {};
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto ids = slotParameterIds (slot);
            for (size_t field = 0; field < 6; ++field)
                rack[(size_t) slot][field] = p.apvts.getParameter (ids[field])->getValue();
        }
        return rack;
    }

    // The type parameter has 17 steps, so type n is stored as n / 16. Type 7 reads 0.4375, times
    // 16 gives 7. Rounding keeps a small float error from falling to the type below.
    int typeOf (const Record& record)
    {
        return juce::roundToInt (record[0] * 16.0f);
    }

    // Five styles are stored as n / 4, so 0.75 gives style 3.
    int styleOf (const Record& record)
    {
        return juce::roundToInt (record[4] * 4.0f);
    }

    // Six different slots, slot 4 empty with knob values of its own, mutes alternating.
    void setDistinctRack (VelmoraFxAudioProcessor& p)
    {
        for (int slot = 0; slot < numSlots; ++slot)
        {
            // The types come out as 1, 4, 7, 10, 0 and 16, and the knob values rise or fall by a
            // fixed step per slot, so no two slots hold equal records. A value that lands in the
            // wrong slot or field therefore shows in a comparison. The factors keep the values
            // within 0 to 1 up to slot 5.
            setSlot (p, slot, slot == 4 ? 0 : 1 + slot * 3, 0.11f + 0.13f * (float) slot, 0.93f - 0.17f * (float) slot,
                     0.05f + 0.19f * (float) slot, (slot + 3) % 5);
            // Slots 0, 2 and 4 are muted. Rolls have something to unmute, and undo and moves have
            // a mute to carry.
            setNormalised (p, muteParamId (slot), slot % 2 == 0 ? 1.0f : 0.0f);
        }
    }

    // Seeds spread like the clock's ticks: the generator's first draws from small seeds are all small.
    std::vector<juce::int64> spreadSeeds (int count)
    {
        // The fixed seed makes each call return the same list, and a shorter list is the start of
        // a longer one, so a failure can be repeated from the seed it prints.
        juce::Random seeds (7);
        std::vector<juce::int64> result;
        for (int i = 0; i < count; ++i)
            result.push_back (seeds.nextInt64());
        return result;
    }

    // Messages posted to the message thread, delivered as its loop would.
    void deliverMessages()
    {
        // The loop goes on until the queue is empty, so a message posted while another is being
        // handled is delivered as well.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    // The edits alone, over a processor's parameters: no editor.
    class RackEditsTest : public ::testing::Test
    {
    protected:
        // The body runs after the members below have been built, so the processor is ready
        // although it is declared later.
        RackEditsTest() { setDistinctRack (processor); }

        // The log is constructed straight in the caller's variable and records from that moment.
        // Tests create it after setting up the rack, so the setup writes do not count.
        ParameterEventLog logWrites() { return ParameterEventLog (processor.apvts); }

        // Declared before the edits, which refer to its parameter state. Members are destroyed in
        // reverse order, so the edits go first.
        VelmoraFxAudioProcessor processor;
        RackEdits edits { processor.apvts };
    };

    class RackOperations : public ::testing::Test
    {
    protected:
        using Root = VelmoraFxAudioProcessorEditor::Root;

        // Builds the details the framework would pass for a drag of this column: the reorder tag
        // and the column as source. The position stays at the origin, so a test that drops has to
        // set localPosition itself.
        juce::DragAndDropTarget::SourceDetails dragOf (int slot)
        {
            return { moduleReorderDescription, editor->root.columns[(size_t) slot].get(), {} };
        }

        // A point in the rack, at the home centre of a slot.
        juce::Point<int> overSlot (int slot)
        {
            // Taken from the home areas and not from the columns' bounds, so the point stays put
            // while columns slide.
            return editor->root.columnAreas[(size_t) slot].getCentre();
        }

        // True when each column displays the type its slot's parameter holds, is visible and sits
        // exactly on its home area. A column left hidden or displaced by a drag fails it just as a
        // stale type does.
        bool columnsShowTheRack()
        {
            const auto rack = rackOf (processor);
            for (int slot = 0; slot < numSlots; ++slot)
            {
                const auto& column = *editor->root.columns[(size_t) slot];
                if (column.currentType != typeOf (rack[(size_t) slot]) || ! column.isVisible()
                    || column.getBounds() != editor->root.columnAreas[(size_t) slot])
                    return false;
            }
            return true;
        }

        // What the host sees of every parameter the editor can write.
        ParameterEventLog logWrites() { return ParameterEventLog (processor.apvts); }

        VelmoraFxAudioProcessor processor;
        // The editor refers to the processor and has to be destroyed before it, hence the order of
        // the members. It is held by pointer so that a test can close it early. The root reference
        // below dangles after that and must not be used again.
        std::unique_ptr<VelmoraFxAudioProcessorEditor> editor = std::make_unique<VelmoraFxAudioProcessorEditor> (processor);
        Root& root = editor->root;
    };
}

//==============================================================================
TEST_F (RackEditsTest, withoutASnapshotUndoWritesNothing)
{
    const auto before = rackOf (processor);
    auto log = logWrites();

    EXPECT_FALSE (edits.hasSnapshot);
    EXPECT_FALSE (edits.undo());

    // The events include the gesture edges, so an empty gesture without a value would fail here
    // too.
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (rackOf (processor), before);
}

TEST_F (RackEditsTest, rollThenUndoBringsBackEveryValue)
{
    const auto before = rackOf (processor);
    auto log = logWrites();

    // The return value is the number of slots filled. They are the first ones of the rack, and the
    // remaining slots are emptied.
    const int count = edits.roll (12345);
    EXPECT_TRUE (edits.hasSnapshot);
    EXPECT_NE (rackOf (processor), before);

    EXPECT_TRUE (edits.undo());
    EXPECT_EQ (rackOf (processor), before) << "types, knobs, styles, mutes and the emptied slots";
    EXPECT_FALSE (edits.hasSnapshot);

    // The undo writes the 36 stored values back in rack order, each in a gesture of its own.
    const auto writes = log.writes();
    // A filled slot takes six writes, an emptied one two, and the undo adds 36. With 3 filled
    // slots that is 18 + 6 + 36 = 60.
    ASSERT_EQ (writes.size(), (size_t) (count * 6 + (numSlots - count) * 2 + 36));
    for (int slot = 0; slot < numSlots; ++slot)
        for (size_t field = 0; field < 6; ++field)
        {
            // The undo's writes are the last 36 of the log. Slot 2, field 3 is entry 2 * 6 + 3 =
            // 15 of that tail.
            const auto& write = writes[writes.size() - 36 + (size_t) slot * 6 + field];
            EXPECT_EQ (write.first, slotParameterIds (slot)[field]);
            EXPECT_EQ (write.second, before[(size_t) slot][field]);
        }
    EXPECT_TRUE (log.writesAreCompleteGestures());

    // A second undo has nothing left.
    const auto events = log.events.size();
    // The first undo used the snapshot up, so this one reports false and leaves the event count as
    // it was.
    EXPECT_FALSE (edits.undo());
    EXPECT_EQ (log.events.size(), events);
}

TEST_F (RackEditsTest, undoAfterTwoRollsGoesBackOneRollOnly)
{
    edits.roll (1);
    const auto afterFirst = rackOf (processor);
    // The second roll replaces the snapshot with the rack as the first roll left it. There is one
    // level of undo, so the original rack can no longer be reached.
    edits.roll (2);
    ASSERT_NE (rackOf (processor), afterFirst);

    edits.undo();
    EXPECT_EQ (rackOf (processor), afterFirst);
}

TEST_F (RackEditsTest, clearEmptiesEverySlotAndUndoBringsTheModulesBack)
{
    const auto before = rackOf (processor);
    auto log = logWrites();

    edits.clear();
    EXPECT_TRUE (edits.hasSnapshot);

    Writes expected;
    for (int slot = 0; slot < numSlots; ++slot)
        expected.emplace_back (typeParamId (slot), 0.0f);
    EXPECT_EQ (log.writes(), expected) << "only the types are written";
    EXPECT_TRUE (log.writesAreCompleteGestures());

    // Clearing sets the types to zero and leaves knobs, styles and mutes alone, so the expected
    // rack is the old one with field 0 zeroed.
    auto cleared = before;
    for (auto& record : cleared)
        record[0] = 0.0f;
    EXPECT_EQ (rackOf (processor), cleared);

    edits.undo();
    EXPECT_EQ (rackOf (processor), before);
}

TEST_F (RackEditsTest, theSnapshotsChangesAreTold)
{
    std::vector<bool> told;
    // The callback reads the flag while it is being called, so the test also requires the flag to
    // be up to date before the listener hears of it.
    edits.onSnapshotChanged = [&] { told.push_back (edits.hasSnapshot); };

    edits.roll (3);
    edits.clear();
    edits.undo();
    edits.takeSnapshot();
    edits.dropSnapshot();
    EXPECT_FALSE (edits.undo());

    // Roll and clear each tell true, the second although a snapshot was already held. Undo tells
    // false, taking one tells true and dropping it tells false. The last undo finds nothing and
    // tells nothing, so there are five entries and not six.
    EXPECT_EQ (told, (std::vector<bool> { true, true, false, true, false }));
}

TEST_F (RackEditsTest, aRollIsRepeatableFromItsSeed)
{
    for (const auto seed : spreadSeeds (5))
    {
        std::array<Writes, 2> writes;
        std::array<int, 2> counts {};

        for (size_t run = 0; run < 2; ++run)
        {
            // Both runs start from the same rack, and each has a log of its own that ends with the
            // iteration, so the two lists cover one roll each.
            setDistinctRack (processor);
            auto log = logWrites();
            counts[run] = edits.roll (seed);
            writes[run] = log.writes();
        }

        EXPECT_EQ (counts[0], counts[1]) << seed;
        EXPECT_EQ (writes[0], writes[1]) << seed;
    }

    // Different seeds give different racks.
    std::set<Rack> racks;
    for (const auto seed : spreadSeeds (40))
    {
        edits.roll (seed);
        racks.insert (rackOf (processor));
    }
    // Nearly all of the 40 seeds must lead to a rack of their own. Two coincidences are tolerated.
    EXPECT_GE (racks.size(), 38u);
}

TEST_F (RackEditsTest, aRollTakesTheGeneratorsDrawsInOrderSlotBySlot)
{
    // With the framework's generator on the same seed: the count, then per rolled slot its type, amount,
    // p1 and p2, one more draw where the type narrows one of them, and its style draw where the module
    // reads the style, kept even when the style is held to the module's list.
    for (const auto seed : spreadSeeds (200))
    {
        auto log = logWrites();
        const int count = edits.roll (seed);
        const auto writes = log.writes();

        juce::Random random (seed);
        // The count is the generator's first draw: nextInt (5) gives 0 to 4, so 2 to 6 slots are
        // filled. A draw added or removed before this point would shift everything that follows.
        ASSERT_EQ (count, 2 + random.nextInt (5)) << seed;

        for (int slot = 0; slot < count; ++slot)
        {
            // Filled slots come first with six writes each, so slot 2 starts at write 12. Emptied
            // slots write less, but they lie behind these and do not disturb the index.
            const auto* slotWrites = &writes[(size_t) slot * 6];
            const int type = 1 + random.nextInt (16);
            ASSERT_EQ (slotWrites[0].second, (float) type / 16.0f) << seed << " slot " << slot;

            // A braced list is evaluated from left to right, so the three draws are taken in the
            // order amount, p1, p2. As arguments of an ordinary function call their order would be
            // unspecified.
            const std::array<float, 3> knobs { 0.25f + 0.55f * random.nextFloat(), random.nextFloat(), random.nextFloat() };
            int drawnAgain = 0;
            // A knob that differs from the predicted value was drawn again into the type's
            // narrower range. The test does not need to know which knob that is, just that there
            // is at most one.
            for (size_t k = 0; k < knobs.size(); ++k)
                drawnAgain += slotWrites[1 + k].second != knobs[k] ? 1 : 0;
            ASSERT_LE (drawnAgain, 1) << seed << " slot " << slot;
            // The replacement value took one more draw, which has to be consumed here as well, or
            // the style and all later slots would be compared against the wrong numbers.
            if (drawnAgain == 1)
                random.nextFloat();

            // The draw happens just for modules that read the style. For the others the generator
            // must not advance, and the expected style is 0.
            const int style = getModuleInfo (type).styleRandomisable ? random.nextInt (5) : 0;
            const int listed = (int) getStylePresets (type).size();
            // A style beyond the module's list becomes its last entry: a draw of 4 with three
            // listed styles gives 2, stored as 2 / 4 = 0.5.
            ASSERT_EQ (slotWrites[4].second, (float) juce::jmin (style, listed - 1) / 4.0f) << seed << " slot " << slot;
        }
    }
}

TEST_F (RackEditsTest, everyRollFollowsTheRules)
{
    std::set<int> counts;
    std::map<std::pair<int, size_t>, juce::Range<float>> seen;    // (type, field) -> values seen
    std::set<std::pair<int, int>> styles;                           // (type, style) seen

    for (const auto seed : spreadSeeds (600))
    {
        // Each roll starts from the same rack with its muted slots and known knob values, so the
        // checks on emptied slots compare with the setup and not with an earlier roll.
        setDistinctRack (processor);
        const auto before = rackOf (processor);
        auto log = logWrites();

        const int count = edits.roll (seed);
        counts.insert (count);
        ASSERT_GE (count, 2);
        ASSERT_LE (count, 6);

        // Slot by slot: a rolled slot writes type, amount, p1, p2, style and mute, an emptied one its type
        // and mute, each as a gesture of its own.
        Writes order;
        // The expected ids are paired with the value 0, and the logged values are zeroed below, so
        // the comparison covers the order and number of writes alone.
        for (int slot = 0; slot < numSlots; ++slot)
            for (size_t field : slot < count ? std::vector<size_t> { 0, 1, 2, 3, 4, 5 } : std::vector<size_t> { 0, 5 })
                order.emplace_back (slotParameterIds (slot)[field], 0.0f);
        auto written = log.writes();
        for (auto& write : written)
            write.second = 0.0f;
        EXPECT_EQ (written, order);
        EXPECT_TRUE (log.writesAreCompleteGestures());

        const auto rack = rackOf (processor);
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto& record = rack[(size_t) slot];
            const int type = typeOf (record);
            // This holds for emptied slots too: slot 4 starts muted and empty, and is unmuted even
            // when the roll does not fill it.
            EXPECT_EQ (record[5], 0.0f) << "every slot ends unmuted";

            if (slot >= count)
            {
                EXPECT_EQ (type, 0);
                for (size_t field = 1; field < 5; ++field)
                    EXPECT_EQ (record[field], before[(size_t) slot][field]) << "an emptied slot keeps its knobs";
                continue;
            }

            ASSERT_GE (type, 1);
            ASSERT_LE (type, 16);

            for (size_t field = 1; field < 4; ++field)
            {
                const auto value = record[field];
                const auto found = seen.find ({ type, field });
                // The first value starts a range of zero length. Joining it to a default range,
                // which is 0 to 0, would pull the low end down to 0 and break the check of the
                // lower limits.
                seen[{ type, field }] = found == seen.end() ? juce::Range<float> (value, value)
                                                             : found->second.getUnionWith (value);
            }

            // A knob-preset type holds style 0; any other a style its list shows.
            const int style = styleOf (record);
            if (! getModuleInfo (type).styleRandomisable)
            {
                EXPECT_EQ (style, 0) << type;
            }
            EXPECT_LT (style, (int) getStylePresets (type).size()) << type;
            styles.insert ({ type, style });
        }
    }

    // With 600 seeds each possible count has to turn up at least once.
    EXPECT_EQ (counts, (std::set<int> { 2, 3, 4, 5, 6 }));

    // Each knob spans its range: the narrower ones where a type draws its value again, else amount
    // 0.25 .. 0.8 and p1, p2 the whole 0 .. 1.
    struct Span { int type; size_t field; float low, high; };
    // Each entry reads type, field, low, high, where field 1 is the amount, 2 is p1 and 3 is p2.
    // The first one says that type 1 keeps its amount within 0.2 and 0.7.
    std::vector<Span> spans { { 1, 1, 0.2f, 0.7f },   { 7, 1, 0.2f, 0.65f },  { 15, 1, 0.2f, 0.65f },
                              { 5, 2, 0.0f, 0.6f },   { 12, 2, 0.0f, 0.7f },  { 6, 3, 0.15f, 0.55f },
                              { 9, 3, 0.15f, 0.55f }, { 13, 3, 0.0f, 0.6f } };
    // Fills in the usual range for each pair of type and knob not listed above, so that all 48
    // pairs are checked.
    for (int type = 1; type <= 16; ++type)
        for (size_t field = 1; field < 4; ++field)
            if (std::none_of (spans.begin(), spans.end(), [&] (const Span& s) { return s.type == type && s.field == field; }))
                spans.push_back ({ type, field, field == 1 ? 0.25f : 0.0f, field == 1 ? 0.8f : 1.0f });

    for (const auto& span : spans)
    {
        // A pair that was never seen yields the default range 0 to 0, whose upper end then fails
        // the last check below, so a type that no roll picks does not go unnoticed.
        const auto range = seen[{ span.type, span.field }];
        // The values seen must come within a tenth of the range's width of both ends. For an
        // amount of 0.25 to 0.8 that is 0.055, so the lowest has to be below 0.305 and the highest
        // above 0.745.
        const float margin = 0.1f * (span.high - span.low);
        EXPECT_GE (range.getStart(), span.low) << span.type << " field " << span.field;
        EXPECT_LE (range.getEnd(), span.high) << span.type << " field " << span.field;
        EXPECT_LT (range.getStart(), span.low + margin) << span.type << " field " << span.field;
        EXPECT_GT (range.getEnd(), span.high - margin) << span.type << " field " << span.field;
    }

    // Every style a style-reading module lists comes up, its last entry included.
    for (int type = 1; type <= 16; ++type)
    {
        if (! getModuleInfo (type).styleRandomisable)
            continue;

        // Since larger draws are held to the last entry, a list shorter than five still has to
        // show each of its styles, and none is out of reach.
        for (int style = 0; style < (int) getStylePresets (type).size(); ++style)
            EXPECT_EQ (styles.count ({ type, style }), 1u) << type << " style " << style;
    }
}

//==============================================================================
TEST_F (RackOperations, aFreshEditorHasNothingToUndo)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);
    auto log = logWrites();

    EXPECT_FALSE (root.undoButton.enabled);
    // Called directly, past the disabled button, to show that the operation itself also does
    // nothing without a snapshot.
    root.undoDiceRoll();

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (rackOf (processor), before);
}

TEST_F (RackOperations, theUndoButtonFollowsTheSnapshotAndTheColumnsTheRack)
{
    setDistinctRack (processor);

    // The rolls follow each other without an undo, so the snapshot is replaced each time and the
    // button must stay enabled throughout.
    for (const auto seed : spreadSeeds (50))
    {
        root.randomizeRack (seed);
        EXPECT_TRUE (root.undoButton.enabled);
        EXPECT_TRUE (columnsShowTheRack());

        // Each style-reading column shows its slot's style as the selected entry.
        const auto rack = rackOf (processor);
        for (int slot = 0; slot < numSlots; ++slot)
        {
            if (getModuleInfo (typeOf (rack[(size_t) slot])).styleRandomisable)
            {
                // Combo box ids start at 1, because 0 means that nothing is selected. Style 0 is
                // therefore entry 1.
                EXPECT_EQ (root.columns[(size_t) slot]->styleBox.getSelectedId(), styleOf (rack[(size_t) slot]) + 1);
            }
        }
    }

    // Returns to the rack of the roll before the last one, and the columns have to follow without
    // waiting for a timer.
    root.undoDiceRoll();
    EXPECT_FALSE (root.undoButton.enabled);
    EXPECT_TRUE (columnsShowTheRack());

    root.clearAllModules();
    EXPECT_TRUE (root.undoButton.enabled);
    EXPECT_TRUE (columnsShowTheRack());

    root.undoDiceRoll();
    EXPECT_FALSE (root.undoButton.enabled);
    EXPECT_TRUE (columnsShowTheRack());
}

TEST_F (RackOperations, theButtonsReachTheOperations)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);

    // The callbacks are called directly, so each operation has finished when the call returns. The
    // button passes no seed here, so just the range of the count can be checked.
    const int count = root.diceButton.onRoll();
    EXPECT_GE (count, 2);
    EXPECT_LE (count, 6);
    EXPECT_TRUE (root.undoButton.enabled);

    root.undoButton.onClick();
    EXPECT_EQ (rackOf (processor), before);

    root.clearButton.onClick();
    for (const auto& record : rackOf (processor))
        EXPECT_EQ (record[0], 0.0f);
}

TEST_F (RackOperations, aChangeOfProgramDropsTheSnapshot)
{
    setDistinctRack (processor);
    juce::MemoryBlock state;
    // Saved before any roll, so restoring it later really changes a rolled rack.
    processor.getStateInformation (state);

    struct Way { const char* what; std::function<void()> change; };
    const Way ways[] {
        { "the preset bar's next button", [this] { root.toolbar.nextButton.onClick(); } },
        { "the preset menu", [this] { root.toolbar.makePresetMenuHandler() (8); } },
        { "the host", [this] { processor.setCurrentProgram (12); } },
        { "the host reloading the current program", [this] { processor.setCurrentProgram (processor.getCurrentProgram()); } },
        { "a state restore", [&] { processor.setStateInformation (state.getData(), (int) state.getSize()); } },
    };

    for (const auto& way : ways)
    {
        // Undo asked at once, before the processor's notice has arrived, writes nothing.
        root.randomizeRack (77);
        ASSERT_TRUE (root.undoButton.enabled) << way.what;
        way.change();
        // Read after the change and before the undo. The log below starts later still, so the
        // writes of the change itself are not counted as the undo's.
        const auto changed = rackOf (processor);

        auto log = logWrites();
        // The processor's notice still waits in the message queue at this point, so the undo has
        // to find out by itself that the snapshot is out of date.
        root.undoDiceRoll();
        EXPECT_TRUE (log.events.empty()) << way.what;
        EXPECT_EQ (rackOf (processor), changed) << way.what;
        EXPECT_FALSE (root.rackEdits.hasSnapshot) << way.what;
        EXPECT_FALSE (root.undoButton.enabled) << way.what;

        // The notice alone disables the button.
        root.randomizeRack (78);
        way.change();
        // No undo is asked for this time. Delivering the queued notice must be enough to drop the
        // snapshot.
        deliverMessages();
        EXPECT_FALSE (root.rackEdits.hasSnapshot) << way.what;
        EXPECT_FALSE (root.undoButton.enabled) << way.what;
    }

    // A roll made after the change, before its notice arrives, keeps its own snapshot.
    processor.setCurrentProgram (3);
    const auto loaded = rackOf (processor);
    root.randomizeRack (79);
    deliverMessages();
    ASSERT_TRUE (root.undoButton.enabled);
    root.undoDiceRoll();
    EXPECT_EQ (rackOf (processor), loaded);
}

//==============================================================================
TEST_F (RackEditsTest, movingASlotShiftsTheOthersAndTakesItsMuteAlong)
{
    // The string names the old slot that ends up at each position, with A for slot 0. Moving 1 to
    // 4 gives ACDEBF: C, D and E each step one place left and B lands at position 4.
    struct Case { int from, to; const char* order; };

    for (const auto& c : { Case { 1, 4, "ACDEBF" }, Case { 4, 1, "AEBCDF" }, Case { 0, 5, "BCDEFA" },
                           Case { 5, 0, "FABCDE" }, Case { 2, 3, "ABDCEF" } })
    {
        // The rack is set up again for each case, so the letters refer to the same starting order.
        setDistinctRack (processor);
        const auto before = rackOf (processor);
        auto log = logWrites();

        edits.moveSlot (c.from, c.to);

        const auto after = rackOf (processor);
        for (int slot = 0; slot < numSlots; ++slot)
            EXPECT_EQ (after[(size_t) slot], before[(size_t) (c.order[slot] - 'A')]) << c.from << " to " << c.to;

        // All 36 values, slot by slot in field order, each a complete gesture.
        const auto writes = log.writes();
        // A move rewrites the whole rack, even from 2 to 3 where four slots keep their values.
        ASSERT_EQ (writes.size(), 36u);
        for (size_t i = 0; i < 36; ++i)
        {
            // Entry 14 belongs to slot 14 / 6 = 2 and field 14 % 6 = 2. The cast applies to i
            // before the division.
            EXPECT_EQ (writes[i].first, slotParameterIds ((int) i / 6)[i % 6]);
            EXPECT_EQ (writes[i].second, after[i / 6][i % 6]);
        }
        EXPECT_TRUE (log.writesAreCompleteGestures());
    }
}

TEST_F (RackEditsTest, aMoveWithEqualOrOutOfRangeSlotsWritesNothing)
{
    setDistinctRack (processor);
    auto log = logWrites();

    // Valid slots are 0 to 5, so 6 is the first one past the end. The last pair is both equal and
    // out of range.
    for (const auto& [from, to] : { std::pair (2, 2), std::pair (-1, 3), std::pair (3, -1), std::pair (6, 0),
                                    std::pair (0, 6), std::pair (100, 100) })
        edits.moveSlot (from, to);

    EXPECT_TRUE (log.events.empty());
}

TEST_F (RackOperations, theNearestHomeCentreTracksTheDrag)
{
    // The home centres are 193 apart, at 106, 299 and so on up to 1071. The first two meet at
    // 202.5, so 202 belongs to slot 0 and 203 to slot 1. Positions beyond either end go to the
    // outermost slot.
    for (const auto& [x, slot] : { std::pair (-500, 0), std::pair (106, 0), std::pair (202, 0), std::pair (203, 1),
                                   std::pair (299, 1), std::pair (974, 4), std::pair (975, 5), std::pair (5000, 5) })
        EXPECT_EQ (root.nearestSlot (x), slot) << x;
}

TEST_F (RackOperations, theOtherColumnsSlideAsideToLeaveTheTargetOpen)
{
    setDistinctRack (processor);
    root.dragOperationStarted (dragOf (1));
    EXPECT_TRUE (root.dragging);
    EXPECT_FALSE (root.columns[1]->isVisible());
    EXPECT_TRUE (root.isTimerRunning());

    root.animateColumnsForDrag (4);
    auto& animator = juce::Desktop::getInstance().getAnimator();

    // Finishing every slide at once shows where it was heading.
    const std::array<int, numSlots> homes { 0, -1, 1, 2, 3, 5 };
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto* column = root.columns[(size_t) slot].get();
        EXPECT_EQ (animator.isAnimating (column), homes[(size_t) slot] >= 0) << slot;
        // Passing true moves the column to its destination at once, so the bounds can be checked
        // without waiting for the slide.
        animator.cancelAnimation (column, true);

        if (homes[(size_t) slot] >= 0)
        {
            EXPECT_EQ (column->getBounds(), root.columnAreas[(size_t) homes[(size_t) slot]]) << slot;
        }
    }

    // The animator is shared by the whole desktop, so the drag is ended here to leave nothing
    // behind for the next test.
    root.dragOperationEnded (dragOf (1));
}

TEST_F (RackOperations, theDropMovesTheSlotAndPutsTheColumnsBack)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);

    root.dragOperationStarted (dragOf (1));
    // The columns had made room at slot 2, but the release is over slot 4. The place of the drop
    // decides, not the last slide.
    root.animateColumnsForDrag (2);

    // Released over slot 4: the move is made and shown at the release.
    auto log = logWrites();
    auto drop = dragOf (1);
    drop.localPosition = overSlot (4);
    root.itemDropped (drop);

    const auto after = rackOf (processor);
    for (int slot = 0; slot < numSlots; ++slot)
        EXPECT_EQ (after[(size_t) slot], before[(size_t) ("ACDEBF"[slot] - 'A')]) << slot;
    EXPECT_TRUE (log.writesAreCompleteGestures());

    // The columns are back home, all shown, with their slots' new contents; the drag state is idle.
    EXPECT_TRUE (columnsShowTheRack());
    // Without an argument this asks about any component at all, so one forgotten slide would be
    // enough to fail.
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating());
    EXPECT_FALSE (root.isTimerRunning());
    EXPECT_FALSE (root.dragging);
    EXPECT_EQ (root.dragFromSlot, -1);
    EXPECT_EQ (root.dragTargetSlot, -1);

    // The framework's end of the drag, when its image has gone, has nothing left to do.
    const auto events = log.events.size();
    // The end arrives after the drop has already put everything back, so it has to tolerate an
    // idle state and must not move the slot a second time.
    root.dragOperationEnded (dragOf (1));
    EXPECT_EQ (log.events.size(), events);
    EXPECT_TRUE (columnsShowTheRack());
}

TEST_F (RackOperations, aDropOnAColumnReachesTheRootInItsCoordinates)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);
    root.dragOperationStarted (dragOf (0));

    // Near column 3's left edge: x 605 in the root, nearer slot 3's centre (685) than slot 2's (492).
    auto drop = dragOf (0);
    // Relative to column 3, whose left edge is at 595. Had the 10 reached the root unconverted, it
    // would lie left of the rack and nothing would move.
    drop.localPosition = { 10, 200 };
    root.columns[3]->itemDropped (drop);

    const auto after = rackOf (processor);
    for (int slot = 0; slot < numSlots; ++slot)
        EXPECT_EQ (after[(size_t) slot], before[(size_t) ("BCDAEF"[slot] - 'A')]) << slot;
    root.dragOperationEnded (dragOf (0));
}

TEST_F (RackOperations, aDragThatEndsWithoutADropInTheRackMovesNothing)
{
    struct Case { const char* what; bool drop; juce::Point<int> at; };
    setDistinctRack (processor);
    const auto before = rackOf (processor);
    // No operation refreshes the columns in this test, so they would still show the types from
    // before setDistinctRack and columnsShowTheRack would fail for that reason.
    for (auto& column : root.columns)
        column->refresh (false);    // as its timer would

    for (const auto& c : { Case { "cancelled (no drop)", false, {} },
                           Case { "released above the rack", true, { 685, 100 } },
                           Case { "released below the rack", true, { 685, 555 } },
                           Case { "released left of the rack", true, { 10, 300 } },
                           Case { "released onto its own slot", true, { 299, 300 } } })
    {
        auto log = logWrites();
        root.dragOperationStarted (dragOf (1));

        // The pointer had been tracked to slot 3 and the columns had slid.
        root.dragTargetSlot = 3;
        root.animateColumnsForDrag (3);

        // The point is in the root's coordinates. The first two releases have slot 3's x, 685, so
        // their height alone rules them out.
        if (c.drop)
            root.handleModuleDrop (c.at);

        root.dragOperationEnded (dragOf (1));

        EXPECT_TRUE (log.events.empty()) << c.what;
        EXPECT_EQ (rackOf (processor), before) << c.what;
        EXPECT_TRUE (columnsShowTheRack()) << c.what;
        EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating()) << c.what;
    }
}

TEST_F (RackOperations, dropsAndEndsOutsideAColumnDragAreIgnored)
{
    setDistinctRack (processor);
    auto log = logWrites();

    // Not a column: the drag state stays idle.
    root.dragOperationStarted ({ moduleReorderDescription, &root.toolbar, {} });
    EXPECT_FALSE (root.dragging);
    EXPECT_FALSE (root.isTimerRunning());

    // With no drag in progress, a drop over a valid slot, an end and a request to slide must each
    // leave the parameters and the columns alone.
    root.handleModuleDrop (overSlot (3));
    root.dragOperationEnded (dragOf (0));
    root.animateColumnsForDrag (2);

    EXPECT_TRUE (log.events.empty());
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating());
    EXPECT_EQ (root.dragTargetSlot, -1);

    EXPECT_TRUE (root.isInterestedInDragSource (dragOf (0)));
    // Here the source is a real column but the tag is foreign, so the description alone is enough
    // to refuse it.
    EXPECT_FALSE (root.isInterestedInDragSource ({ "somethingElse", root.columns[0].get(), {} }));
}

TEST_F (RackOperations, closingTheEditorMidDragLeavesNothingRunning)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);
    // The animator belongs to the desktop and outlives the editor, so it can still be asked after
    // the reset.
    auto& animator = juce::Desktop::getInstance().getAnimator();

    root.dragOperationStarted (dragOf (2));
    root.animateColumnsForDrag (0);
    // Makes sure that slides are really under way, as the check after the reset would prove
    // nothing otherwise.
    ASSERT_TRUE (animator.isAnimating());

    editor.reset();

    EXPECT_FALSE (animator.isAnimating()) << "no slide is left pointing at a deleted column";
    EXPECT_EQ (rackOf (processor), before);
}

TEST_F (RackOperations, closingTheEditorBetweenTheDropAndTheEndStillMoves)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);

    root.dragOperationStarted (dragOf (0));
    // The move is made during the drop itself. Closing the editor before the framework reports the
    // end of the drag therefore loses nothing.
    root.handleModuleDrop (overSlot (5));
    editor.reset();

    const auto after = rackOf (processor);
    for (int slot = 0; slot < numSlots; ++slot)
        EXPECT_EQ (after[(size_t) slot], before[(size_t) ("BCDEFA"[slot] - 'A')]) << slot;
}

TEST_F (RackOperations, aDragInOneEditorLeavesAnotherEditorsSlidesAlone)
{
    VelmoraFxAudioProcessor otherProcessor;
    VelmoraFxAudioProcessorEditor other (otherProcessor);
    auto& animator = juce::Desktop::getInstance().getAnimator();

    // Written out because dragOf points at the columns of the fixture's own editor.
    other.root.dragOperationStarted ({ moduleReorderDescription, other.root.columns[0].get(), {} });
    other.root.animateColumnsForDrag (3);

    root.dragOperationStarted (dragOf (1));
    root.animateColumnsForDrag (4);
    // Ending this drag may stop the slides of its own columns alone. Cancelling everything in the
    // shared animator would freeze the other editor's columns halfway.
    root.dragOperationEnded (dragOf (1));

    // Starts at 1 because column 0 is the one being dragged in the other editor and does not
    // slide.
    for (int slot = 1; slot < numSlots; ++slot)
        EXPECT_TRUE (animator.isAnimating (other.root.columns[(size_t) slot].get())) << slot;

    other.root.dragOperationEnded ({ moduleReorderDescription, other.root.columns[0].get(), {} });
    EXPECT_FALSE (animator.isAnimating());
}
