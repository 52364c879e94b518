#include "effects/DelaySlot.h"

using namespace moduledsp;

void DelaySlot::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    prepareDelayLine (delayLine, spec, (int) std::floor (2.0 * sampleRate));
    loopFilter.prepare (spec);
    loopFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    ensureSize (mixValues, (int) spec.maximumBlockSize);
    mix.reset (sampleRate, 0.02);
    reset();
}

void DelaySlot::reset()
{
    delayLine.reset();
    loopFilter.reset();
}

float DelaySlot::delayInSamples() const
{
    const float d = timeMs * 0.001f * (float) sampleRate;
    return d < 1.0f ? 1.0f : juce::jmin (d, (float) (delayLine.getMaximumDelayInSamples() - 1));
}

void DelaySlot::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix))
        return;

    fillValues (mix, mixValues, numSamples);
    loopFilter.setCutoffFrequency (limitCutoff (feedbackCutoffHz, sampleRate));
    delayLine.setDelay (delayInSamples());

    const int n = processedChannels (buffer, numChannels);
    float* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixValues[(size_t) i];
        for (int c = 0; c < n; ++c)
        {
            // Read before writing, so a delay of d samples returns the sample written d samples ago.
            const float x = channels[c][i];
            const float y = loopFilter.processSample (c, delayLine.popSample (c));
            delayLine.pushSample (c, y * feedback + x);
            channels[c][i] = x + m * y;
        }
    }
}
