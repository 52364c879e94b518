/*
 * Turns one shared LFO into a gain per sample and multiplies it into each processed channel. Depth
 * is smoothed once for the whole block, while phases and waveform are computed chunk by chunk
 * before the channel loop. The phase and each channel's last gain carry over, so the modulation
 * continues across chunks and blocks.
 */
#include "effects/Wobble.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Generators.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

namespace
{
    constexpr int panStyle = 4;
}

void Wobble::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    // Sized for a whole block, unlike the chunk arrays, because process indexes it by the chunk's
    // offset.
    ensureSize (depthValues, (int) spec.maximumBlockSize);
    depth.reset (sampleRate, 0.03);
    reset();
}

void Wobble::reset()
{
    phase = 0.0f;
    // Starting at unity lets the modulation ease in from the unchanged level.
    gainState[0] = gainState[1] = 1.0f;
}

// The LFO waveform (0..1) of a style over a chunk of phases in cycles.
void Wobble::waveforms (int variant, int numSamples)
{
    switch (variant)
    {
        // Phase 0 gives 0, 0.5 gives the peak of 1, and 0.75 gives 0.5.
        case 1: // triangle
            for (int i = 0; i < numSamples; ++i)
                levels[i] = 1.0f - std::abs (2.0f * phases[i] - 1.0f);
            break;
        case 2: // square
            for (int i = 0; i < numSamples; ++i)
                levels[i] = phases[i] < 0.5f ? 1.0f : 0.0f;
            break;
        case 3: // falling ramp
            for (int i = 0; i < numSamples; ++i)
                levels[i] = 1.0f - phases[i];
            break;
        default: // sine (also the pan style)
            for (int i = 0; i < numSamples; ++i)
                arguments[i] = twoPi * phases[i];
            dsp::sinOf (arguments, levels, numSamples);
            for (int i = 0; i < numSamples; ++i)
                levels[i] = 0.5f * levels[i] + 0.5f;
            break;
    }
}

void Wobble::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, depth))
        return;

    const int n = stereoChannels (buffer, numChannels);
    // Styles outside the range take the nearest end, so 9 becomes the pan style.
    const int variant = juce::jlimit (0, 4, style);
    const float a = followerCoefficient (sampleRate, 0.002f);
    const float increment = rateHz / (float) sampleRate;
    const float morph = shape;
    fillValues (depth, depthValues, numSamples);
    float* const* channels = buffer.getArrayOfWritePointers();

    forEachChunk (numSamples, [&] (int offset, int length)
    {
        for (int i = 0; i < length; ++i)
        {
            phases[i] = phase;
            advanceWrapped (phase, increment, 1.0f);
        }

        // The shape control morphs the waveform toward a square.
        waveforms (variant, length);
        // With a shape of 0.2, a level of 0.6 becomes 0.48 + 0.2 = 0.68 and a level of 0.4 becomes
        // 0.32.
        for (int i = 0; i < length; ++i)
            levels[i] = (1.0f - morph) * levels[i] + morph * (levels[i] >= 0.5f ? 1.0f : 0.0f);

        const float* d = depthValues.data() + offset;
        for (int c = 0; c < n; ++c)
        {
            // With a single channel the pan style is therefore a plain sine tremolo.
            const bool inverted = c == 1 && variant == panStyle;
            float* x = channels[c] + offset;
            float gain = gainState[c];
            for (int i = 0; i < length; ++i)
            {
                const float channelLevel = inverted ? 1.0f - levels[i] : levels[i];
                // Depth sets how far the gain may fall: at 0.5 a level of 0 targets 0.5, while a
                // level of 1 targets 1 at any depth.
                const float target = 1.0f - d[i] * (1.0f - channelLevel);
                x[i] *= onePoleLowPass (gain, target, a);
            }
            // Without this, each chunk would restart the smoothing from an old gain and step the
            // level.
            gainState[c] = gain;
        }
    });
}
