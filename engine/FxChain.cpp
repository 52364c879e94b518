/*
 * Runs the whole chain on a buffer: it keeps a dry copy, sends the signal through the slots in
 * series, applies output gain and dry/wet mix, then the optional low and high cuts and last the
 * limiter. prepare() must come first, since it sizes the dry copy and the gain arrays that
 * process() fills, and blocks must not exceed the size given there.
 */
#include "engine/FxChain.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"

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
        // Starts at 1 because type 0 has no instance. Every module is prepared, so a slot can
        // change type without a new prepare().
        for (int t = 1; t < ModuleType::count; ++t)
            slot.module (t)->prepare (spec);
    }

    limiter.prepare (sampleRate, maximumBlockSize, numChannels);
    // About 0.966, which is -0.3 dB; the release below has a time constant of 80 ms.
    limiter.threshold = std::pow (10.0f, -0.015f);
    limiter.releaseCoefficient = std::exp (-1.0f / ((float) limiter.sampleRate * 0.08f));

    outputGain.reset (sampleRate, 0.02);
    mix.reset (sampleRate, 0.02);
    dsp::sizeBuffer (dryBuffer, numChannels, maximumBlockSize);

    dsp::ensureSize (gainValues, maximumBlockSize);
    dsp::ensureSize (mixValues, maximumBlockSize);

    lowCutFilter.prepare (sampleRate, dsp::TptFilter::Type::highpass);
    highCutFilter.prepare (sampleRate, dsp::TptFilter::Type::lowpass);
    lowCutHz.reset (sampleRate, 0.03);
    highCutHz.reset (sampleRate, 0.03);
}

void FxChain::setTapeHissSeed (juce::int64 seed)
{
    for (auto& slot : slots)
        slot.tape.setHissSeed (seed);
}

void FxChain::process (juce::AudioBuffer<float>& buffer)
{
    const int channels = juce::jmin (buffer.getNumChannels(), numChannels);
    const int numSamples = buffer.getNumSamples();

    // Taken before the slots overwrite the buffer.
    for (int c = 0; c < channels; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

    for (auto& slot : slots)
        slot.process (buffer);

    applyTrimAndMix (buffer, channels, numSamples);

    lowCutHz.setTargetValue (lowCutTargetHz);
    highCutHz.setTargetValue (highCutTargetHz);
    // Advanced even while a cut is off, so its frequency is up to date when it is switched on.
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
    // Drawn once per sample and stored, so all channels get the same ramp; drawing inside the
    // channel loop would advance the smoothers once per channel.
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

void FxChain::applyCut (dsp::TptFilter& filter, float hz, juce::AudioBuffer<float>& buffer, int channels, int numSamples)
{
    const float upper = dsp::limitCutoff (20000.0f, sampleRate);
    // The inner minimum keeps the lower bound from exceeding the upper one.
    filter.setCutoffFrequency (juce::jlimit (juce::jmin (20.0f, upper), upper, hz));
    float* const* x = buffer.getArrayOfWritePointers();
    filter.process (x, x, juce::jmin (2, channels), numSamples);
}
