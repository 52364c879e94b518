#include "effects/Phaser.h"

using namespace moduledsp;

void Phaser::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    reset();
}

void Phaser::reset()
{
    clearStates (allpassState);
    feedbackState[0] = feedbackState[1] = 0.0f;
    lfoPhase = 0.0f;
}

void Phaser::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int n = stereoChannels (buffer);
    const int stages = juce::jlimit (2, maxStages, numStages);

    const float wet = 0.5f * mix;
    const float fb = 0.85f * feedback;
    const float increment = (std::pow (160.0f, rate) * 0.05f) * twoPi / (float) sampleRate;
    const float piOverRate = juce::MathConstants<float>::pi / (float) sampleRate;

    const auto channels = stereoWritePointers (buffer, n);

    for (int i = 0; i < numSamples; ++i)
    {
        advancePhase (lfoPhase, increment);

        for (int c = 0; c < n; ++c)
        {
            const float offset = c == 1 ? juce::MathConstants<float>::halfPi : 0.0f;
            const float sweepHz = 220.0f * std::pow (10.454545f, 0.5f * std::sin (offset + lfoPhase) + 0.5f);
            const float t = std::tan (limitCutoff (sweepHz, sampleRate) * piOverRate);
            const float a = (t - 1.0f) / (t + 1.0f);

            const float x = channels[c][i];
            float v = fb * feedbackState[c] + x;

            // First-order all-pass (a + z^-1) / (1 + a z^-1) per stage.
            for (int stage = 0; stage < stages; ++stage)
            {
                float& z = allpassState[c][stage];
                const float y = a * v + z;
                z = v - a * y;
                v = y;
            }

            feedbackState[c] = v;
            channels[c][i] = (1.0f - wet) * x + wet * v;
        }
    }
}
