#pragma once

#include "effects/PreparedModule.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"

// Voicing equaliser for lo-fi colours: a high-pass and a low-pass band-limit the signal, then a
// band-pass of the band-limited signal is added back with a signed gain as a presence peak or dip.
//
// The three filters are the framework's state-variable filters written out inline; two channels run
// side by side through one sample loop.
class EQ : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    int style = 0;
    float frequencyScale = 1.0f;
    float peak = 0.5f;

private:
    struct Voicing
    {
        float highPassHz, lowPassHz, bandHz, bandGain, bandResonance;
    };

    // The filter states of one channel.
    struct ChannelFilters
    {
        dsp::TptState highPass, lowPass, band;
    };

    // The block's coefficients of the three filters.
    struct Coefficients
    {
        dsp::TptCoefficients highPass, lowPass, band;
    };

    static const Voicing voicings[5];

    // A voicing frequency moved by the frequency knob: at least 20 Hz, at most 0.45 of the rate.
    float voicedFrequency (float hz) const;
    Coefficients updateFilters (const Voicing& v);

    template <int numFiltered>
    void runFilters (float* const* channels, int firstChannel, int numSamples, const Coefficients& k, float bandGain);

    dsp::TptDesign highPassDesign, lowPassDesign, bandDesign;
    std::vector<ChannelFilters> filters;
    std::vector<float> mixValues;

public:
    dsp::Smoother mix { 0.0f };
};
