#pragma once

#include "effects/PreparedModule.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"

// Feedback echo with a low-pass inside the loop, so that every repeat is darker than the one before.
// The dry signal always passes at full level; the mix sets how much echo is added.
//
// The loop is the framework's linearly interpolating delay line and state-variable low-pass, written
// out with the same arithmetic: each channel's ring is read d samples behind a write position that
// steps backwards, and two channels run side by side through one sample loop.
class DelaySlot : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    float timeMs = 375.0f;
    float feedbackCutoffHz = 6000.0f;
    float feedback = 0.35f;

private:
    // The read offset: whole samples and the fraction towards the next older sample.
    struct Tap
    {
        int whole;
        float fraction;
    };

    // Delay time in samples, at least one and one short of the ring's maximum.
    float delayInSamples() const;
    Tap tapOf (float delay) const;

    template <int numLoopChannels>
    void runLoop (float* const* channels, int firstChannel, int numSamples, Tap tap,
                  const dsp::TptCoefficients& k);

    // Ring of ringLength samples per channel: a maximum delay of ringLength - 1.
    juce::AudioBuffer<float> rings;
    int ringLength = 4;
    std::vector<int> writePositions;
    std::vector<dsp::TptState> loopFilters;
    dsp::TptDesign loopFilterDesign;

public:
    dsp::Smoother mix { 0.0f };

private:
    std::vector<float> mixValues;
};
