#pragma once

#include <juce_core/juce_core.h>
#include "effects/dsp/Blocks.h"
#include <algorithm>
#include <vector>

// Delay lines: rings of samples and the fractional reads the modules make of them.
namespace dsp
{
    // The framework delay line's linear interpolation between the samples d and d + 1 behind the
    // newest: v1 + f (v2 - v1), for one channel or one per lane.
    template <typename Sample>
    Sample interpolate (Sample value1, Sample value2, float fraction)
    {
        return value1 + fraction * (value2 - value1);
    }

    // The other linear interpolation: the two samples either side of a read position, weighted
    // (1 - f) and f, in float or in double.
    template <typename Weight>
    Weight weightedPair (Weight earlierSample, Weight laterSample, Weight earlier, Weight later)
    {
        return earlier * earlierSample + later * laterSample;
    }

    // A ring per channel for two channels, of one power-of-two length, its indices wrapped by a mask.
    class StereoRing
    {
    public:
        // A fractional read: the index of the earlier of the two samples and the weights of the two.
        struct Tap
        {
            int index;
            float earlier, later;
        };

        void prepare (int powerOfTwoLength)
        {
            for (auto& ring : rings)
                ring.assign ((size_t) powerOfTwoLength, 0.0f);
            mask = powerOfTwoLength - 1;
        }

        void clear()
        {
            for (auto& ring : rings)
                std::fill (ring.begin(), ring.end(), 0.0f);
        }

        int size() const { return mask + 1; }
        int indexMask() const { return mask; }
        float* channel (int c) { return rings[c].data(); }

        // A position behind the start of the ring moved on by whole ring lengths until it is in it.
        float wrapped (float position) const
        {
            while (position < 0.0f)
                position += (float) size();
            return position;
        }

        // The tap at a position inside the ring (not negative, so its floor is its whole part).
        Tap split (float position) const
        {
            const int whole = (int) position;
            const float fraction = position - (float) whole;
            return { whole & mask, 1.0f - fraction, fraction };
        }

        Tap tapAt (float position) const { return split (wrapped (position)); }

        float read (int c, int index, float earlier, float later) const
        {
            const float* const ring = rings[c].data();
            return weightedPair (ring[index], ring[(index + 1) & mask], earlier, later);
        }

        float read (int c, Tap tap) const { return read (c, tap.index, tap.earlier, tap.later); }

    private:
        std::vector<float> rings[2];
        int mask = 0;
    };

    // Runs a ring read and written at one index over a block: step (buffered, samples, length) for each
    // stretch up to the ring's end, where every value read was written a full ring earlier; the index
    // moves on by the block.
    template <typename Step>
    void runRingStretches (std::vector<float>& ring, int& index, float* samples, int numSamples, Step&& step)
    {
        const int size = (int) ring.size();
        for (int done = 0; done < numSamples && size > 0;)
        {
            const int length = juce::jmin (numSamples - done, size - index);
            step (ring.data() + index, samples + done, length);
            index = index + length >= size ? 0 : index + length;
            done += length;
        }
    }

    // juce::dsp::DelayLine<float, Linear> for two channels, used as push-then-pop: for delays below its
    // maximum, the same split of the delay and the same interpolation v1 + frac (v2 - v1) of the same two samples. Each
    // channel's ring is held twice over, one copy after the other, so that the samples behind any
    // position are contiguous and a block at one delay runs as two plain loops.
    class LinearDelay
    {
    public:
        // The framework's split of a delay in samples, clamped to the line's maximum.
        struct Delay
        {
            int whole;
            float fraction;
        };

        void prepare (int maximumDelayInSamples)
        {
            maximumDelay = juce::jmax (3, maximumDelayInSamples);
            size = maximumDelay + 2 + stretch;
            for (auto& ring : rings)
                ring.assign ((size_t) (2 * size), 0.0f);
            reset();
        }

        void reset()
        {
            for (auto& ring : rings)
                std::fill (ring.begin(), ring.end(), 0.0f);
            writeIndex[0] = writeIndex[1] = 0;
        }

        Delay split (float delayInSamples) const
        {
            const float delay = juce::jlimit (0.0f, (float) maximumDelay, delayInSamples);
            const int whole = static_cast<int> (delay); // the floor: the delay is not negative
            return { whole, delay - (float) whole };
        }

        // Writes a sample and reads the line the given delay behind it.
        float pushAndPop (int channel, float sample, Delay delay)
        {
            float* const ring = rings[channel].data();
            const int w = writeIndex[channel];
            ring[w] = ring[w + size] = sample;
            writeIndex[channel] = w + 1 == size ? 0 : w + 1;
            const float value1 = ring[w + size - delay.whole];
            const float value2 = ring[w + size - delay.whole - 1];
            return interpolate (value1, value2, delay.fraction);
        }

        // The same over a block in place, at one delay throughout: a stretch is written first, then
        // read, which leaves every value read as it was when its sample was popped.
        void process (int channel, float* samples, int numSamples, Delay delay)
        {
            float* const ring = rings[channel].data();
            int w = writeIndex[channel];
            for (int done = 0; done < numSamples;)
            {
                const int length = juce::jmin (numSamples - done, size - w, stretch);
                float* const x = samples + done;
                for (int i = 0; i < length; ++i)
                    ring[w + i] = ring[w + i + size] = x[i];

                const float* const value1 = ring + w + size - delay.whole;
                const float* const value2 = value1 - 1;
                for (int i = 0; i < length; ++i)
                    x[i] = interpolate (value1[i], value2[i], delay.fraction);

                w = w + length == size ? 0 : w + length;
                done += length;
            }
            writeIndex[channel] = w;
        }

    private:
        // The longest stretch of a block written ahead of its reads; the ring holds that much more
        // than the longest delay, so that no value still to be read is overwritten.
        static constexpr int stretch = chunkSize;

        std::vector<float> rings[2];
        int writeIndex[2] {};
        int size = 0;
        int maximumDelay = 3;
    };
}
