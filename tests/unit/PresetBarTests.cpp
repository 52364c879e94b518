// The preset bar and the save-preset panel, with a real processor and real preset files in the
// temporary presets folder; menus are inspected as built and their results delivered by hand.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "PresetFixture.h"
#include "editor/SavePresetPanel.h"
#include "editor/Toolbar.h"

#include <memory>
#include <vector>

using namespace testsupport;

namespace
{
    // Programs 0 to 30 are the factory presets, so user presets start at program 31, and menu ids
    // are program numbers plus one. The literal 31, 32 and 33 below rest on this count.
    constexpr int factoryCount = 31;

    // The suffix that the name button shows after the preset name, given as UTF-8 bytes so it
    // doesn't depend on the encoding of the source file.
    juce::String menuMark()
    {
        return juce::String (juce::CharPointer_UTF8 ("   \xe2\x8c\x84"));
    }

    struct MenuEntry
    {
        juce::String text;
        int id = 0;
        bool enabled = false, ticked = false, separator = false;
        // Points into the menu that was read and owns nothing, so it is valid only while that menu
        // lives.
        const juce::PopupMenu* subMenu = nullptr;
    };

    // One level of a menu, in order.
    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Fills the struct by position, so the order here must match the order of its fields;
            // three of them are plain bools, and swapping those would still compile.
            entries.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked, item.isSeparator,
                                 item.subMenu.get() });
        }
        return entries;
    }

    // Finds a sub-menu by its text among the items of one level. The reference points into the
    // given menu, which must outlive it. A missing name records a failure and returns an empty
    // menu, so the caller goes on without a null pointer.
    const juce::PopupMenu& subMenuOf (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (const auto& entry : entriesOf (menu))
            if (entry.subMenu != nullptr && entry.text == name)
                return *entry.subMenu;

        ADD_FAILURE() << "no sub-menu " << name;
        static const juce::PopupMenu none;
        return none;
    }

    // The ids of every ticked item, sub-menus included.
    std::vector<int> tickedIds (const juce::PopupMenu& menu)
    {
        std::vector<int> ids;
        // The second argument makes the iterator go down into sub-menus, so a stray tick at a
        // lower level shows up too.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().isTicked)
                ids.push_back (it.getItem().itemID);
        return ids;
    }

    class PresetBar : public PresetFolderTest
    {
    protected:
        // Also called again by tests that loop over cases. The old bar goes before the processor
        // is replaced, because it was built on that processor. saveRequests isn't reset, so it
        // counts over the whole test.
        void SetUp() override
        {
            PresetFolderTest::SetUp();
            bar.reset();
            processor = std::make_unique<VelmoraFxAudioProcessor>();
            bar = std::make_unique<Toolbar> (lookAndFeel, *processor);
            bar->onSaveRequested = [this] { ++saveRequests; };
            bar->onDeleteRequested = [this] (int program, const juce::String& name) { deleteRequests.add (juce::String (program) + " " + name); };
            deleteRequests.clear();
        }

        // Saves user presets under these names and leaves program 0 current.
        void addUserPresets (std::initializer_list<const char*> names)
        {
            for (const auto* name : names)
                ASSERT_TRUE (processor->saveUserPreset (name)) << name;
            processor->setCurrentProgram (0);
        }

        // Refreshes the name by hand instead of waiting for the bar's timer to notice the change.
        void select (int program)
        {
            processor->setCurrentProgram (program);
            bar->refreshPresetName();
        }

        juce::String shownName() const { return bar->nameButton.getButtonText(); }
        juce::String nameWithMark (int program) const { return processor->getProgramName (program) + menuMark(); }

        VelmoraLookAndFeel lookAndFeel;
        // The bar is built from the look-and-feel and the processor, so it is declared after both
        // and destroyed before them.
        std::unique_ptr<VelmoraFxAudioProcessor> processor;
        std::unique_ptr<Toolbar> bar;
        int saveRequests = 0;
        juce::StringArray deleteRequests;   // "program name" of each request to delete
    };
}

