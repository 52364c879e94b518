#pragma once

#include "effects/dsp/Blocks.h"
#include "effects/IEffect.h"

// Classic phaser: a chain of first-order all-pass stages per channel whose corner a free-running
// sine sweeps exponentially between 220 and 2300 Hz, with feedback from the chain's output and a
// blend of at most half and half with the dry signal. The second channel sweeps a quarter cycle ahead.
//
// A block runs in chunks: the sweep, which depends on nothing but the modulator phase, first turns
// into one all-pass coefficient per sample and channel (with the library's sine, power and tangent in
// their block forms); then the chains of both channels run side by side.
class Phaser : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    static constexpr int maxStages = 8;

    double sampleRate = 44100.0;

private:
    float lfoPhase = 0.0f;

public:
    float mix = 0.7f;
    float rate = 0.3f;
    float feedback = 0.4f;
    int numStages = 4;

private:

    // Modulator phase increment per sample, recomputed only when the rate or the sample rate changes.
    float sweepIncrement();
    void sweepCoefficients (int n, int numSamples, float increment);

    template <int numChained>
    void runChains (const dsp::StereoPointers& channels, int offset, int numSamples, int stages);
    template <int stages, int numChained>
    void runStages (const dsp::StereoPointers& channels, int offset, int numSamples);

    float allpassState[2][maxStages] {};
    float feedbackState[2] {};

    static constexpr float sweepBase = 10.454545f;
    float incrementRate = -1.0f;
    double incrementSampleRate = -1.0;
    float increment = 0.0f;

    float coefficients[2][dsp::chunkSize] {};
    float phases[dsp::chunkSize] {};
    float scratch[2][dsp::chunkSize] {};
};
