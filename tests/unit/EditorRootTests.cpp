// The editor window and its root component: size and scale, where every widget lands, the z-order, the
// title bar, and the save wiring, with a real processor and real preset files in the temporary folder.
#include <gtest/gtest.h>

#include "EditorParameterProbes.h"
#include "EditorTestSupport.h"
#include "PresetFixture.h"
#include "editor/PixelKit.h"
#include "editor/PluginEditor.h"

#include <memory>
#include <vector>

using namespace testsupport;

namespace
{
    // Each test gets its own processor and an open editor on top of the preset folder fixture.
    // Handlers are called directly rather than through real clicks, so their effects can be
    // checked on the next line.
    class EditorRoot : public PresetFolderTest
    {
    protected:
        using Root = VelmoraFxAudioProcessorEditor::Root;

        juce::String barText() const { return editor->root.toolbar.nameButton.getButtonText(); }

        // The bar shows more than the program's name: three spaces and one further character
        // follow it. That character isn't ASCII, so it has to go through CharPointer_UTF8.
        juce::String shownName (int program)
        {
            return processor.getProgramName (program) + juce::String (juce::CharPointer_UTF8 ("   \xe2\x8c\x84"));
        }

        VelmoraFxAudioProcessor processor;
        // Declared after the processor so that the editor is destroyed first.
        std::unique_ptr<VelmoraFxAudioProcessorEditor> editor = std::make_unique<VelmoraFxAudioProcessorEditor> (processor);
        // Bound once, to the first editor. A test that resets or replaces the editor leaves this
        // reference dangling and must go through editor->root or its own editor instead.
        Root& root = editor->root;
    };
}

TEST_F (EditorRoot, theEditorShowsTheCanvasAtEightyPercent)
{
    // The canvas is 1180 x 560, and 0.8 of that is 944 x 448.
    EXPECT_EQ (editor->getWidth(), 944);
    EXPECT_EQ (editor->getHeight(), 448);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->getNumChildComponents(), 2) << "the root and the tooltip window";
    EXPECT_EQ (root.getParentComponent(), editor.get());
    // A component's bounds don't include its own transform, so the root keeps its full canvas size
    // here while the editor around it has the scaled one.
    EXPECT_EQ (root.getBounds(), juce::Rectangle<int> (0, 0, 1180, 560));

    const auto t = root.getTransform();
    EXPECT_EQ (t.mat00, 0.8f);
    EXPECT_EQ (t.mat01, 0.0f);
    EXPECT_EQ (t.mat02, 0.0f);
    EXPECT_EQ (t.mat10, 0.0f);
    EXPECT_EQ (t.mat11, 0.8f);
    EXPECT_EQ (t.mat12, 0.0f);
    // Maps the root's area through the transform, which shows that the scaled canvas fills the
    // editor with no margin and no overhang.
    EXPECT_EQ (editor->getLocalArea (&root, root.getLocalBounds()), editor->getLocalBounds());

    EXPECT_EQ (&root.getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ (editor->tooltipWindow.getParentComponent(), editor.get());
}