TEST_F (PresetBar, ButtonsShowTheArrowsAndTheCurrentNameAndTheTimerRuns)
{
    EXPECT_EQ (bar->prevButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xb9")));
    EXPECT_EQ (bar->nextButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xba")));
    EXPECT_EQ (shownName(), nameWithMark (0));
    EXPECT_TRUE (bar->isTimerRunning());
    EXPECT_EQ (bar->getTimerInterval(), 250);

    for (auto* button : { &bar->prevButton, &bar->nextButton, &bar->nameButton })
    {
        EXPECT_EQ (&button->getLookAndFeel(), &lookAndFeel);
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId).getARGB(), 0xffdcd5c9u);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId).getARGB(), 0xff5b5348u);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId).getARGB(), 0xff5b5348u);
    }

    // The row adds up exactly: 30, a gap of 4, 200, a gap of 4 and 30 make 268. The 30-pixel
    // height is centred in 41 with the half pixel dropped, which gives 5.
    bar->setSize (268, 41);
    EXPECT_EQ (bar->prevButton.getBounds(), juce::Rectangle<int> (0, 5, 30, 30));
    EXPECT_EQ (bar->nameButton.getBounds(), juce::Rectangle<int> (34, 5, 200, 30));
    EXPECT_EQ (bar->nextButton.getBounds(), juce::Rectangle<int> (238, 5, 30, 30));
}

TEST_F (PresetBar, StepButtonsWrapAtBothEndsOfTheWholeList)
{
    // Without user presets the last program is 30, with two it is 32. Stepping forward from 30
    // therefore wraps to 0 in the first case but enters the user presets at 31 in the second.
    struct Case { int userPresets; int from; bool forward; int to; };
    for (const auto& c : { Case { 0, 0, false, 30 }, Case { 0, 30, true, 0 }, Case { 0, 4, true, 5 },
                           Case { 2, 0, false, 32 }, Case { 2, 32, true, 0 }, Case { 2, 30, true, 31 },
                           Case { 2, 31, false, 30 } })
    {
        // Builds a fresh processor and bar, so the program chosen in one case doesn't carry over
        // in memory to the next.
        SetUp();
        if (c.userPresets > 0)
            addUserPresets ({ "One", "Two" });
        select (c.from);

        auto& button = c.forward ? bar->nextButton : bar->prevButton;
        button.onClick();
        EXPECT_EQ (processor->getCurrentProgram(), c.to) << c.from << (c.forward ? " >" : " <");
        EXPECT_EQ (shownName(), nameWithMark (c.to));
    }
}

TEST_F (PresetBar, SelectRefusesIndexesOutsideTheList)
{
    // Starts from 3, so clamping a bad index to either end of the list would be noticed as well as
    // accepting it. With no user presets, 31 is the first index past the end.
    select (3);
    for (int index : { -1, factoryCount, 1000 })
    {
        bar->selectPreset (index);
        EXPECT_EQ (processor->getCurrentProgram(), 3) << index;
    }

    bar->selectPreset (30);
    EXPECT_EQ (processor->getCurrentProgram(), 30);
    EXPECT_EQ (shownName(), nameWithMark (30));
}

TEST_F (PresetBar, MenuWithoutUserPresetsOffersThePlaceholderAndNoDelete)
{
    select (4);
    const auto menu = bar->buildPresetMenu();
    const auto top = entriesOf (menu);

    ASSERT_EQ (top.size(), 4u);
    EXPECT_EQ (top[0].text, "Save current as...");
    EXPECT_EQ (top[0].id, Toolbar::saveItemId);
    EXPECT_TRUE (top[0].enabled);
    EXPECT_TRUE (top[1].separator);
    EXPECT_EQ (top[2].text, "Default");
    EXPECT_TRUE (top[2].enabled);
    EXPECT_EQ (top[3].text, "User");
    EXPECT_TRUE (top[3].enabled);

    const auto defaults = entriesOf (subMenuOf (menu, "Default"));
    ASSERT_EQ (defaults.size(), (size_t) factoryCount);
    for (int i = 0; i < factoryCount; ++i)
    {
        EXPECT_EQ (defaults[(size_t) i].text, processor->getProgramName (i));
        // Ids start at 1 because a JUCE menu returns 0 when it is dismissed.
        EXPECT_EQ (defaults[(size_t) i].id, i + 1);
        EXPECT_TRUE (defaults[(size_t) i].enabled);
    }

    const auto user = entriesOf (subMenuOf (menu, "User"));
    ASSERT_EQ (user.size(), 1u);
    EXPECT_EQ (user[0].text, "(no saved presets)");
    EXPECT_EQ (user[0].id, -1);
    EXPECT_FALSE (user[0].enabled);
    EXPECT_FALSE (user[0].ticked);

    EXPECT_EQ (tickedIds (menu), std::vector<int> { 5 });
}

