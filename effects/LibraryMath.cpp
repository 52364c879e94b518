// The library's float algorithms, reproduced. Contraction of a * b + c into one fused operation is
// switched off for this file: a fused step is written out where the library has one, and nowhere else.
// Without trapping math the loops' selects between computed branches vectorise; the values stay the same.
#pragma GCC optimize ("fp-contract=off", "no-trapping-math")

#include "effects/LibraryMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace librarymath
{
namespace
{
    using BlockFunction = void (*) (const float*, float*, int);

    template <typename To, typename From>
    To bitCast (From value)
    {
        static_assert (sizeof (To) == sizeof (From));
        To result;
        std::memcpy (&result, &value, sizeof result);
        return result;
    }

    // Top twelve bits of |x|: the exponent and the first three mantissa bits, the library's range test.
    inline std::uint32_t absTop12 (float x) { return (bitCast<std::uint32_t> (x) >> 20) & 0x7ff; }

    // a * b + c rounded once, as the library's build for processors with fused multiply-add has it.
    struct Fused
    {
        [[gnu::always_inline]] static inline double madd (double a, double b, double c) { return __builtin_fma (a, b, c); }
    };

    // a * b + c rounded twice, as the library's baseline build has it.
    struct Separate
    {
        [[gnu::always_inline]] static inline double madd (double a, double b, double c) { return a * b + c; }
    };

    //==== Sine ===========================================================================
    // Argument ranges by absTop12: below 2^-12 sin x is x; below 0.75 no reduction; below 120 one
    // reduction step by the nearest multiple of pi / 2; beyond that (and for inf, NaN) the library.
    constexpr std::uint32_t sinTinyTop = 0x398, sinReducedTop = 0x3f4, sinLibraryTop = 0x42f;

    constexpr double halfPiInverseScaled = 0x1.45F306DC9C883p+23; // 2 / pi, times 2^24 for the rounding
    constexpr double halfPi = 0x1.921FB54442D18p0;
    constexpr double cos0 = 0x1p0, cos1 = -0x1.ffffffd0c621cp-2, cos2 = 0x1.55553e1068f19p-5,
                     cos3 = -0x1.6c087e89a359dp-10, cos4 = 0x1.99343027bf8c3p-16;
    constexpr double sin1 = -0x1.555545995a603p-3, sin2 = 0x1.1107605230bc4p-7, sin3 = -0x1.994eb3774cf24p-13;

    // The reduced argument r = x - n pi / 2 takes the sine polynomial for even n and the cosine polynomial
    // for odd n; quadrants 2 and 3 negate. Both polynomials are odd or even in r, so they run on r and the
    // sign comes last, which is exact.
    template <typename Madd>
    [[gnu::always_inline]] inline float sinValue (float y)
    {
        const double x = y;
        const std::uint32_t top = absTop12 (y);
        const double bounded = top < sinLibraryTop ? x : 0.0;
        const auto quadrant = ((std::int32_t) (bounded * halfPiInverseScaled) + 0x800000) >> 24;
        const std::int32_t n = top < sinReducedTop ? 0 : quadrant;

        const double r = Madd::madd (-(double) n, halfPi, x);
        const double r2 = r * r;

        const double r3 = r * r2;
        const double sinTail = Madd::madd (r2, sin3, sin2);
        const double r7 = r3 * r2;
        const double sinHead = Madd::madd (r3, sin1, r);
        const double sine = Madd::madd (r7, sinTail, sinHead);

        const double r4 = r2 * r2;
        const double cosTail = Madd::madd (r2, cos4, cos3);
        const double cosHead = Madd::madd (r2, cos1, cos0);
        const double r6 = r4 * r2;
        const double cosBody = Madd::madd (r4, cos2, cosHead);
        const double cosine = Madd::madd (r6, cosTail, cosBody);

        const double value = (n & 1) != 0 ? cosine : sine;
        const float result = (float) ((n & 2) != 0 ? -value : value);
        return top < sinTinyTop ? y : result;
    }

    template <typename Madd>
    [[gnu::always_inline]] inline void sinLoop (const float* x, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = sinValue<Madd> (x[i]);
    }

    __attribute__ ((target ("avx2,fma"))) void sinFused (const float* x, float* out, int n) { sinLoop<Fused> (x, out, n); }
    void sinSeparate (const float* x, float* out, int n) { sinLoop<Separate> (x, out, n); }

    void sinLibrary (const float* x, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = std::sin (x[i]);
    }

    inline bool sinNeedsLibrary (float x) { return absTop12 (x) >= sinLibraryTop; }

    // Replaces the results of the arguments outside the reproduced range with library calls. A scan
    // that vectorises looks for arguments that may be outside (mayNeedLibrary holds wherever
    // needsLibrary does); the loop with the exact test and the calls runs only when it finds one.
    template <typename MayNeedLibrary, typename NeedsLibrary, typename Library>
    void replaceOutsideRange (const float* x, float* out, int n, MayNeedLibrary mayNeedLibrary,
                              NeedsLibrary needsLibrary, Library library)
    {
        int any = 0;
        for (int i = 0; i < n; ++i)
            any |= mayNeedLibrary (x[i]) ? 1 : 0;
        if (any == 0)
            return;
        for (int i = 0; i < n; ++i)
            if (needsLibrary (x[i]))
                out[i] = library (x[i]);
    }

    void sinOutsideRange (const float* x, float* out, int n)
    {
        replaceOutsideRange (x, out, n, sinNeedsLibrary, sinNeedsLibrary, [] (float v) { return std::sin (v); });
    }

    //==== Tangent ========================================================================
    // The float tangent kernel for 2^-13 <= x <= 0.785; above 0.6744 it works on pi / 4 - x. Other
    // arguments (negative ones, those near pi / 4 where the kernel takes another branch, reduced ones)
    // take the library.
    constexpr float tanLowest = 0x1p-13f, tanHighest = 0.785f;

    [[gnu::always_inline]] inline float tanKernel (float x)
    {
        constexpr float t0 = 3.3333334327e-01f, t1 = 1.3333334029e-01f, t2 = 5.3968254477e-02f,
                        t3 = 2.1869488060e-02f, t4 = 8.8632395491e-03f, t5 = 3.5920790397e-03f,
                        t6 = 1.4562094584e-03f, t7 = 5.8804126456e-04f, t8 = 2.4646313977e-04f,
                        t9 = 7.8179444245e-05f, t10 = 7.1407252108e-05f, t11 = -1.8558637748e-05f,
                        t12 = 2.5907305826e-05f;
        constexpr float quarterPi = 7.8539812565e-01f, quarterPiLow = 3.7748947079e-08f;

        const bool nearQuarterPi = bitCast<std::uint32_t> (x) >= 0x3f2ca140; // x >= 0.6744
        const float u = nearQuarterPi ? (quarterPi - x) + quarterPiLow : x;
        const float z = u * u;
        float w = z * z;
        float r = t1 + w * (t3 + w * (t5 + w * (t7 + w * (t9 + w * t11))));
        const float v = z * (t2 + w * (t4 + w * (t6 + w * (t8 + w * (t10 + w * t12)))));
        const float s = z * u;
        r = z * (s * (r + v));
        r += t0 * s;
        w = u + r;
        const float reflected = 1.0f - 2.0f * (u - (w * w / (w + 1.0f) - r));
        return nearQuarterPi ? reflected : w;
    }

    [[gnu::always_inline]] inline void tanLoop (const float* x, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = tanKernel (x[i]);
    }

    // The same float operations either way; the wider registers only take more arguments at once.
    __attribute__ ((target ("avx2"))) void tanWide (const float* x, float* out, int n) { tanLoop (x, out, n); }
    void tanReproduced (const float* x, float* out, int n) { tanLoop (x, out, n); }

    void tanLibrary (const float* x, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = std::tan (x[i]);
    }

    inline bool tanNeedsLibrary (float x) { return ! (x >= tanLowest && x <= tanHighest); }

    void tanOutsideRange (const float* x, float* out, int n)
    {
        replaceOutsideRange (x, out, n, tanNeedsLibrary, tanNeedsLibrary, [] (float v) { return std::tan (v); });
    }

    //==== Power ==========================================================================
    // pow (x, y) = 2^(y log2 x): log2 x from a 16-entry table and a polynomial, 2^t from a 32-entry
    // table and a cubic. Products y log2 x of magnitude 126 or more (and y inf or NaN) take the library.
    struct LogEntry
    {
        double inverse, log2;
    };

    constexpr LogEntry logTable[16] = {
        { 0x1.661ec79f8f3bep+0, -0x1.efec65b963019p-2 }, { 0x1.571ed4aaf883dp+0, -0x1.b0b6832d4fca4p-2 },
        { 0x1.49539f0f010bp+0, -0x1.7418b0a1fb77bp-2 },  { 0x1.3c995b0b80385p+0, -0x1.39de91a6dcf7bp-2 },
        { 0x1.30d190c8864a5p+0, -0x1.01d9bf3f2b631p-2 }, { 0x1.25e227b0b8eap+0, -0x1.97c1d1b3b7afp-3 },
        { 0x1.1bb4a4a1a343fp+0, -0x1.2f9e393af3c9fp-3 }, { 0x1.12358f08ae5bap+0, -0x1.960cbbf788d5cp-4 },
        { 0x1.0953f419900a7p+0, -0x1.a6f9db6475fcep-5 }, { 0x1p+0, 0x0p+0 },
        { 0x1.e608cfd9a47acp-1, 0x1.338ca9f24f53dp-4 },  { 0x1.ca4b31f026aap-1, 0x1.476a9543891bap-3 },
        { 0x1.b2036576afce6p-1, 0x1.e840b4ac4e4d2p-3 },  { 0x1.9c2d163a1aa2dp-1, 0x1.40645f0c6651cp-2 },
        { 0x1.886e6037841edp-1, 0x1.88e9c2c1b9ff8p-2 },  { 0x1.767dcf5534862p-1, 0x1.ce0a44eb17bccp-2 },
    };
    constexpr double logPoly[5] = { 0x1.27616c9496e0bp-2, -0x1.71969a075c67ap-2, 0x1.ec70a6ca7baddp-2,
                                    -0x1.7154748bef6c8p-1, 0x1.71547652ab82bp0 };

    constexpr std::uint64_t exp2Table[32] = {
        0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
        0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
        0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
        0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
        0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
        0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
        0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
        0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
    };
    constexpr double exp2Shift = 0x1.8p+52 / 32;
    constexpr double exp2Poly[3] = { 0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1 };

    // log2 of a positive normal float.
    template <typename Madd>
    [[gnu::always_inline]] inline double log2Of (float base)
    {
        const std::uint32_t ix = bitCast<std::uint32_t> (base);
        const std::uint32_t offset = ix - 0x3f330000;
        const LogEntry& entry = logTable[(offset >> 19) % 16];
        const std::uint32_t top = offset & 0xff800000;
        const double z = (double) bitCast<float> (ix - top);
        const auto k = (std::int32_t) top >> 23;

        const double r = Madd::madd (z, entry.inverse, -1.0);
        const double y0 = entry.log2 + (double) k;
        const double r2 = r * r;
        const double head = Madd::madd (logPoly[0], r, logPoly[1]);
        const double middle = Madd::madd (logPoly[2], r, logPoly[3]);
        const double r4 = r2 * r2;
        double q = Madd::madd (logPoly[4], r, y0);
        q = Madd::madd (middle, r2, q);
        return Madd::madd (head, r4, q);
    }

    inline bool powNeedsLibrary (double yLog2Base)
    {
        return ((bitCast<std::uint64_t> (yLog2Base) >> 47) & 0xffff) >= (bitCast<std::uint64_t> (126.0) >> 47);
    }

    template <typename Madd>
    [[gnu::always_inline]] inline float powValue (float y, double log2Base)
    {
        const double t = (double) y * log2Base;
        const double shifted = t + exp2Shift;
        const std::uint64_t ki = bitCast<std::uint64_t> (shifted);
        const double r = t - (shifted - exp2Shift);
        const double scale = bitCast<double> (exp2Table[ki % 32] + (ki << 47));
        const double z = Madd::madd (exp2Poly[0], r, exp2Poly[1]);
        const double r2 = r * r;
        double p = Madd::madd (exp2Poly[2], r, 1.0);
        p = Madd::madd (z, r2, p);
        return (float) (p * scale);
    }

    template <typename Madd>
    [[gnu::always_inline]] inline void powLoop (const float* y, float* out, int n, double log2Base)
    {
        for (int i = 0; i < n; ++i)
            out[i] = powValue<Madd> (y[i], log2Base);
    }

    __attribute__ ((target ("avx2,fma"))) double log2Fused (float base) { return log2Of<Fused> (base); }
    double log2Separate (float base) { return log2Of<Separate> (base); }

    __attribute__ ((target ("avx2,fma"))) void powFused (const float* y, float* out, int n, double log2Base)
    {
        powLoop<Fused> (y, out, n, log2Base);
    }

    void powSeparate (const float* y, float* out, int n, double log2Base) { powLoop<Separate> (y, out, n, log2Base); }

    //==== Choosing the forms =============================================================
    // The processor features the wide and the fused forms need (the library's fused build asks for
    // both AVX2 and FMA too).
    struct Features
    {
        bool wide, fused;
    };

    Features processorFeatures()
    {
        __builtin_cpu_init();
        const bool avx2 = __builtin_cpu_supports ("avx2");
        return { avx2, avx2 && __builtin_cpu_supports ("fma") };
    }

    // Arguments spread evenly over [from, to].
    std::vector<float> probes (float from, float to, int count)
    {
        std::vector<float> values ((size_t) count);
        for (int i = 0; i < count; ++i)
            values[(size_t) i] = from + (to - from) * ((float) i / (float) (count - 1));
        return values;
    }

    bool sameFloats (const std::vector<float>& a, const std::vector<float>& b)
    {
        return std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    template <typename Library>
    bool agrees (BlockFunction form, BlockFunction outsideRange, const std::vector<float>& x, Library library)
    {
        std::vector<float> expected (x.size()), actual (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            expected[i] = library (x[i]);
        form (x.data(), actual.data(), (int) x.size());
        outsideRange (x.data(), actual.data(), (int) x.size());
        return sameFloats (expected, actual);
    }

    const Features features = processorFeatures();
    const bool wideForms = features.wide;
    const bool fusedForms = features.fused;

    BlockFunction chooseSin()
    {
        const auto x = probes (-130.0f, 130.0f, 1 << 14);
        const auto library = [] (float v) { return std::sin (v); };
        if (fusedForms && agrees (sinFused, sinOutsideRange, x, library))
            return sinFused;
        if (agrees (sinSeparate, sinOutsideRange, x, library))
            return sinSeparate;
        return sinLibrary;
    }

    BlockFunction chooseTan()
    {
        const auto x = probes (-1.0f, 1.6f, 1 << 14);
        const auto library = [] (float v) { return std::tan (v); };
        if (wideForms && agrees (tanWide, tanOutsideRange, x, library))
            return tanWide;
        if (agrees (tanReproduced, tanOutsideRange, x, library))
            return tanReproduced;
        return tanLibrary;
    }

    const BlockFunction sinForm = chooseSin();
    const BlockFunction tanForm = chooseTan();
}

void sin (const float* x, float* out, int n)
{
    sinForm (x, out, n);
    if (sinForm != sinLibrary)
        sinOutsideRange (x, out, n);
}

void tan (const float* x, float* out, int n)
{
    tanForm (x, out, n);
    if (tanForm != tanLibrary)
        tanOutsideRange (x, out, n);
}

bool sinIsReproduced() { return sinForm != sinLibrary; }
bool tanIsReproduced() { return tanForm != tanLibrary; }

FixedBasePower::FixedBasePower (float baseToUse) : base (baseToUse)
{
    // Only a positive normal base can take a reproduced form, and only one that agrees with the library.
    const std::uint32_t ix = bitCast<std::uint32_t> (base);
    if (ix < 0x00800000 || ix >= 0x7f800000)
        return;

    const auto y = probes (-3.0f, 3.0f, 1 << 12);
    std::vector<float> expected (y.size()), actual (y.size());
    for (size_t i = 0; i < y.size(); ++i)
        expected[i] = std::pow (base, y[i]);

    const auto tryForm = [&] (Form candidate, double candidateLog2)
    {
        form = candidate;
        log2Base = candidateLog2;
        apply (y.data(), actual.data(), (int) y.size());
        return sameFloats (expected, actual);
    };

    if (fusedForms && tryForm (Form::fused, log2Fused (base)))
        return;
    if (tryForm (Form::separate, log2Separate (base)))
        return;
    form = Form::library;
}

void FixedBasePower::apply (const float* y, float* out, int n) const
{
    switch (form)
    {
        case Form::fused:    powFused (y, out, n, log2Base); break;
        case Form::separate: powSeparate (y, out, n, log2Base); break;
        case Form::library:
        default:
            for (int i = 0; i < n; ++i)
                out[i] = std::pow (base, y[i]);
            return;
    }

    // Exponents up to 120 / |log2 base| in size keep |y log2 base| well below 126.
    const float safeExponent = (float) (120.0 / std::fabs (log2Base));
    replaceOutsideRange (
        y, out, n, [safeExponent] (float v) { return ! (std::fabs (v) <= safeExponent); },
        [this] (float v) { return powNeedsLibrary ((double) v * log2Base); }, [this] (float v) { return std::pow (base, v); });
}
}
