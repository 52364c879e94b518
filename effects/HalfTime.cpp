#include "effects/HalfTime.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Delays.h"
#include "effects/dsp/Filters.h"

using namespace dsp;

HalfTime::Timing HalfTime::timingOf (int style)
{
    switch (style)
    {
        case 1:  return { 0.5, 4.0 };
        case 2:  return { 0.5, 1.0 };
        case 3:  return { 0.75, 2.0 };
        default: return { 0.5, 2.0 };
    }
}

void HalfTime::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    ringLength = juce::jmax (1024, (int) (8.0 * sampleRate));
    sizeBuffer (ring, 2, ringLength);
    ring.clear();
    reset();
    clearedEnd = ringLength;
}

void HalfTime::reset()
{
    clearedEnd = 0;
    writeIndex = 0;
    fadeRemaining = 0;
    headStart = oldHeadStart = 0.0;
    headSamples = oldHeadSamples = 0.0;
    segmentIndex = std::numeric_limits<std::int64_t>::lowest();
    beatPosition = 0.0;
    lowPassState[0] = lowPassState[1] = 0.0f;
}

// Until the writer has gone once round the ring after a reset, the heads read at most one position
// past the newest sample (weighted by zero). Clearing the block's stretch plus that one position keeps
// every read on audio written since the reset, or on silence.
void HalfTime::clearAhead (int numSamples)
{
    if (clearedEnd >= ringLength)
        return;

    const int end = juce::jmin (ringLength, writeIndex + numSamples + 1);
    if (end > clearedEnd)
    {
        for (int c = 0; c < 2; ++c)
            ring.clear (c, clearedEnd, end - clearedEnd);
        clearedEnd = end;
    }
}

// Segment number of a beat position; a position that is not a number leaves the segment as it is.
std::int64_t HalfTime::segmentOf (double beat, double segmentBeats) const
{
    const double s = std::floor (beat / segmentBeats);
    if (std::isnan (s))
        return segmentIndex;
    return (std::int64_t) juce::jlimit (-9.0e18, 9.0e18, s);
}

// Where a head reads: the ring position speed * samplesSinceStart + start, wrapped into the ring. Within
// the first two ring lengths the wrap is none or one exact subtraction, which is what fmod gives there.
HalfTime::Tap HalfTime::tapAt (double start, double samplesSinceStart, double speed) const
{
    const double length = (double) ringLength;
    const double unwrapped = speed * samplesSinceStart + start;
    double pos = unwrapped >= 0.0 && unwrapped < length ? unwrapped
               : unwrapped >= length && unwrapped < 2.0 * length ? unwrapped - length
                                                                  : std::fmod (unwrapped, length);
    if (pos < 0.0)
        pos += length;

    int i0 = (int) pos;
    const double frac = pos - (double) i0;
    if (i0 >= ringLength)
        i0 -= ringLength;
    return { i0, i0 + 1 < ringLength ? i0 + 1 : 0, frac };
}

// At a segment boundary the head restarts at the write position, and the head it replaces fades out.
void HalfTime::restartHead (std::int64_t segment, int fadeLength)
{
    segmentIndex = segment;
    oldHeadStart = headStart;
    oldHeadSamples = headSamples;
    headSamples = 0.0;
    fadeRemaining = fadeLength;
    headStart = (double) writeIndex;
}

// Where the heads read now, the same for both channels, and the weight of the new head in the fade.
HalfTime::Heads HalfTime::headsNow (double speed, int fadeLength) const
{
    const Tap head = tapAt (headStart, headSamples, speed);
    const bool fading = fadeRemaining > 0;
    const Tap oldHead = fading ? tapAt (oldHeadStart, oldHeadSamples, speed) : head;
    const float e = fading ? 1.0f - (float) fadeRemaining / (float) fadeLength : 1.0f;
    return { head, oldHead, fading, e };
}

// The slowed signal of one channel: the head's read, crossfaded from the old head's during a fade.
float HalfTime::readHeads (const float* ringChannel, const Heads& heads)
{
    const auto read = [ringChannel] (Tap tap)
        { return (float) weightedPair<double> (ringChannel[tap.i0], ringChannel[tap.i1], 1.0 - tap.frac, tap.frac); };

    const float w = read (heads.head);
    return heads.fading ? read (heads.oldHead) * (1.0f - heads.newWeight) + heads.newWeight * w : w;
}

// Per sample: record the input, restart the head at a segment boundary, read the heads, then the
// tone low-pass and the blend with the dry input.
void HalfTime::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numProcessed = juce::jmin (buffer.getNumChannels(), 2);

    const Timing timing = timingOf (style);
    const int fadeLength = juce::jmax (1, (int) ((double) (0.004f + 0.086f * smooth) * sampleRate));
    const float pole = onePoleCoefficient (500.0f + 17500.0f * tone, sampleRate);
    const double beatsPerSample = bpm / 60.0 / sampleRate;
    double q = isPlaying ? ppq : beatPosition;

    // A fade begun with a longer fade time finishes within the present one, so the blend weight never
    // leaves 0..1 when the smoothing knob is turned down during a fade.
    fadeRemaining = juce::jmin (fadeRemaining, fadeLength);

    clearAhead (numSamples);

    float* io[2] = { nullptr, nullptr };
    float* rings[2] = { ring.getWritePointer (0), ring.getWritePointer (1) };
    for (int c = 0; c < numProcessed; ++c)
        io[c] = buffer.getWritePointer (c);

    float state[2] = { lowPassState[0], lowPassState[1] };
    const float wet = mix;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numProcessed; ++c)
            rings[c][writeIndex] = io[c][i];

        const std::int64_t s = segmentOf (q, timing.segmentBeats);
        if (s != segmentIndex)
            restartHead (s, fadeLength);

        const Heads heads = headsNow (timing.speed, fadeLength);
        for (int c = 0; c < numProcessed; ++c)
        {
            const float slowed = readHeads (rings[c], heads);
            io[c][i] = blend (io[c][i], poleLowPass (state[c], slowed, pole), wet);
        }

        headSamples += 1.0;
        oldHeadSamples += 1.0;
        if (fadeRemaining > 0)
            --fadeRemaining;
        q += beatsPerSample;
        writeIndex = writeIndex + 1 < ringLength ? writeIndex + 1 : 0;
    }

    lowPassState[0] = state[0];
    lowPassState[1] = state[1];
    beatPosition = q;
}
