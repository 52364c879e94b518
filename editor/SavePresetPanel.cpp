#include "editor/SavePresetPanel.h"

#include "editor/PanelStyle.h"
#include "editor/PixelKit.h"

SavePresetPanel::SavePresetPanel (VelmoraLookAndFeel& lf)
    : lookAndFeel (lf),
      replaceQuestion (lf, false)
{
    nameEditor.setFont (lookAndFeel.getPixelFont (15.0f));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffe3ddd1));
    nameEditor.setColour (juce::TextEditor::outlineColourId, panelstyle::inkColour);
    nameEditor.setColour (juce::TextEditor::textColourId, panelstyle::inkColour);
    nameEditor.setIndents (8, 5);
    nameEditor.onReturnKey = [this] { commit(); };
    addAndMakeVisible (nameEditor);

    panelstyle::styleButton (saveButton, lookAndFeel, "SAVE");
    saveButton.onClick = [this] { commit(); };
    addAndMakeVisible (saveButton);

    panelstyle::styleButton (cancelButton, lookAndFeel, "CANCEL");
    cancelButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (cancelButton);

    // Declining to replace goes back to the name, to change it.
    replaceQuestion.onDismiss = [this] { nameEditor.grabKeyboardFocus(); };
    addChildComponent (replaceQuestion);

    juce::Desktop::getInstance().addFocusChangeListener (this);
}

juce::String SavePresetPanel::noticeFor (ProgramList::SaveResult result)
{
    switch (result.kind)
    {
        case ProgramList::SaveResult::nameRefused:      return "NOT SAVED - TRY ANOTHER NAME";
        case ProgramList::SaveResult::folderUnwritable: return "NOT SAVED - FOLDER CANNOT BE WRITTEN";
        case ProgramList::SaveResult::saved:            break;
    }
    return {};
}

SavePresetPanel::~SavePresetPanel()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void SavePresetPanel::show (const juce::String& proposedName)
{
    notice.clear();
    replaceQuestion.setVisible (false);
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
    // after the panel opened. Focus that left the window (for another program), or that the replace
    // question holds, is left alone.
    if (! isShowing() || replaceQuestion.isVisible() || focusedComponent == nullptr || focusedComponent == &nameEditor)
        return;

    auto* window = getTopLevelComponent();
    if (focusedComponent == window || window->isParentOf (focusedComponent))
        nameEditor.grabKeyboardFocus();
}

void SavePresetPanel::commit()
{
    const auto name = nameEditor.getText().trim();
    if (name.isEmpty() || onSave == nullptr)
    {
        setVisible (false);
        return;
    }

    const auto replaced = findPresetReplacedBy != nullptr ? findPresetReplacedBy (name) : juce::String();
    if (replaced.isEmpty())
    {
        save (name);
        return;
    }

    replaceQuestion.ask ("REPLACE PRESET", "Replace", replaced, "REPLACE", [this, name]
                         {
                             save (name);
                             return juce::String();
                         });
}

void SavePresetPanel::save (const juce::String& name)
{
    // A refused name or a failed write keeps the panel open with the typed name and a notice.
    notice = noticeFor (onSave (name));
    if (notice.isEmpty())
    {
        setVisible (false);
        return;
    }

    nameEditor.grabKeyboardFocus();
    repaint();
}

void SavePresetPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! box.contains (e.getPosition()))
        setVisible (false);
}

void SavePresetPanel::paint (juce::Graphics& g)
{
    panelstyle::paintBox (g, getLocalBounds(), box, "SAVE PRESET", true);
    drawPixelText (g, box.getX() + 22, nameEditor.getY() - 14, "NAME", 2, panelstyle::inkColour);
    panelstyle::paintNotice (g, box, notice);
}

void SavePresetPanel::resized()
{
    box = panelstyle::boxIn (getLocalBounds());
    nameEditor.setBounds (panelstyle::contentLineIn (box));
    panelstyle::placeButtons (box, cancelButton, saveButton);
    replaceQuestion.setBounds (getLocalBounds());
}
