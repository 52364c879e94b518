// The rack operations of the editor's root: undo snapshot, clear, dice roll and drag-to-reorder, on a real
// processor with a real editor; every write observed with its gesture edges.
#include <gtest/gtest.h>

#include "EditorParameterProbes.h"
#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"
#include "editor/SlotRecords.h"

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace testsupport;

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Writes = std::vector<std::pair<juce::String, float>>;
    using Record = std::array<float, 6>;    // type, amount, p1, p2, style, mute
    using Rack = std::array<Record, numSlots>;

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

    int typeOf (const Record& record)
    {
        return juce::roundToInt (record[0] * 16.0f);
    }

    // Six different slots, slot 4 empty with knob values of its own, mutes alternating.
    void setDistinctRack (VelmoraFxAudioProcessor& p)
    {
        for (int slot = 0; slot < numSlots; ++slot)
        {
            setSlot (p, slot, slot == 4 ? 0 : 1 + slot * 3, 0.11f + 0.13f * (float) slot, 0.93f - 0.17f * (float) slot,
                     0.05f + 0.19f * (float) slot, (slot + 3) % 5);
            setNormalised (p, muteParamId (slot), slot % 2 == 0 ? 1.0f : 0.0f);
        }
    }

    // The framework's generator, written out: a 48-bit linear congruential step, the 32 bits above the
    // lowest 16 as the draw. A seed is taken as it is.
    struct ReferenceRandom
    {
        explicit ReferenceRandom (juce::int64 s) : seed ((juce::uint64) s) {}

        juce::uint32 draw()
        {
            seed = (seed * 25214903917ull + 11) & ((1ull << 48) - 1);
            return (juce::uint32) (seed >> 16);
        }

        int nextInt (int bound) { return (int) (((juce::uint64) draw() * (juce::uint64) bound) >> 32); }

        float nextFloat()
        {
            const float f = (float) draw() / 4294967296.0f;
            return f == 1.0f ? 1.0f - 1.0f / 8388608.0f : f;
        }

        juce::uint64 seed;
    };

    // The writes a roll with this seed makes, computed from the generator and the tables of ranges.
    Writes expectedRoll (juce::int64 seed, int& count)
    {
        ReferenceRandom random (seed);
        count = 2 + random.nextInt (5);
        Writes writes;

        for (int slot = 0; slot < numSlots; ++slot)
        {
            if (slot < count)
            {
                const int type = 1 + random.nextInt (16);
                writes.emplace_back (typeParamId (slot), (float) type / 16.0f);

                float amount = 0.25f + 0.55f * random.nextFloat();
                float p1 = random.nextFloat();
                float p2 = random.nextFloat();

                switch (type)
                {
                    case 1:  amount = 0.2f + 0.5f * random.nextFloat(); break;
                    case 5:  p1 = 0.6f * random.nextFloat(); break;
                    case 6:  p2 = 0.15f + 0.4f * random.nextFloat(); break;
                    case 7:  amount = 0.2f + 0.45f * random.nextFloat(); break;
                    case 9:  p2 = 0.15f + 0.4f * random.nextFloat(); break;
                    case 12: p1 = 0.7f * random.nextFloat(); break;
                    case 13: p2 = 0.6f * random.nextFloat(); break;
                    case 15: amount = 0.2f + 0.45f * random.nextFloat(); break;
                    default: break;
                }

                writes.emplace_back (amountParamId (slot), amount);
                writes.emplace_back (p1ParamId (slot), p1);
                writes.emplace_back (p2ParamId (slot), p2);

                const bool knobPresetType = type == 3 || type == 4 || type == 6 || type == 8;
                const int draw = knobPresetType ? 0 : random.nextInt (5);
                const int entries = (int) getStylePresets (type).size();
                writes.emplace_back (styleParamId (slot), (float) juce::jmin (draw, entries - 1) / 4.0f);
            }
            else
            {
                writes.emplace_back (typeParamId (slot), 0.0f);
            }

            writes.emplace_back (muteParamId (slot), 0.0f);
        }

        return writes;
    }

    // Messages posted to the message thread, delivered as its loop would.
    void deliverMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    class RackOperations : public ::testing::Test
    {
    protected:
        using Root = VelmoraFxAudioProcessorEditor::Root;

        juce::DragAndDropTarget::SourceDetails dragOf (int slot)
        {
            return { moduleReorderDescription, editor->root.columns[(size_t) slot].get(), {} };
        }

        // A point in the rack, at the home centre of a slot.
        juce::Point<int> overSlot (int slot)
        {
            return editor->root.columnAreas[(size_t) slot].getCentre();
        }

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
        std::unique_ptr<VelmoraFxAudioProcessorEditor> editor = std::make_unique<VelmoraFxAudioProcessorEditor> (processor);
        Root& root = editor->root;
    };
}

//==============================================================================
TEST_F (RackOperations, aFreshEditorHasNothingToUndo)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);
    auto log = logWrites();

    EXPECT_FALSE (root.hasSnapshot);
    EXPECT_FALSE (root.undoButton.enabled);
    root.undoDiceRoll();

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (rackOf (processor), before);
}

