#include "effects/Galaxy.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Generators.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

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

    rings.prepare (262144);

    sizeBuffer (wetBuffer, numChannels, (int) spec.maximumBlockSize);
    sizeBuffer (reverbBuffer, numChannels, (int) spec.maximumBlockSize);
    ensureSize (mixValues, (int) spec.maximumBlockSize);

    reverb.prepare (sampleRate);
    juce::Reverb::Parameters parameters;
    parameters.roomSize = 0.7f;
    parameters.damping = 0.5f;
    parameters.wetLevel = 1.0f / 3.0f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);

    bLow = 1.0f - onePoleCoefficient (4200.0f, sampleRate);
    bHigh = 1.0f - onePoleCoefficient (120.0f, sampleRate);
    timeMs.reset (sampleRate, 0.08);
    mix.reset (sampleRate, 0.02);
    feedback.reset (sampleRate, 0.02);
    reset();
}

void Galaxy::reset()
{
    rings.clear();
    writeIndex = 0;
    for (int c = 0; c < 2; ++c)
        lowPassState[c] = highPassState[c] = lfoPhase[c] = 0.0f;
    reverb.reset();
}

// The chunk's smoothed values, the same for both channels: the delay in samples, the mix, the feedback,
// and the modulation of the two slow sines that swing the taps.
void Galaxy::smoothValues (int start, int numSamples)
{
    const float slowIncrement = 3.7699115f / (float) sampleRate;
    const float fastIncrement = 39.584068f / (float) sampleRate;
    for (int i = 0; i < numSamples; ++i)
    {
        advancePhase (lfoPhase[0], slowIncrement);
        advancePhase (lfoPhase[1], fastIncrement);
        modulation[i] = (0.003f * std::sin (lfoPhase[0]) + 1.0f) + 0.0015f * std::sin (lfoPhase[1]);
    }

    fillNextValues (timeMs, delaySamples, numSamples);
    for (int i = 0; i < numSamples; ++i)
        delaySamples[i] = delaySamples[i] * 0.001f * (float) sampleRate;
    fillNextValues (mix, mixValues.data() + start, numSamples);
    fillNextValues (feedback, feedbackValues, numSamples);
}

// Where each tap reads over the chunk: its fraction of the delay, swung by the modulation, blending
// the two ring samples around it.
void Galaxy::findTapReads (const StyleRow& row, int numSamples)
{
    const float ringLength = (float) rings.size();
    const int ringMask = rings.indexMask();
    for (int t = 0; t < 3; ++t)
        if (row.taps[t])
        {
            TapReads& reads = tapReads[t];
            for (int i = 0; i < numSamples; ++i)
            {
                const float pos = (float) ((writeIndex + i) & ringMask) - (delaySamples[i] * tapFractions[t]) * modulation[i];
                reads.position[i] = pos + (pos < 0.0f ? ringLength : 0.0f); // pos is never -0: + 0 keeps it
            }
            for (int i = 0; i < numSamples; ++i)
                reads.position[i] = rings.wrapped (reads.position[i]); // moves only a delay longer than the ring
            for (int i = 0; i < numSamples; ++i)
            {
                const StereoRing::Tap tap = rings.split (reads.position[i]);
                reads.index[i] = tap.index;
                reads.earlier[i] = tap.earlier;
                reads.later[i] = tap.later;
            }
        }
}

// How many samples from `from` on read only ring samples written before `from`: up to there, the
// chunk's reads can all run ahead of its writes. Never less than one.
int Galaxy::independentLength (const StyleRow& row, int from, int numSamples) const
{
    for (int i = from + 1; i < numSamples; ++i)
        for (int t = 0; t < 3; ++t)
            if (row.taps[t])
            {
                // Samples behind the write position of the earlier of the two samples read.
                const int behind = ((writeIndex + i) - tapReads[t].index[i]) & rings.indexMask();
                if (behind != 0 && behind <= i - from + 1)
                    return i - from;
            }
    return numSamples - from;
}

