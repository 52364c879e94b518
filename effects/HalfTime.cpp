#include "effects/HalfTime.h"

using namespace moduledsp;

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

double HalfTime::readHead (const float* ringChannel, double start, double samplesSinceStart, double speed) const
{
    const double length = (double) ringLength;
    double pos = std::fmod (speed * samplesSinceStart + start, length);
    if (pos < 0.0)
        pos += length;

    int i0 = (int) pos;
    const double frac = pos - (double) i0;
    if (i0 >= ringLength)
        i0 -= ringLength;
    const int i1 = i0 + 1 < ringLength ? i0 + 1 : 0;
    return (double) ringChannel[i0] * (1.0 - frac) + (double) ringChannel[i1] * frac;
}

void HalfTime::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numProcessed = juce::jmin (buffer.getNumChannels(), 2);

    const Timing timing = timingOf (style);
    const int fadeLength = juce::jmax (1, (int) ((double) (0.004f + 0.086f * smooth) * sampleRate));
    const float pole = onePoleCoefficient (limitCutoff (500.0f + 17500.0f * tone, sampleRate), sampleRate);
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

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numProcessed; ++c)
            rings[c][writeIndex] = io[c][i];

        const std::int64_t s = segmentOf (q, timing.segmentBeats);
        if (s != segmentIndex)
        {
            segmentIndex = s;
            oldHeadStart = headStart;
            oldHeadSamples = headSamples;
            headSamples = 0.0;
            fadeRemaining = fadeLength;
            headStart = (double) writeIndex;
        }

        for (int c = 0; c < numProcessed; ++c)
        {
            float w = (float) readHead (rings[c], headStart, headSamples, timing.speed);
            if (fadeRemaining > 0)
            {
                const float e = 1.0f - (float) fadeRemaining / (float) fadeLength;
                const float previous = (float) readHead (rings[c], oldHeadStart, oldHeadSamples, timing.speed);
                w = previous * (1.0f - e) + e * w;
            }

            const float x = io[c][i];
            io[c][i] = (1.0f - mix) * x + mix * poleLowPass (lowPassState[c], w, pole);
        }

        headSamples += 1.0;
        oldHeadSamples += 1.0;
        if (fadeRemaining > 0)
            --fadeRemaining;
        q += beatsPerSample;
        writeIndex = writeIndex + 1 < ringLength ? writeIndex + 1 : 0;
    }

    beatPosition = q;
}
