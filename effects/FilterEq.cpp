#include "effects/FilterEq.h"

using namespace moduledsp;

void FilterEq::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    cutoffHz.reset (sampleRate, 0.02);
    reset();
}

void FilterEq::reset()
{
    for (int c = 0; c < 2; ++c)
        s1[c] = s2[c] = envelope[c] = 0.0f;
}

void FilterEq::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int n = stereoChannels (buffer, numChannels);
    const int mode = juce::jlimit (0, 4, style);
    const float rate = (float) sampleRate;
    const float k = 1.0f / (0.7f * std::pow (34.0f, resonance)); // damping: Q from 0.7 to 23.8
    const float t = 6.0f * drive + 1.0f;
    const float attack = followerCoefficient (sampleRate, 0.005f);
    const float release = followerCoefficient (sampleRate, 0.08f);
    float* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const float baseCorner = cutoffHz.getNextValue();

        for (int c = 0; c < n; ++c)
        {
            const float x = 0.5f * drive * std::tanh (t * channels[c][i]) + (1.0f - drive) * channels[c][i];

            float corner = baseCorner;
            if (mode == sweep)
            {
                const float env = followEnvelope (envelope[c], x, attack, release);
                corner = juce::jlimit (40.0f, 18000.0f, baseCorner * std::pow (2.0f, 3.0f * env));
            }
            corner = juce::jmax (20.0f, limitCutoff (corner, sampleRate));

            const float g = std::tan (juce::MathConstants<float>::pi * corner / rate);
            const float d = 1.0f / ((g + k) * g + 1.0f);
            const float bp = d * s1[c] + d * g * (x - s2[c]);
            const float lp = d * g * s1[c] + s2[c] + d * g * g * (x - s2[c]);
            s1[c] = 1.25f * std::tanh (0.8f * (2.0f * bp - s1[c])); // holds the band state within +-1.25
            s2[c] = 2.0f * lp - s2[c];

            switch (mode)
            {
                case bandPass: channels[c][i] = bp; break;
                case highPass: channels[c][i] = x - k * bp - lp; break;
                case notch:    channels[c][i] = x - k * bp; break;
                default:       channels[c][i] = lp; break;
            }
        }
    }

    for (int c = 0; c < n; ++c)
    {
        snapToZero (s1[c]);
        snapToZero (s2[c]);
    }
}
