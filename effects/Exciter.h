#pragma once

#include "effects/PreparedModule.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"

// Adds synthetic upper harmonics: the highs above a tunable corner drive a rectifier, a soft clipper or
// both; the new partials are high-passed at the same corner, low-passed near the top of the band and
// added to the untouched dry signal.
//
// The three filters are the framework's state-variable filters written out inline; two channels run
// side by side through one sample loop. The clipper's tanh is the low-latency approximation unless
// the exact forms are selected (dsp::useExactForms).
class Exciter : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    int style = 0;

private:
    // The filter states of one channel.
    struct ChannelFilters
    {
        dsp::TptState inputHighPass, harmonicHighPass, outputLowPass;
    };

    template <typename Math>
    static float generate (int style, float h, float drive);

    template <typename Math, int numExcited>
    void run (float* const* channels, int firstChannel, int numSamples, const dsp::TptCoefficients& highPass,
              const dsp::TptCoefficients& lowPass);

    template <typename Math>
    void runChannels (float* const* channels, int n, int numSamples, const dsp::TptCoefficients& highPass,
                      const dsp::TptCoefficients& lowPass);

    dsp::TptDesign highPassDesign, lowPassDesign;
    std::vector<ChannelFilters> filters;
    std::vector<float> driveValues, gainValues;

public:
    dsp::Smoother amount { 0.0f };
    dsp::Smoother frequencyHz { 4000.0f };
    dsp::Smoother drive { 2.0f };
};