TEST_F (EditorRoot, everyWidgetLandsOnItsRectangle)
{
    using R = juce::Rectangle<int>;
    // The rectangles are in unscaled canvas coordinates, relative to the root.
    const std::vector<std::pair<juce::Component*, R>> layout {
        { &root.meterPanel, { 1118, 10, 46, 46 } },   { &root.powerButton, { 16, 8, 36, 50 } },
        { &root.outputKnob, { 1120, 79, 40, 40 } },   { &root.outputLabel, { 1110, 118, 60, 12 } },
        { &root.cutBar, { 455, 73, 270, 52 } },       { &root.toolbar, { 16, 71, 268, 56 } },
        { &root.saveButton, { 311, 84, 48, 30 } },    { &root.mixKnob, { 386, 79, 40, 40 } },
        { &root.mixLabel, { 376, 118, 60, 12 } },     { &root.undoButton, { 752, 83, 32, 32 } },
        { &root.diceButton, { 811, 83, 32, 32 } },    { &root.clearButton, { 870, 83, 32, 32 } },
        { &root.dotStrip, { 929, 91, 160, 17 } },     { &root.savePanel, { 0, 0, 1180, 560 } },
    };

    for (const auto& [component, bounds] : layout)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    EXPECT_EQ (root.topBarArea, R (0, 0, 1180, 66));

    // Columns are 181 wide with gaps of 12, so each starts 193 after the one before: 16, 209 and
    // so on up to 981.
    const int xs[] = { 16, 209, 402, 595, 788, 981 };
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const R home (xs[slot], 132, 181, 418);
        EXPECT_EQ (root.columnAreas[(size_t) slot], home) << slot;
        EXPECT_EQ (root.columns[(size_t) slot]->getBounds(), home) << slot;
        EXPECT_EQ (root.columns[(size_t) slot]->slotIndex, slot);
    }
    EXPECT_EQ (root.columns[5]->getRight(), 1162);
}

TEST_F (EditorRoot, childrenStackInTheirOrderAndTheSavePanelCoversThemWhenShown)
{
    // Children are listed from back to front, so this order decides what covers what. The two
    // panels sit behind the columns and master knobs while hidden.
    std::vector<juce::Component*> expected { &root.toolbar, &root.diceButton, &root.undoButton, &root.clearButton,
                                             &root.meterPanel, &root.cutBar, &root.powerButton, &root.dotStrip,
                                             &root.savePanel, &root.deleteQuestion, &root.saveButton };
    for (auto& column : root.columns)
        expected.push_back (column.get());
    for (auto* c : std::initializer_list<juce::Component*> { &root.outputKnob, &root.outputLabel, &root.mixKnob, &root.mixLabel })
        expected.push_back (c);

    EXPECT_EQ (root.getChildren(), juce::Array<juce::Component*> (expected.data(), (int) expected.size()));

    // Only the save panel and the delete question start hidden.
    for (auto* child : expected)
        EXPECT_EQ (child->isVisible(), child != &root.savePanel && child != &root.deleteQuestion);

    // Hidden, the panel takes no clicks; the dot strip never does.
    const auto inColumn = [this] (juce::Component* c) { return c == root.columns[3].get() || root.columns[3]->isParentOf (c); };
    // Column 3 spans x = 595 to 776, so the point lies inside it. The hit may be the column itself
    // or one of its children, and both count.
    EXPECT_TRUE (inColumn (root.getComponentAt (600, 400)));
    // The point is inside the dot strip's rectangle (929 to 1089 by 91 to 108), yet the root is
    // hit, so the strip lets clicks through.
    EXPECT_EQ (root.getComponentAt (1000, 99), &root);

    root.saveButton.onClick();
    EXPECT_TRUE (root.savePanel.isVisible());
    // Opening has to bring the panel to the front, since the columns and knobs were added after it
    // and would otherwise stay above it.
    EXPECT_EQ (root.getChildren().getLast(), &root.savePanel);
    EXPECT_EQ (root.getComponentAt (600, 400), &root.savePanel);
    EXPECT_EQ (root.getComponentAt (5, 5), &root.savePanel);
}

