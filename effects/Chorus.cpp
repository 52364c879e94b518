/*
 * Sweeps a delay with one or two sines, reads each channel's ring that far back, smooths the
 * result and blends it into the buffer in place. For each chunk, sweepDelays fills the delays that
 * runChannels then reads, so the two must run in that order over the same length. Phases, write
 * index and low-pass states carry over from chunk to chunk and block to block; prepare must come
 * first, as it sizes the storage.
 */
#include "effects/Chorus.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Generators.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

// At depthScale 1 the first row sweeps 5.2 ms by 2.7 either way, so 2.5 to 7.9 ms. The third row's
// weights add up to 1.2, so its sines reach 3.12 ms either way when they peak together. A weight2
// of exactly 0 selects the single-sine path.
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
    rings.prepare (8192);
    writeIndex = 0;
    ensureSize (mixValues, (int) spec.maximumBlockSize);
    mix.reset (sampleRate, 0.02);
    reset();
}

void Chorus::reset()
{
    rings.clear();
    writeIndex = 0;
    lfoPhase[0] = 0.0f;
    lfoPhase[1] = 1.7f;
    lowPassState[0] = lowPassState[1] = 0.0f;
}

template <bool secondVoice>
void Chorus::sweepDelays (const Sweep& sweep, int n, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Both channels read these stored phases, so the modulators advance once per sample here
        // and not in the channel loop.
        phases[0][i] = lfoPhase[0];
        phases[1][i] = lfoPhase[1];
        advancePhase (lfoPhase[0], sweep.increment1);
        advancePhase (lfoPhase[1], sweep.increment2);
    }

    for (int c = 0; c < n; ++c)
    {
        const float offset = c == 1 ? juce::MathConstants<float>::pi : 0.0f;
        for (int voice = 0; voice < (secondVoice ? 2 : 1); ++voice)
        {
            for (int i = 0; i < numSamples; ++i)
                arguments[i] = offset + phases[voice][i];
            dsp::sinOf (arguments, sines[voice], numSamples);
        }

        for (int i = 0; i < numSamples; ++i)
        {
            float lfo = sweep.weight1 * sines[0][i];
            if constexpr (secondVoice)
                lfo = sweep.weight2 * sines[1][i] + lfo;
            // The floor keeps the read behind the write when depthScale is large: a depth of 7.2
            // ms around 5.2 would reach -2 ms, but is held at 0.4 ms, 19.2 samples at 48 kHz.
            const float delayMs = juce::jmax (lfo * sweep.depthMs + sweep.baseDelayMs, 0.4f);
            delays[c][i] = delayMs * sweep.samplesPerMs;
        }
    }
}

// Writes each channel's sample before reading, so the ring already holds the current sample; the read
// interpolates linearly d samples back.
template <int numVoiced>
void Chorus::runChannels (const StereoPointers& channels, int offset, int numSamples, float b)
{
    const int mask = rings.indexMask();
    int w = writeIndex;
    float state[2] = { lowPassState[0], lowPassState[1] };

    for (int i = 0; i < numSamples; ++i)
    {
        // The mix values span the whole block and need the offset; the delays cover one chunk and
        // start again at 0.
        const float m = mixValues[(size_t) (offset + i)];
        for (int c = 0; c < numVoiced; ++c)
        {
            float* io = channels[c] + offset;
            const float x = io[i];
            rings.channel (c)[w] = x;
            // The position is negative when w is smaller than the delay: w = 5 with a delay of
            // 19.2 gives -14.2.
            const float delayed = rings.read (c, rings.tapAt ((float) w - delays[c][i]));

            state[c] += (delayed - state[c]) * b;
            io[i] = blend (x, state[c], m);
        }
        w = (w + 1) & mask;
    }

    writeIndex = w;
    lowPassState[0] = state[0];
    lowPassState[1] = state[1];
}

void Chorus::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix))
        return;

    const int n = stereoChannels (buffer, numChannels);
    const Voicing& v = voicings[juce::jlimit (0, 3, style)];
    const Sweep sweep { (v.rate1Hz * rateScale * twoPi) / (float) sampleRate,
                        (v.rate2Hz * rateScale * twoPi) / (float) sampleRate,
                        v.depthMs * depthScale,
                        v.baseDelayMs,
                        v.weight1,
                        v.weight2,
                        0.001f * (float) sampleRate };
    // The smoothing low-pass keeps its 9 kHz corner wherever the sample rate leaves room for it.
    const float b = 1.0f - onePoleCoefficient (9000.0f, sampleRate);

    fillValues (mix, mixValues, numSamples);
    const auto channels = stereoWritePointers (buffer, n);

    forEachChunk (numSamples, [&] (int offset, int length)
    {
        if (v.weight2 != 0.0f)
            sweepDelays<true> (sweep, n, length);
        else
            sweepDelays<false> (sweep, n, length);

        if (n == 0)
            runChannels<0> (channels, offset, length, b); // no channel: the ring still moves on
        // Each call moves writeIndex on by the chunk length, so a chunk may take only one call.
        forChannelPairs (n, [&] (auto count, int) { runChannels<decltype (count)::value> (channels, offset, length, b); });
    });
}