TEST_F (PresetBar, MenuOnAUserPresetTicksItAndEndsWithItsDeleteEntry)
{
    addUserPresets ({ "Alpha", "Beta" });
    // Alpha is program 31 and Beta is 32, so their ids are 32 and 33. The number 32 thus means
    // Beta as a program but Alpha as a menu id.
    select (32);
    const auto menu = bar->buildPresetMenu();

    const auto user = entriesOf (subMenuOf (menu, "User"));
    ASSERT_EQ (user.size(), 2u);
    EXPECT_EQ (user[0].text, "Alpha");
    EXPECT_EQ (user[0].id, 32);
    EXPECT_EQ (user[1].text, "Beta");
    EXPECT_EQ (user[1].id, 33);
    EXPECT_EQ (tickedIds (menu), std::vector<int> { 33 });

    const auto top = entriesOf (menu);
    // Two more entries than on a factory preset: a separator and the delete entry, which names the
    // current preset.
    ASSERT_EQ (top.size(), 6u);
    EXPECT_TRUE (top[4].separator);
    EXPECT_EQ (top[5].text, "Delete \"Beta\"");
    EXPECT_EQ (top[5].id, Toolbar::deleteItemId);
    EXPECT_TRUE (top[5].enabled);
    EXPECT_FALSE (top[5].ticked);
}

TEST_F (PresetBar, MenuResultsSelectSaveOrDoNothing)
{
    addUserPresets ({ "Alpha" });
    select (2);

    // Dismissed (0), the disabled placeholder (-1) and ids past the list: nothing at all.
    for (int result : { 0, -1, 33, 99999 })
    {
        // With one user preset there are 32 programs, so 33 is the first id past the list.
        bar->makePresetMenuHandler() (result);
        EXPECT_EQ (processor->getCurrentProgram(), 2) << result;
        EXPECT_EQ (processor->getNumPrograms(), 32) << result;
        EXPECT_EQ (saveRequests, 0) << result;
    }

    bar->makePresetMenuHandler() (Toolbar::saveItemId);
    EXPECT_EQ (saveRequests, 1);
    EXPECT_EQ (processor->getCurrentProgram(), 2);

    bar->onSaveRequested = nullptr;
    bar->makePresetMenuHandler() (Toolbar::saveItemId);

    // The first factory preset, one in the middle and the user preset: ids 1, 17 and 32 select
    // programs 0, 16 and 31.
    for (int result : { 1, 17, 32 })
    {
        bar->makePresetMenuHandler() (result);
        EXPECT_EQ (processor->getCurrentProgram(), result - 1);
        EXPECT_EQ (shownName(), nameWithMark (result - 1));
    }
}

TEST_F (PresetBar, TheDeleteEntryAsksToDeleteTheCurrentUserPresetAndDeletesNothingItself)
{
    addUserPresets ({ "Alpha", "Beta" });
    select (32);
    // The program must be selected first, because the handler remembers which preset was current
    // when it was made; that is the one the menu named.
    const auto handler = bar->makePresetMenuHandler();
    handler (Toolbar::deleteItemId);

    // The request passes on the program and the name, and the files are still there: deleting is
    // left to whoever set the callback.
    EXPECT_EQ (deleteRequests, juce::StringArray ("32 Beta"));
    EXPECT_EQ (folderContents(), juce::StringArray ({ "Alpha.xml", "Beta.xml" }));
    EXPECT_EQ (processor->getCurrentProgram(), 32);
    EXPECT_EQ (shownName(), nameWithMark (32));
}

