#pragma once

#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"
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

    // Seeds every slot's Tape hiss, for renders that must come out the same every time.
    void setTapeHissSeed (juce::int64 seed);

    EffectSlot slots[numSlots];
    LookaheadLimiter limiter;
    smoothing::Linear outputGain { 1.0f };
    smoothing::Linear mix { 1.0f };
    juce::AudioBuffer<float> dryBuffer;
    dsp::TptFilter lowCutFilter;
    dsp::TptFilter highCutFilter;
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
    void applyCut (dsp::TptFilter& filter, float hz, juce::AudioBuffer<float>& buffer, int channels, int numSamples);

    // The trim and mix values of each sample while a smoother moves.
    std::vector<float> gainValues;
    std::vector<float> mixValues;
};
