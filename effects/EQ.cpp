#include "effects/EQ.h"

using namespace moduledsp;

const EQ::Voicing EQ::voicings[5] = {
    { 320.0f, 3200.0f, 1500.0f, 1.0f,  1.3f },
    { 150.0f, 5000.0f, 1000.0f, 0.6f,  1.0f },
    { 550.0f, 3800.0f, 1900.0f, 1.6f,  1.8f },
    { 55.0f,  9000.0f, 700.0f,  -0.6f, 0.9f },
    { 30.0f,  700.0f,  400.0f,  0.5f,  1.2f },
};

void EQ::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;

    highPass.prepare (spec);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowPass.prepare (spec);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    band.prepare (spec);
    band.setType (juce::dsp::StateVariableTPTFilterType::bandpass);

    sizeBuffer (dryBuffer, numChannels, (int) spec.maximumBlockSize);
    mix.reset (sampleRate, 0.02);
    reset();
}

void EQ::reset()
{
    highPass.reset();
    lowPass.reset();
    band.reset();
}

float EQ::voicedFrequency (float hz) const
{
    const float f = hz * frequencyScale;
    return f < 20.0f ? 20.0f : limitCutoff (f, sampleRate);
}

void EQ::updateFilters (const Voicing& v)
{
    highPass.setCutoffFrequency (voicedFrequency (v.highPassHz));
    lowPass.setCutoffFrequency (voicedFrequency (v.lowPassHz));
    band.setCutoffFrequency (voicedFrequency (v.bandHz));
    band.setResonance (v.bandResonance);
}

void EQ::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix))
        return;

    const int n = processedChannels (buffer, numChannels);
    copyDry (dryBuffer, buffer, n, numSamples);

    const Voicing& v = voicings[juce::jlimit (0, 4, style)];
    updateFilters (v);
    const float k = v.bandGain * peak * 2.0f;

    float* const* channels = buffer.getArrayOfWritePointers();
    const float* const* dry = dryBuffer.getArrayOfReadPointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mix.getNextValue();

        for (int c = 0; c < n; ++c)
        {
            const float h = highPass.processSample (c, channels[c][i]);
            const float l = lowPass.processSample (c, h);
            const float b = band.processSample (c, l);
            channels[c][i] = (1.0f - m) * dry[c][i] + (b * k + l) * m;
        }
    }
}