TEST_F (PresetBar, DeleteDoesNothingOnceAnotherProgramIsCurrent)
{
    // The menu named "Beta" (at 32); by the time the result comes, the current program is something else:
    // a factory program, another user preset, or another preset that moved into Beta's place.
    const std::vector<std::function<void (VelmoraFxAudioProcessor&)>> changes {
        [] (VelmoraFxAudioProcessor& p) { p.setCurrentProgram (5); },
        [] (VelmoraFxAudioProcessor& p) { p.setCurrentProgram (31); },
        [] (VelmoraFxAudioProcessor& p) { p.setCurrentProgram (33); },
        [] (VelmoraFxAudioProcessor& p)
        {
            // The user presets are ordered by name, so this save moves the others along: Aardvark
            // 31, Alpha 32, Beta 33, Gamma 34. Program 32 is current again but is now Alpha, so
            // comparing the program number alone would not be enough.
            ASSERT_TRUE (p.saveUserPreset ("Aardvark"));
            p.setCurrentProgram (32);
        },
    };

    for (size_t i = 0; i < changes.size(); ++i)
    {
        SetUp();
        addUserPresets ({ "Alpha", "Beta", "Gamma" });
        select (32);
        const auto handler = bar->makePresetMenuHandler();
        changes[i] (*processor);
        const auto programBefore = processor->getCurrentProgram();
        const auto filesBefore = folderContents();

        handler (Toolbar::deleteItemId);
        EXPECT_TRUE (deleteRequests.isEmpty()) << i;
        EXPECT_EQ (folderContents(), filesBefore) << i;
        EXPECT_TRUE (folderContents().contains ("Beta.xml")) << i;
        EXPECT_EQ (processor->getCurrentProgram(), programBefore) << i;
        // The test asks for no refresh after the change, so the shown name has to be up to date by
        // the time the handler returns, even though it deleted nothing.
        EXPECT_EQ (shownName(), nameWithMark (programBefore)) << i;
    }
}

TEST_F (PresetBar, HandlerDoesNothingOnceTheBarIsGone)
{
    // Each handler is made while the bar lives and called after it was deleted.
    for (int result : { 5, Toolbar::saveItemId, Toolbar::deleteItemId, 0 })
    {
        SetUp();
        addUserPresets ({ "Alpha" });
        select (31);
        const auto handler = bar->makePresetMenuHandler();
        // The handler outlives the bar here, as when an editor closes under an open menu. It must
        // notice that the bar is gone before it touches it; result 5 would otherwise select
        // program 4.
        bar.reset();

        handler (result);
        EXPECT_EQ (processor->getCurrentProgram(), 31) << result;
        EXPECT_EQ (folderContents(), juce::StringArray ("Alpha.xml")) << result;
        EXPECT_EQ (saveRequests, 0) << result;
        EXPECT_TRUE (deleteRequests.isEmpty()) << result;
    }
}

TEST_F (PresetBar, AProgramChangedElsewhereShowsAfterOneTimerTick)
{
    addUserPresets ({ "Alpha" });
    for (int program : { 7, 31, 0 })
    {
        processor->setCurrentProgram (program);
        bar->timerCallback();
        EXPECT_EQ (shownName(), nameWithMark (program));
    }
}

//==============================================================================
namespace
{
    class SavePanel : public PresetFolderTest
    {
    protected:
        void SetUp() override
        {
            PresetFolderTest::SetUp();
            // Added without being made visible, so the panel starts hidden and show() has to
            // reveal it.
            root.addChildComponent (panel);
            root.setSize (1180, 560);
            // The panel covers the whole canvas and centres its box in it: (1180 - 360) / 2 = 410
            // across and (560 - 170) / 2 = 195 down.
            panel.setBounds (root.getLocalBounds());
            // Records the name and reports success, so the panel closes. Tests that need failures
            // or real files replace this callback.
            panel.onSave = [this] (const juce::String& name)
            {
                saved.add (name);
                return ProgramList::SaveResult { ProgramList::SaveResult::saved };
            };
        }

        void click (juce::Point<float> p) { panel.mouseDown (editortest::mouseEvent (panel, p, p)); }