// The echo of each channel over a stretch, side by side: the average of the taps; band-limited and
// scaled by the feedback, it is what goes back into the ring.
template <int numChannels>
void Galaxy::readEchoes (const StyleRow& row, int start, int from, int length)
{
    const int count = row.tapCount();
    float* wet[2] = { wetBuffer.getWritePointer (0, start), numChannels > 1 ? wetBuffer.getWritePointer (1, start) : nullptr };
    float low[2] = { lowPassState[0], lowPassState[1] }, high[2] = { highPassState[0], highPassState[1] };
    for (int i = from; i < from + length; ++i)
        for (int c = 0; c < numChannels; ++c)
        {
            float sum = 0.0f;
            for (int t = 0; t < 3; ++t)
                if (row.taps[t])
                {
                    const TapReads& reads = tapReads[t];
                    sum += rings.read (c, reads.index[i], reads.earlier[i], reads.later[i]);
                }
            const float acc = count > 0 ? sum / (float) count : sum;

            low[c] += (acc - low[c]) * bLow;
            high[c] += (low[c] - high[c]) * bHigh;
            fedBack[c][i] = (low[c] - high[c]) * feedbackValues[i] * 1.35f;
            wet[c][i] = acc;
        }

    for (int c = 0; c < numChannels; ++c)
    {
        lowPassState[c] = low[c];
        highPassState[c] = high[c];
    }
}

// The fed-back echo of one channel over a stretch, saturated, goes into the ring with the input, in
// the two runs either side of the ring's end.
void Galaxy::feedBack (int c, const float* x, int from, int length)
{
    float* const echo = fedBack[c] + from;
    tanhOf (echo, echo, length);

    const int first = (writeIndex + from) & rings.indexMask();
    const int beforeEnd = juce::jmin (length, rings.size() - first);
    float* const out = rings.channel (c);
    for (int i = 0; i < beforeEnd; ++i)
        out[first + i] = echo[i] + x[from + i];
    for (int i = beforeEnd; i < length; ++i)
        out[i - beforeEnd] = echo[i] + x[from + i];
}

// A chunk of the echoes, each channel in stretches whose reads do not depend on their own writes.
void Galaxy::runEchoes (float* const* io, int channels, const StyleRow& row, int start, int numSamples)
{
    for (int from = 0; from < numSamples;)
    {
        const int length = independentLength (row, from, numSamples);
        forChannelPairs (channels, [&] (auto count, int)
        {
            readEchoes<decltype (count)::value> (row, start, from, length);
            for (int c = 0; c < decltype (count)::value; ++c)
                feedBack (c, io[c] + start, from, length);
        });
        from += length;
    }
    writeIndex = (writeIndex + numSamples) & rings.indexMask();
}

// A reverb of the echoes, run on a copy so that the echoes themselves stay as they are.
void Galaxy::addReverbWash (int channels, int numSamples)
{
    for (int c = 0; c < channels; ++c)
        reverbBuffer.copyFrom (c, 0, wetBuffer, c, 0, numSamples);

    reverb.process (reverbBuffer.getWritePointer (0), channels > 1 ? reverbBuffer.getWritePointer (1) : nullptr, numSamples);
}

// The echoes, with the reverb's share of their wash, added to the dry signal at the mix.
void Galaxy::mixEchoesIn (float* const* io, int channels, float washAmount, int numSamples)
{
    for (int c = 0; c < channels; ++c)
    {
        float* x = io[c];
        const float* wet = wetBuffer.getReadPointer (c);
        const float* wash = reverbBuffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            const float echoes = washAmount > 0.0f ? wet[i] + washAmount * wash[i] : wet[i];
            x[i] += echoes * mixValues[(size_t) i];
        }
    }
}

void Galaxy::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix, feedback, timeMs))
        return;

    const StyleRow& row = styles[juce::jlimit (0, 4, style)];
    ensureSize (mixValues, numSamples);

    // Two rings and two-entry filter states: at most two channels.
    const int channels = stereoChannels (buffer, numChannels);
    float* const* io = buffer.getArrayOfWritePointers();

    forEachChunk (numSamples, [&] (int start, int length)
    {
        smoothValues (start, length);
        findTapReads (row, length);
        runEchoes (io, channels, row, start, length);
    });

    if (row.reverbAmount > 0.0f && channels > 0)
        addReverbWash (channels, numSamples);

    mixEchoesIn (io, channels, row.reverbAmount, numSamples);
}
