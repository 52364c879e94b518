#include "effects/Wobble.h"

using namespace moduledsp;

namespace
{
    constexpr int panStyle = 4;
}

void Wobble::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    depth.reset (sampleRate, 0.03);
    reset();
}

void Wobble::reset()
{
    phase = 0.0f;
    gainState[0] = gainState[1] = 1.0f;
}

float Wobble::waveform (int variant, float p)
{
    switch (variant)
    {
        case 1:  return 1.0f - std::abs (2.0f * p - 1.0f);  // triangle
        case 2:  return p < 0.5f ? 1.0f : 0.0f;             // square
        case 3:  return 1.0f - p;                           // falling ramp
        default: return 0.5f * std::sin (twoPi * p) + 0.5f; // sine (also the pan style)
    }
}

void Wobble::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, depth))
        return;

    const int n = stereoChannels (buffer, numChannels);
    const int variant = juce::jlimit (0, 4, style);
    const float a = followerCoefficient (sampleRate, 0.002f);
    const float increment = rateHz / (float) sampleRate;
    float* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const float d = depth.getNextValue();
        float level = waveform (variant, phase);
        level = (1.0f - shape) * level + shape * (level >= 0.5f ? 1.0f : 0.0f);

        for (int c = 0; c < n; ++c)
        {
            const float channelLevel = (c == 1 && variant == panStyle) ? 1.0f - level : level;
            const float target = 1.0f - d * (1.0f - channelLevel);
            channels[c][i] *= onePoleLowPass (gainState[c], target, a);
        }

        advanceWrapped (phase, increment, 1.0f);
    }
}
