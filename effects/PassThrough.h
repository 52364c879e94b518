#pragma once

#include "effects/IEffect.h"

// A module whose sound is not built yet: it records the prepared format and leaves audio unchanged.
struct PassThroughEffect : IEffect
{
    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        sampleRate = spec.sampleRate;
        numChannels = (int) spec.numChannels;
        reset();
    }

    void reset() override {}
    void process (juce::AudioBuffer<float>&) override {}

    double sampleRate = 44100.0;
    int numChannels = 2;
};
