#include "engine/LookaheadLimiter.h"

namespace
{
    // Advances a ring position by one, wrapping at length.
    inline int nextPosition (int position, int length)
    {
        return ++position == length ? 0 : position;
    }
}

void LookaheadLimiter::prepare (double newSampleRate, int maximumBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = juce::jlimit (1, 2, newNumChannels);
    lookaheadSamples = juce::jmax (1, (int) (sampleRate * 0.003));
    maxChunkLength = juce::jmax (1, maximumBlockSize);

    const size_t ringLength = (size_t) (lookaheadSamples + maxChunkLength);
    for (int c = 0; c < numChannels; ++c)
        delayLines[c].assign (ringLength, 0.0f);
    peakWindow.assign ((size_t) lookaheadSamples, 0.0f);
    candidateRing.assign ((size_t) lookaheadSamples, Candidate { 0.0f, 0 });
    peaks.assign ((size_t) maxChunkLength, 0.0f);
    gains.assign ((size_t) maxChunkLength, 0.0f);
    reset();
}

void LookaheadLimiter::reset()
{
    for (int c = 0; c < numChannels; ++c)
        std::fill (delayLines[c].begin(), delayLines[c].end(), 0.0f);
    std::fill (peakWindow.begin(), peakWindow.end(), 0.0f);
    writeIndex = 0;
    windowIndex = 0;
    gain = 1.0f;
    collectCandidates();
}

// Runs in chunks no longer than the delay line beyond the look-ahead, so that a chunk's input can be
// written to the line in full before its delayed output is read without overwriting anything unread.
void LookaheadLimiter::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int channels = juce::jmin (numChannels, buffer.getNumChannels());
    float* const* x = buffer.getArrayOfWritePointers();

    for (int offset = 0; offset < numSamples; offset += maxChunkLength)
        processChunk (x, channels, offset, juce::jmin (maxChunkLength, numSamples - offset));
}

void LookaheadLimiter::processChunk (float* const* x, int channels, int offset, int numSamples)
{
    computePeaks (x, channels, offset, numSamples);

    if (threshold != candidatesThreshold)
        collectCandidates();
    if (candidatesCount == 0 && juce::FloatVectorOperations::findMaximum (peaks.data(), numSamples) <= threshold)
        recoverGains (numSamples);
    else
        limitGains (numSamples);
    storePeaks (numSamples);

    for (int c = 0; c < channels; ++c)
        delayAndApplyGain (x[c] + offset, delayLines[c], numSamples);

    writeIndex += numSamples;
    if (writeIndex >= (int) delayLines[0].size())
        writeIndex -= (int) delayLines[0].size();
}

// The peak over the channels of each sample (a NaN sample counts as 0).
void LookaheadLimiter::computePeaks (const float* const* x, int channels, int offset, int numSamples)
{
    float* p = peaks.data();
    if (channels == 0)
    {
        std::fill (p, p + numSamples, 0.0f);
        return;
    }

    const float* x0 = x[0] + offset;
    for (int i = 0; i < numSamples; ++i)
        p[i] = juce::jmax (0.0f, std::abs (x0[i]));

    if (channels > 1)
    {
        const float* x1 = x[1] + offset;
        for (int i = 0; i < numSamples; ++i)
            p[i] = juce::jmax (p[i], std::abs (x1[i]));
    }
}

// Enters the peak written at a window position: the peak written there one window earlier leaves,
// and a peak above the ceiling outranks the candidates no larger than itself.
void LookaheadLimiter::Candidates::enter (float peak, int position, float ceiling)
{
    if (count > 0 && ring[front].position == position)
    {
        front = nextPosition (front, capacity);
        --count;
    }
    if (! (peak > ceiling))
        return;

    int back = front + count;
    if (back >= capacity)
        back -= capacity;
    while (count > 0)
    {
        const int last = back == 0 ? capacity - 1 : back - 1;
        if (ring[last].peak > peak)
            break;
        back = last;
        --count;
    }
    ring[back] = { peak, position };
    ++count;
}

// Rebuilds the candidates from the whole window for the current threshold.
void LookaheadLimiter::collectCandidates()
{
    Candidates candidates { candidateRing.data(), lookaheadSamples, 0, 0 };
    int position = windowIndex;
    for (int k = 0; k < lookaheadSamples; ++k)
    {
        candidates.enter (peakWindow[(size_t) position], position, threshold);
        position = nextPosition (position, lookaheadSamples);
    }
    candidatesFront = candidates.front;
    candidatesCount = candidates.count;
    candidatesThreshold = threshold;
}

// The gain law per sample. The state is held in locals for the loop: the compiler cannot keep members
// in registers across the stores into the candidate ring and the gains.
void LookaheadLimiter::limitGains (int numSamples)
{
    Candidates candidates { candidateRing.data(), lookaheadSamples, candidatesFront, candidatesCount };
    const float* const p = peaks.data();
    float* const out = gains.data();
    const float ceiling = threshold;
    const float release = releaseCoefficient;
    int position = windowIndex;
    float g = gain;

    for (int i = 0; i < numSamples; ++i)
    {
        candidates.enter (p[i], position, ceiling);
        position = nextPosition (position, lookaheadSamples);
        const float target = candidates.count > 0 ? ceiling / candidates.ring[candidates.front].peak : 1.0f;
        g = g > target ? target : (g - target) * release + target;
        out[i] = g;
    }

    candidatesFront = candidates.front;
    candidatesCount = candidates.count;
    gain = g;
}

// The gain law while no peak of the window or the chunk is above the threshold: the target stays 1,
// and once a step leaves the gain unchanged every later one does too.
void LookaheadLimiter::recoverGains (int numSamples)
{
    float* const out = gains.data();
    const float release = releaseCoefficient;
    float g = gain;
    int i = 0;
    for (; i < numSamples; ++i)
    {
        const float next = g > 1.0f ? 1.0f : (g - 1.0f) * release + 1.0f;
        if (next == g)
            break;
        out[i] = g = next;
    }
    std::fill (out + i, out + numSamples, g);
    gain = g;
}

// Writes the chunk's peaks into the window and advances its position.
void LookaheadLimiter::storePeaks (int numSamples)
{
    const float* p = peaks.data();
    for (int i = 0; i < numSamples;)
    {
        const int length = juce::jmin (numSamples - i, lookaheadSamples - windowIndex);
        std::copy (p + i, p + i + length, peakWindow.data() + windowIndex);
        i += length;
        windowIndex += length;
        if (windowIndex == lookaheadSamples)
            windowIndex = 0;
    }
}

void LookaheadLimiter::delayAndApplyGain (float* x, std::vector<float>& line, int numSamples) const
{
    const int ringLength = (int) line.size();
    float* ring = line.data();
    const float* g = gains.data();

    const int firstWrite = juce::jmin (numSamples, ringLength - writeIndex);
    std::copy (x, x + firstWrite, ring + writeIndex);
    std::copy (x + firstWrite, x + numSamples, ring);

    int readIndex = writeIndex - lookaheadSamples;
    if (readIndex < 0)
        readIndex += ringLength;
    const int firstRead = juce::jmin (numSamples, ringLength - readIndex);
    const float* delayed = ring + readIndex;
    for (int i = 0; i < firstRead; ++i)
        x[i] = delayed[i] * g[i];
    for (int i = firstRead; i < numSamples; ++i)
        x[i] = ring[i - firstRead] * g[i];
}
