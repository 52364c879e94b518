#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include "effects/InlineDsp.h"
#include "effects/Smoother.h"
#include <algorithm>
#include <cmath>
#include <vector>

// Signal-processing building blocks shared by the effect modules.
namespace moduledsp
{
    using Smoother = smoothing::Linear;

    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Upper bound for the corner of a filter whose form fails at or above the Nyquist frequency (the
    // pre-warped state-variable and tangent forms): 0.45 of the rate.
    inline float limitCutoff (float hz, double sampleRate)
    {
        return juce::jmin (hz, 0.45f * (float) sampleRate);
    }

    //==== Smoothers ======================================================================
    // Silence gate test: a level smoother whose target and current value are both at or below -80 dB.
    inline bool isSilent (const Smoother& level)
    {
        return level.getTargetValue() <= 0.0001f && level.getCurrentValue() <= 0.0001f;
    }

    // Moves every given smoother over a block without producing values (the gated path).
    template <typename... Smoothers>
    void skipAll (int numSamples, Smoothers&... smoothers)
    {
        (smoothers.skip (numSamples), ...);
    }

    // The silence gate: when the level smoother is silent, moves it and the module's other smoothers
    // over the block and returns true, so the module leaves the buffer and all other state untouched.
    template <typename... Others>
    bool skipIfSilent (int numSamples, Smoother& level, Others&... others)
    {
        if (! isSilent (level))
            return false;
        skipAll (numSamples, level, others...);
        return true;
    }

    // Grows a scratch vector to at least n values; it never shrinks. Called from prepare with the
    // maximum block size so that process never allocates.
    inline void ensureSize (std::vector<float>& values, int n)
    {
        if ((int) values.size() < n)
            values.resize ((size_t) n);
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

    //==== One-pole filters ===============================================================
    // Coefficient of a one-pole low-pass at the given frequency.
    inline float onePoleCoefficient (float hz, double sampleRate)
    {
        return std::exp (-twoPi * hz / (float) sampleRate);
    }

    // One-pole low-pass step: y = (x - y)(1 - a) + y. The high-pass is x minus the result.
    inline float onePoleLowPass (float& state, float x, float a)
    {
        state = (x - state) * (1.0f - a) + state;
        return state;
    }

    // Coefficient of a follower with time constant T seconds.
    inline float followerCoefficient (double sampleRate, float seconds)
    {
        return std::exp (-1.0f / ((float) sampleRate * seconds));
    }

    // Follower step: y = (1 - a)x + a y.
    inline float follow (float& state, float x, float a)
    {
        state = (1.0f - a) * x + a * state;
        return state;
    }

    // Envelope of |x| with separate attack and release coefficients.
    inline float followEnvelope (float& envelope, float x, float attack, float release)
    {
        const float level = std::abs (x);
        return follow (envelope, level, level > envelope ? attack : release);
    }

    //==== LFO phase ======================================================================
    inline float phaseIncrement (float hz, double sampleRate)
    {
        return twoPi * hz / (float) sampleRate;
    }

    // Advances a phase in radians and wraps it by one subtraction once it exceeds 2 pi.
    inline void advancePhase (float& phase, float increment)
    {
        phase += increment;
        if (phase > twoPi)
            phase -= twoPi;
    }

    //==== DC blocker =====================================================================
    struct DcBlocker
    {
        float x1 = 0.0f, y1 = 0.0f;

        float process (float x)
        {
            const float y = x - x1 + 0.995f * y1;
            x1 = x;
            y1 = y;
            return y;
        }

        void reset() { x1 = y1 = 0.0f; }
    };

    //==== Dry copy =======================================================================
    // Sizes a dry or wet copy to channels x samples, reallocating only when either changes.
    inline void sizeBuffer (juce::AudioBuffer<float>& copy, int numChannels, int numSamples)
    {
        if (copy.getNumChannels() != numChannels || copy.getNumSamples() != numSamples)
            copy.setSize (numChannels, numSamples);
    }

    // Channels a module processes: those of the buffer, at most the prepared count.
    inline int processedChannels (const juce::AudioBuffer<float>& buffer, int numChannels)
    {
        return juce::jmin (buffer.getNumChannels(), numChannels);
    }

    //==== One-pole low-pass, pole form ===================================================
    // The same one-pole low-pass written around its pole p: y = (y - x)p + x.
    inline float poleLowPass (float& state, float x, float p)
    {
        state = (state - x) * p + x;
        return state;
    }

    //==== Two-entry state arrays =========================================================
    // Channels a module with two-entry per-channel state processes: those of the buffer, at most
    // the prepared count and never more than two, so a wider buffer cannot index past the arrays.
    inline int stereoChannels (const juce::AudioBuffer<float>& buffer, int numChannels = 2)
    {
        return juce::jmin (processedChannels (buffer, numChannels), 2);
    }

    //==== Tiny states and wrapped phases =================================================
    // Clears a filter state that has decayed far below hearing. With denormals flushed, a recursive
    // filter's tiny corrections flush to zero before its state does, which can leave the state stuck
    // just above the smallest normal float instead of reaching zero.
    inline void snapToZero (float& state)
    {
        if (std::abs (state) < 1.0e-30f)
            state = 0.0f;
    }

    // Advances a phase and keeps it in [0, period): one subtraction of the period once it reaches it.
    inline void advanceWrapped (float& phase, float increment, float period)
    {
        phase += increment;
        if (phase >= period)
            phase -= period;
    }

    //==== Rings and per-channel state ====================================================
    // Gives every ring in a set the given length, all zero, and returns the mask of that
    // power-of-two length.
    template <typename Rings>
    int prepareRings (Rings& rings, int size)
    {
        for (auto& ring : rings)
            ring.assign ((size_t) size, 0.0f);
        return size - 1;
    }

    // Sets every sample of every ring in a set to zero, keeping the rings' storage.
    template <typename Rings>
    void clearRings (Rings& rings)
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
    }

    // Sets every entry of a per-channel table of filter states to zero.
    template <size_t numChannels, size_t numStates>
    void clearStates (float (&states)[numChannels][numStates])
    {
        for (auto& channelStates : states)
            std::fill (std::begin (channelStates), std::end (channelStates), 0.0f);
    }

    // Write pointers for the first two channels of a buffer, null beyond the n channels processed.
    struct StereoPointers
    {
        float* channel[2];
        float* operator[] (int c) const { return channel[c]; }
    };

    inline StereoPointers stereoWritePointers (juce::AudioBuffer<float>& buffer, int n)
    {
        return { { n > 0 ? buffer.getWritePointer (0) : nullptr, n > 1 ? buffer.getWritePointer (1) : nullptr } };
    }
}
