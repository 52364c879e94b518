/*
 * Checks when a new target restarts a running ramp and when it is so close to the old one that the
 * ramp goes on untouched. runRamp records what is left of a ramp, and checkRetargets calls it
 * twice per case, without and with the new target, and compares the two records. The tolerance
 * behind that decision has its own table of value pairs. The last test repeats the comparison on
 * the whole processor through its chain mix.
 */
#include <gtest/gtest.h>
#include "effects/Smoother.h"
#include "ProcessorFixture.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace testsupport;

namespace
{
    constexpr int rampSteps = 100;
    // With 40 of 100 steps taken, an undisturbed ramp has 60 values left and a restarted one has
    // 100, so the length alone tells them apart.
    constexpr int stepsBeforeRetarget = 40;

    struct RampRun
    {
        std::vector<float> values; // every value from the retarget until the ramp ends
        float target = 0.0f;
    };

    // Ramps from start towards target, takes some steps, optionally sets retarget, then runs to the end.
    template <typename Smoother>
    RampRun runRamp (float start, float target, const float* retarget)
    {
        Smoother smoother (start);
        smoother.reset (rampSteps);
        smoother.setTargetValue (target);
        smoother.skip (stepsBeforeRetarget);
        if (retarget != nullptr)
            smoother.setTargetValue (*retarget);

        RampRun run;
        // Read back after the optional retarget, so it shows whether the smoother took the new
        // target or kept the old one.
        run.target = smoother.getTargetValue();
        while (smoother.isSmoothing())
            run.values.push_back (smoother.getNextValue());
        return run;
    }

    struct RetargetCase
    {
        const char* name;
        float start, target, retarget;
        // The expected outcome: true if the new target must begin a full new ramp.
        bool restarts;
    };

    template <typename Smoother>
    void checkRetargets (std::initializer_list<RetargetCase> cases)
    {
        for (const auto& c : cases)
        {
            const auto untouched = runRamp<Smoother> (c.start, c.target, nullptr);
            const auto retargeted = runRamp<Smoother> (c.start, c.target, &c.retarget);
            // Makes sure the new target arrives in mid-ramp. A failure here leaves this helper and
            // skips its remaining cases.
            ASSERT_EQ (untouched.values.size(), (size_t) (rampSteps - stepsBeforeRetarget)) << c.name;

            if (c.restarts)
            {
                EXPECT_EQ (retargeted.target, c.retarget) << c.name;
                EXPECT_EQ (retargeted.values.size(), (size_t) rampSteps) << c.name << ": a full new ramp";
                EXPECT_EQ (retargeted.values.back(), c.retarget) << c.name;
            }
            else
            {
                EXPECT_EQ (retargeted.target, c.target) << c.name << ": the target is kept";
                // Compared value by value with no tolerance, so even a recomputed step size would
                // show.
                EXPECT_EQ (retargeted.values, untouched.values) << c.name << ": the ramp runs on unchanged";
            }
        }
    }

    // Both move by one representable float. For a negative value, up goes towards zero and so
    // makes the magnitude smaller.
    float up (float x) { return std::nextafter (x, std::numeric_limits<float>::infinity()); }
    float down (float x) { return std::nextafter (x, -std::numeric_limits<float>::infinity()); }
}

