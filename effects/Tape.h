#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Tape-machine colouring: level-dependent soft saturation, DC blocker, level-dependent hiss, a short
// delay whose read time wobbles with wow and flutter, a +3 dB head bump at 70 Hz, a 40 Hz high-pass,
// a tone low-pass, and a dry/wet blend. Amount sets both the drive and the wet share.
class Tape : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    // Retunes the tone filter to the tone control and lowers the dirty flag. The head-bump
    // coefficients depend on the sample rate only and are built once in prepare.
    void updateFilters();

    double sampleRate = 44100.0;
    int numChannels = 2;

    float flutter = 0.4f;
    float tone = 0.6f;
    bool filtersDirty = true;

private:
    float wowPhase = 0.0f, flutterPhase = 0.0f; // radians, 0 <= phase < 2 pi
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine { 8192 };
    juce::dsp::StateVariableTPTFilter<float> highPass;
    juce::dsp::StateVariableTPTFilter<float> toneFilter;
    juce::dsp::IIR::Filter<float> headBump[2]; // one per channel, sharing one coefficient set
    moduledsp::DcBlocker dcState[2];
    float envelope[2] {};
    juce::Random hiss;

public:
    moduledsp::Smoother amount { 0.0f };

private:
    juce::AudioBuffer<float> dryCopy;
    std::vector<float> amountValues;
};
