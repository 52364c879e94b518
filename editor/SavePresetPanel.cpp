#include "editor/SavePresetPanel.h"

#include "editor/PixelKit.h"

namespace
{
    const juce::Colour inkColour { 0xff463c32 };
    const juce::Colour noticeColour { 0xffa8322a };
    const juce::String saveFailedNotice { "NOT SAVED - TRY ANOTHER NAME" };
}

SavePresetPanel::SavePresetPanel (VelmoraLookAndFeel& lf)
    : lookAndFeel (lf)
{
    nameEditor.setFont (lookAndFeel.getPixelFont (15.0f));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffe3ddd1));
    nameEditor.setColour (juce::TextEditor::outlineColourId, inkColour);
    nameEditor.setColour (juce::TextEditor::textColourId, inkColour);
    nameEditor.setIndents (8, 5);
    nameEditor.onReturnKey = [this] { commit(); };
    addAndMakeVisible (nameEditor);

    for (auto* button : { &saveButton, &cancelButton })
    {
        button->setLookAndFeel (&lookAndFeel);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffdcd5c9));
        button->setColour (juce::TextButton::textColourOffId, inkColour);
        addAndMakeVisible (button);
    }

    saveButton.setButtonText ("SAVE");
    saveButton.onClick = [this] { commit(); };

    cancelButton.setButtonText ("CANCEL");
    cancelButton.onClick = [this] { setVisible (false); };

    juce::Desktop::getInstance().addFocusChangeListener (this);
}

SavePresetPanel::~SavePresetPanel()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void SavePresetPanel::show (const juce::String& proposedName)
{
    saveFailed = false;
    nameEditor.setText (proposedName, false);
    setVisible (true);
    toFront (true);
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
    repaint();
}

void SavePresetPanel::globalFocusChanged (juce::Component* focusedComponent)
{
    // Focus given to the name in show does not always last: after a choice in a popup menu the framework
    // hands the focus back to whatever had it before the menu, and the window's own focus-in may arrive
    // after the panel opened. Focus that left the window (for another program) is left alone.
    if (! isShowing() || focusedComponent == nullptr || focusedComponent == &nameEditor)
        return;

    auto* window = getTopLevelComponent();
    if (focusedComponent == window || window->isParentOf (focusedComponent))
        nameEditor.grabKeyboardFocus();
}

void SavePresetPanel::commit()
{
    const auto name = nameEditor.getText().trim();

    // A refused name or a failed write keeps the panel open with the typed name and a notice.
    if (name.isNotEmpty() && onSave != nullptr && ! onSave (name))
    {
        saveFailed = true;
        nameEditor.grabKeyboardFocus();
        repaint();
        return;
    }

    setVisible (false);
}

void SavePresetPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! box.contains (e.getPosition()))
        setVisible (false);
}

void SavePresetPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x99201c18));
    drawBevelBox (g, box, juce::Colour (0xffcfc7b8), inkColour);

    drawPixelTextCentred (g, box.getX(), box.getWidth(), box.getY() + 18, "SAVE PRESET", 3, inkColour);
    drawPixelText (g, box.getX() + 22, nameEditor.getY() - 14, "NAME", 2, inkColour);

    // In the gap between the name field and the buttons.
    if (saveFailed)
        drawPixelTextCentred (g, box.getX(), box.getWidth(), nameEditor.getBottom() + 10, saveFailedNotice, 2,
                              noticeColour);
}

void SavePresetPanel::resized()
{
    box = { (getWidth() - 360) / 2, (getHeight() - 170) / 2, 360, 170 };

    const int buttonY = box.getBottom() - 44;
    nameEditor.setBounds (box.getX() + 22, box.getY() + 66, 316, 30);
    cancelButton.setBounds (box.getX() + 72, buttonY, 100, 28);
    saveButton.setBounds (box.getX() + 188, buttonY, 100, 28);
}
