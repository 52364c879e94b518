/*
 * Asks for confirmation of an action and runs a callback supplied by the caller. Each call to ask
 * replaces the texts and the callback, then shows the panel. From there confirm runs the callback
 * and hides the panel only on an empty result, while the other ways out go through dismiss, which
 * also tells the owner. The box computed in resized serves both painting and the test for clicks
 * outside it.
 */
#include "editor/QuestionPanel.h"

#include "editor/PanelStyle.h"

namespace
{
    juce::String questionAbout (const juce::String& action, const juce::String& name)
    {
        return action + " '" + name + "'?";
    }

    // The question with the name cut short, an ellipsis marking the cut, until the line fits the width.
    juce::String fittedQuestion (const juce::Font& font, const juce::String& action, const juce::String& name, int width)
    {
        auto line = questionAbout (action, name);
        // For "keep" the tries are 'keep', 'kee...', 'ke...' and 'k...'. At least one character
        // stays, even if that line is still too wide.
        for (int kept = name.length() - 1; kept > 0 && font.getStringWidthFloat (line) > (float) width; --kept)
            line = questionAbout (action, name.substring (0, kept).trimEnd() + "...");
        return line;
    }
}

QuestionPanel::QuestionPanel (VelmoraLookAndFeel& lf, bool isVeiled)
    : lookAndFeel (lf), veiled (isVeiled)
{
    panelstyle::styleButton (cancelButton, lookAndFeel, "CANCEL");
    cancelButton.onClick = [this] { dismiss(); };
    addAndMakeVisible (cancelButton);

    confirmButton.setLookAndFeel (&lookAndFeel);
    confirmButton.onClick = [this] { confirm(); };
    addAndMakeVisible (confirmButton);

    setWantsKeyboardFocus (true);
}

QuestionPanel::~QuestionPanel()
{
    cancelButton.setLookAndFeel (nullptr);
    confirmButton.setLookAndFeel (nullptr);
}

void QuestionPanel::ask (const juce::String& newTitle, const juce::String& newAction, const juce::String& name,
                         const juce::String& confirmText, std::function<juce::String()> newAnswer)
{
    title = newTitle;
    action = newAction;
    presetName = name;
    // A failure message from an earlier question must not appear under this one.
    notice.clear();
    answer = std::move (newAnswer);
    panelstyle::styleButton (confirmButton, lookAndFeel, confirmText);

    setVisible (true);
    toFront (true);
    // Comes after setVisible because a hidden component cannot take the focus, which keyPressed
    // needs to receive Escape.
    grabKeyboardFocus();
    repaint();
}

juce::String QuestionPanel::getQuestion() const
{
    return questionAbout (action, presetName);
}

void QuestionPanel::confirm()
{
    // No callback counts as success. After a failure the callback is kept, so confirming again
    // retries it.
    notice = answer != nullptr ? answer() : juce::String();

    if (notice.isEmpty())
        setVisible (false);
    else
        repaint();
}

void QuestionPanel::dismiss()
{
    // Hides first, so onDismiss runs with the panel already invisible.
    setVisible (false);

    if (onDismiss != nullptr)
        onDismiss();
}

bool QuestionPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    dismiss();
    return true;
}

void QuestionPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! box.contains (e.getPosition()))
        dismiss();
}

void QuestionPanel::paint (juce::Graphics& g)
{
    panelstyle::paintBox (g, getLocalBounds(), box, title, veiled);

    // The question in the name field's font.
    const auto line = panelstyle::contentLineIn (box);
    const auto font = lookAndFeel.getPixelFont (15.0f);
    g.setColour (panelstyle::inkColour);
    g.setFont (font);
    g.drawText (fittedQuestion (font, action, presetName, line.getWidth()), line, juce::Justification::centred, false);

    panelstyle::paintNotice (g, box, notice);
}

void QuestionPanel::resized()
{
    box = panelstyle::boxIn (getLocalBounds());
    panelstyle::placeButtons (box, cancelButton, confirmButton);
}
