#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Classic phaser: a chain of first-order all-pass stages per channel whose corner a free-running
// sine sweeps exponentially between 220 and 2300 Hz, with feedback from the chain's output and a
// blend of at most half and half with the dry signal. The second channel sweeps a quarter cycle ahead.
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
    float allpassState[2][maxStages] {};
    float feedbackState[2] {};
};
