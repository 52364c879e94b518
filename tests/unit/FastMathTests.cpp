#include <gtest/gtest.h>
#include "effects/FastMath.h"

#include <cstring>
#include <functional>

namespace
{
    // Largest error of an approximation against the double-precision function over the floats of
    // [-limit, limit], visiting every stride-th bit pattern of each sign plus both ends.
    struct Errors
    {
        double absolute = 0.0, relative = 0.0;
    };

    Errors measure (const std::function<float (float)>& approximation, const std::function<double (double)>& exact,
                    float limit, std::uint32_t stride)
    {
        Errors e;
        std::uint32_t limitBits;
        std::memcpy (&limitBits, &limit, sizeof limitBits);
        for (std::uint32_t bits = 0; bits <= limitBits; bits = bits + stride > limitBits && bits != limitBits ? limitBits : bits + stride)
        {
            float magnitude;
            std::memcpy (&magnitude, &bits, sizeof magnitude);
            for (float x : { magnitude, -magnitude })
            {
                const double reference = exact ((double) x);
                const double error = std::abs ((double) approximation (x) - reference);
                e.absolute = std::max (e.absolute, error);
                if (reference != 0.0)
                    e.relative = std::max (e.relative, error / std::abs (reference));
            }
        }
        return e;
    }
}

TEST (FastMath, ApproximationsStayWithinTheirStatedErrors)
{
    const auto tanhErrors = measure (fastmath::fastTanh, [] (double x) { return std::tanh (x); }, 3.0e38f, 4099);
    EXPECT_LT (tanhErrors.absolute, 1.0e-7);
    EXPECT_LT (tanhErrors.relative, 3.3e-7);

    EXPECT_LT (measure (fastmath::fastExp, [] (double x) { return std::exp (x); }, 80.0f, 4099).relative, 1.1e-7);
}

TEST (FastMath, TanhIsOddBoundedAndExactAtTheEnds)
{
    EXPECT_EQ (fastmath::fastTanh (0.0f), 0.0f);
    EXPECT_EQ (fastmath::fastTanh (1.0e30f), 1.0f);
    EXPECT_EQ (fastmath::fastTanh (-1.0e30f), -1.0f);
    EXPECT_EQ (fastmath::fastTanh (std::numeric_limits<float>::infinity()), 1.0f);
    for (float x = -12.0f; x <= 12.0f; x += 0.013f)
    {
        EXPECT_EQ (fastmath::fastTanh (-x), -fastmath::fastTanh (x));
        EXPECT_LE (std::abs (fastmath::fastTanh (x)), 1.0f);
    }
}