TEST_F (EditorRoot, theCanvasAndTheTitleBarArePaintedInPlace)
{
    const auto picture = editortest::paintComponent (root);
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1180, 560));

    EXPECT_TRUE (editortest::filledWith (picture, { 0, 132, 16, 418 }, 0xffb0a794)) << "left of the columns";
    EXPECT_TRUE (editortest::filledWith (picture, { 1162, 132, 18, 418 }, 0xffb0a794)) << "right of the columns";
    // The first column ends at 16 + 181 = 197 and the second starts at 209.
    EXPECT_TRUE (editortest::filledWith (picture, { 197, 132, 12, 418 }, 0xffb0a794)) << "between two columns";

    // "KIVO FX" in 6-pixel squares from (509, 18): each lit glyph square in the ink colour, each unlit one
    // in the bar's fill; and no ink outside the title's box in the bar.
    const juce::String title ("KIVO FX");
    constexpr juce::uint32 ink = 0xff382a1c, fill = 0xffc9a06e;
    for (int i = 0; i < title.length(); ++i)
    {
        const auto& glyph = getPixelGlyph (title[i]);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
            {
                // A glyph is three squares wide plus one blank, so letters are 4 * 6 = 24 pixels
                // apart. The second letter, at i = 1, starts at x = 533.
                const juce::Rectangle<int> square (509 + i * 24 + col * 6, 18 + row * 6, 6, 6);
                EXPECT_TRUE (editortest::filledWith (picture, square, glyph.isLit (row, col) ? ink : fill))
                    << i << " " << row << " " << col;
            }
    }

    juce::Rectangle<int> inkBox;
    // The scan covers the bar's height but leaves out the power button, which ends at x = 52, and
    // the meter panel, which starts at 1118, as they may use the ink colour themselves.
    for (int y = 0; y < 66; ++y)
        for (int x = 60; x < 1110; ++x)
            if (editortest::argbAt (picture, x, y) == ink)
                inkBox = inkBox.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inkBox.getUnion ({ x, y, 1, 1 });
    // Seven letters take 7 * 24 - 6 = 162 pixels, without the blank after the last, and five rows
    // take 30. That centres the title in the 1180 x 66 bar: (1180 - 162) / 2 = 509 and (66 - 30) /
    // 2 = 18.
    EXPECT_EQ (inkBox, juce::Rectangle<int> (509, 18, 162, 30));
}

TEST_F (EditorRoot, theMasterControlsCarryTheirSettings)
{
    for (auto* knob : { &root.outputKnob, &root.mixKnob })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (&knob->getLookAndFeel(), &root.lookAndFeel);
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff9aa3b2u);

        const auto rotary = knob->getRotaryParameters();
        // The two angles are 1.2 pi and 2.8 pi as floats, compared exactly.
        EXPECT_EQ (rotary.startAngleRadians, 3.7699115f);
        EXPECT_EQ (rotary.endAngleRadians, 8.796459f);
        EXPECT_TRUE (rotary.stopAtEnd);
    }

    EXPECT_EQ (root.outputKnob.getMinimum(), -24.0);
    EXPECT_EQ (root.outputKnob.getMaximum(), 6.0);
    EXPECT_EQ (root.mixKnob.getValue(), 1.0);

    // The knobs are bound: a turn reaches the parameter.
    root.outputKnob.setValue (-12.0, juce::sendNotificationSync);
    // The synchronous notification has already run the listeners, so the parameter can be read at
    // once. It is read in the knob's own range of -24 to 6, not as a 0 to 1 position.
    EXPECT_FLOAT_EQ (raw (processor, "output_trim"), -12.0f);

    for (auto [label, text] : { std::pair (&root.outputLabel, "OUTPUT"), std::pair (&root.mixLabel, "MIX") })
    {
        EXPECT_EQ (label->getText(), text);
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (label->getFont().getHeight(), 9.0f);
        EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xff382a1cu);
    }

    EXPECT_EQ (root.saveButton.getButtonText(), "SAVE");
    EXPECT_EQ (&root.saveButton.getLookAndFeel(), &root.lookAndFeel);
    EXPECT_EQ (root.saveButton.findColour (juce::TextButton::buttonColourId).getARGB(), 0xffdcd5c9u);
    EXPECT_EQ (root.saveButton.findColour (juce::TextButton::textColourOffId).getARGB(), 0xff5b5348u);
    EXPECT_EQ (root.saveButton.findColour (juce::TextButton::textColourOnId).getARGB(), 0xff5b5348u);
    EXPECT_EQ (root.saveButton.getTooltip(), "Save the current rack as a named user preset");
    EXPECT_EQ (root.undoButton.getTooltip(), "Undo the last dice roll - bring back the modules you had before rerolling");
    EXPECT_EQ (root.clearButton.getTooltip(), "Clear all modules (undoable)");
}

