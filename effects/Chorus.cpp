#include "effects/Chorus.h"

using namespace moduledsp;

const Chorus::Voicing Chorus::voicings[4] = {
    { 0.513f, 0.513f, 2.7f, 5.2f, 1.0f, 0.0f },
    { 0.863f, 0.863f, 3.6f, 5.2f, 1.0f, 0.0f },
    { 0.513f, 0.863f, 2.6f, 5.2f, 0.6f, 0.6f },
    { 0.35f,  0.5f,   1.5f, 6.5f, 0.5f, 0.5f },
};

void Chorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    ringSize = 8192;
    ringMask = prepareRings (rings, ringSize);
    writeIndex = 0;
    mix.reset (sampleRate, 0.02);
    reset();
}

void Chorus::reset()
{
    clearRings (rings);
    writeIndex = 0;
    lfoPhase[0] = 0.0f;
    lfoPhase[1] = 1.7f;
    lowPassState[0] = lowPassState[1] = 0.0f;
}

void Chorus::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix))
        return;

    const int n = stereoChannels (buffer, numChannels);
    const Voicing& v = voicings[juce::jlimit (0, 3, style)];
    const float inc1 = (v.rate1Hz * rateScale * twoPi) / (float) sampleRate;
    const float inc2 = (v.rate2Hz * rateScale * twoPi) / (float) sampleRate;
    const float depthMs = v.depthMs * depthScale;
    const float samplesPerMs = 0.001f * (float) sampleRate;
    // The smoothing low-pass keeps its 9 kHz corner wherever the sample rate leaves room for it.
    const float b = 1.0f - onePoleCoefficient (limitCutoff (9000.0f, sampleRate), sampleRate);

    const auto channels = stereoWritePointers (buffer, n);

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mix.getNextValue();

        for (int c = 0; c < n; ++c)
        {
            const float offset = c == 1 ? juce::MathConstants<float>::pi : 0.0f;
            const float lfo = v.weight2 * std::sin (offset + lfoPhase[1]) + v.weight1 * std::sin (offset + lfoPhase[0]);
            const float x = channels[c][i];

            // Write before reading, so the ring already holds the current sample.
            rings[c][(size_t) writeIndex] = x;
            const float delayMs = juce::jmax (lfo * depthMs + v.baseDelayMs, 0.4f);
            const float delayed = readFractional (rings[c], ringMask, writeIndex, delayMs * samplesPerMs);

            lowPassState[c] += (delayed - lowPassState[c]) * b;
            channels[c][i] = (1.0f - m) * x + m * lowPassState[c];
        }

        advancePhase (lfoPhase[0], inc1);
        advancePhase (lfoPhase[1], inc2);
        writeIndex = (writeIndex + 1) & ringMask;
    }
}
