#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// A tanh for sample-to-sample recursions, where the time from argument to result counts rather than
// the throughput: e^2|x| - 1 from a table of 2^(j/32) and a cubic, then (e^2|x| - 1) / (e^2|x| + 1),
// one division and no branches, about half the dependency chain of fastmath::fastTanh. Measured over
// every float against the double-precision tanh: absolute error below 9e-8, relative below 3.1e-7.
namespace fastmath
{
    namespace chaintables
    {
        // 2^(j/32) and 2^(j/32) - 1, each rounded to the nearest float.
        inline constexpr float scale[32] = {
            0x1.000000p+0f, 0x1.059b0ep+0f, 0x1.0b5586p+0f, 0x1.11301ep+0f, 0x1.172b84p+0f, 0x1.1d4874p+0f,
            0x1.2387a6p+0f, 0x1.29e9e0p+0f, 0x1.306fe0p+0f, 0x1.371a74p+0f, 0x1.3dea64p+0f, 0x1.44e086p+0f,
            0x1.4bfdaep+0f, 0x1.5342b6p+0f, 0x1.5ab07ep+0f, 0x1.6247ecp+0f, 0x1.6a09e6p+0f, 0x1.71f75ep+0f,
            0x1.7a1148p+0f, 0x1.82589ap+0f, 0x1.8ace54p+0f, 0x1.93737cp+0f, 0x1.9c4918p+0f, 0x1.a5503cp+0f,
            0x1.ae89fap+0f, 0x1.b7f770p+0f, 0x1.c199bep+0f, 0x1.cb720ep+0f, 0x1.d5818ep+0f, 0x1.dfc974p+0f,
            0x1.ea4afap+0f, 0x1.f50766p+0f
        };
        inline constexpr float scaleMinusOne[32] = {
            0.0f,           0x1.66c34cp-6f, 0x1.6ab0dap-5f, 0x1.1301d0p-4f, 0x1.72b83cp-4f, 0x1.d48732p-4f,
            0x1.1c3d38p-3f, 0x1.4f4efap-3f, 0x1.837f06p-3f, 0x1.b8d39cp-3f, 0x1.ef5326p-3f, 0x1.138218p-2f,
            0x1.2ff6b6p-2f, 0x1.4d0ad6p-2f, 0x1.6ac1f8p-2f, 0x1.891facp-2f, 0x1.a8279ap-2f, 0x1.c7dd7ap-2f,
            0x1.e8451cp-2f, 0x1.04b134p-1f, 0x1.159ca8p-1f, 0x1.26e6f6p-1f, 0x1.389230p-1f, 0x1.4aa076p-1f,
            0x1.5d13f4p-1f, 0x1.6feedep-1f, 0x1.83337cp-1f, 0x1.96e41cp-1f, 0x1.ab031cp-1f, 0x1.bf92e6p-1f,
            0x1.d495f4p-1f, 0x1.ea0eccp-1f
        };
    }

    inline float chainTanh (float x)
    {
        auto bits = [] (float f) { std::int32_t b; std::memcpy (&b, &f, sizeof b); return b; };
        auto fromBits = [] (std::int32_t b) { float f; std::memcpy (&f, &b, sizeof f); return f; };

        // |x| is held at 10, where tanh rounds to 1 in float.
        const float a = std::fabs (x) > 10.0f ? 10.0f : std::fabs (x);

        // 2a = k ln2 / 32 + r, |r| <= ln2 / 64: k rounded by the 1.5 * 2^23 shift, ln2 / 32 in two parts
        // (the first with 12 bits, so that k times it is exact).
        const float shifted = a * 0x1.715476p+6f + 12582912.0f;
        const float kf = shifted - 12582912.0f;
        const std::int32_t k = bits (shifted) - bits (12582912.0f);
        const float r = (2.0f * a - kf * 0x1.62e000p-6f) - kf * 0x1.0bfbe8p-20f;
        const float expRMinusOne = r + (r * r) * (0.5f + r * (1.0f / 6.0f));

        // e^2a - 1 = 2^m s (e^r - 1) + (2^m s - 1) with s = 2^(j/32), k = 32 m + j.
        const int j = k & 31;
        const float power = fromBits (((k >> 5) + 127) << 23);
        const float scale = chaintables::scale[j] * power;
        const float scaleLess1 = chaintables::scaleMinusOne[j] * power + (power - 1.0f);
        const float e = scale * expRMinusOne + scaleLess1;
        return std::copysign (e / (e + 2.0f), x);
    }
}

namespace moduledsp
{
    // The short-chain tanh as a policy, beside FastMath and ExactMath.
    struct ChainMath
    {
        static float tanh (float x) { return fastmath::chainTanh (x); }
    };
}
