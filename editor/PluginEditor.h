#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/CutBar.h"
#include "editor/GestureKnob.h"
#include "editor/MeterPanel.h"
#include "editor/ModuleColumn.h"
#include "editor/PowerButton.h"
#include "editor/RackEdits.h"
#include "editor/QuestionPanel.h"
#include "editor/RackButtons.h"
#include "editor/SavePresetPanel.h"
#include "editor/Toolbar.h"
#include "editor/VelmoraLookAndFeel.h"
#include "engine/PluginProcessor.h"

#include <array>
#include <memory>

// The plug-in's editor: a fixed 944 x 448 window showing the 1180 x 560 canvas of its root at 80 %.
class VelmoraFxAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    // Everything on the canvas: the widgets, their wiring to the processor, the title bar, and the rack
    // operations (undo snapshot, clear, dice roll, drag-to-reorder).
    class Root : public juce::Component,
                 public juce::DragAndDropContainer,
                 public juce::DragAndDropTarget,
                 public juce::Timer,
                 private juce::ChangeListener
    {
    public:
        Root (VelmoraFxAudioProcessor& processor, VelmoraLookAndFeel& lookAndFeel);
        ~Root() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
        void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;
        bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
        void itemDropped (const juce::DragAndDropTarget::SourceDetails&) override;
        void timerCallback() override;

        // Rack operations. A roll seeds its generator from the clock; a given seed makes it repeatable.
        void takeSnapshot();
        void undoDiceRoll();
        void clearAllModules();
        int randomizeRack();
        int randomizeRack (juce::int64 seed);

        // Drag-to-reorder.
        void animateColumnsForDrag (int targetSlot);
        int nearestSlot (int x) const;

        // A column drag released at this point (root coordinates): a release inside the rack moves the
        // dragged slot to the target there, and the columns go back home showing the new rack.
        void handleModuleDrop (juce::Point<int> positionInRoot);

        // The band the six home rectangles span; a drop outside it moves nothing.
        juce::Rectangle<int> getRackArea() const;

        static constexpr int canvasWidth = 1180;
        static constexpr int canvasHeight = 560;

        bool dragging = false;
        int dragFromSlot = -1;
        int dragTargetSlot = -1;
        int snapshotProgramChange = 0;  // the processor's count of program changes when the snapshot was taken
        VelmoraFxAudioProcessor& processor;
        VelmoraLookAndFeel& lookAndFeel;
        RackEdits rackEdits;            // the undo snapshot and the edits of the whole rack
        Toolbar toolbar;
        DiceButton diceButton;
        UndoButton undoButton;
        ClearButton clearButton;
        MeterPanel meterPanel;
        SavePresetPanel savePanel;
        QuestionPanel deleteQuestion;
        CutBar cutBar;
        PowerButton powerButton;
        DotStrip dotStrip;
        std::array<std::unique_ptr<ModuleColumn>, numSlots> columns;
        juce::TextButton saveButton;
        GestureKnob outputKnob, mixKnob;
        juce::Label outputLabel, mixLabel;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputAttachment, mixAttachment;
        juce::Rectangle<int> topBarArea;
        std::array<juce::Rectangle<int>, numSlots> columnAreas;

    private:
        void setUpMasterKnob (juce::Slider&, juce::Label&, const juce::String& caption, const juce::String& parameterId,
                              std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>&);
        void showSavePanel();
        void askToDelete (int program, const juce::String& name);
        void refreshColumns();

        // The snapshot belongs to the rack of the program it was taken under: a change of the current
        // program drops it and disables undo.
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void dropSnapshotOfEarlierProgram();
        void snapshotChanged();
        void trackDragTarget (int x);
        void cancelColumnAnimations();
        void endColumnDrag (ModuleColumn* source);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Root)
    };

    explicit VelmoraFxAudioProcessorEditor (VelmoraFxAudioProcessor& processor);
    ~VelmoraFxAudioProcessorEditor() override;

    void resized() override;

    static constexpr int editorWidth = 944;
    static constexpr int editorHeight = 448;
    static constexpr float canvasScale = 0.8f;

    VelmoraLookAndFeel lookAndFeel;
    Root root;
    juce::TooltipWindow tooltipWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraFxAudioProcessorEditor)
};
