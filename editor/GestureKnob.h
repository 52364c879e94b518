#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A knob bound to a parameter by a slider attachment, which holds the parameter's change gesture open from
// the start of the knob's drag to its end. The attachment's destructor does not end it: a knob torn down
// mid-drag (the editor closed before the release) has to, through endOpenGesture.
class GestureKnob : public juce::Slider
{
public:
    GestureKnob() = default;
    ~GestureKnob() override = default;

    void startedDragging() override;
    void stoppedDragging() override;

    // Ends the parameter's change gesture if the knob's drag is still running. Call it before the
    // knob's attachment goes.
    void endOpenGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId);

    bool turning = false;   // the slider's own drag has started and not yet ended

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureKnob)
};
