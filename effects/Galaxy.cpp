#include "effects/Galaxy.h"

using namespace moduledsp;

const Galaxy::StyleRow Galaxy::styles[5] = {
    { { false, false, true }, 0.0f },   // Single
    { { false, true,  true }, 0.0f },   // Dual
    { { true,  true,  true }, 0.0f },   // Triple
    { { false, false, true }, 0.55f },  // Swell
    { { true,  true,  true }, 0.65f },  // Cosmos
};

void Galaxy::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;

    ringSize = 262144;
    ringMask = prepareRings (rings, ringSize);
    writeIndex = 0;

    sizeBuffer (wetBuffer, numChannels, (int) spec.maximumBlockSize);
    sizeBuffer (reverbBuffer, numChannels, (int) spec.maximumBlockSize);
    ensureSize (mixValues, (int) spec.maximumBlockSize);

    reverb.prepare (spec);
    juce::Reverb::Parameters parameters;
    parameters.roomSize = 0.7f;
    parameters.damping = 0.5f;
    parameters.wetLevel = 1.0f / 3.0f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);

    timeMs.reset (sampleRate, 0.08);
    mix.reset (sampleRate, 0.02);
    feedback.reset (sampleRate, 0.02);
    reset();
}

void Galaxy::reset()
{
    clearRings (rings);
    writeIndex = 0;
    for (int c = 0; c < 2; ++c)
        lowPassState[c] = highPassState[c] = lfoPhase[c] = 0.0f;
    reverb.reset();
}

// Average of the style's taps; each tap reads its fraction of the delay, swung by the modulation.
float Galaxy::readTaps (int channel, const StyleRow& row, float delaySamples, float modulation) const
{
    float sum = 0.0f;
    for (int t = 0; t < 3; ++t)
        if (row.taps[t])
            sum += readFractional (rings[channel], ringMask, writeIndex, (delaySamples * tapFractions[t]) * modulation);

    const int count = row.tapCount();
    return count > 0 ? sum / (float) count : sum;
}

// A reverb of the echoes, run on a copy so that the echoes themselves stay as they are.
void Galaxy::addReverbWash (int channels, int numSamples)
{
    for (int c = 0; c < channels; ++c)
        reverbBuffer.copyFrom (c, 0, wetBuffer, c, 0, numSamples);

    auto block = juce::dsp::AudioBlock<float> (reverbBuffer).getSubsetChannelBlock (0, (size_t) channels)
                                                           .getSubBlock (0, (size_t) numSamples);
    reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void Galaxy::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix, feedback, timeMs))
        return;

    const StyleRow& row = styles[juce::jlimit (0, 4, style)];
    const float bLow = 1.0f - onePoleCoefficient (limitCutoff (4200.0f, sampleRate), sampleRate);
    const float bHigh = 1.0f - onePoleCoefficient (120.0f, sampleRate);
    const float slowIncrement = 3.7699115f / (float) sampleRate;
    const float fastIncrement = 39.584068f / (float) sampleRate;
    ensureSize (mixValues, numSamples);

    // Two rings and two-entry filter states: at most two channels.
    const int channels = stereoChannels (buffer, numChannels);
    float* const* io = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        advancePhase (lfoPhase[0], slowIncrement);
        advancePhase (lfoPhase[1], fastIncrement);
        const float modulation = (0.003f * std::sin (lfoPhase[0]) + 1.0f) + 0.0015f * std::sin (lfoPhase[1]);

        const float delaySamples = timeMs.getNextValue() * 0.001f * (float) sampleRate;
        mixValues[(size_t) i] = mix.getNextValue();
        const float fb = feedback.getNextValue();

        for (int c = 0; c < channels; ++c)
        {
            const float acc = readTaps (c, row, delaySamples, modulation);
            lowPassState[c] += (acc - lowPassState[c]) * bLow;
            highPassState[c] += (lowPassState[c] - highPassState[c]) * bHigh;
            const float w = std::tanh ((lowPassState[c] - highPassState[c]) * fb * 1.35f);

            rings[c][(size_t) writeIndex] = w + io[c][i];
            wetBuffer.setSample (c, i, acc);
        }

        writeIndex = (writeIndex + 1) & ringMask;
    }

    const float r = row.reverbAmount;
    if (r > 0.0f && channels > 0)
        addReverbWash (channels, numSamples);

    for (int c = 0; c < channels; ++c)
    {
        float* x = io[c];
        const float* wet = wetBuffer.getReadPointer (c);
        const float* wash = reverbBuffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            const float echoes = r > 0.0f ? wet[i] + r * wash[i] : wet[i];
            x[i] += echoes * mixValues[(size_t) i];
        }
    }
}