TEST_F (EditorRoot, aMasterKnobDraggedWhileTheEditorClosesEndsItsGesture)
{
    for (const juce::String id : { "output_trim", "chain_mix" })
    {
        // Each pass needs a new editor because the pass before it closed its own.
        editor = std::make_unique<VelmoraFxAudioProcessorEditor> (processor);
        auto& knob = id == "output_trim" ? editor->root.outputKnob : editor->root.mixKnob;
        // The log listens to the processor's parameters, not to the editor, so it still records
        // what happens while the editor is being destroyed.
        ParameterEventLog log (processor.apvts, { id });

        // The middle of a 40 x 40 knob.
        const juce::Point<float> centre (20.0f, 20.0f);
        knob.mouseDown (editortest::mouseEvent (knob, centre, centre));
        knob.mouseDrag (editortest::mouseEvent (knob, centre, centre + juce::Point<float> (0.0f, 15.0f)));
        // Makes sure that the drag really opened a gesture; without one, the check after closing
        // would prove nothing.
        ASSERT_EQ (log.openGestures (id), 1) << id;

        // No mouse release was sent, so closing the editor is the only thing that can end the
        // gesture. A host left with an open gesture would believe the knob is still being held.
        editor.reset();
        EXPECT_EQ (log.openGestures (id), 0) << id;
        EXPECT_EQ (log.events.back().kind, ParameterEventLog::Kind::end) << id;
    }

    // A finished turn is ended once, by the knob's release, and not again when the editor closes.
    editor = std::make_unique<VelmoraFxAudioProcessorEditor> (processor);
    ParameterEventLog log (processor.apvts, { "chain_mix" });
    // This turn includes the release, so closing the editor afterwards must add no second end.
    editortest::pressDragRelease (editor->root.mixKnob, { 20.0f, 20.0f }, { { 20.0f, 30.0f } });
    editor.reset();
    EXPECT_EQ (log.count ("chain_mix", ParameterEventLog::Kind::begin), 1);
    EXPECT_EQ (log.count ("chain_mix", ParameterEventLog::Kind::end), 1);
}

TEST_F (EditorRoot, theCutBarShowsTheStoredValuesAtOnce)
{
    // The values change while no editor is open, so no listener of an editor can pick them up. The
    // reopened editor has to read them while it is being built, as the checks follow with no timer
    // tick between.
    editor.reset();
    setNormalised (processor, "cut_lo", 0.21f);
    setNormalised (processor, "cut_hi", 0.77f);

    VelmoraFxAudioProcessorEditor reopened (processor);
    EXPECT_EQ (reopened.root.cutBar.lo, 0.21f);
    EXPECT_EQ (reopened.root.cutBar.hi, 0.77f);
}

TEST_F (EditorRoot, bothSaveEntriesProposeTheCurrentProgramsName)
{
    ASSERT_TRUE (processor.saveUserPreset ("My Rack"));

    // One program that was there from the start and the preset just saved, which takes index 31.
    for (const int program : { 5, 31 })
    {
        processor.setCurrentProgram (program);

        // Hidden again before each way in, so that a visible panel proves this call opened it and
        // not the one before.
        root.savePanel.setVisible (false);
        root.saveButton.onClick();
        EXPECT_TRUE (root.savePanel.isVisible());
        EXPECT_EQ (root.savePanel.nameEditor.getText(), processor.getProgramName (program));

        root.savePanel.setVisible (false);
        // The handler is called with the item's id as if the entry had been picked, so no popup
        // menu has to open.
        root.toolbar.makePresetMenuHandler() (Toolbar::saveItemId);
        EXPECT_TRUE (root.savePanel.isVisible());
        EXPECT_EQ (root.savePanel.nameEditor.getText(), processor.getProgramName (program));
    }
}

