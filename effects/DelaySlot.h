#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Feedback echo with a low-pass inside the loop, so that every repeat is darker than the one before.
// The dry signal always passes at full level; the mix sets how much echo is added.
class DelaySlot : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    int numChannels = 2;

    float timeMs = 375.0f;
    float feedbackCutoffHz = 6000.0f;
    float feedback = 0.35f;

private:
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    // Delay time in samples, at least one and one short of the ring's maximum.
    float delayInSamples() const;

    Line delayLine { 262144 };
    juce::dsp::StateVariableTPTFilter<float> loopFilter;

public:
    moduledsp::Smoother mix { 0.0f };

private:
    std::vector<float> mixValues;
};
