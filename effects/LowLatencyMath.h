#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "effects/FastMath.h"

// Approximations for sample loops in which the function sits on a long dependency chain (inside a
// recursion, or between recursive filters), so that its latency rather than its operation count sets
// the speed. Same accuracy class as FastMath.h, with the polynomials evaluated in Estrin form and the
// range reduction done in float bits, which shortens the chain by about half. Accuracy, measured over every 31st float against double precision:
//   tanh  absolute error below 1.2e-7, relative error below 4.7e-7, for every finite x
namespace lowlatency
{
    // tanh x = 1 - 2 / (e^2|x| + 1) from |x| = 0.25, with e^2|x| = 2^n 2^f, f in [-1/2, 1/2], 2^f by its
    // Taylor series to the 7th power; the odd Taylor series of tanh below 0.25; |x| held at 10, where
    // tanh rounds to 1.
    inline float tanh (float x)
    {
        const float a = std::fabs (x) > 10.0f ? 10.0f : std::fabs (x);
        const float y = a * 2.88539008f;          // 2 |x| log2 e
        const float shifted = y + 12582912.0f;    // 1.5 * 2^23: y rounded to an integer in the low bits
        const float nf = shifted - 12582912.0f;
        const float f = y - nf;
        std::int32_t shiftedBits;
        std::memcpy (&shiftedBits, &shifted, sizeof shiftedBits);
        const std::int32_t exponentBits = (shiftedBits - 0x4b400000 + 127) << 23;
        float scale;
        std::memcpy (&scale, &exponentBits, sizeof scale);

        const float f2 = f * f, f4 = f2 * f2;
        const float p01 = 1.0f + f * 0.693147181f, p23 = 0.240226507f + f * 0.0555041087f;
        const float p45 = 0.00961812911f + f * 0.00133335581f, p67 = 0.000154035304f + f * 1.52527338e-5f;
        const float e = ((p01 + f2 * p23) + f4 * (p45 + f2 * p67)) * scale;
        const float large = 1.0f - 2.0f / (e + 1.0f);

        const float a2 = a * a, a4 = a2 * a2;
        const float q01 = 1.0f / 3.0f - a2 * (2.0f / 15.0f), q23 = 17.0f / 315.0f - a2 * (62.0f / 2835.0f);
        const float small = a - a * a2 * (q01 + a4 * (q23 + a4 * (1382.0f / 155925.0f)));

        const float t = a < 0.25f ? small : large;
        return x < 0.0f ? -t : t;
    }

    // The policy form, for module loops templated on their math (see moduledsp::ExactMath); the
    // functions other than tanh are moduledsp::FastMath's.
    struct Math : moduledsp::FastMath
    {
        static float tanh (float x) { return lowlatency::tanh (x); }
    };
}