TEST_F (EditorRoot, aSavedPresetIsShownInTheBar)
{
    processor.setCurrentProgram (2);
    // Puts program 2's name in the bar first, so the later check sees a real change of text.
    root.toolbar.refreshPresetName();

    root.saveButton.onClick();
    root.savePanel.nameEditor.setText ("Night Drive", false);
    root.savePanel.commit();

    EXPECT_FALSE (root.savePanel.isVisible());
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Night Drive");
    // Nothing refreshes the bar explicitly after the commit, so the save itself has to lead to the
    // new name being shown.
    EXPECT_EQ (barText(), shownName (processor.getCurrentProgram()));
    EXPECT_EQ (folderContents(), juce::StringArray ({ "Night Drive.xml" }));
}

TEST_F (EditorRoot, aFailedSaveLeavesTheBarAndTheProgramListAsTheyWere)
{
    processor.setCurrentProgram (2);
    root.toolbar.refreshPresetName();
    // Program 2's name, which the bar must still show at the end although the processor has moved
    // on to program 7.
    const auto shown = barText();
    const int programs = processor.getNumPrograms();

    // The host moves on to another program; the bar would catch up at its next tick, not at a failed save.
    processor.setCurrentProgram (7);

    // Nothing can be written into a presets folder that is a regular file.
    processor.programs.presetsFolder = writePreset ("blocker", "a file");

    root.saveButton.onClick();
    root.savePanel.nameEditor.setText ("Night Drive", false);
    root.savePanel.commit();

    EXPECT_TRUE (root.savePanel.isVisible()) << "the panel stays open with the typed name";
    EXPECT_EQ (root.savePanel.notice, "NOT SAVED - FOLDER CANNOT BE WRITTEN");
    // A refresh after the failed save would show program 7's name here.
    EXPECT_EQ (barText(), shown);
    EXPECT_EQ (processor.getNumPrograms(), programs);
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    // The listing is of the fixture's own folder, which holds the blocking file and must have
    // gained nothing else.
    EXPECT_EQ (folderContents(), juce::StringArray ({ "blocker" }));
}

