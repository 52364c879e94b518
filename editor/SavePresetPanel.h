#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/QuestionPanel.h"
#include "editor/VelmoraLookAndFeel.h"
#include "engine/ProgramList.h"

#include <functional>

// The dialog for naming a user preset: a dark veil over the editor with a box holding the name field,
// SAVE and CANCEL. It hands the trimmed name to onSave and hides; a save that fails keeps it open with
// a one-line notice saying why, so the typed name is not lost. A name whose file is another preset's
// asks first whether to replace it.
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

    // The notice a failed save shows, or an empty string for a save that worked.
    static juce::String noticeFor (ProgramList::SaveResult result);

    // Receives the confirmed name; returns what the save came to.
    std::function<ProgramList::SaveResult (const juce::String&)> onSave;
    // The name of another preset that saving under a typed name would replace, or an empty string.
    std::function<juce::String (const juce::String&)> findPresetReplacedBy;
    VelmoraLookAndFeel& lookAndFeel;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton, cancelButton;
    QuestionPanel replaceQuestion;
    juce::Rectangle<int> box;
    juce::String notice;         // why the last commit's save failed, shown until the next showing

private:
    // While the panel shows, the name field keeps the keyboard focus within the editor's window.
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void save (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetPanel)
};
