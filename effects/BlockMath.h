#pragma once

#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

// Building blocks for modules that process a block in passes over short chunks: fixed-size scratch
// arrays, and inline forms of the framework filters that give the same floats as the framework's
// per-sample calls (same expressions, same order of operations), without their call overhead.
namespace blockmath
{
    //==== Chunks =========================================================================
    // Samples per pass: scratch arrays of this size live in the module, so a block of any length is
    // processed without allocation.
    constexpr int chunkSize = 256;

    using ChunkArray = std::array<float, (size_t) chunkSize>;

    // Calls chunk (start, length) for consecutive pieces of a block of numSamples samples.
    template <typename Chunk>
    void forEachChunk (int numSamples, Chunk&& chunk)
    {
        for (int start = 0; start < numSamples; start += chunkSize)
            chunk (start, std::min (chunkSize, numSamples - start));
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

    // The filter states below keep their values in an array s, so that the states of two channels
    // can be moved into lanes and back.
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

    //==== Library functions over a block ================================================
    // out[i] = f (x[i]) with the C library's own functions, for loops that gather their arguments first.
    inline void sinOf (const float* x, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = std::sin (x[i]);
    }

    inline void tanOf (const float* x, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = std::tan (x[i]);
    }

    inline void powOf (float base, const float* y, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = std::pow (base, y[i]);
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

        void invalidate() { argument = std::numeric_limits<float>::quiet_NaN(); }
    };

    //==== Logarithm =====================================================================
    // ln x for normal, positive, finite x, branch-free: x = m 2^e with sqrt(1/2) <= m < sqrt(2), and
    // ln m = 2 atanh f with f = (m - 1) / (m + 1), |f| < 0.172, by its odd series to f^9 (the rest is
    // below 7e-10). ln 2 is applied in two parts so that e ln 2 keeps full precision. Absolute error
    // below 3e-7 over 1 <= x < 1024 (the unit tests measure every float there).
    inline float fastLog (float x)
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const std::int32_t e = (bits - 0x3f3504f3) >> 23; // 0x3f3504f3 = sqrt(1/2)
        const std::int32_t mantissaBits = bits - (std::int32_t) ((std::uint32_t) e << 23);
        float m;
        std::memcpy (&m, &mantissaBits, sizeof m);

        const float f = (m - 1.0f) / (m + 1.0f);
        const float f2 = f * f;
        float p = 1.0f / 9.0f;
        p = p * f2 + 1.0f / 7.0f;
        p = p * f2 + 1.0f / 5.0f;
        p = p * f2 + 1.0f / 3.0f;
        const float lnM = 2.0f * f + 2.0f * f * f2 * p;
        const float ef = (float) e;
        return ef * 0.693359375f + (ef * -2.12194440e-4f + lnM);
    }

    //==== Rounding =======================================================================
    // A float as its whole part toward zero and the rest, both exact, for |x| < 2^31: std::round
    // (half away from zero) without a library call, and how near x lies to a rounding boundary.
    struct SplitFloat
    {
        int whole;
        float fraction;

        static SplitFloat of (float x)
        {
            const int whole = (int) x;
            return { whole, x - (float) whole };
        }

        int rounded() const { return whole + (fraction >= 0.5f ? 1 : 0) - (fraction <= -0.5f ? 1 : 0); }

        float distanceFromHalf() const { return std::abs (std::abs (fraction) - 0.5f); }
    };

    //==== Random numbers =================================================================
    // juce::Random's generator and nextFloat, written inline: the same sequence from the same seed.
    // Seeded at random when built, as a default-constructed juce::Random is.
    struct InlineRandom
    {
        juce::int64 seed = juce::Random().getSeed();

        void setSeed (juce::int64 newSeed) { seed = newSeed; }

        int nextInt()
        {
            seed = (juce::int64) ((((juce::uint64) seed) * 0x5deece66dLL + 11) & 0xffffffffffffLL);
            return (int) (seed >> 16);
        }

        float nextFloat()
        {
            const auto result = static_cast<float> (static_cast<juce::uint32> (nextInt()))
                                / (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
            return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
        }
    };
}
