#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Adds synthetic upper harmonics: the highs above a tunable corner drive a rectifier, a soft clipper or
// both; the new partials are high-passed at the same corner, low-passed near the top of the band and
// added to the untouched dry signal.
class Exciter : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    int numChannels = 2;
    int style = 0;

private:
    using Filter = juce::dsp::StateVariableTPTFilter<float>;
    static float generate (int style, float h, float drive);

    Filter inputHighPass;
    Filter harmonicHighPass;
    Filter outputLowPass;

public:
    moduledsp::Smoother amount { 0.0f };
    moduledsp::Smoother frequencyHz { 4000.0f };
    moduledsp::Smoother drive { 2.0f };
};