TEST_F (EditorRoot, theDeleteEntryAsksFirstAndOnlyConfirmingDeletes)
{
    ASSERT_TRUE (processor.saveUserPreset ("keep"));
    // Moves the rack away from what was saved, so that a declined delete which reloaded the preset
    // would show up in the comparison with these values.
    setNormalised (processor, "chain_mix", 0.4f);
    const auto rack = rawValues (processor);
    root.saveButton.onClick();
    // The open save panel is painted as the reference for the look of the delete question, then
    // hidden so the two never overlap.
    const auto saving = editortest::paintComponent (root);
    root.savePanel.setVisible (false);

    const auto ask = [this]
    {
        root.toolbar.makePresetMenuHandler() (Toolbar::deleteItemId);
        // A failed ASSERT leaves only this lambda; the test itself goes on.
        ASSERT_TRUE (root.deleteQuestion.isVisible());
    };

    // Drawn as the save panel is: the same veil and box, over everything, taking every click.
    ask();
    EXPECT_EQ (root.deleteQuestion.title, "DELETE PRESET");
    // The preset just saved is the current program, so the question names it.
    EXPECT_EQ (root.deleteQuestion.getQuestion(), "Delete 'keep'?");
    EXPECT_EQ (root.deleteQuestion.confirmButton.getButtonText(), "DELETE");
    EXPECT_EQ (root.getComponentAt (5, 5), &root.deleteQuestion);
    EXPECT_EQ (root.getComponentAt (600, 400), &root.deleteQuestion);
    const auto asked = editortest::paintComponent (root);
    // Compares single pixels, two near the canvas edges and two further in, and not whole
    // pictures, because the texts and buttons differ.
    for (const auto& at : { juce::Point<int> (5, 300), juce::Point<int> (410, 195), juce::Point<int> (420, 240),
                            juce::Point<int> (1170, 550) })
        EXPECT_EQ (editortest::argbAt (asked, at.x, at.y), editortest::argbAt (saving, at.x, at.y)) << at.toString();
    // If the area were one flat colour, no question would have been drawn. This shows that
    // something is there, not what it says.
    EXPECT_FALSE (editortest::filledWith (asked, { 432, 261, 316, 30 }, 0xffcfc7b8)) << "the question";

    // CANCEL, Escape and a click outside the box leave everything as it was.
    const std::vector<std::function<void()>> declines {
        [this] { root.deleteQuestion.cancelButton.onClick(); },
        [this] { root.deleteQuestion.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
        [this] { root.deleteQuestion.mouseDown (editortest::mouseEvent (root.deleteQuestion, { 5.0f, 5.0f }, { 5.0f, 5.0f })); },
    };
    for (size_t i = 0; i < declines.size(); ++i)
    {
        // The first way out uses the question that is already open; the others need it asked
        // again.
        if (i > 0)
            ask();
        declines[i]();
        EXPECT_FALSE (root.deleteQuestion.isVisible()) << i;
        EXPECT_EQ (folderContents(), juce::StringArray ("keep.xml")) << i;
        EXPECT_EQ (processor.getCurrentProgram(), 31) << i;
        EXPECT_EQ (rawValues (processor), rack) << i;
    }

    // DELETE: the file goes and "Floating" is loaded and shown.
    ask();
    root.deleteQuestion.confirmButton.onClick();
    EXPECT_FALSE (root.deleteQuestion.isVisible());
    EXPECT_TRUE (folderContents().isEmpty());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The bar was not refreshed by the test, so confirming has to update it along with the
    // program.
    EXPECT_EQ (barText(), shownName (0));
}

TEST_F (EditorRoot, aDeleteThatFailsSaysSoAndLeavesTheProgramAndTheRack)
{
    ASSERT_TRUE (processor.saveUserPreset ("keep"));
    setNormalised (processor, "chain_mix", 0.4f);
    const auto rack = rawValues (processor);
    root.toolbar.refreshPresetName();
    const auto shown = barText();

    root.toolbar.makePresetMenuHandler() (Toolbar::deleteItemId);
    // Taken before the failure, to be compared with the picture after it.
    const auto asked = editortest::paintComponent (root.deleteQuestion);
    {
        // The guard covers the click alone and ends with the scope, before the folder is listed.
        ScopedUnwritableFolder unwritable (folder);
        root.deleteQuestion.confirmButton.onClick();
    }

    EXPECT_TRUE (root.deleteQuestion.isVisible());
    EXPECT_EQ (root.deleteQuestion.notice, "NOT DELETED - FOLDER CANNOT BE CHANGED");
    EXPECT_EQ (folderContents(), juce::StringArray ("keep.xml"));
    EXPECT_EQ (processor.getCurrentProgram(), 31);
    EXPECT_EQ (rawValues (processor), rack);
    // Forces the bar to read the program's name again, so an equal text means the name is
    // unchanged and not merely out of date.
    root.toolbar.refreshPresetName();
    EXPECT_EQ (barText(), shown);

    // One line of pixel text between the question and the buttons; nothing else changed.
    const auto failed = editortest::paintComponent (root.deleteQuestion);
    // The smallest box around all the pixels that differ, so a change anywhere else in the panel
    // would stretch it and fail the checks below.
    const auto notice = editortest::changedBounds (asked, failed);
    // Five glyph rows of two pixels each.
    EXPECT_EQ (notice.getHeight(), 10);
    // The question's area runs from y = 261 for 30 pixels, so the notice has to start at 291 or
    // lower.
    EXPECT_GE (notice.getY(), 291);
    EXPECT_LE (notice.getBottom(), root.deleteQuestion.confirmButton.getY());
}
