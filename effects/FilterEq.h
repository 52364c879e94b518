#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Resonant state-variable filter with a drive stage in front and a soft-clipped band integrator.
// Modes: low-pass, band-pass, high-pass, notch, and a low-pass whose corner follows the envelope.
// Fully wet, no silence gate.
class FilterEq : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    int numChannels = 2;

    int style = 0;
    float resonance = 0.2f;
    float drive = 0.0f;
    moduledsp::Smoother cutoffHz { 12000.0f };

private:
    enum Mode { lowPass = 0, bandPass, highPass, notch, sweep };

    float s1[2] {};       // band integrator
    float s2[2] {};       // low integrator
    float envelope[2] {}; // level follower of the sweep mode
};
