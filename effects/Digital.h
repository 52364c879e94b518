#pragma once

#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"
#include "effects/PreparedModule.h"

// Bit crusher with sample-rate reduction: anti-alias low-pass, fractional sample-and-hold, quantiser
// with a smoothly variable bit depth, a second low-pass at the same corner, and a dry/wet blend.
class Digital : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

private:
    // Starts the hold on the block's first input sample and restarts both filters from zero.
    void prime (const juce::AudioBuffer<float>& buffer, int n);

    // Sets both filters to the corner that follows a hold length, when it changed.
    void setCorner (float holdLength);

    float holdPhase = 1.0f; // a new sample is taken when it is >= 1
    bool initialised = false;
    float held[2] {};
    float quantised[2] {}; // the held samples on the quantiser's grid of quantiserStep
    float quantiserStep = 0.0f;

    // Both low-passes share one corner and so one coefficient set.
    float corner = 0.0f;
    dsp::TptCoefficients coefficients;
    dsp::TptState antiAlias[2], smoothing[2];
    dsp::CachedValue stepOfBits, inverseHoldLength;
    float cornerHoldLength = 0.0f;

public:
    dsp::Smoother mix { 0.0f };
    dsp::Smoother bits { 16.0f };
    dsp::Smoother rateDivisor { 1.0f };
};
