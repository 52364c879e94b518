#pragma once

#include <juce_dsp/juce_dsp.h>
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Generators.h"
#include <algorithm>
#include <cmath>

// The recursive filters the modules and the master section are built from, each written once as a
// template on its sample type: a float for one channel, Lanes for two channels side by side (the same
// IEEE operations lane by lane, so the same floats), or double and DoubleLanes where a filter runs in
// double precision. The inline forms of the framework's filters do the same float operations in the
// same order as the framework, so their output is the framework's to the bit.
namespace dsp
{
    // Upper bound for the corner of a filter whose form fails at or above the Nyquist frequency (the
    // pre-warped state-variable and tangent forms): 0.45 of the rate.
    inline float limitCutoff (float hz, double sampleRate)
    {
        return juce::jmin (hz, 0.45f * (float) sampleRate);
    }

    // Clears a filter state that has decayed far below hearing. With denormals flushed, a recursive
    // filter's tiny corrections flush to zero before its state does, which can leave the state stuck
    // just above the smallest normal float instead of reaching zero.
    inline void snapToZero (float& state)
    {
        if (std::abs (state) < 1.0e-30f)
            state = 0.0f;
    }

    // Sets every entry of a per-channel table of filter states to zero.
    template <size_t numChannels, size_t numStates>
    void clearStates (float (&states)[numChannels][numStates])
    {
        for (auto& channelStates : states)
            std::fill (std::begin (channelStates), std::end (channelStates), 0.0f);
    }

    //==== One-pole low-pass ==============================================================
    // Coefficient of a one-pole low-pass at the given frequency.
    inline float onePoleCoefficient (float hz, double sampleRate)
    {
        return std::exp (-twoPi * hz / (float) sampleRate);
    }

    // One-pole low-pass step: y = (x - y)(1 - a) + y. The high-pass is x minus the result.
    template <typename Sample>
    Sample onePoleLowPass (Sample& state, Sample x, float a)
    {
        state = (x - state) * (1.0f - a) + state;
        return state;
    }

    // The same one-pole low-pass written around its pole p: y = (y - x)p + x.
    template <typename Sample>
    Sample poleLowPass (Sample& state, Sample x, float p)
    {
        state = (state - x) * p + x;
        return state;
    }

    //==== Followers ======================================================================
    // Coefficient of a follower with time constant T seconds.
    inline float followerCoefficient (double sampleRate, float seconds)
    {
        return std::exp (-1.0f / ((float) sampleRate * seconds));
    }

    // Follower step: y = (1 - a)x + a y.
    template <typename Sample, typename Coefficient>
    Sample follow (Sample& state, Sample x, Coefficient a)
    {
        state = (1.0f - a) * x + a * state;
        return state;
    }

    inline float absolute (float x) { return std::abs (x); }
    inline Lanes absolute (Lanes x) { return Lanes { std::abs (x[0]), std::abs (x[1]), std::abs (x[2]), std::abs (x[3]) }; }

    // Envelope of |x| with separate attack and release coefficients, chosen by whether |x| is above
    // the present envelope (lane by lane, without a branch, for Lanes).
    template <typename Sample>
    Sample followEnvelope (Sample& envelope, Sample x, Sample attack, Sample release)
    {
        const Sample level = absolute (x);
        return follow (envelope, level, level > envelope ? attack : release);
    }

    //==== DC blocker =====================================================================
    // y = x - x1 + 0.995 y1, with s = { x1, y1 }.
    template <typename Sample>
    struct DcBlockerOf
    {
        Sample s[2] {};

        Sample process (Sample x)
        {
            const Sample y = x - s[0] + 0.995f * s[1];
            s[0] = x;
            s[1] = y;
            return y;
        }

        void reset() { s[0] = s[1] = Sample {}; }
    };

    using DcBlocker = DcBlockerOf<float>;

    //==== State-variable filter (TPT) ====================================================
    // The framework filter's resonance until one is set: 1 / sqrt 2, no peak.
    inline const float defaultResonance = static_cast<float> (1.0 / std::sqrt (2.0));

    // Coefficients of juce::dsp::StateVariableTPTFilter<float>, computed as its update() does.
    struct TptCoefficients
    {
        float g = 0.0f, h = 0.0f, r2 = 0.0f;

        static TptCoefficients make (float cutoffHz, double sampleRate, float resonance = defaultResonance)
        {
            TptCoefficients c;
            c.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
            c.r2 = static_cast<float> (1.0 / resonance);
            c.h = static_cast<float> (1.0 / (1.0 + c.r2 * c.g + c.g * c.g));
            return c;
        }
    };

    // One channel of the filter (or one per lane): the framework's processSample, step for step,
    // with s = { s1, s2 }.
    template <typename Sample>
    struct TptStateOf
    {
        Sample s[2] {};

        struct Outputs { Sample highPass, bandPass, lowPass; };

