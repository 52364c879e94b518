#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VelmoraLookAndFeel.h"
#include "engine/PluginProcessor.h"

#include <functional>

// The preset bar: "‹" and "›" step through the whole program list; the name button shows the current
// program and opens the preset menu (factory and user programs, save, delete the current user preset).
class Toolbar : public juce::Component,
                public juce::Timer
{
public:
    Toolbar (VelmoraLookAndFeel& lookAndFeel, VelmoraFxAudioProcessor& processor);
    ~Toolbar() override;

    void resized() override;
    void timerCallback() override;

    void refreshPresetName();
    void selectPreset (int index);
    void stepPreset (int delta);
    void showPresetMenu();

    // The preset menu as it stands now, and the handler of its result. The handler remembers which
    // preset the delete entry named, and it does nothing once the bar is gone.
    juce::PopupMenu buildPresetMenu();
    std::function<void (int)> makePresetMenuHandler();

    static constexpr int saveItemId = 100000;
    static constexpr int deleteItemId = 100001;
    static constexpr int timerIntervalMs = 250;

    std::function<void()> onSaveRequested;
    // The delete entry was chosen while the program it named is still current: asks before deleting.
    std::function<void (int program, const juce::String& name)> onDeleteRequested;
    VelmoraLookAndFeel& lookAndFeel;
    VelmoraFxAudioProcessor& processor;
    juce::TextButton prevButton, nextButton, nameButton;

private:
    void handlePresetMenuResult (int result, int shownProgram, const juce::String& shownName);

    bool presetMenuMayBeOpen = false;   // shown and its result not yet handled

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toolbar)
};
