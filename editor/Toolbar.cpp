/*
 * Shows the current program's name and changes the program by stepping or through a menu. A timer
 * polls the processor for the name, so changes made elsewhere appear without a notification. The
 * menu runs asynchronously: its items carry program indexes plus one, and its handler passes the
 * chosen id to handlePresetMenuResult if the bar still exists. Program changes go straight to the
 * processor, while saving and deleting are left to the owner's callbacks.
 */
#include "editor/Toolbar.h"

#include "editor/MenuDismissal.h"

namespace
{
    // Single angle quotation marks and, after the program name, three spaces and a down arrowhead.
    const juce::String previousArrow = juce::String::charToString ((juce::juce_wchar) 0x2039);
    const juce::String nextArrow = juce::String::charToString ((juce::juce_wchar) 0x203a);
    const juce::String menuMark = "   " + juce::String::charToString ((juce::juce_wchar) 0x2304);

    // Items for programs first .. last - 1, their ids one above their indexes, the current one ticked.
    void addProgramItems (juce::PopupMenu& menu, VelmoraFxAudioProcessor& processor, int first, int last, int current)
    {
        // The ids are shifted by one because a popup menu reports 0 when it closes without a
        // choice. handlePresetMenuResult takes the one off again.
        for (int i = first; i < last; ++i)
            menu.addItem (i + 1, processor.getProgramName (i), true, i == current);
    }
}

Toolbar::Toolbar (VelmoraLookAndFeel& lf, VelmoraFxAudioProcessor& p)
    : lookAndFeel (lf), processor (p)
{
    prevButton.setButtonText (previousArrow);
    nextButton.setButtonText (nextArrow);

    for (auto* button : { &prevButton, &nextButton, &nameButton })
    {
        // The button does not own the look and feel, so the destructor detaches it before the
        // button goes.
        button->setLookAndFeel (&lookAndFeel);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffdcd5c9));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff5b5348));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff5b5348));
        addAndMakeVisible (button);
    }

    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    nameButton.onClick = [this] { showPresetMenu(); };

    refreshPresetName();
    startTimer (timerIntervalMs);
}

Toolbar::~Toolbar()
{
    // An open menu would outlive the bar; close it now (its handler then finds the bar gone).
    if (presetMenuMayBeOpen)
        dismissMenusUsing (lookAndFeel);

    for (auto* button : { &prevButton, &nextButton, &nameButton })
        button->setLookAndFeel (nullptr);
}

void Toolbar::resized()
{
    // Centres the 30 pixel buttons vertically: a bar 40 high puts them at y 5. The x positions
    // leave gaps of 4 pixels.
    const int y = getHeight() / 2 - 15;
    prevButton.setBounds (0, y, 30, 30);
    nameButton.setBounds (34, y, 200, 30);
    nextButton.setBounds (238, y, 30, 30);
}

void Toolbar::timerCallback()
{
    refreshPresetName();
}

void Toolbar::refreshPresetName()
{
    nameButton.setButtonText (processor.getProgramName (processor.getCurrentProgram()) + menuMark);
}

void Toolbar::selectPreset (int index)
{
    // The casts turn a negative index into a huge number, so one comparison rejects both -1 and an
    // index past the end.
    if ((unsigned int) index >= (unsigned int) processor.getNumPrograms())
        return;

    processor.chooseProgram (index);
    refreshPresetName();
}

void Toolbar::stepPreset (int delta)
{
    const int n = processor.getNumPrograms();
    if (n <= 0)
        return;

    // Adding n keeps the sum from going negative for a step of -1. With 10 programs, stepping back
    // from 0 gives (0 + 10 - 1) % 10 = 9, and stepping on from 9 gives 20 % 10 = 0.
    const int target = (processor.getCurrentProgram() + n + delta) % n;
    if (target < processor.getNumPrograms())
    {
        processor.chooseProgram (target);
        refreshPresetName();
    }
}

juce::PopupMenu Toolbar::buildPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);

    // Factory programs hold the indexes below this count and user programs those from it up to the
    // total, so one number splits the list into the two submenus.
    const int factory = VelmoraFxAudioProcessor::getNumFactoryPresets();
    const int total = processor.getNumPrograms();
    const int current = processor.getCurrentProgram();

    menu.addItem (saveItemId, "Save current as...");
    menu.addSeparator();

    juce::PopupMenu defaults;
    addProgramItems (defaults, processor, 0, factory, current);
    menu.addSubMenu ("Default", defaults, defaults.getNumItems() > 0);

    juce::PopupMenu user;
    addProgramItems (user, processor, factory, total, current);
    // Without user programs the loop added nothing; this disabled line keeps the submenu from
    // opening empty.
    if (factory >= total)
        user.addItem (-1, "(no saved presets)", false);
    menu.addSubMenu ("User", user, true);

    // Only user programs can be deleted: with 20 factory presets, index 19 gets no delete entry
    // and index 20 does.
    if (current >= VelmoraFxAudioProcessor::getNumFactoryPresets())
    {
        menu.addSeparator();
        menu.addItem (deleteItemId, "Delete \"" + processor.getProgramName (current) + "\"");
    }

    return menu;
}

std::function<void (int)> Toolbar::makePresetMenuHandler()
{
    // The delete entry names the program current now: remember it, so a later result deletes only that.
    const int shownProgram = processor.getCurrentProgram();
    const auto shownName = processor.getProgramName (shownProgram);

    // The index and name are captured by value, since the program list may change while the menu
    // is open. The SafePointer turns null when the bar is deleted.
    return [bar = juce::Component::SafePointer<Toolbar> (this), shownProgram, shownName] (int result)
    {
        if (bar != nullptr)
            bar->handlePresetMenuResult (result, shownProgram, shownName);
    };
}

void Toolbar::showPresetMenu()
{
    auto menu = buildPresetMenu();
    // Tells the destructor that there may be a menu to dismiss. Any result clears it, including
    // the 0 of a menu closed without a choice.
    presetMenuMayBeOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&nameButton).withDeletionCheck (*this),
                        makePresetMenuHandler());
}

void Toolbar::handlePresetMenuResult (int result, int shownProgram, const juce::String& shownName)
{
    presetMenuMayBeOpen = false;

    // The two command ids are tested before the program range. A result of 0 matches no branch and
    // changes nothing.
    if (result == saveItemId)
    {
        if (onSaveRequested != nullptr)
            onSaveRequested();
    }
    else if (result == deleteItemId)
    {
        // Only the preset the entry named: not another that took its place while the menu was open.
        if (processor.programs.isCurrent (shownProgram, shownName) && onDeleteRequested != nullptr)
            onDeleteRequested (shownProgram, shownName);

        refreshPresetName();
    }
    else if (result >= 1 && result <= processor.getNumPrograms())
    {
        // The range was checked against the count as it is now, not as it was when the menu was
        // built.
        selectPreset (result - 1);
    }
}
