#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VelmoraLookAndFeel.h"

#include <functional>

// The dialog for naming a user preset: a dark veil over the editor with a box holding the name field,
// SAVE and CANCEL. It hands the trimmed name to onSave and hides; a save that fails keeps it open with
// a one-line notice, so the typed name is not lost.
class SavePresetPanel : public juce::Component,
                        private juce::FocusChangeListener
{
public:
    explicit SavePresetPanel (VelmoraLookAndFeel& lookAndFeel);
    ~SavePresetPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void show (const juce::String& proposedName);
    void commit();

    // Receives the confirmed name; returns whether the preset was saved.
    std::function<bool (const juce::String&)> onSave;
    VelmoraLookAndFeel& lookAndFeel;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton, cancelButton;
    juce::Rectangle<int> box;
    bool saveFailed = false;     // the last commit's save failed: the notice is shown

private:
    // While the panel shows, the name field keeps the keyboard focus within the editor's window.
    void globalFocusChanged (juce::Component* focusedComponent) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetPanel)
};
