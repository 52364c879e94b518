#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// An old sampling drum machine: tanh drive, mu-law companding around a reduced-depth quantiser, a
// darkening one-pole low-pass and a dry/wet blend. Four voicings set the companding strength, the bit
// depth and the low-pass ceiling.
class Sampler : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    int numChannels = 2;
    int style = 0;

private:
    struct Voicing
    {
        float muBase, bits, ceilingHz;
    };

    static const Voicing voicings[4];
    static const Voicing& voicingOf (int style);

    float lowPassState[2] {};

public:
    moduledsp::Smoother amount { 0.0f };
    moduledsp::Smoother grit { 0.5f };
    moduledsp::Smoother tone { 0.5f };
};
