#include "effects/Exciter.h"

using namespace moduledsp;

void Exciter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;

    inputHighPass.prepare (spec);
    inputHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    harmonicHighPass.prepare (spec);
    harmonicHighPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    outputLowPass.prepare (spec);
    outputLowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    outputLowPass.setCutoffFrequency (limitCutoff (18000.0f, sampleRate));

    amount.reset (sampleRate, 0.03);
    frequencyHz.reset (sampleRate, 0.03);
    drive.reset (sampleRate, 0.03);
    reset();
}

void Exciter::reset()
{
    inputHighPass.reset();
    harmonicHighPass.reset();
    outputLowPass.reset();
}

// The harmonic generator of each style: rectifiers make even partials, the clipper odd ones.
float Exciter::generate (int style, float h, float d)
{
    switch (style)
    {
        case 1:  return std::tanh (d * h) - h;
        case 2:  return 0.6f * (std::tanh (d * h) - h) + 0.6f * std::abs (h);
        case 3:  return 0.8f * std::abs (h);
        default: return 0.5f * d * std::abs (h);
    }
}

void Exciter::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int n = processedChannels (buffer, numChannels);

    // The corner moves once per block: both high-passes keep one coefficient set for the block.
    const float corner = limitCutoff (blockValue (frequencyHz, numSamples), sampleRate);
    inputHighPass.setCutoffFrequency (corner);
    harmonicHighPass.setCutoffFrequency (corner);

    float* const* data = buffer.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        const float d = drive.getNextValue();
        const float g = amount.getNextValue() * 0.5f;

        for (int c = 0; c < n; ++c)
        {
            const float x = data[c][i];
            const float h = inputHighPass.processSample (c, x);
            const float y = outputLowPass.processSample (c, harmonicHighPass.processSample (c, generate (style, h, d)));
            data[c][i] = y * g + x;
        }
    }
}