        Outputs process (const TptCoefficients& c, Sample x)
        {
            const Sample yHP = c.h * (x - s[0] * (c.g + c.r2) - s[1]);
            const Sample yBP = yHP * c.g + s[0];
            s[0] = yHP * c.g + yBP;
            const Sample yLP = yBP * c.g + s[1];
            s[1] = yBP * c.g + yLP;
            return { yHP, yBP, yLP };
        }

        Sample lowPass (const TptCoefficients& c, Sample x) { return process (c, x).lowPass; }
        Sample highPass (const TptCoefficients& c, Sample x) { return process (c, x).highPass; }

        void reset() { s[0] = s[1] = Sample {}; }
    };

    using TptState = TptStateOf<float>;

    // The coefficients of one corner, recomputed only when the corner, the resonance or the rate differs
    // from the last call, so a corner that stays put costs no tangent per block.
    class TptDesign
    {
    public:
        const TptCoefficients& update (float cutoffHz, float resonance, double sampleRate)
        {
            if (! (cutoffHz == designedCutoff && resonance == designedResonance && sampleRate == designedRate))
            {
                coefficients = TptCoefficients::make (cutoffHz, sampleRate, resonance);
                designedCutoff = cutoffHz;
                designedResonance = resonance;
                designedRate = sampleRate;
            }
            return coefficients;
        }

    private:
        TptCoefficients coefficients;
        float designedCutoff = -1.0f, designedResonance = -1.0f;
        double designedRate = -1.0;
    };

    // juce::dsp::StateVariableTPTFilter at its default resonance, for the first one or two channels of
    // a block, both in one pass: the modules' stereo filters and the master cuts.
    class TptFilter
    {
    public:
        using Type = juce::dsp::StateVariableTPTFilterType;

        void prepare (double newSampleRate, Type newType)
        {
            sampleRate = newSampleRate;
            type = newType;
            design = {};
            reset();
        }

        void reset()
        {
            for (auto& s : state)
                s.reset();
        }

        void setCutoffFrequency (float hz) { coefficients = design.update (hz, defaultResonance, sampleRate); }

        // Filters the first numChannels (at most two) channels of a block from input to output, which
        // may be the same.
        void process (const float* const* input, float* const* output, int numChannels, int numSamples)
        {
            switch (type)
            {
                case Type::highpass: run<Type::highpass> (input, output, numChannels, numSamples); break;
                case Type::bandpass: run<Type::bandpass> (input, output, numChannels, numSamples); break;
                case Type::lowpass:
                default:             run<Type::lowpass> (input, output, numChannels, numSamples); break;
            }
        }

        // Clears the states the framework's block processing would snap to zero after a block.
        void snapStatesToZero()
        {
            for (auto& s : state)
                for (auto& v : s.s)
                    juce::dsp::util::snapToZero (v);
        }

    private:
        template <Type form>
        void run (const float* const* input, float* const* output, int numChannels, int numSamples)
        {
            // The states and coefficients in locals: the output stores could otherwise alias them.
            const TptCoefficients k = coefficients;
            TptState left = state[0], right = state[1];
            const auto step = [&k] (TptState& s, float x)
            {
                const auto y = s.process (k, x);
                return form == Type::highpass ? y.highPass : (form == Type::bandpass ? y.bandPass : y.lowPass);
            };

            if (numChannels > 1)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    output[0][i] = step (left, input[0][i]);
                    output[1][i] = step (right, input[1][i]);
                }
            }
            else if (numChannels == 1)
            {
                for (int i = 0; i < numSamples; ++i)
                    output[0][i] = step (left, input[0][i]);
            }
            state[0] = left;
            state[1] = right;
        }

        double sampleRate = 44100.0;
        Type type = Type::lowpass;
        TptDesign design;
        TptCoefficients coefficients = TptCoefficients::make (1000.0f, 44100.0);
        TptState state[2];
    };

    //==== Biquad (transposed direct form II) =============================================
    // The five normalised coefficients b0, b1, b2, a1, a2 of a second-order framework IIR filter.
    struct BiquadCoefficients
    {
        float c[5] {};

        static BiquadCoefficients from (const juce::dsp::IIR::Coefficients<float>& coefficients)
        {
            jassert (coefficients.getFilterOrder() == 2);
            BiquadCoefficients b;
            std::copy (coefficients.getRawCoefficients(), coefficients.getRawCoefficients() + 5, b.c);
            return b;
        }
    };

    // One channel of a second-order juce::dsp::IIR::Filter (or one per lane): its processSample, step
    // for step, in the precision of Sample.
    template <typename Sample>
    struct BiquadStateOf
    {
        Sample s[2] {};

        Sample process (const BiquadCoefficients& b, Sample x)
        {
            const Sample y = (b.c[0] * x) + s[0];
            s[0] = (b.c[1] * x) - (b.c[3] * y) + s[1];
            s[1] = (b.c[2] * x) - (b.c[4] * y);
            return y;
        }

        void reset() { s[0] = s[1] = Sample {}; }
    };

    using BiquadState = BiquadStateOf<float>;
}
