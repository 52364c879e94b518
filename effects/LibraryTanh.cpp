#include "effects/LibraryTanh.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace moduledsp
{
#if JUCE_USE_SSE_INTRINSICS
namespace
{
    using Floats = __m128;
    using Ints = __m128i;

    Floats splat (float v) { return _mm_set1_ps (v); }
    Ints splat (int v) { return _mm_set1_epi32 (v); }
    Ints asInts (Floats v) { return _mm_castps_si128 (v); }
    Floats asFloats (Ints v) { return _mm_castsi128_ps (v); }
    Floats add (Floats a, Floats b) { return _mm_add_ps (a, b); }
    Floats sub (Floats a, Floats b) { return _mm_sub_ps (a, b); }
    Floats mul (Floats a, Floats b) { return _mm_mul_ps (a, b); }
    Ints greater (Ints a, int b) { return _mm_cmpgt_epi32 (a, splat (b)); }
    Ints equal (Ints a, int b) { return _mm_cmpeq_epi32 (a, splat (b)); }

    // The lanes of a where the mask is set, of b elsewhere.
    Floats select (Ints mask, Floats a, Floats b)
    {
        return _mm_or_ps (_mm_and_ps (asFloats (mask), a), _mm_andnot_ps (asFloats (mask), b));
    }

    Ints select (Ints mask, Ints a, Ints b)
    {
        return _mm_or_si128 (_mm_and_si128 (mask, a), _mm_andnot_si128 (mask, b));
    }

    // y 2^k, by adding k to the exponent bits.
    Floats timesPowerOfTwo (Floats y, Ints k) { return asFloats (_mm_add_epi32 (asInts (y), _mm_slli_epi32 (k, 23))); }

    constexpr int stage = 64;

    // The values of a stage of up to 64 between the three steps. The algorithm's chain from argument to
    // result is long; run in steps over a stage, each step's chains overlap.
    struct Stage
    {
        alignas (16) float x[stage], c[stage], e[stage];
        alignas (16) std::int32_t k[stage];
    };

    // tanh takes expm1 of 2|x| for |x| from 1 up to 22, of -2|x| below 1. Neither comes near expm1's
    // k = +1 case or its overflow and -1 limits.
    Ints isLarge (Ints ix) { return greater (ix, 0x3f7fffff); } // |x| >= 1

    // The argument reduction of expm1: u = k ln2 + x + c, k = -1 from ln2 / 2 to 1.5 ln2, u / ln2
    // rounded beyond, 0 below (where x is u itself).
    void reduce (Floats value, Stage& s, int i)
    {
        const float ln2Hi = 6.9313812256e-01f, ln2Lo = 9.0580006145e-06f, invLn2 = 1.4426950216e+00f;
        const Ints ix = _mm_and_si128 (asInts (value), splat (0x7fffffff));
        const Floats twice = mul (splat (2.0f), asFloats (ix));
        const Floats u = _mm_xor_ps (twice, _mm_andnot_ps (asFloats (isLarge (ix)), splat (-0.0f)));
        const Ints hx = _mm_and_si128 (asInts (u), splat (0x7fffffff));

        const Ints rounded = greater (hx, 0x3f851591);
        const Ints minusOne = _mm_andnot_si128 (rounded, greater (hx, 0x3eb17218));
        const Floats half = _mm_or_ps (splat (0.5f), _mm_and_ps (u, splat (-0.0f)));
        const Ints k = select (rounded, _mm_cvttps_epi32 (add (mul (splat (invLn2), u), half)), minusOne);
        const Floats t = _mm_cvtepi32_ps (k);
        const Floats hi = sub (u, mul (t, splat (ln2Hi)));
        const Floats lo = mul (t, splat (ln2Lo));
        const Floats x = sub (hi, lo);
        _mm_store_ps (s.x + i, x);
        _mm_store_ps (s.c + i, sub (sub (hi, x), lo));
        _mm_store_si128 (reinterpret_cast<Ints*> (s.k + i), k);
    }

    // e, the rational form's correction for e^x - 1.
    void correct (Stage& s, int i)
    {
        const Floats x = _mm_load_ps (s.x + i);
        const Floats hfx = mul (splat (0.5f), x);
        const Floats hxs = mul (x, hfx);
        Floats r1 = splat (-2.0109921195e-07f);
        r1 = add (splat (4.0082177293e-06f), mul (hxs, r1));
        r1 = add (splat (-7.9365076090e-05f), mul (hxs, r1));
        r1 = add (splat (1.5873016091e-03f), mul (hxs, r1));
        r1 = add (splat (-3.3333335072e-02f), mul (hxs, r1));
        r1 = add (splat (1.0f), mul (hxs, r1));
        const Floats tt = sub (splat (3.0f), mul (r1, hfx));
        _mm_store_ps (s.e + i, mul (hxs, _mm_div_ps (sub (r1, tt), sub (splat (6.0f), mul (x, tt)))));
    }

    // expm1 put back together for each range of k, then tanh from it.
    Floats finish (Floats value, const Stage& s, int i)
    {
        const Floats x = _mm_load_ps (s.x + i), c = _mm_load_ps (s.c + i), e = _mm_load_ps (s.e + i);
        const Ints k = _mm_load_si128 (reinterpret_cast<const Ints*> (s.k + i));
        const Floats hxs = mul (x, mul (splat (0.5f), x));

        const Floats withoutReduction = sub (x, sub (mul (x, e), hxs));
        const Floats ee = sub (sub (mul (x, sub (e, c)), c), hxs);
        const Floats forMinusOne = sub (mul (splat (0.5f), sub (x, ee)), splat (0.5f));
        const Floats far = sub (timesPowerOfTwo (sub (splat (1.0f), sub (ee, x)), k), splat (1.0f));
        const Floats powerOfTwoBelow = asFloats (_mm_slli_epi32 (_mm_sub_epi32 (splat (0x7f), k), 23)); // 2^-k
        const Floats near = timesPowerOfTwo (sub (sub (splat (1.0f), powerOfTwoBelow), sub (ee, x)), k);
        const Floats middle = timesPowerOfTwo (add (sub (x, add (ee, powerOfTwoBelow)), splat (1.0f)), k);

        const Ints isFar = _mm_or_si128 (_mm_cmplt_epi32 (k, splat (-1)), greater (k, 56));
        Floats t = select (greater (k, 22), middle, near);
        t = select (isFar, far, t);
        t = select (equal (k, -1), forMinusOne, t);
        t = select (equal (k, 0), withoutReduction, t);

        // 1 - 2 / (t + 2) from |x| = 1 on, -t / (t + 2) below; 1 from 22 on; the sign of x.
        const Ints bits = asInts (value);
        const Ints ix = _mm_and_si128 (bits, splat (0x7fffffff));
        const Ints large = isLarge (ix);
        const Floats q = _mm_div_ps (select (large, splat (2.0f), _mm_xor_ps (t, splat (-0.0f))), add (t, splat (2.0f)));
        Floats z = select (large, sub (splat (1.0f), q), q);
        z = select (asInts (_mm_cmpge_ps (asFloats (ix), splat (22.0f))), splat (1.0f), z);
        return _mm_xor_ps (z, asFloats (_mm_and_si128 (bits, splat ((int) 0x80000000u))));
    }

    // A stage of a multiple of four values.
    void runStage (float* values, int numValues)
    {
        Stage s;
        for (int i = 0; i < numValues; i += 4)
            reduce (_mm_loadu_ps (values + i), s, i);
        for (int i = 0; i < numValues; i += 4)
            correct (s, i);
        for (int i = 0; i < numValues; i += 4)
            _mm_storeu_ps (values + i, finish (_mm_loadu_ps (values + i), s, i));
    }
}

void libraryTanh (float* values, int numValues)
{
    const int whole = numValues & ~3;
    for (int i = 0; i < whole; i += stage)
        runStage (values + i, juce::jmin (stage, whole - i));

    if (whole < numValues)
    {
        float rest[4] = {};
        std::copy (values + whole, values + numValues, rest);
        runStage (rest, 4);
        std::copy (rest, rest + (numValues - whole), values + whole);
    }
}
#else
void libraryTanh (float* values, int numValues)
{
    for (int i = 0; i < numValues; ++i)
        values[i] = std::tanh (values[i]);
}
#endif
}
