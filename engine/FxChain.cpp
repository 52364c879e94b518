#include "engine/FxChain.h"
#include "effects/ModuleDsp.h"

void CutFilter::prepare (double newSampleRate, bool isHighPass)
{
    sampleRate = newSampleRate;
    highPassOutput = isHighPass;
    cutoffHz = -1.0f;
    reset();
}

void CutFilter::reset()
{
    for (int c = 0; c < 2; ++c)
        s1[c] = s2[c] = 0.0f;
}

void CutFilter::setCutoffFrequency (float hz)
{
    if (hz == cutoffHz)
        return;
    cutoffHz = hz;
    const float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
    g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * hz / sampleRate));
    R2 = static_cast<float> (1.0 / resonance);
    h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
}

void CutFilter::process (juce::AudioBuffer<float>& buffer, int channels, int numSamples)
{
    float* const* x = buffer.getArrayOfWritePointers();
    if (highPassOutput)
        run<true> (x, juce::jmin (2, channels), numSamples);
    else
        run<false> (x, juce::jmin (2, channels), numSamples);
}

template <bool highPass>
void CutFilter::run (float* const* x, int channels, int numSamples)
{
    const float gR2 = g + R2;
    const auto step = [this, gR2] (float input, float& ls1, float& ls2)
    {
        const float yHP = h * (input - ls1 * gR2 - ls2);
        const float yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const float yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;
        return highPass ? yHP : yLP;
    };

    float a1 = s1[0], a2 = s2[0], b1 = s1[1], b2 = s2[1];
    if (channels == 2)
    {
        float* left = x[0];
        float* right = x[1];
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = step (left[i], a1, a2);
            right[i] = step (right[i], b1, b2);
        }
    }
    else if (channels == 1)
    {
        float* mono = x[0];
        for (int i = 0; i < numSamples; ++i)
            mono[i] = step (mono[i], a1, a2);
    }
    s1[0] = a1;
    s2[0] = a2;
    s1[1] = b1;
    s2[1] = b2;
}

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

    moduledsp::ensureSize (gainValues, maximumBlockSize);
    moduledsp::ensureSize (mixValues, maximumBlockSize);

    lowCutFilter.prepare (sampleRate, true);
    highCutFilter.prepare (sampleRate, false);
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

// wet = g * wet * m + (1 - m) * dry per sample, with constants once both smoothers have settled.
void FxChain::applyTrimAndMix (juce::AudioBuffer<float>& buffer, int channels, int numSamples)
{
    if (! outputGain.isSmoothing() && ! mix.isSmoothing())
    {
        const float g = outputGain.getTargetValue();
        const float m = mix.getTargetValue();
        const float dryGain = 1.0f - m;
        for (int c = 0; c < channels; ++c)
        {
            float* wet = buffer.getWritePointer (c);
            const float* dry = dryBuffer.getReadPointer (c);
            for (int i = 0; i < numSamples; ++i)
                wet[i] = ((g * wet[i]) * m) + (dryGain * dry[i]);
        }
        return;
    }

    float* const g = gainValues.data();
    float* const m = mixValues.data();
    for (int i = 0; i < numSamples; ++i)
    {
        g[i] = outputGain.getNextValue();
        m[i] = mix.getNextValue();
    }
    for (int c = 0; c < channels; ++c)
    {
        float* wet = buffer.getWritePointer (c);
        const float* dry = dryBuffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
            wet[i] = ((g[i] * wet[i]) * m[i]) + ((1.0f - m[i]) * dry[i]);
    }
}

void FxChain::applyCut (CutFilter& filter, float hz, juce::AudioBuffer<float>& buffer, int channels, int numSamples)
{
    const float upper = moduledsp::limitCutoff (20000.0f, sampleRate);
    filter.setCutoffFrequency (juce::jlimit (juce::jmin (20.0f, upper), upper, hz));
    filter.process (buffer, channels, numSamples);
}
