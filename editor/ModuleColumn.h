#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/DragWidgets.h"
#include "editor/Module3DIcon.h"
#include "editor/ModuleCatalogue.h"
#include "editor/VelmoraLookAndFeel.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The whole user interface of one rack slot: the module's animated icon, name, readout and three knobs,
// the type menu, the style list, mute and remove, all bound to the slot's six parameters.
class ModuleColumn : public juce::Component,
                     public juce::DragAndDropTarget,
                     public juce::Timer
{
public:
    ModuleColumn (juce::AudioProcessorValueTreeState& apvts, VelmoraLookAndFeel& lookAndFeel, int slotIndex);
    ~ModuleColumn() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void timerCallback() override;

    // Re-reads the slot's type; rebuilds the column when it changed or when forced.
    void refresh (bool force);

    // Writes the type (t / 16), then the type's defaults when t is not 0, then forces a refresh.
    void setModuleType (int type);
    void applyModuleDefaults (int type);
    void applyStylePreset (int index);
    void syncStyleCombo();
    void updateIconLevels();
    void updateMuteAlpha();

    // The opacity the column is drawn at: half while it shows a muted module, else full.
    float getShownAlpha() const;
    void showModuleMenu();
    void layoutChildren();

    // The type menu's result handler: safe to call after the column is gone (it then does nothing).
    std::function<void (int)> makeModuleMenuHandler();

    // The title strip: the name row, where the type menu opens and the pointer handling looks.
    juce::Rectangle<int> getTitleStrip() const;

    static constexpr int timerIntervalMs = 83;

    juce::AudioProcessorValueTreeState& apvts;
    VelmoraLookAndFeel& lookAndFeel;
    const int slotIndex;

    Module3DIcon icon;
    DragKnob amountKnob, p1Knob, p2Knob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> amountAttachment, p1Attachment, p2Attachment;
    DragCombo styleBox;
    std::vector<StylePreset> stylePresets;
    DragButton removeButton;
    MuteToggle muteButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> muteAttachment;

    int currentType = 17;
    ModuleInfo info;
    bool isEmpty = true;
    bool mutedShown = false;
    bool headerPressed = false, dragStarted = false;
    bool menuOpen = false;
    int captionAY = 0, percentY = 0, nameY = 0, captionRowY = 0;

private:
    std::array<DragKnob*, 3> getKnobs();

    // The shown module reads the style parameter (its catalogue entry's styleRandomisable): its style list
    // follows the parameter, whoever sets it. A knob-preset type's list keeps showing the user's last pick.
    bool followsStyle() const;

    // Closes the change gesture of any knob whose drag is still running, before its attachment goes.
    void endOpenKnobGestures();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleColumn)
};
