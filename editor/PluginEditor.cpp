#include "editor/PluginEditor.h"

#include "editor/DragWidgets.h"
#include "editor/FontCompat.h"
#include "editor/MenuDismissal.h"
#include "editor/PixelKit.h"

#include <climits>

namespace
{
    constexpr int dragTimerIntervalMs = 16;
    constexpr int columnSlideMs = 130;
}

//==============================================================================
VelmoraFxAudioProcessorEditor::VelmoraFxAudioProcessorEditor (VelmoraFxAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      root (p, lookAndFeel),
      tooltipWindow (this, 700)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (root);
    setSize (editorWidth, editorHeight);
}

VelmoraFxAudioProcessorEditor::~VelmoraFxAudioProcessorEditor()
{
    // Menus of this editor still open (a column's type menu, the preset menu, a style list) close while
    // the components they point at and the look-and-feel they are drawn with still stand.
    dismissMenusUsing (lookAndFeel);
    setLookAndFeel (nullptr);
}

void VelmoraFxAudioProcessorEditor::resized()
{
    root.setBounds (0, 0, Root::canvasWidth, Root::canvasHeight);
    root.setTransform (juce::AffineTransform::scale (canvasScale));
}

//==============================================================================
VelmoraFxAudioProcessorEditor::Root::Root (VelmoraFxAudioProcessor& p, VelmoraLookAndFeel& lf)
    : processor (p),
      lookAndFeel (lf),
      rackEdits (p.apvts),
      toolbar (lf, p),
      meterPanel (p),
      savePanel (lf),
      deleteQuestion (lf, true),
      cutBar (p.apvts),
      powerButton (p.apvts)
{
    undoButton.setTooltip ("Undo the last dice roll - bring back the modules you had before rerolling");
    undoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    clearButton.setTooltip ("Clear all modules (undoable)");
    clearButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    dotStrip.setInterceptsMouseClicks (false, false);
    rackEdits.onSnapshotChanged = [this] { snapshotChanged(); };

    addAndMakeVisible (toolbar);

    diceButton.onRoll = [this] { return randomizeRack(); };
    addAndMakeVisible (diceButton);

    undoButton.onClick = [this] { undoDiceRoll(); };
    addAndMakeVisible (undoButton);

    clearButton.onClick = [this] { clearAllModules(); };
    addAndMakeVisible (clearButton);

    addAndMakeVisible (meterPanel);
    addAndMakeVisible (cutBar);
    addAndMakeVisible (powerButton);
    addAndMakeVisible (dotStrip);
    addChildComponent (savePanel);
    addChildComponent (deleteQuestion);

    toolbar.onSaveRequested = [this] { showSavePanel(); };
    toolbar.onDeleteRequested = [this] (int program, const juce::String& name) { askToDelete (program, name); };
    savePanel.onSave = [this] (const juce::String& name)
    {
        const auto result = processor.saveUserPreset (name);
        if (result)
            toolbar.refreshPresetName();
        return result;
    };
    savePanel.findPresetReplacedBy = [this] (const juce::String& name)
    {
        return processor.programs.getPresetReplacedBy (name);
    };

    saveButton.setButtonText ("SAVE");
    saveButton.setLookAndFeel (&lookAndFeel);
    saveButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffdcd5c9));
    saveButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff5b5348));
    saveButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff5b5348));
    saveButton.setTooltip ("Save the current rack as a named user preset");
    saveButton.onClick = [this] { showSavePanel(); };
    addAndMakeVisible (saveButton);

    for (int slot = 0; slot < numSlots; ++slot)
    {
        columns[(size_t) slot].reset (new ModuleColumn (processor.apvts, lookAndFeel, slot));
        addAndMakeVisible (*columns[(size_t) slot]);
    }

    setUpMasterKnob (outputKnob, outputLabel, "OUTPUT", outputTrimParamId, outputAttachment);
    setUpMasterKnob (mixKnob, mixLabel, "MIX", chainMixParamId, mixAttachment);

    processor.programChangeBroadcaster.addChangeListener (this);
}

VelmoraFxAudioProcessorEditor::Root::~Root()
{
    processor.programChangeBroadcaster.removeChangeListener (this);

    // A drag may still run: nothing it started may call back into the columns once they are gone.
    stopTimer();
    cancelColumnAnimations();

    // A master knob dragged while the editor closes: its gesture ends before its attachment goes.
    outputKnob.endOpenGesture (processor.apvts, outputTrimParamId);
    mixKnob.endOpenGesture (processor.apvts, chainMixParamId);

    outputKnob.setLookAndFeel (nullptr);
    mixKnob.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
}

void VelmoraFxAudioProcessorEditor::Root::setUpMasterKnob (
    juce::Slider& knob, juce::Label& label, const juce::String& caption, const juce::String& parameterId,
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff9aa3b2));
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, true);
    addAndMakeVisible (knob);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts,
                                                                                          parameterId, knob);

    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::FontOptions (9.0f, juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (0xff382a1c));
    addAndMakeVisible (label);
}

