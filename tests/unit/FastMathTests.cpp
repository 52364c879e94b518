/*
 * Checks the fast and precise math functions of the dsp namespace against the standard library.
 * One helper walks floats by bit pattern and keeps the largest errors, which the first test
 * compares with fixed limits; the others look for exact values, nearest-float rounding and the
 * right choice of form. The last test changes a setting that lives outside it, so it ends by
 * turning the exact forms off again.
 */
#include <gtest/gtest.h>
#include "effects/dsp/Approximations.h"

#include <cstring>
#include <functional>
#include <type_traits>

namespace
{
    // Largest error of an approximation against the double-precision function over the floats of
    // [-limit, limit], visiting every stride-th bit pattern of each sign plus both ends.
    struct Errors
    {
        double absolute = 0.0, relative = 0.0;
    };

    // The limit has to be positive and finite, because its bit pattern serves as the upper end of
    // an integer loop.
    Errors measure (const std::function<float (float)>& approximation, const std::function<double (double)>& exact,
                    float limit, std::uint32_t stride)
    {
        Errors e;
        std::uint32_t limitBits;
        std::memcpy (&limitBits, &limit, sizeof limitBits);
        // Bit patterns of non-negative floats rise with their values, so counting integers goes
        // from zero through the tiniest floats up to the limit. The last step is shortened to land
        // on the limit: with limitBits 10 and stride 4 the visits are 0, 4, 8 and 10, and the next
        // value, 14, ends the loop.
        for (std::uint32_t bits = 0; bits <= limitBits; bits = bits + stride > limitBits && bits != limitBits ? limitBits : bits + stride)
        {
            float magnitude;
            std::memcpy (&magnitude, &bits, sizeof magnitude);
            for (float x : { magnitude, -magnitude })
            {
                const double reference = exact ((double) x);
                const double error = std::abs ((double) approximation (x) - reference);
                e.absolute = std::max (e.absolute, error);
                // A relative error has no meaning where the true value is zero; the absolute error
                // still covers that point.
                if (reference != 0.0)
                    e.relative = std::max (e.relative, error / std::abs (reference));
            }
        }
        return e;
    }
}

TEST (FastMath, ApproximationsStayWithinTheirStatedErrors)
{
    const auto tanhErrors = measure (dsp::fastTanh, [] (double x) { return std::tanh (x); }, 3.0e38f, 4099);
    EXPECT_LT (tanhErrors.absolute, 1.0e-7);
    EXPECT_LT (tanhErrors.relative, 3.3e-7);

    // Results run from about 1.8e-35 to 5.5e34, so one absolute limit could not suit them all and
    // only the relative error is checked.
    EXPECT_LT (measure (dsp::fastExp, [] (double x) { return std::exp (x); }, 80.0f, 4099).relative, 1.1e-7);
}

TEST (FastMath, TanhIsOddBoundedAndExactAtTheEnds)
{
    EXPECT_EQ (dsp::fastTanh (0.0f), 0.0f);
    EXPECT_EQ (dsp::fastTanh (1.0e30f), 1.0f);
    EXPECT_EQ (dsp::fastTanh (-1.0e30f), -1.0f);
    EXPECT_EQ (dsp::fastTanh (std::numeric_limits<float>::infinity()), 1.0f);
    for (float x = -12.0f; x <= 12.0f; x += 0.013f)
    {
        EXPECT_EQ (dsp::fastTanh (-x), -dsp::fastTanh (x));
        EXPECT_LE (std::abs (dsp::fastTanh (x)), 1.0f);
    }
}

// The double-precision forms give the float nearest the true value (long double here) for every float
// argument visited, except where the true value lies within 1e-6 of a step from halfway between two
// floats.
TEST (FastMath, PreciseFormsGiveTheNearestFloat)
{
    // The limits keep results finite: 2^128 would overflow a float, and 1.5707 lies just below
    // pi/2, where the tangent is still only about 10,000.
    struct Case { const char* name; std::function<float (float)> function; std::function<long double (long double)> exact; float limit; };
    const Case cases[] = {
        { "pow2", dsp::precisePow2, [] (long double y) { return std::exp2 (y); }, 127.0f },
        { "tan", dsp::preciseTan, [] (long double x) { return std::tan (x); }, 1.5707f },
    };
    for (const auto& c : cases)
    {
        int misses = 0;
        std::uint32_t limitBits;
        std::memcpy (&limitBits, &c.limit, sizeof limitBits);
        for (std::uint32_t bits = 0; bits <= limitBits; bits += 1013)
            for (const float sign : { 1.0f, -1.0f })
            {
                float x;
                std::memcpy (&x, &bits, sizeof x);
                x *= sign;
                const long double reference = c.exact ((long double) x);
                const float nearest = (float) reference;
                // The neighbour on the far side of the true value, so that the two floats enclose
                // it and step is the gap between them.
                const float other = reference > (long double) nearest ? std::nextafter (nearest, HUGE_VALF)
                                                                      : std::nextafter (nearest, -HUGE_VALF);
                const long double step = std::abs ((long double) other - (long double) nearest);
                // This close to the midpoint, a tiny error in a double result is enough to tip the
                // rounding to the other float.
                const bool nearHalfway = std::abs (std::abs (reference - (long double) nearest) - step / 2) < 1.0e-6L * step;
                if (c.function (x) != nearest && ! nearHalfway)
                    ++misses;
            }
        EXPECT_EQ (misses, 0) << c.name;
    }
}

// The one switch picks the form for every module at once: the library function when the exact forms
// are selected, the module's fast form otherwise.
TEST (MathForms, TheSwitchSelectsTheExactOrTheFastForm)
{
    float x[64], out[64];
    for (int i = 0; i < 64; ++i)
        x[i] = -3.0f + 0.0937f * (float) i;

    for (const bool exact : { false, true })
    {
        dsp::useExactForms (exact);
        dsp::tanhOf (x, out, 64);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (out[i], exact ? std::tanh (x[i]) : dsp::fastTanh (x[i])) << x[i];

        dsp::withMathForm<dsp::LowLatencyMath> ([exact] (auto math)
        {
            // The callback receives the chosen form as an object, and only its type matters: the
            // template argument's type when exact is false, ExactMath when it is true.
            const bool isExact = std::is_same_v<decltype (math), dsp::ExactMath>;
            const bool isLowLatency = std::is_same_v<decltype (math), dsp::LowLatencyMath>;
            EXPECT_EQ (isExact, exact);
            EXPECT_EQ (isLowLatency, ! exact);
        });
    }
    dsp::useExactForms (false);
}