TEST_F (RackOperations, rollThenUndoBringsBackEveryValue)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);
    auto log = logWrites();

    const int count = root.randomizeRack (12345);
    EXPECT_TRUE (root.undoButton.enabled);
    EXPECT_NE (rackOf (processor), before);
    EXPECT_TRUE (columnsShowTheRack());

    root.undoDiceRoll();
    EXPECT_EQ (rackOf (processor), before) << "types, knobs, styles, mutes and the emptied slots";
    EXPECT_FALSE (root.undoButton.enabled);
    EXPECT_FALSE (root.hasSnapshot);
    EXPECT_TRUE (columnsShowTheRack());

    // The undo writes the 36 stored values back in rack order, each in a gesture of its own.
    const auto writes = log.writes();
    ASSERT_EQ (writes.size(), (size_t) (count * 6 + (numSlots - count) * 2 + 36));
    for (int slot = 0; slot < numSlots; ++slot)
        for (size_t field = 0; field < 6; ++field)
        {
            const auto& write = writes[writes.size() - 36 + (size_t) slot * 6 + field];
            EXPECT_EQ (write.first, slotParameterIds (slot)[field]);
            EXPECT_EQ (write.second, before[(size_t) slot][field]);
        }
    EXPECT_TRUE (log.writesAreCompleteGestures());

    // A second undo has nothing left.
    const auto events = log.events.size();
    root.undoDiceRoll();
    EXPECT_EQ (log.events.size(), events);
}

TEST_F (RackOperations, undoAfterTwoRollsGoesBackOneRollOnly)
{
    setDistinctRack (processor);
    root.randomizeRack (1);
    const auto afterFirst = rackOf (processor);
    root.randomizeRack (2);
    ASSERT_NE (rackOf (processor), afterFirst);

    root.undoDiceRoll();
    EXPECT_EQ (rackOf (processor), afterFirst);
}

TEST_F (RackOperations, clearEmptiesEverySlotAndUndoBringsTheModulesBack)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);
    auto log = logWrites();

    root.clearAllModules();
    EXPECT_TRUE (root.undoButton.enabled);

    Writes expected;
    for (int slot = 0; slot < numSlots; ++slot)
        expected.emplace_back (typeParamId (slot), 0.0f);
    EXPECT_EQ (log.writes(), expected) << "only the types are written";
    EXPECT_TRUE (log.writesAreCompleteGestures());

    auto cleared = before;
    for (auto& record : cleared)
        record[0] = 0.0f;
    EXPECT_EQ (rackOf (processor), cleared);
    EXPECT_TRUE (columnsShowTheRack());

    root.undoDiceRoll();
    EXPECT_EQ (rackOf (processor), before);
    EXPECT_TRUE (columnsShowTheRack());
}

TEST_F (RackOperations, aSeededRollWritesWhatTheGeneratorGives)
{
    for (const juce::int64 seed : { 42ll, 987654321ll, 0x7fff12345678ll })
    {
        auto log = logWrites();
        int expectedCount = 0;
        const auto expected = expectedRoll (seed, expectedCount);

        EXPECT_EQ (root.randomizeRack (seed), expectedCount) << seed;
        EXPECT_EQ (log.writes(), expected) << seed;
        EXPECT_TRUE (log.writesAreCompleteGestures()) << seed;
    }
}

TEST_F (RackOperations, everyRollFillsTheFirstSlotsWithinTheirRanges)
{
    std::set<int> counts;
    std::set<std::pair<int, int>> lastStylesRolled;

    // Seeds spread like the clock's ticks: the generator's first draws from small seeds are all small.
    juce::Random seeds (7);
    for (int roll = 0; roll < 400; ++roll)
    {
        const auto seed = seeds.nextInt64();
        setDistinctRack (processor);
        const auto before = rackOf (processor);

        const int count = root.randomizeRack (seed);
        counts.insert (count);
        ASSERT_GE (count, 2);
        ASSERT_LE (count, 6);

        const auto rack = rackOf (processor);
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto& record = rack[(size_t) slot];
            const int type = typeOf (record);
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

            const auto [low, high] = type == 1 ? std::pair (0.2f, 0.7f)
                                   : (type == 7 || type == 15) ? std::pair (0.2f, 0.65f)
                                                                : std::pair (0.25f, 0.8f);
            EXPECT_GE (record[1], low) << type;
            EXPECT_LE (record[1], high) << type;

            if (type == 3 || type == 4 || type == 6 || type == 8)
            {
                EXPECT_EQ (record[4], 0.0f) << type;
            }

            // The style is one of the module's listed styles, and its column shows that very entry.
            const int style = juce::roundToInt (record[4] * 4.0f);
            EXPECT_LT (style, (int) getStylePresets (type).size()) << type;
            if (getModuleInfo (type).styleRandomisable)
            {
                EXPECT_EQ (root.columns[(size_t) slot]->styleBox.getSelectedId(), style + 1) << type;
                lastStylesRolled.insert ({ type, style });
            }
        }
    }

    EXPECT_EQ (counts, (std::set<int> { 2, 3, 4, 5, 6 }));

    // The last entry of a four-entry list still comes up.
    for (const int type : { 10, 12, 13, 14, 15, 16 })
        EXPECT_EQ (lastStylesRolled.count ({ type, 3 }), 1u) << type;
}

