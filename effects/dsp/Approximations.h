#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

// Branch-free approximations of the transcendental functions the modules call per sample. Written
// without branches or library calls so that loops over a block vectorise. Accuracy, measured over
// every float in the stated ranges against the double-precision functions:
//   fastExp   relative error below 1.1e-7 for |x| <= 80
//   fastTanh  absolute error below 1e-7 and relative error below 3.3e-7 for every finite x
// precisePow2 and preciseTan work in double precision and round once: the float they give is the one
// nearest the true value unless that lies within about 1e-6 of a step from halfway between two floats.
//   lowLatencyTanh  absolute error below 1.2e-7, relative error below 4.7e-7, for every finite x
// lowLatencyTanh is for loops in which the function sits on a long dependency chain (inside a recursion,
// or between recursive filters), so that its latency rather than its operation count sets the speed:
// its polynomials are evaluated in Estrin form and its range reduction is done in float bits.
// Every module that runs on them also has its exact form, the library functions, as a reference to
// compare against; one switch picks the form for all of them.
namespace dsp
{
    // The same bits read as another type of the same size.
    template <typename To, typename From>
    To bitCast (From from)
    {
        static_assert (sizeof (To) == sizeof (From));
        To to;
        std::memcpy (&to, &from, sizeof to);
        return to;
    }

    inline float bitsToFloat (std::int32_t bits) { return bitCast<float> (bits); }
    inline std::int32_t floatToBits (float f) { return bitCast<std::int32_t> (f); }
    inline double bitsToDouble (std::int64_t bits) { return bitCast<double> (bits); }
    inline std::int64_t doubleToBits (double d) { return bitCast<std::int64_t> (d); }

    // condition ? a : b through a bit mask, so that no branch is left for the vectoriser to refuse.
    inline float select (bool condition, float a, float b)
    {
        const std::int32_t mask = -(std::int32_t) condition;
        return bitsToFloat ((floatToBits (a) & mask) | (floatToBits (b) & ~mask));
    }

    constexpr double factorial (int k) { return k <= 1 ? 1.0 : k * factorial (k - 1); }

    // e^r by its Taylor series to the given power, by Horner's rule from the highest term.
    template <int power, typename Sample>
    Sample expSeries (Sample r)
    {
        Sample p = Sample (1) / Sample (factorial (power));
        for (int k = power - 1; k >= 0; --k)
            p = p * r + Sample (1) / Sample (factorial (k));
        return p;
    }

    // e^x for |x| <= 80: x = n ln2 + r with |r| <= ln2 / 2, e^r by its Taylor series to the 7th power,
    // 2^n built in the exponent bits.
    inline float fastExp (float x)
    {
        x = select (x < -80.0f, -80.0f, select (x > 80.0f, 80.0f, x));
        const float k = x * 1.44269504f + select (x >= 0.0f, 0.5f, -0.5f);
        const auto n = (std::int32_t) k;                         // rounds half away from zero
        const float nf = (float) n;
        const float r = (x - nf * 0.693359375f) + nf * 2.12194440e-4f; // ln2 in two parts
        return expSeries<7> (r) * bitsToFloat ((n + 127) << 23);
    }

    // tanh x: an odd Taylor polynomial below |x| = 0.25, where 1 - 2 / (e^2|x| + 1) would lose
    // relative precision, and that form above; |x| is held at 10, where tanh rounds to 1 in float.
    inline float fastTanh (float x)
    {
        const float a = select (std::fabs (x) > 10.0f, 10.0f, std::fabs (x));
        const float large = 1.0f - 2.0f / (fastExp (2.0f * a) + 1.0f);
        const float a2 = a * a;
        float p = 1382.0f / 155925.0f;
        p = p * -a2 + 62.0f / 2835.0f;
        p = p * -a2 + 17.0f / 315.0f;
        p = p * -a2 + 2.0f / 15.0f;
        p = p * -a2 + 1.0f / 3.0f;
        const float small = a - a * a2 * p;
        const float t = select (a < 0.25f, small, large);
        return select (x < 0.0f, -t, t);
    }

    // All ones where a > b, for doubles that are not negative (whose bits order as their values do),
    // worked out in integer bits: the vectoriser has no form for a double comparison's truth value.
    inline std::int64_t greaterMask (double a, double b)
    {
        return -(std::int64_t) ((std::uint64_t) (doubleToBits (b) - doubleToBits (a)) >> 63);
    }

    // mask ? a : b, bit by bit.
    inline double selectBits (std::int64_t mask, double a, double b)
    {
        return bitsToDouble ((doubleToBits (a) & mask) | (doubleToBits (b) & ~mask));
    }

    // 2^y for finite y: y = n + f with n whole and |f| <= 1/2, 2^f = e^(f ln 2) by its Taylor series to
    // the 11th power (error below 1e-14), 2^n built in the exponent bits. Adding 1.5 2^52 rounds to the
    // nearest whole number and leaves it in the low bits, without a conversion the vectoriser refuses.
    inline float precisePow2 (float y)
    {
        const double v = select (y < -1022.0f, -1022.0f, select (y > 1023.0f, 1023.0f, y));
        const double shifted = v + 6755399441055744.0;
        const double n = shifted - 6755399441055744.0;
        const double t = (v - n) * 0.69314718055994531;
        const double p = expSeries<11> (t);
        const std::int64_t scale = (std::int64_t) ((std::uint64_t) doubleToBits (shifted) << 52) + doubleToBits (1.0);
        return (float) (p * bitsToDouble (scale));
    }

