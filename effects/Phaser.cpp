/*
 * Sweeps a chain of first-order all-pass stages with a sine LFO and blends the result with the
 * input, in place, on at most two channels. For each chunk, process first fills the per-sample
 * coefficients, then runs the chains that read them. Filter state, feedback and LFO phase carry
 * over between chunks and blocks until reset clears them.
 */
#include "effects/Phaser.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Generators.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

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

float Phaser::sweepIncrement()
{
    // The power is recomputed only when the rate or sample rate differs from the cached pair. Rate
    // 0 gives 0.05 Hz and rate 1 gives 8 Hz, stored as radians per sample.
    if (! (rate == incrementRate && sampleRate == incrementSampleRate))
    {
        increment = (std::pow (160.0f, rate) * 0.05f) * twoPi / (float) sampleRate;
        incrementRate = rate;
        incrementSampleRate = sampleRate;
    }
    return increment;
}

// coefficient = (t - 1) / (t + 1) with t = tan (pi fc / rate), fc = 220 * 10.454545^(0.5 sin + 0.5).
void Phaser::sweepCoefficients (int n, int numSamples, float phaseIncrement)
{
    // The phase moves once per sample, before the channel loop, so both channels share one LFO
    // whatever the channel count.
    for (int i = 0; i < numSamples; ++i)
    {
        advancePhase (lfoPhase, phaseIncrement);
        phases[i] = lfoPhase;
    }

    const float piOverRate = juce::MathConstants<float>::pi / (float) sampleRate;
    float* a = scratch[0];
    float* b = scratch[1];

    for (int c = 0; c < n; ++c)
    {
        // The second channel runs a quarter cycle ahead.
        const float offset = c == 1 ? juce::MathConstants<float>::halfPi : 0.0f;
        for (int i = 0; i < numSamples; ++i)
            a[i] = offset + phases[i];
        dsp::sinOf (a, b, numSamples);
        for (int i = 0; i < numSamples; ++i)
            a[i] = 0.5f * b[i] + 0.5f;
        dsp::powOf (sweepBase, a, b, numSamples);
        // The limit keeps the tangent's argument at or below 0.45 pi, short of its pole at pi / 2.
        for (int i = 0; i < numSamples; ++i)
            a[i] = limitCutoff (220.0f * b[i], sampleRate) * piOverRate;
        dsp::tanOf (a, b, numSamples);
        for (int i = 0; i < numSamples; ++i)
            coefficients[c][i] = (b[i] - 1.0f) / (b[i] + 1.0f);
    }
}

// First-order all-pass (a + z^-1) / (1 + a z^-1) per stage, the chain's output fed back to its input.
template <int stages, int numChained>
void Phaser::runStages (const StereoPointers& channels, int offset, int numSamples)
{
    const float wet = 0.5f * mix;
    const float fb = 0.85f * feedback;
    float z[(size_t) numChained][(size_t) stages];
    float previous[(size_t) numChained];
    for (int c = 0; c < numChained; ++c)
    {
        // Only the stages in use are loaded and stored back, so those above a lowered count keep
        // their old state.
        std::copy (allpassState[c], allpassState[c] + stages, z[c]);
        previous[c] = feedbackState[c];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChained; ++c)
        {
            const float a = coefficients[c][i];
            float* io = channels[c] + offset;
            const float x = io[i];
            // The feedback is the chain's output from the previous sample.
            float v = fb * previous[c] + x;
            for (int stage = 0; stage < stages; ++stage)
            {
                const float y = a * v + z[c][stage];
                // One state per stage suffices: with a = -0.5, an impulse of 1 gives y = -0.5 and
                // leaves 0.75, the next output.
                z[c][stage] = v - a * y;
                v = y;
            }
            previous[c] = v;
            io[i] = blend (x, v, wet);
        }
    }

    for (int c = 0; c < numChained; ++c)
    {
        std::copy (z[c], z[c] + stages, allpassState[c]);
        feedbackState[c] = previous[c];
    }
}

template <int numChained>
void Phaser::runChains (const StereoPointers& channels, int offset, int numSamples, int stages)
{
    // Turns the run-time count into a template constant, fixing the inner loop's length; 8 also
    // takes any value not listed.
    switch (stages)
    {
        case 2:  runStages<2, numChained> (channels, offset, numSamples); break;
        case 3:  runStages<3, numChained> (channels, offset, numSamples); break;
        case 4:  runStages<4, numChained> (channels, offset, numSamples); break;
        case 5:  runStages<5, numChained> (channels, offset, numSamples); break;
        case 6:  runStages<6, numChained> (channels, offset, numSamples); break;
        case 7:  runStages<7, numChained> (channels, offset, numSamples); break;
        default: runStages<8, numChained> (channels, offset, numSamples); break;
    }
}

void Phaser::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int n = stereoChannels (buffer);
    const int stages = juce::jlimit (2, maxStages, numStages);
    const float phaseIncrement = sweepIncrement();
    const auto channels = stereoWritePointers (buffer, n);

    forEachChunk (numSamples, [&] (int offset, int length)
    {
        sweepCoefficients (n, length, phaseIncrement);
        forChannelPairs (n, [&] (auto count, int) { runChains<decltype (count)::value> (channels, offset, length, stages); });
    });
}