        // What a real processor does with the name, as the editor wires it.
        void saveThrough (VelmoraFxAudioProcessor& processor)
        {
            // Both callbacks hold a reference to the processor, which is a local in the tests and
            // dies before the panel. The panel must not be confirmed after that.
            panel.onSave = [&processor] (const juce::String& name) { return processor.saveUserPreset (name); };
            panel.findPresetReplacedBy = [&processor] (const juce::String& name)
            {
                return processor.programs.getPresetReplacedBy (name);
            };
        }

        VelmoraLookAndFeel lookAndFeel;
        juce::Component root;
        SavePresetPanel panel { lookAndFeel };
        juce::StringArray saved;
    };

    const juce::Rectangle<int> boxArea { 410, 195, 360, 170 };
}

TEST_F (SavePanel, BoxAndChildrenSitInTheMiddleOfTheCanvas)
{
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.box, boxArea);
    // The field leaves 22 pixels on both sides of the box. The two buttons and the 16 pixels
    // between them take 216 of 360, which leaves 72 at either side.
    EXPECT_EQ (panel.nameEditor.getBounds(), juce::Rectangle<int> (432, 261, 316, 30));
    EXPECT_EQ (panel.cancelButton.getBounds(), juce::Rectangle<int> (482, 321, 100, 28));
    EXPECT_EQ (panel.saveButton.getBounds(), juce::Rectangle<int> (598, 321, 100, 28));
    EXPECT_EQ (panel.saveButton.getButtonText(), "SAVE");
    EXPECT_EQ (panel.cancelButton.getButtonText(), "CANCEL");

    const auto image = editortest::paintComponent (panel);
    EXPECT_EQ (editortest::argbAt (image, 420, 240), 0xffcfc7b8u) << "box face";
    EXPECT_EQ (editortest::argbAt (image, 410, 195), 0xff463c32u) << "box outline";
}

TEST_F (SavePanel, ShowProposesTheNameWhollySelected)
{
    panel.show ("Floating");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.nameEditor.getText(), "Floating");
    // All 8 characters are selected, so typing replaces the proposal, as the "Q" below shows.
    EXPECT_EQ (panel.nameEditor.getHighlightedRegion(), juce::Range<int> (0, 8));

    panel.nameEditor.insertTextAtCaret ("Q");
    EXPECT_EQ (panel.nameEditor.getText(), "Q");

    // Showing again refills the open panel.
    panel.show ("Dub Room");
    EXPECT_EQ (panel.nameEditor.getText(), "Dub Room");
    EXPECT_TRUE (saved.isEmpty());
}