void VelmoraFxAudioProcessorEditor::Root::showSavePanel()
{
    savePanel.show (processor.getProgramName (processor.getCurrentProgram()));
}

void VelmoraFxAudioProcessorEditor::Root::askToDelete (int program, const juce::String& name)
{
    deleteQuestion.ask ("DELETE PRESET", "Delete", name, "DELETE", [this, program, name]
    {
        // Only the preset the question named, and only while it is still the current program.
        if (processor.programs.isCurrent (program, name) && ! processor.deleteUserPreset (program))
            return juce::String ("NOT DELETED - FOLDER CANNOT BE CHANGED");

        toolbar.refreshPresetName();
        return juce::String();
    });
}

//==============================================================================
void VelmoraFxAudioProcessorEditor::Root::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffb0a794));
    drawBevelBox (g, topBarArea, juce::Colour (0xffc9a06e), bevelOutlineColour);

    // Each glyph advances four pixels; the last one's trailing gap does not count.
    const juce::String title ("KIVO FX");
    const int x = topBarArea.getX() + (topBarArea.getWidth() - 24 * title.length() + 6) / 2;
    const int y = topBarArea.getY() + topBarArea.getHeight() / 2 - 15;
    drawPixelText (g, x, y, title, 6, juce::Colour (0xff382a1c));
}

void VelmoraFxAudioProcessorEditor::Root::resized()
{
    const int W = getWidth(), H = getHeight();
    const int T = juce::jmin (H, 66);                      // top bar
    const int R = juce::jmin (H - T, 56);                  // control row
    const int C = (T + T + 10 + R) / 2;                    // control row's centre line
    const int K = juce::jmax (0, W - 32);                  // content width
    const int M = W / 2;
    const int X = K - 28;                                  // output knob

    topBarArea = { 0, 0, W, T };

    meterPanel.setBounds (W - 62, T / 2 - 23, 46, 46);
    powerButton.setBounds (16, T / 2 - 25, 36, 50);
    outputKnob.setBounds (X, C - 20, 40, 40);
    outputLabel.setBounds (X - 10, outputKnob.getBottom() - 1, 60, 12);
    cutBar.setBounds (M - 135, C - 26, 270, 52);
    toolbar.setBounds (16, C - R / 2, 268, R);

    // Left of the cut bar three gaps share the room with the SAVE button and the mix knob.
    const int E = toolbar.getRight();
    const int g1 = juce::jmax (8, (M - 135 - E - 88) / 3);
    saveButton.setBounds (E + g1, C - 15, 48, 30);
    mixKnob.setBounds (E + 2 * g1 + 48, C - 20, 40, 40);
    mixLabel.setBounds (mixKnob.getX() - 10, mixKnob.getBottom() - 1, 60, 12);

    // Right of it five gaps share the room with the three small buttons and the dot strip.
    const int D = 21 * getRainbowPalette().size() - 8;
    const int g2 = juce::jmax (8, (X - (M + 135) - D - 96) / 5);
    const int right = M + 135;
    undoButton.setBounds (right + g2, C - 16, 32, 32);
    diceButton.setBounds (right + 2 * g2 + 32, C - 16, 32, 32);
    clearButton.setBounds (right + 3 * g2 + 64, C - 16, 32, 32);
    dotStrip.setBounds (right + 4 * g2 + 96, C - 8, D, 17);

    const int columnWidth = (K - 60) / 6;
    const int columnHeight = juce::jmax (0, H - T - R - 20);
    for (int slot = 0; slot < numSlots; ++slot)
    {
        columnAreas[(size_t) slot] = { 16 + slot * (columnWidth + 12), T + 10 + R, columnWidth, columnHeight };
        columns[(size_t) slot]->setBounds (columnAreas[(size_t) slot]);
    }

    savePanel.setBounds (0, 0, W, H);
    deleteQuestion.setBounds (0, 0, W, H);
}

//==============================================================================
void VelmoraFxAudioProcessorEditor::Root::takeSnapshot()
{
    rackEdits.takeSnapshot();
}

void VelmoraFxAudioProcessorEditor::Root::undoDiceRoll()
{
    // Asked at once: the processor's notice of a change may still be on its way.
    dropSnapshotOfEarlierProgram();

    if (rackEdits.undo())
    {
        refreshColumns();
        repaint();
    }
}

void VelmoraFxAudioProcessorEditor::Root::changeListenerCallback (juce::ChangeBroadcaster*)
{
    dropSnapshotOfEarlierProgram();
}

void VelmoraFxAudioProcessorEditor::Root::dropSnapshotOfEarlierProgram()
{
    if (rackEdits.hasSnapshot && snapshotProgramChange != processor.programChangeCount.load())
        rackEdits.dropSnapshot();
}

void VelmoraFxAudioProcessorEditor::Root::snapshotChanged()
{
    if (rackEdits.hasSnapshot)
        snapshotProgramChange = processor.programChangeCount.load();

    // The undo button is enabled exactly while a snapshot is held.
    if (undoButton.enabled != rackEdits.hasSnapshot)
    {
        undoButton.enabled = rackEdits.hasSnapshot;
        undoButton.repaint();
    }
}

