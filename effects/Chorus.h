#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Modulated-delay chorus: each channel is delayed by a few milliseconds swept by a blend of two
// sines, low-passed at 9 kHz and crossfaded with the dry signal. The second channel runs the
// modulators half a cycle apart for width.
class Chorus : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    int numChannels = 2;

    int style = 0;
    float rateScale = 1.0f;
    float depthScale = 1.0f;

private:
    struct Voicing
    {
        float rate1Hz, rate2Hz, depthMs, baseDelayMs, weight1, weight2;
    };

    static const Voicing voicings[4];

    std::vector<float> rings[2];
    int ringSize = 8192;
    int ringMask = 8191;
    int writeIndex = 0;
    float lfoPhase[2] { 0.0f, 1.7f };
    float lowPassState[2] {};

public:
    moduledsp::Smoother mix { 0.0f };
};
