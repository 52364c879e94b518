#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The low-cut and high-cut control: one track from 20 Hz to 20 kHz with the low handle below it and the
// high handle above, the spectrum bars between them lit. Each drag is one gesture of its parameter.
class CutBar : public juce::Component
{
public:
    explicit CutBar (juce::AudioProcessorValueTreeState& apvts);
    ~CutBar() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void setValueFromMouse (const juce::MouseEvent&);
    void drawHandle (juce::Graphics&, int x, int y, bool pointingDown, juce::Colour fill, bool highlighted) const;

    static constexpr float minimumGap = 0.06f;

    float lo = 0.0f;
    float hi = 1.0f;
    int activeHandle = -1;
    std::unique_ptr<juce::ParameterAttachment> loAttachment;
    std::unique_ptr<juce::ParameterAttachment> hiAttachment;

private:
    juce::ParameterAttachment* attachmentFor (int handle) const;
    void endActiveGesture();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CutBar)
};