TEST (Smoother, ApproximatelyEqualUsesAbsoluteAndRelativeFloatTolerance)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto tiniest = std::numeric_limits<float>::denorm_min();
    // For floats, min() is the smallest positive normal value, about 1.18e-38, not the most
    // negative one.
    constexpr auto smallestNormal = std::numeric_limits<float>::min();

    struct Case { float a, b; bool equal; };
    // The spacing of floats grows with their size, which is why one absolute limit cannot do. A
    // step at 20000 is about 0.00195 and must count as equal, while 0.25 and 0.26 must not.
    const Case cases[] = {
        { 1.0f, 1.0f, true },
        { 1.0f, up (1.0f), true },
        { 1.0f, down (1.0f), true },
        { 1.0f, up (up (1.0f)), false },
        { 20000.0f, up (20000.0f), true },
        { -1000.0f, up (-1000.0f), true },     // negative values use their magnitude
        { -1000.0f, -1000.1f, false },
        { 0.0f, tiniest, true },               // within the absolute tolerance
        { 0.0f, smallestNormal, true },
        { 0.0f, 2.0f * smallestNormal, false },
        { 0.0f, -0.0f, true },
        { 0.25f, 0.26f, false },
        { inf, inf, true },
        { inf, std::numeric_limits<float>::max(), false },
        { -inf, inf, false },
        { nan, nan, false },
        { nan, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (smoothing::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
        // The swapped order must agree, so the relative tolerance may not depend on which argument
        // comes first.
        EXPECT_EQ (smoothing::approximatelyEqual (c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST (Smoother, TargetWithinFloatToleranceLeavesTheRampRunningAndARealChangeRestartsIt)
{
    // Going up from 1.0, the border lies between one float step, about 1.2e-7, which is ignored,
    // and two steps, which restart the ramp.
    checkRetargets<smoothing::Linear> ({
        { "one step above", 0.0f, 1.0f, up (1.0f), false },
        { "one step below", 0.0f, 1.0f, down (1.0f), false },
        { "negative target, one step", 0.0f, -2.0f, down (-2.0f), false },
        { "zero target, below the smallest normal", 1.0f, 0.0f, std::numeric_limits<float>::denorm_min(), false },
        { "real change up", 0.0f, 1.0f, 1.01f, true },
        { "real change down", 0.0f, 1.0f, 0.5f, true },
        { "two steps", 0.0f, 1.0f, up (up (1.0f)), true },
    });

    // These cases stay above zero, because a ramp that moves by a ratio can neither leave zero nor
    // reach it.
    checkRetargets<smoothing::Multiplicative> ({
        { "one step above", 20.0f, 20000.0f, up (20000.0f), false },
        { "one step below", 20000.0f, 20.0f, down (20.0f), false },
        { "real change", 20.0f, 20000.0f, 1000.0f, true },
    });
}

TEST (Smoother, ChainMixNudgedByOneFloatStepKeepsItsRampOnTheProcessor)
{
    // Trim at -12 dB makes the rack's wet path differ from the dry input, so the mix ramp is audible.
    constexpr float mixTarget = 0.25f;
    // Each call builds its own processor and feeds it the same blocks, so two runs can differ only
    // through nudgedMix.
    auto run = [] (float nudgedMix)
    {
        VelmoraFxAudioProcessor p;
        resetToDefaults (p);
        prepareProcessor (p, 44100.0, 256);
        setNormalised (p, "output_trim", 0.4f);

        // Eight blocks, about 46 ms, let the trim change die down before the mix starts to move.
        auto settle = constantBuffer (256, 0.5f);
        for (int i = 0; i < 8; ++i)
            processBlock (p, settle);

        setNormalised (p, "chain_mix", mixTarget);
        // This block starts the mix ramp, so that the second value meets it under way.
        auto first = constantBuffer (256, 0.5f);
        processBlock (p, first);

        setNormalised (p, "chain_mix", nudgedMix);
        auto output = constantBuffer (1024, 0.5f);
        processBlock (p, output);
        return output;
    };

    const auto steady = run (mixTarget);
    const auto nudged = run (up (mixTarget));
    // The input is constant, so a difference between the first and last sample shows movement in
    // the mix. Had the ramp already ended, the nudge would prove nothing.
    EXPECT_NE (steady.getSample (0, 0), steady.getSample (0, 1023)) << "the mix ramp is still running";
    EXPECT_TRUE (identical (nudged, steady));

    // The counter-check: a real change to 0.3 must alter the output, which shows that the
    // comparison above can fail.
    const auto changed = run (0.3f);
    EXPECT_FALSE (identical (changed, steady));
}
