#pragma once

#include "engine/EffectSlot.h"
#include "engine/LookaheadLimiter.h"
#include "engine/Parameters.h"

// The whole audio path: six slots in series, then output trim, dry/wet mix, low and high cut and
// the look-ahead limiter.
class FxChain
{
public:
    void prepare (double newSampleRate, int maximumBlockSize, int newNumChannels);
    void process (juce::AudioBuffer<float>& buffer);

    EffectSlot slots[numSlots];
    LookaheadLimiter limiter;
    smoothing::Linear outputGain { 1.0f };
    smoothing::Linear mix { 1.0f };
    juce::AudioBuffer<float> dryBuffer;
    juce::dsp::StateVariableTPTFilter<float> lowCutFilter;
    juce::dsp::StateVariableTPTFilter<float> highCutFilter;
    smoothing::Multiplicative lowCutHz { 20.0f };
    smoothing::Multiplicative highCutHz { 20000.0f };
    float lowCutTargetHz = 20.0f;
    float highCutTargetHz = 20000.0f;
    bool lowCutOn = false;
    bool highCutOn = false;
    double sampleRate = 44100.0;
    int numChannels = 2;

private:
    void applyTrimAndMix (juce::AudioBuffer<float>& buffer, int channels, int numSamples);
    void applyCut (juce::dsp::StateVariableTPTFilter<float>& filter, float hz, juce::AudioBuffer<float>& buffer,
                   int channels, int numSamples);
};
