#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VelmoraLookAndFeel.h"

#include <functional>

// A question in the save panel's style: the box with a title, the question about a preset on one line
// ("Delete 'keep'?", the name shortened when it would not fit), CANCEL and a confirming button. Confirming runs the answer, which returns the notice to show when what it did
// failed (the panel then stays) or an empty string (the panel hides). CANCEL, Escape or a click outside
// the box hides it and does nothing. Over the canvas it brings its own veil; inside a panel that has
// one already it does not.
class QuestionPanel : public juce::Component
{
public:
    QuestionPanel (VelmoraLookAndFeel& lookAndFeel, bool veiled);
    ~QuestionPanel() override;

    void ask (const juce::String& title, const juce::String& action, const juce::String& presetName,
              const juce::String& confirmText, std::function<juce::String()> answer);

    // The question as it reads in full: the action, then the name in single quotes and a question mark.
    juce::String getQuestion() const;
    void confirm();
    void dismiss();

    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Called when the panel hides without confirming.
    std::function<void()> onDismiss;
    VelmoraLookAndFeel& lookAndFeel;
    const bool veiled;
    juce::String title, action, presetName, notice;
    juce::TextButton cancelButton, confirmButton;
    juce::Rectangle<int> box;

private:
    std::function<juce::String()> answer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuestionPanel)
};