TEST_F (SavePanel, SaveAndReturnHandOverTheTrimmedNameAndClose)
{
    struct Case { const char* typed; const char* expected; };
    // A null expected name means that nothing is saved. Blank input still closes the panel.
    const Case cases[] { { "  My Preset \t", "My Preset" }, { "Keys", "Keys" }, { "   ", nullptr }, { "", nullptr },
                         { "\t\n", nullptr } };

    const std::vector<std::function<void()>> confirms { [this] { panel.saveButton.onClick(); },
                                                        [this] { panel.nameEditor.onReturnKey(); } };
    for (const auto& confirm : confirms)
        for (const auto& c : cases)
        {
            saved.clear();
            // The proposal is a valid name, so if a blank field fell back to it, the saved list
            // would show it.
            panel.show ("Proposed");
            panel.nameEditor.setText (c.typed, false);
            confirm();

            EXPECT_FALSE (panel.isVisible()) << c.typed;
            EXPECT_EQ (saved, c.expected != nullptr ? juce::StringArray (c.expected) : juce::StringArray()) << c.typed;
        }

    // Without a handler, confirming only closes.
    panel.onSave = nullptr;
    panel.show ("Keys");
    panel.saveButton.onClick();
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (SavePanel, CancelAndClicksOutsideTheBoxCloseWithoutSaving)
{
    panel.show ("Keys");
    panel.cancelButton.onClick();
    EXPECT_FALSE (panel.isVisible());

    // The box covers columns 410 to 769 and rows 195 to 364. The points include its first and last
    // pixel, which keep the panel open, and one pixel just past each edge, which closes it.
    struct Case { juce::Point<float> at; bool staysOpen; };
    for (const auto& c : { Case { { 5.0f, 5.0f }, false }, Case { { 420.0f, 205.0f }, true },
                           Case { { 410.0f, 195.0f }, true }, Case { { 769.0f, 364.0f }, true },
                           Case { { 770.0f, 300.0f }, false }, Case { { 600.0f, 365.0f }, false },
                           Case { { 409.0f, 300.0f }, false }, Case { { 600.0f, 194.0f }, false } })
    {
        panel.show ("Keys");
        click (c.at);
        EXPECT_EQ (panel.isVisible(), c.staysOpen) << c.at.toString();
    }

    EXPECT_TRUE (saved.isEmpty());
}

TEST_F (SavePanel, AFailedSaveKeepsThePanelOpenWithANotice)
{
    VelmoraFxAudioProcessor processor;
    ASSERT_TRUE (processor.saveUserPreset ("Kept"));
    // Kept is program 31 and the only user preset. Moving to 4 means that a failed save which
    // changed the selection would be seen.
    processor.setCurrentProgram (4);
    saveThrough (processor);

    panel.show ("Kept");
    const auto before = editortest::paintComponent (panel);

    // A refused name, and a presets folder that is a regular file so nothing can be written in it.
    const auto blocker = writePreset ("blocker", "a file");
    struct Failure { juce::String typed; juce::File presetsFolder; juce::String notice; };
    // "CON" is a reserved device name on Windows. The last case has a usable name and fails
    // because of the folder, so it gets a notice of its own.
    const Failure failures[] { { "CON", processor.programs.presetsFolder, "NOT SAVED - TRY ANOTHER NAME" },
                               { "...", processor.programs.presetsFolder, "NOT SAVED - TRY ANOTHER NAME" },
                               { "New Name", blocker, "NOT SAVED - FOLDER CANNOT BE WRITTEN" } };
    for (const auto& [typed, presetsFolder, expectedNotice] : failures)
    {
        // The folder is swapped after Kept was saved, so the preset list in memory must stay as it
        // was: 32 programs, with Kept at 31.
        processor.programs.presetsFolder = presetsFolder;
        // Showing again clears the notice of the previous failure. The picture is then taken with
        // the new text typed, so it should differ from the next one by the notice alone.
        panel.show ("Kept");
        panel.nameEditor.setText (typed, false);
        const auto unsaved = editortest::paintComponent (panel);
        panel.saveButton.onClick();

        EXPECT_TRUE (panel.isVisible()) << typed;
        EXPECT_EQ (panel.notice, expectedNotice) << typed;
        EXPECT_EQ (panel.nameEditor.getText(), typed);
        EXPECT_EQ (processor.getNumPrograms(), 32) << typed;
        EXPECT_EQ (processor.getProgramName (31), "Kept");
        EXPECT_EQ (processor.getCurrentProgram(), 4) << typed;

        // One line of pixel text in the gap between the field and the buttons; nothing else moved.
        const auto failed = editortest::paintComponent (panel);
        // The area that changed has to be the notice: it must lie between row 291, where the field
        // ends, and row 321, where the buttons start.
        const auto notice = editortest::changedBounds (unsaved, failed);
        EXPECT_FALSE (notice.isEmpty()) << typed;
        EXPECT_EQ (notice.getHeight(), 10) << typed;
        EXPECT_TRUE (boxArea.reduced (5).contains (notice)) << notice.toString();
        EXPECT_GE (notice.getY(), panel.nameEditor.getBottom()) << notice.toString();
        EXPECT_LE (notice.getBottom(), panel.saveButton.getY()) << notice.toString();
        EXPECT_EQ (panel.nameEditor.getBounds(), juce::Rectangle<int> (432, 261, 316, 30));
        EXPECT_EQ (panel.saveButton.getBounds(), juce::Rectangle<int> (598, 321, 100, 28));
    }

    // The next showing starts without the notice.
    panel.show ("Kept");
    EXPECT_TRUE (panel.notice.isEmpty());
    EXPECT_TRUE (editortest::samePixels (editortest::paintComponent (panel), before));

    // A save that works closes the panel and the new preset is current.
    processor.programs.presetsFolder = folder;
    panel.nameEditor.setText ("  Fresh ", false);
    panel.nameEditor.onReturnKey();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Fresh");
    EXPECT_EQ (folderContents(), juce::StringArray ({ "Fresh.xml", "Kept.xml", "blocker" }));
}

TEST_F (SavePanel, TheNameOfAnotherPresetAsksBeforeItsFileIsReplaced)
{
    // The text "old" is not preset data; it serves as a marker that shows whether the file was
    // overwritten.
    writePreset ("Lead.xml", "old");
    VelmoraFxAudioProcessor processor;
    // Lead must not be the current preset here, or saving under that name would go ahead without a
    // question.
    processor.setCurrentProgram (4);
    saveThrough (processor);

    panel.show ("Daisy Petals");
    // The question mark is dropped from the name on saving, so "Lead?" meets the existing
    // Lead.xml. Comparing the typed text alone would miss that.
    panel.nameEditor.setText ("Lead?", false);
    const auto naming = editortest::paintComponent (panel);
    panel.saveButton.onClick();

    // Asked with the name as it will be saved; nothing written yet.
    ASSERT_TRUE (panel.replaceQuestion.isVisible());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.replaceQuestion.title, "REPLACE PRESET");
    EXPECT_EQ (panel.replaceQuestion.getQuestion(), "Replace 'Lead'?");
    EXPECT_EQ (panel.replaceQuestion.confirmButton.getButtonText(), "REPLACE");
    EXPECT_EQ (folder.getChildFile ("Lead.xml").loadFileAsString(), "old");

    // Drawn in the save panel's own box, over its name field, under the one veil it already has.
    const auto asked = editortest::paintComponent (panel);
    // Compares a pixel outside the box: a second veil drawn by the question would change it.
    EXPECT_EQ (editortest::argbAt (asked, 5, 5), editortest::argbAt (naming, 5, 5)) << "veil";
    EXPECT_EQ (editortest::argbAt (asked, 420, 240), 0xffcfc7b8u) << "box face";
    EXPECT_EQ (editortest::argbAt (asked, 410, 195), 0xff463c32u) << "box outline";
    EXPECT_EQ (editortest::argbAt (naming, 440, 264), 0xffe3ddd1u) << "the name field, before";
    EXPECT_EQ (editortest::argbAt (asked, 440, 264), 0xffcfc7b8u) << "covered by the question";
    // The area is not wholly in the face colour, so some text must have been drawn over the old
    // field.
    EXPECT_FALSE (editortest::filledWith (asked, { 432, 261, 316, 30 }, 0xffcfc7b8)) << "the question is written there";
    EXPECT_EQ (panel.replaceQuestion.cancelButton.getBounds(), panel.cancelButton.getBounds());
    EXPECT_EQ (panel.replaceQuestion.confirmButton.getBounds(), panel.saveButton.getBounds());

    // Declined: back to the typed name, nothing written.
    panel.replaceQuestion.cancelButton.onClick();
    EXPECT_FALSE (panel.replaceQuestion.isVisible());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.nameEditor.getText(), "Lead?");
    EXPECT_EQ (folder.getChildFile ("Lead.xml").loadFileAsString(), "old");
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    // Confirmed: replaced, the panel closes, the preset is current.
    panel.nameEditor.onReturnKey();
    ASSERT_TRUE (panel.replaceQuestion.isVisible());
    panel.replaceQuestion.confirmButton.onClick();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (folder.getChildFile ("Lead.xml").loadFileAsString().contains ("<PARAMS>"));
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "Lead");
    EXPECT_EQ (folderContents(), juce::StringArray ("Lead.xml"));

    // The current preset under its own name is replaced at once, and a new name asks nothing.
    for (const auto* typed : { "Lead", "Fresh" })
    {
        panel.show (typed);
        panel.saveButton.onClick();
        EXPECT_FALSE (panel.replaceQuestion.isVisible()) << typed;
        EXPECT_FALSE (panel.isVisible()) << typed;
    }
    EXPECT_EQ (folderContents(), juce::StringArray ({ "Fresh.xml", "Lead.xml" }));
}