void VelmoraFxAudioProcessorEditor::Root::clearAllModules()
{
    rackEdits.clear();
    refreshColumns();
    repaint();
}

int VelmoraFxAudioProcessorEditor::Root::randomizeRack()
{
    return randomizeRack (juce::Time::getHighResolutionTicks());
}

int VelmoraFxAudioProcessorEditor::Root::randomizeRack (juce::int64 seed)
{
    const int count = rackEdits.roll (seed);
    refreshColumns();
    repaint();
    return count;
}

void VelmoraFxAudioProcessorEditor::Root::refreshColumns()
{
    for (auto& column : columns)
        column->refresh (true);
}

//==============================================================================
void VelmoraFxAudioProcessorEditor::Root::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    auto* column = dynamic_cast<ModuleColumn*> (details.sourceComponent.get());
    if (column == nullptr)
        return;

    dragFromSlot = dragTargetSlot = column->slotIndex;
    dragging = true;
    column->setVisible (false);
    startTimer (dragTimerIntervalMs);
}

void VelmoraFxAudioProcessorEditor::Root::timerCallback()
{
    if (dragging)
        trackDragTarget (getMouseXYRelative().x);
}

void VelmoraFxAudioProcessorEditor::Root::trackDragTarget (int x)
{
    const int nearest = nearestSlot (x);
    if (nearest == dragTargetSlot)
        return;

    dragTargetSlot = nearest;
    animateColumnsForDrag (nearest);
}

int VelmoraFxAudioProcessorEditor::Root::nearestSlot (int x) const
{
    int nearest = 0;
    juce::int64 nearestDistance = LLONG_MAX;

    // Only x counts, measured to the home rectangles; on a tie the lower slot wins.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto& area = columnAreas[(size_t) slot];
        const auto distance = std::abs ((juce::int64) x - (area.getX() + area.getWidth() / 2));

        if (distance < nearestDistance)
        {
            nearest = slot;
            nearestDistance = distance;
        }
    }

    return nearest;
}

void VelmoraFxAudioProcessorEditor::Root::animateColumnsForDrag (int targetSlot)
{
    if (! juce::isPositiveAndBelow (dragFromSlot, numSlots) || ! juce::isPositiveAndBelow (targetSlot, numSlots))
        return;

    // The five other columns keep their order and fill every home rectangle but the target's.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    int home = 0;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (slot == dragFromSlot)
            continue;

        if (home == targetSlot)
            ++home;

        // Each column keeps its own opacity as it slides: a muted one stays at half.
        auto* column = columns[(size_t) slot].get();
        animator.animateComponent (column, columnAreas[(size_t) home], column->getShownAlpha(), columnSlideMs,
                                   false, 1.0, 1.0);
        ++home;
    }
}

void VelmoraFxAudioProcessorEditor::Root::cancelColumnAnimations()
{
    // Only this editor's slides: another editor in the process may be sliding its own columns.
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (auto& column : columns)
        animator.cancelAnimation (column.get(), false);
}

juce::Rectangle<int> VelmoraFxAudioProcessorEditor::Root::getRackArea() const
{
    return columnAreas.front().getUnion (columnAreas.back());
}

bool VelmoraFxAudioProcessorEditor::Root::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.isString() && details.description.toString() == moduleReorderDescription;
}

void VelmoraFxAudioProcessorEditor::Root::itemDropped (const juce::DragAndDropTarget::SourceDetails& details)
{
    handleModuleDrop (details.localPosition);
}

void VelmoraFxAudioProcessorEditor::Root::handleModuleDrop (juce::Point<int> positionInRoot)
{
    if (! dragging)
        return;

    // The release decides the move and carries it out at once. The framework ends the drag only after its
    // image has gone (later still while another press is held), and by then a roll, a clear, the host or
    // automation may have rewritten the rack.
    stopTimer();
    trackDragTarget (positionInRoot.x);

    if (getRackArea().contains (positionInRoot) && dragTargetSlot != dragFromSlot)
    {
        rackEdits.moveSlot (dragFromSlot, dragTargetSlot);
        refreshColumns();
    }

    endColumnDrag (columns[(size_t) dragFromSlot].get());
}

void VelmoraFxAudioProcessorEditor::Root::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    // A drag that ends without a drop (Escape, or a release outside the editor) moves nothing; after a
    // drop there is nothing left to do.
    if (dragging)
        endColumnDrag (dynamic_cast<ModuleColumn*> (details.sourceComponent.get()));
}

void VelmoraFxAudioProcessorEditor::Root::endColumnDrag (ModuleColumn* source)
{
    dragging = false;
    stopTimer();
    cancelColumnAnimations();

    if (source != nullptr)
        source->setVisible (true);

    resized();
    repaint();
    dragFromSlot = dragTargetSlot = -1;
}