    // tan x for |x| < pi/2: |x| above pi/4 is taken as 1 / tan (pi/2 - |x|), and tan b = sin b / cos b
    // with both by their Taylor series on [0, pi/4] (sine to the 15th power, cosine to the 16th; error
    // below 1e-16).
    inline float preciseTan (float x)
    {
        const double a = std::fabs ((double) x);
        const std::int64_t upper = greaterMask (a, 0.78539816339744831);
        const double b = selectBits (upper, 1.5707963267948966 - a, a);
        const double b2 = b * b;
        double s = -1.0 / 1307674368000.0;
        s = s * b2 + 1.0 / 6227020800.0;
        s = s * b2 - 1.0 / 39916800.0;
        s = s * b2 + 1.0 / 362880.0;
        s = s * b2 - 1.0 / 5040.0;
        s = s * b2 + 1.0 / 120.0;
        s = s * b2 - 1.0 / 6.0;
        s = (s * b2 + 1.0) * b;
        double c = 1.0 / 20922789888000.0;
        c = c * b2 - 1.0 / 87178291200.0;
        c = c * b2 + 1.0 / 479001600.0;
        c = c * b2 - 1.0 / 3628800.0;
        c = c * b2 + 1.0 / 40320.0;
        c = c * b2 - 1.0 / 720.0;
        c = c * b2 + 1.0 / 24.0;
        c = c * b2 - 0.5;
        c = c * b2 + 1.0;
        const double t = selectBits (upper, c, s) / selectBits (upper, s, c);
        return (float) bitsToDouble (doubleToBits (t) ^ (doubleToBits ((double) x) & INT64_MIN)); // x's sign
    }

    // tanh x = 1 - 2 / (e^2|x| + 1) from |x| = 0.25, with e^2|x| = 2^n 2^f, f in [-1/2, 1/2], 2^f by its
    // Taylor series to the 7th power; the odd Taylor series of tanh below 0.25; |x| held at 10, where
    // tanh rounds to 1.
    inline float lowLatencyTanh (float x)
    {
        const float a = std::fabs (x) > 10.0f ? 10.0f : std::fabs (x);
        const float y = a * 2.88539008f;          // 2 |x| log2 e
        const float shifted = y + 12582912.0f;    // 1.5 * 2^23: y rounded to an integer in the low bits
        const float nf = shifted - 12582912.0f;
        const float f = y - nf;
        const float scale = bitsToFloat ((floatToBits (shifted) - 0x4b400000 + 127) << 23);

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

    //==== Logarithm =====================================================================
    // ln x for normal, positive, finite x, branch-free: x = m 2^e with sqrt(1/2) <= m < sqrt(2), and
    // ln m = 2 atanh f with f = (m - 1) / (m + 1), |f| < 0.172, by its odd series to f^9 (the rest is
    // below 7e-10). ln 2 is applied in two parts so that e ln 2 keeps full precision. Absolute error
    // below 3e-7 over 1 <= x < 1024 (the unit tests measure every float there).
    inline float fastLog (float x)
    {
        const std::int32_t bits = floatToBits (x);
        const std::int32_t e = (bits - 0x3f3504f3) >> 23; // 0x3f3504f3 = sqrt(1/2)
        const float m = bitsToFloat (bits - (std::int32_t) ((std::uint32_t) e << 23));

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

    //==== The fast and the exact form ===================================================
    // The two forms of the per-sample functions. A module that uses the approximations runs its inner
    // loop through one of these, so the exact form stays available as a reference to compare against.
    struct FastMath
    {
        static float tanh (float x) { return fastTanh (x); }
        static float pow2 (float y) { return precisePow2 (y); }
        static float tan (float x) { return preciseTan (x); }
    };

    struct ExactMath
    {
        static float tanh (float x) { return std::tanh (x); }
        static float pow2 (float y) { return std::pow (2.0f, y); }
        static float tan (float x) { return std::tan (x); }
    };

    // The fast form with the low-latency tanh, for loops whose tanh sits on a long dependency chain.
    struct LowLatencyMath : FastMath
    {
        static float tanh (float x) { return lowLatencyTanh (x); }
    };

    // The one switch between the forms, for every module at once: the fast forms unless a render or
    // a test that compares against the reference selects the exact ones.
    inline std::atomic<bool> exactFormsSelected { false };

    inline void useExactForms (bool exact) { exactFormsSelected.store (exact, std::memory_order_relaxed); }
    inline bool exactForms() { return exactFormsSelected.load (std::memory_order_relaxed); }

    // Runs body (Math {}) with the form the switch selects: ExactMath, or the module's fast form.
    template <typename Fast = FastMath, typename Body>
    void withMathForm (Body&& body)
    {
        if (exactForms())
            body (ExactMath {});
        else
            body (Fast {});
    }

    // out[i] = tanh (x[i]) over a block in the selected form; the fast form vectorises.
    inline void tanhOf (const float* x, float* out, int n)
    {
        withMathForm ([&] (auto math)
        {
            for (int i = 0; i < n; ++i)
                out[i] = decltype (math)::tanh (x[i]);
        });
    }
}
