#include "engine/FxChain.h"
#include "effects/ModuleDsp.h"

void FxChain::prepare (double newSampleRate, int maximumBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = newNumChannels;

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (0, maximumBlockSize),
                                        (juce::uint32) juce::jmax (0, numChannels) };
    for (auto& slot : slots)
    {
        slot.sampleRate = sampleRate;
        slot.autoGainPrev = slot.autoGain = 1.0f;
        for (int t = 1; t < ModuleType::count; ++t)
            slot.module (t)->prepare (spec);
    }

    limiter.prepare (sampleRate, maximumBlockSize, numChannels);
    limiter.threshold = std::pow (10.0f, -0.015f);
    limiter.releaseCoefficient = std::exp (-1.0f / ((float) limiter.sampleRate * 0.08f));

    outputGain.reset (sampleRate, 0.02);
    mix.reset (sampleRate, 0.02);
    moduledsp::sizeBuffer (dryBuffer, numChannels, maximumBlockSize);

    lowCutFilter.prepare (spec);
    lowCutFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highCutFilter.prepare (spec);
    highCutFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowCutHz.reset (sampleRate, 0.03);
    highCutHz.reset (sampleRate, 0.03);
}

void FxChain::process (juce::AudioBuffer<float>& buffer)
{
    const int channels = juce::jmin (buffer.getNumChannels(), numChannels);
    const int numSamples = buffer.getNumSamples();

    for (int c = 0; c < channels; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

    for (auto& slot : slots)
        slot.process (buffer);

    applyTrimAndMix (buffer, channels, numSamples);

    lowCutHz.setTargetValue (lowCutTargetHz);
    highCutHz.setTargetValue (highCutTargetHz);
    lowCutHz.skip (numSamples);
    highCutHz.skip (numSamples);

    if (lowCutOn)
        applyCut (lowCutFilter, lowCutHz.getCurrentValue(), buffer, channels, numSamples);
    if (highCutOn)
        applyCut (highCutFilter, highCutHz.getCurrentValue(), buffer, channels, numSamples);

    limiter.process (buffer, numSamples);
}

void FxChain::applyTrimAndMix (juce::AudioBuffer<float>& buffer, int channels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = outputGain.getNextValue();
        const float m = mix.getNextValue();
        for (int c = 0; c < channels; ++c)
        {
            float& wet = buffer.getWritePointer (c)[i];
            wet = ((g * wet) * m) + ((1.0f - m) * dryBuffer.getSample (c, i));
        }
    }
}

void FxChain::applyCut (juce::dsp::StateVariableTPTFilter<float>& filter, float hz, juce::AudioBuffer<float>& buffer,
                        int channels, int numSamples)
{
    const float upper = moduledsp::limitCutoff (20000.0f, sampleRate);
    filter.setCutoffFrequency (juce::jlimit (juce::jmin (20.0f, upper), upper, hz));
    for (int c = 0; c < channels; ++c)
    {
        float* x = buffer.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            x[i] = filter.processSample (c, x[i]);
    }
}
