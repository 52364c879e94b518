#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Voicing equaliser for lo-fi colours: a high-pass and a low-pass band-limit the signal, then a
// band-pass of the band-limited signal is added back with a signed gain as a presence peak or dip.
class EQ : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    int numChannels = 2;

    int style = 0;
    float frequencyScale = 1.0f;
    float peak = 0.5f;

private:
    using Filter = juce::dsp::StateVariableTPTFilter<float>;

    struct Voicing
    {
        float highPassHz, lowPassHz, bandHz, bandGain, bandResonance;
    };

    static const Voicing voicings[5];

    // A voicing frequency moved by the frequency knob: at least 20 Hz, at most 0.45 of the rate.
    float voicedFrequency (float hz) const;
    void updateFilters (const Voicing& v);

    Filter highPass;
    Filter lowPass;
    Filter band;
    juce::AudioBuffer<float> dryBuffer;

public:
    moduledsp::Smoother mix { 0.0f };
};
