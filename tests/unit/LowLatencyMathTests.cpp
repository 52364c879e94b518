/*
 * Measures the fast tanh against the double-precision one over the finite floats, then checks
 * exact properties that an error bound alone would not guarantee: odd symmetry, saturation at 1
 * and no overshoot.
 */
#include <gtest/gtest.h>
#include "effects/dsp/Approximations.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Every 127th float of each sign against double precision, as the header states.
TEST (LowLatencyMath, TanhStaysWithinItsStatedErrors)
{
    // The relative bound guards small arguments: near 0.0001 the absolute limit alone would allow
    // an error of 0.1 percent.
    double absolute = 0.0, relative = 0.0;
    // 0x7f800000 is the pattern of infinity, so the loop stops before infinities and NaN.
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 127)
    {
        float magnitude;
        std::memcpy (&magnitude, &bits, sizeof magnitude);
        for (float x : { magnitude, -magnitude })
        {
            const double reference = std::tanh ((double) x);
            const double error = std::abs ((double) dsp::lowLatencyTanh (x) - reference);
            absolute = std::max (absolute, error);
            // Both zeros have a zero reference, which cannot be divided by.
            if (reference != 0.0)
                relative = std::max (relative, error / std::abs (reference));
        }
    }
    EXPECT_LT (absolute, 1.2e-7);
    EXPECT_LT (relative, 4.7e-7);
}

TEST (LowLatencyMath, TanhIsOddBoundedAndExactAtTheEnds)
{
    EXPECT_EQ (dsp::lowLatencyTanh (0.0f), 0.0f);
    EXPECT_EQ (dsp::lowLatencyTanh (1.0e30f), 1.0f);
    EXPECT_EQ (dsp::lowLatencyTanh (-1.0e30f), -1.0f);
    EXPECT_EQ (dsp::lowLatencyTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (dsp::lowLatencyTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    // The range covers the curve and well into saturation.
    for (float x = -12.0f; x <= 12.0f; x += 0.013f)
    {
        EXPECT_EQ (dsp::lowLatencyTanh (-x), -dsp::lowLatencyTanh (x));
        EXPECT_LE (std::abs (dsp::lowLatencyTanh (x)), 1.0f);
    }
}
