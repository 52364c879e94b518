#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "effects/Smoother.h"
#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

// The block driver every module and the engine share: the chunk a block is processed in, the
// channels a module processes and their lanes, scratch buffers, and the per-block handling of
// smoothers (the silence gate, a block's values, a value read once per block).
namespace dsp
{
    using Smoother = smoothing::Linear;

    //==== Chunks =========================================================================
    // Samples per pass: scratch arrays of this size live in the module, so a block of any length is
    // processed without allocation.
    constexpr int chunkSize = 256;

    using ChunkArray = std::array<float, (size_t) chunkSize>;

    // Calls chunk (start, length) for consecutive pieces of a block of numSamples samples, each at
    // most maxLength long.
    template <typename Chunk>
    void forEachChunk (int numSamples, Chunk&& chunk, int maxLength = chunkSize)
    {
        for (int start = 0; start < numSamples; start += maxLength)
            chunk (start, std::min (maxLength, numSamples - start));
    }

    //==== Channels =======================================================================
    // Channels a module processes: those of the buffer, at most the prepared count.
    inline int processedChannels (const juce::AudioBuffer<float>& buffer, int numChannels)
    {
        return juce::jmin (buffer.getNumChannels(), numChannels);
    }

    // Channels a module with two-entry per-channel state processes: those of the buffer, at most
    // the prepared count and never more than two, so a wider buffer cannot index past the arrays.
    inline int stereoChannels (const juce::AudioBuffer<float>& buffer, int numChannels = 2)
    {
        return juce::jmin (processedChannels (buffer, numChannels), 2);
    }

    // The one channel dispatch: runs body (count, c) with count a std::integral_constant of 2 for each
    // pair of the n channels processed, from channel c on, then of 1 for a last odd channel, so the
    // channel loops inside have a constant count and unroll. With no channel it runs nothing.
    template <typename Body>
    void forChannelPairs (int n, Body&& body)
    {
        int c = 0;
        for (; c + 2 <= n; c += 2)
            body (std::integral_constant<int, 2> {}, c);
        if (c < n)
            body (std::integral_constant<int, 1> {}, c);
    }

    // Write pointers for the first two channels of a buffer, null beyond the n channels processed.
    struct StereoPointers
    {
        float* channel[2];
        float* operator[] (int c) const { return channel[c]; }

        // The same channels from sample start on.
        StereoPointers from (int start) const
        {
            return { { channel[0] != nullptr ? channel[0] + start : nullptr,
                       channel[1] != nullptr ? channel[1] + start : nullptr } };
        }
    };

    inline StereoPointers stereoWritePointers (juce::AudioBuffer<float>& buffer, int n)
    {
        return { { n > 0 ? buffer.getWritePointer (0) : nullptr, n > 1 ? buffer.getWritePointer (1) : nullptr } };
    }

    //==== Channel lanes =================================================================
    // Four float lanes, of which the stereo passes use the first two for the left and right channels.
    // Lane by lane, + - * are the same IEEE operations as on single floats, so a lane holds exactly
    // the float the scalar code would give: a pass over lanes runs both channels' recurrences at once.
    using Lanes = float __attribute__ ((vector_size (16)));

    // Sample i of a left and a right channel in the first two lanes; the right lane is zero when
    // there is no right channel.
    inline Lanes stereoLanes (const float* left, const float* right, bool hasRight, int i)
    {
        return Lanes { left[i], hasRight ? right[i] : 0.0f, 0.0f, 0.0f };
    }

    // Two double lanes, left and right, for a recurrence whose float rounding noise would be magnified
    // by what follows it (a low, narrow filter). Lane by lane the same IEEE double operations as on
    // single doubles.
    using DoubleLanes = double __attribute__ ((vector_size (16)));

    inline DoubleLanes widen (Lanes x) { return DoubleLanes { x[0], x[1] }; }
    inline Lanes narrow (DoubleLanes x) { return Lanes { (float) x[0], (float) x[1], 0.0f, 0.0f }; }

    template <typename Scalar> struct LanesOf;
    template <> struct LanesOf<float> { using Type = Lanes; };
    template <> struct LanesOf<double> { using Type = DoubleLanes; };