TEST_F (RackOperations, theButtonsReachTheOperations)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);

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
        const auto changed = rackOf (processor);

        auto log = logWrites();
        root.undoDiceRoll();
        EXPECT_TRUE (log.events.empty()) << way.what;
        EXPECT_EQ (rackOf (processor), changed) << way.what;
        EXPECT_FALSE (root.hasSnapshot) << way.what;
        EXPECT_FALSE (root.undoButton.enabled) << way.what;

        // The notice alone disables the button.
        root.randomizeRack (78);
        way.change();
        deliverMessages();
        EXPECT_FALSE (root.hasSnapshot) << way.what;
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
TEST_F (RackOperations, movingASlotShiftsTheOthersAndTakesItsMuteAlong)
{
    struct Case { int from, to; const char* order; };

    for (const auto& c : { Case { 1, 4, "ACDEBF" }, Case { 4, 1, "AEBCDF" }, Case { 0, 5, "BCDEFA" },
                           Case { 5, 0, "FABCDE" }, Case { 2, 3, "ABDCEF" } })
    {
        setDistinctRack (processor);
        const auto before = rackOf (processor);
        auto log = logWrites();

        moveSlotParameters (processor.apvts, c.from, c.to);

        const auto after = rackOf (processor);
        for (int slot = 0; slot < numSlots; ++slot)
            EXPECT_EQ (after[(size_t) slot], before[(size_t) (c.order[slot] - 'A')]) << c.from << " to " << c.to;

        // All 36 values, slot by slot in field order, each a complete gesture.
        const auto writes = log.writes();
        ASSERT_EQ (writes.size(), 36u);
        for (size_t i = 0; i < 36; ++i)
        {
            EXPECT_EQ (writes[i].first, slotParameterIds ((int) i / 6)[i % 6]);
            EXPECT_EQ (writes[i].second, after[i / 6][i % 6]);
        }
        EXPECT_TRUE (log.writesAreCompleteGestures());
    }
}

TEST_F (RackOperations, aMoveWithEqualOrOutOfRangeSlotsWritesNothing)
{
    setDistinctRack (processor);
    auto log = logWrites();

    for (const auto& [from, to] : { std::pair (2, 2), std::pair (-1, 3), std::pair (3, -1), std::pair (6, 0),
                                    std::pair (0, 6), std::pair (100, 100) })
        moveSlotParameters (processor.apvts, from, to);

    EXPECT_TRUE (log.events.empty());
}

TEST_F (RackOperations, theNearestHomeCentreTracksTheDrag)
{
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
        animator.cancelAnimation (column, true);

        if (homes[(size_t) slot] >= 0)
        {
            EXPECT_EQ (column->getBounds(), root.columnAreas[(size_t) homes[(size_t) slot]]) << slot;
        }
    }

    root.dragOperationEnded (dragOf (1));
}

TEST_F (RackOperations, theDropMovesTheSlotAndPutsTheColumnsBack)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);

    root.dragOperationStarted (dragOf (1));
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
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating());
    EXPECT_FALSE (root.isTimerRunning());
    EXPECT_FALSE (root.dragging);
    EXPECT_EQ (root.dragFromSlot, -1);
    EXPECT_EQ (root.dragTargetSlot, -1);

    // The framework's end of the drag, when its image has gone, has nothing left to do.
    const auto events = log.events.size();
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

    root.handleModuleDrop (overSlot (3));
    root.dragOperationEnded (dragOf (0));
    root.animateColumnsForDrag (2);

    EXPECT_TRUE (log.events.empty());
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating());
    EXPECT_EQ (root.dragTargetSlot, -1);

    EXPECT_TRUE (root.isInterestedInDragSource (dragOf (0)));
    EXPECT_FALSE (root.isInterestedInDragSource ({ "somethingElse", root.columns[0].get(), {} }));
}

TEST_F (RackOperations, closingTheEditorMidDragLeavesNothingRunning)
{
    setDistinctRack (processor);
    const auto before = rackOf (processor);
    auto& animator = juce::Desktop::getInstance().getAnimator();

    root.dragOperationStarted (dragOf (2));
    root.animateColumnsForDrag (0);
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

    other.root.dragOperationStarted ({ moduleReorderDescription, other.root.columns[0].get(), {} });
    other.root.animateColumnsForDrag (3);

    root.dragOperationStarted (dragOf (1));
    root.animateColumnsForDrag (4);
    root.dragOperationEnded (dragOf (1));

    for (int slot = 1; slot < numSlots; ++slot)
        EXPECT_TRUE (animator.isAnimating (other.root.columns[(size_t) slot].get())) << slot;

    other.root.dragOperationEnded ({ moduleReorderDescription, other.root.columns[0].get(), {} });
    EXPECT_FALSE (animator.isAnimating());
}
