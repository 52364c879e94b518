#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The bypass switch: a red rocker with "I" and "O" marks, bound to "bypass". Each toggle is one
// complete gesture.
class PowerButton : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit PowerButton (juce::AudioProcessorValueTreeState& apvts);
    ~PowerButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool bypassed = false;
    bool pressed = false;
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerButton)
};

// The eight colours of the decorative strip, left to right.
juce::Array<juce::Colour> getRainbowPalette();

// A decorative row of coloured squares; it takes no input.
class DotStrip : public juce::Component
{
public:
    DotStrip() = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DotStrip)
};