    // The filter states keep their values in an array s, so that the states of two channels can be
    // moved into lanes and back.
    template <template <typename> class State, typename Scalar>
    State<typename LanesOf<Scalar>::Type> gatherLanes (const State<Scalar> (&channels)[2])
    {
        State<typename LanesOf<Scalar>::Type> lanes;
        for (size_t k = 0; k < std::size (lanes.s); ++k)
            lanes.s[k] = typename LanesOf<Scalar>::Type { channels[0].s[k], channels[1].s[k] };
        return lanes;
    }

    // Stores lanes back into the first n channels' states; the others keep theirs.
    template <template <typename> class State, typename LaneType, typename Scalar>
    void scatterLanes (const State<LaneType>& lanes, State<Scalar> (&channels)[2], int n)
    {
        for (int c = 0; c < n; ++c)
            for (size_t k = 0; k < std::size (lanes.s); ++k)
                channels[c].s[k] = lanes.s[k][c];
    }

    //==== Dry/wet blend =================================================================
    // (1 - m) dry + m wet, for one channel or one per lane.
    template <typename Sample>
    Sample blend (Sample dry, Sample wet, float m)
    {
        return (1.0f - m) * dry + m * wet;
    }

    //==== Scratch buffers ================================================================
    // Grows a scratch vector to at least n values; it never shrinks. Called from prepare with the
    // maximum block size so that process never allocates.
    inline void ensureSize (std::vector<float>& values, int n)
    {
        if ((int) values.size() < n)
            values.resize ((size_t) n);
    }

    // Sizes a dry or wet copy to channels x samples, reallocating only when either changes.
    inline void sizeBuffer (juce::AudioBuffer<float>& copy, int numChannels, int numSamples)
    {
        if (copy.getNumChannels() != numChannels || copy.getNumSamples() != numSamples)
            copy.setSize (numChannels, numSamples);
    }

    //==== Smoothers over a block =========================================================
    // Silence gate test: a level smoother whose target and current value are both at or below -80 dB.
    inline bool isSilent (const Smoother& level)
    {
        return level.getTargetValue() <= 0.0001f && level.getCurrentValue() <= 0.0001f;
    }

    // The silence gate: when the level smoother is silent, moves it and the module's other smoothers
    // over the block and returns true, so the module leaves the buffer and all other state untouched.
    template <typename... Others>
    bool skipIfSilent (int numSamples, Smoother& level, Others&... others)
    {
        if (! isSilent (level))
            return false;
        level.skip (numSamples);
        (others.skip (numSamples), ...);
        return true;
    }

    // A smoother's next values over a block, as getNextValue would give them: a settled smoother gives
    // its target throughout.
    template <typename SmoothedValue>
    void fillNextValues (SmoothedValue& smoother, float* values, int numSamples)
    {
        if (! smoother.isSmoothing())
            std::fill (values, values + numSamples, smoother.getTargetValue());
        else
            for (int i = 0; i < numSamples; ++i)
                values[i] = smoother.getNextValue();
    }

    // Fills a scratch vector with the smoother's next value for each of the block's samples.
    inline void fillValues (Smoother& smoother, std::vector<float>& values, int numSamples)
    {
        ensureSize (values, numSamples);
        fillNextValues (smoother, values.data(), numSamples);
    }

    // A smoother read once per block: the value for the block's first sample, with the smoother moved
    // numSamples steps in all (one step even for an empty block).
    inline float blockValue (Smoother& smoother, int numSamples)
    {
        const float value = smoother.getNextValue();
        smoother.skip (juce::jmax (0, numSamples - 1));
        return value;
    }

    //==== Values cached while a control is still ==========================================
    // The result of an expensive function of one float, recomputed only when the argument differs
    // from the last one, so it is the same float the function would give on every call.
    struct CachedValue
    {
        float argument = std::numeric_limits<float>::quiet_NaN(), value = 0.0f;

        template <typename Function>
        float get (float x, Function&& function)
        {
            if (! (x == argument))
            {
                argument = x;
                value = function (x);
            }
            return value;
        }
    };
}
