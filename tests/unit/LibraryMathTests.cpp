/*
 * Checks that the block forms of sin, tan and fixed-base pow return the same float bits as the
 * scalar library calls. formCases pairs a block form with its library function and an argument
 * limit; the tests pass these pairs to two comparers. countMismatches sweeps a range of magnitudes
 * and returns a total, while expectSameAsLibrary reports the differing elements of one given
 * block. Both compare bit patterns, so a zero of the wrong sign fails, but one NaN matches another
 * whatever its payload.
 */
#include <gtest/gtest.h>
#include "effects/LibraryMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    using BlockForm = std::function<void (const float*, float*, int)>;
    using Library = std::function<float (float)>;

    // Copying the bytes keeps the exact pattern, including subnormals and the sign of zero,
    // without the aliasing violation of a pointer cast.
    float floatWithBits (std::uint32_t bits)
    {
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    }

    std::uint32_t bitsOf (float f)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        return bits;
    }

    // Runs every stride-th float of [0, limit] of both signs through the block form, in blocks of an
    // odd length, and counts the results that differ in any bit from the library's (NaN matches NaN).
    int countMismatches (const BlockForm& form, const Library& library, float limit, std::uint32_t stride)
    {
        constexpr int blockLength = 1021;
        std::vector<float> x, out (blockLength);
        int mismatches = 0;
        const auto runBlock = [&]
        {
            form (x.data(), out.data(), (int) x.size());
            for (size_t i = 0; i < x.size(); ++i)
            {
                const float expected = library (x[i]);
                if (bitsOf (expected) != bitsOf (out[i]) && ! (std::isnan (expected) && std::isnan (out[i])))
                    ++mismatches;
            }
            x.clear();
        };

        // The bit patterns of non-negative floats sort in the same order as their values, so
        // stepping the integer from 0 to the bits of limit walks up through the magnitudes,
        // subnormals first.
        for (std::uint32_t bits = 0; bits <= bitsOf (limit); bits += stride)
        {
            // Setting the top bit gives the negative twin of the same magnitude; bits 0 yields
            // both 0.0f and -0.0f.
            for (std::uint32_t sign : { 0u, 0x80000000u })
                x.push_back (floatWithBits (bits | sign));
            // Arguments arrive in pairs, so a block runs at 1020 entries and fits the 1021 slots
            // of out.
            if ((int) x.size() >= blockLength - 1)
                runBlock();
        }
        // Runs the arguments left over when the sweep ends between full blocks.
        runBlock();
        return mismatches;
    }

    // Arguments every form must pass to the library: infinities, NaN, zeros, subnormals and huge values,
    // scattered through one block of otherwise ordinary arguments.
    std::vector<float> awkwardBlock()
    {
        std::vector<float> x (64, 0.3f);
        const float awkward[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f, 1.0e-40f, -1.0e-40f,
                                  1.0e30f, -3.0e38f, 7.0e5f };
        // The ten values land at indices 3, 8, ... 48, so each has ordinary neighbours that must
        // still come out right.
        for (size_t i = 0; i < std::size (awkward); ++i)
            x[3 + 5 * i] = awkward[i];
        return x;
    }

    void expectSameAsLibrary (const BlockForm& form, const Library& library, const std::vector<float>& x)
    {
        std::vector<float> out (x.size());
        form (x.data(), out.data(), (int) x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            const float expected = library (x[i]);
            if (std::isnan (expected))
                EXPECT_TRUE (std::isnan (out[i])) << x[i];
            else
                EXPECT_EQ (bitsOf (out[i]), bitsOf (expected)) << x[i];
        }
    }

    struct FormCase
    {
        const char* name;
        BlockForm form;
        Library library;
        float limit;
    };

    std::vector<FormCase> formCases()
    {
        // Static because the returned lambdas keep references to these objects and are called
        // after this function has returned.
        static const librarymath::FixedBasePower sweep (10.454545f), octave (2.0f), half (0.5f), steep (160.0f);
        // base must equal the value p was built with, as the library side computes from base
        // alone. The limit of 300 takes powers of 2 past the float range: infinity from y = 128
        // upwards, zero far enough below.
        const auto power = [] (const librarymath::FixedBasePower& p, float base) -> FormCase
        {
            return { "pow", [&p] (const float* y, float* out, int n) { p.apply (y, out, n); },
                     [base] (float y) { return std::pow (base, y); }, 300.0f };
        };
        // A limit of 2 carries tan across its pole near 1.5708.
        return { { "sin", librarymath::sin, [] (float x) { return std::sin (x); }, 300.0f },
                 { "tan", librarymath::tan, [] (float x) { return std::tan (x); }, 2.0f },
                 power (sweep, 10.454545f), power (octave, 2.0f), power (half, 0.5f), power (steep, 160.0f) };
    }
}

// The block forms exist to be fast; on this platform each of them runs the reproduced algorithm.
TEST (LibraryMath, EveryFormReproducesTheLibraryHere)
{
    EXPECT_TRUE (librarymath::sinIsReproduced());
    EXPECT_TRUE (librarymath::tanIsReproduced());
    for (float base : { 10.454545f, 2.0f, 0.5f, 160.0f })
        EXPECT_TRUE (librarymath::FixedBasePower (base).isReproduced()) << base;
}

TEST (LibraryMath, BlockFormsGiveTheLibrarysFloatsBitForBit)
{
    for (const auto& t : formCases())
    {
        SCOPED_TRACE (t.name);
        // With a limit of 300 the stride of 251 gives about 4.5 million magnitudes, each tried
        // with both signs.
        EXPECT_EQ (countMismatches (t.form, t.library, t.limit, 251), 0);
        expectSameAsLibrary (t.form, t.library, awkwardBlock());
    }
}

TEST (LibraryMath, BlocksOfEveryLengthAndOffsetAgree)
{
    // The values run from 0.05 to about 1.49, and the longest slice ends at 3 + 33 = 36, inside
    // the 40 elements.
    std::vector<float> x (40);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.05f + 0.037f * (float) i;

    for (const auto& t : formCases())
        for (int offset : { 0, 1, 3 })
            for (int length : { 0, 1, 2, 5, 8, 17, 33 })
            {
                SCOPED_TRACE (testing::Message() << t.name << " offset " << offset << " length " << length);
                expectSameAsLibrary (t.form, t.library, std::vector<float> (x.begin() + offset, x.begin() + offset + length));
            }
}

TEST (LibraryMath, BasesWithoutAReproducedLogarithmCallTheLibrary)
{
    // These bases are negative, zero, subnormal and infinite. isReproduced must be false for them,
    // yet apply must still match the library, NaN included, as for -2 to the power 0.5.
    for (float base : { -2.0f, 0.0f, 1.0e-40f, std::numeric_limits<float>::infinity() })
    {
        const librarymath::FixedBasePower power (base);
        EXPECT_FALSE (power.isReproduced()) << base;
        expectSameAsLibrary ([&power] (const float* y, float* out, int n) { power.apply (y, out, n); },
                             [base] (float y) { return std::pow (base, y); }, { 0.0f, 0.5f, 2.0f, -3.0f, 1.0e9f });
    }
}
