// Boom Bap (class Sampler): the default voicing's companding, quantiser step and low-pass, the level
// count at full grit, exact silence, the dry path at amount 0, styles outside the table, channels
// beyond the two-entry state, the slot's mapping, and the fast form against the reference.
#include <gtest/gtest.h>
#include "SlotControls.h"
#include "ExactMathCheck.h"
#include "TestSupport.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Approximations.h"
#include "effects/dsp/Filters.h"
#include <set>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    constexpr double rate = 44100.0;

    void prepareSampler (Sampler& s, int style, float amount, float grit, float tone, int channels = 2,
                         double sampleRate = rate)
    {
        s.style = style;
        s.amount.setTargetValue (amount);
        s.grit.setTargetValue (grit);
        s.tone.setTargetValue (tone);
        prepare (s, sampleRate, 4096, channels);
    }

    double sign (double v) { return v < 0.0 ? -1.0 : 1.0; }
    double compress (double s, double mu) { return sign (s) * std::log (1.0 + mu * std::abs (s)) / std::log (1.0 + mu); }
    double expand (double y, double mu) { return sign (y) * (std::pow (1.0 + mu, std::abs (y)) - 1.0) / mu; }

    // Feeds a constant level from a reset state for long enough that the low-pass settles exactly on
    // the quantised value; returns the first and the settled output sample.
    std::pair<float, float> dcResponse (Sampler& s, float level)
    {
        s.reset();
        juce::AudioBuffer<float> buffer (1, 64);
        for (int i = 0; i < 64; ++i)
            buffer.setSample (0, i, level);
        s.process (buffer);
        return { buffer.getSample (0, 0), buffer.getSample (0, 63) };
    }
}

TEST (BoomBap, DefaultVoicingCompandsWithMu216InStepsOf0_0027621AndLowPassesAt5750Hz)
{
    // Style 0 at grit 0.5 and tone 0.5: mu = 216, 2^9.5 levels (step 0.0027621), cutoff 5750 Hz.
    Sampler s;
    prepareSampler (s, 0, 1.0f, 0.5f, 0.5f);
    const double mu = 216.0, step = 2.0 / std::pow (2.0, 9.5);

    int checked = 0;
    for (int k = -100; k <= 100; ++k)
    {
        const float level = (float) k / 100.0f;
        const double index = compress (std::tanh (6.0 * level), mu) / step;
        if (std::abs (std::abs (index - std::trunc (index)) - 0.5) < 0.02)
            continue; // too close to a rounding boundary to compare float and double arithmetic

        const auto [first, settled] = dcResponse (s, level);
        const double expected = expand (std::round (index) * step, mu);
        EXPECT_NEAR (settled, expected, 2.0e-6 + 1.0e-5 * std::abs (expected)) << "level " << level;

        // From a zero state the low-pass's first output is z (1 - p).
        if (std::abs (settled) > 0.05f)
        {
            const double pole = 1.0 - (double) first / (double) settled;
            EXPECT_NEAR (-std::log (pole) * rate / juce::MathConstants<double>::twoPi, 5750.0, 1.0) << "level " << level;
        }
        ++checked;
    }
    EXPECT_GT (checked, 150);
}

TEST (BoomBap, OpenToneAt32kHzKeepsItsCeilingCorner)
{
    // The one-pole low-pass is stable at any corner: the 18 kHz ceiling of style 3 stays 18 kHz at
    // 32 kHz, which leaves -0.51 dB at the Nyquist frequency.
    Sampler s;
    prepareSampler (s, 3, 1.0f, 0.0f, 1.0f, 1, 32000.0);
    const auto [first, settled] = dcResponse (s, 0.1f);
    const double pole = 1.0 - (double) first / (double) settled;
    EXPECT_NEAR (pole, std::exp (-juce::MathConstants<double>::twoPi * 18000.0 / 32000.0), 1.0e-5);
    EXPECT_NEAR (20.0 * std::log10 ((1.0 - pole) / (1.0 + pole)), -0.51, 0.01);
}

TEST (BoomBap, FullGritInStyleTwoQuantisesTo64Levels)
{
    // grit 1 on style 2: mu = 400 and 2^6 = 64 levels, so the companded output sits on a grid of 1/32
    // from -1 to 1: 65 distinct values. Sweep the whole companded range far finer than that grid.
    Sampler s;
    prepareSampler (s, 2, 1.0f, 1.0f, 1.0f);
    const double mu = 400.0;

    std::set<int> steps;
    for (int k = -2000; k <= 2000; ++k)
    {
        const double saturated = juce::jlimit (-0.9999999, 0.9999999, expand (k / 2000.0, mu));
        const auto level = (float) (std::atanh (saturated) / 6.0);
        const double onGrid = compress (dcResponse (s, level).second, mu) * 32.0;
        ASSERT_NEAR (onGrid, std::round (onGrid), 1.0e-3) << "level " << level;
        steps.insert ((int) std::round (onGrid));
    }
    EXPECT_EQ (steps.size(), 65u);
    EXPECT_EQ (*steps.begin(), -32);
    EXPECT_EQ (*steps.rbegin(), 32);
}

TEST (BoomBap, SilenceStaysExactlySilent)
{
    for (int style = 0; style < 5; ++style)
        for (float grit : { 0.0f, 1.0f })
            for (float tone : { 0.0f, 1.0f })
            {
                Sampler s;
                prepareSampler (s, style, 1.0f, grit, tone);
                juce::AudioBuffer<float> silence (2, 1024), out;
                silence.clear();
                out.makeCopyOf (silence);
                processInBlocks (s, out, 256);
                EXPECT_TRUE (identical (out, silence)) << "style " << style << " grit " << grit << " tone " << tone;
            }
}

TEST (BoomBap, AmountZeroIsTheInputAndUnknownStylesVoiceAsClassic)
{
    juce::Random random (21);
    juce::AudioBuffer<float> input (2, 4000);
    fillNoise (input, random, 0.9f);

    auto render = [&] (int style, float amount)
    {
        Sampler s;
        prepareSampler (s, style, amount, 0.3f, 0.8f);
        juce::AudioBuffer<float> out;
        out.makeCopyOf (input);
        processInBlocks (s, out, 500);
        return out;
    };

    for (int style = 0; style < 4; ++style)
        EXPECT_TRUE (identical (render (style, 0.0f), input)) << "style " << style;

    const auto classic = render (0, 0.7f);
    EXPECT_FALSE (identical (classic, input));
    EXPECT_FALSE (identical (render (1, 0.7f), classic));
    EXPECT_TRUE (identical (render (4, 0.7f), classic));
    EXPECT_TRUE (identical (render (-3, 0.7f), classic));
}

TEST (BoomBap, ChannelsBeyondTwoPassUnchanged)
{
    juce::Random random (4);
    juce::AudioBuffer<float> input (3, 3000);
    fillNoise (input, random);

    Sampler three, stereo;
    prepareSampler (three, 2, 0.8f, 0.7f, 0.4f, 3);
    prepareSampler (stereo, 2, 0.8f, 0.7f, 0.4f, 2);

    juce::AudioBuffer<float> a, b;
    a.makeCopyOf (input);
    b.makeCopyOf (input);
    b.setSize (2, 3000, true);
    processInBlocks (three, a, 512);
    processInBlocks (stereo, b, 512);

    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (sameChannel (a, c, b, c));
    EXPECT_TRUE (sameChannel (a, 2, input, 2));
}

TEST (BoomBap, SlotWritesItsControls)
{
    const auto slot = preparedSlot (ModuleType::boomBap, &EffectSlot::sampler, {}, rate, 64);

    struct Case { float amount, p1, p2; int style; float amountTarget, grit, tone; };
    for (const auto c : { Case { 0.25f, 0.6f, 0.8f, 6, 0.25f, 0.6f, 0.8f },
                          Case { 1.5f, -0.2f, 2.0f, -1, 1.0f, 0.0f, 1.0f } })
    {
        setKnobs (*slot, { c.amount, c.p1, c.p2, c.style });
        writeControls (*slot);
        EXPECT_EQ (slot->sampler.style, c.style);
        EXPECT_EQ (slot->sampler.amount.getTargetValue(), c.amountTarget);
        EXPECT_EQ (slot->sampler.grit.getTargetValue(), c.grit);
        EXPECT_EQ (slot->sampler.tone.getTargetValue(), c.tone);
    }
}

TEST (BoomBap, FastFormGivesTheReferenceBitForBit)
{
    // The fast saturator and compander fall back to the reference near every rounding boundary, so
    // the output must be the same to the bit. A slow swell of level through every quantiser step,
    // with sweeps and noise, at every style, still and moving grit and amount, and four rates.
    struct Setting { float amount, grit, tone; bool moving; };
    for (const double sampleRate : { 8000.0, 44100.0, 96000.0, 192000.0 })
        for (int style = 0; style < 5; ++style)
            for (const Setting& setting : { Setting { 1.0f, 0.0f, 0.5f, false }, Setting { 0.4f, 0.5f, 0.0f, false },
                                            Setting { 1.0f, 1.0f, 1.0f, false }, Setting { 0.7f, 0.5f, 0.5f, true } })
            {
                juce::AudioBuffer<float> input (2, (int) (0.2 * sampleRate));
                juce::Random noise (9);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < input.getNumSamples(); ++i)
                    {
                        const double t = i / sampleRate;
                        const double level = 1.5 * t / 0.2;
                        input.setSample (c, i, (float) (level * std::sin (juce::MathConstants<double>::twoPi * (50.0 + 3000.0 * t) * t * (c == 0 ? 1.0 : 1.02)))
                                                   + 0.01f * (noise.nextFloat() - 0.5f));
                    }

                const auto outputs = exactmathcheck::bothForms<Sampler> (input, sampleRate, 257,
                    [&] (Sampler& s)
                    {
                        s.style = style;
                        s.amount.setTargetValue (setting.amount);
                        s.grit.setTargetValue (setting.grit);
                        s.tone.setTargetValue (setting.tone);
                    },
                    [&] (Sampler& s, int start)
                    {
                        if (setting.moving)
                        {
                            const float u = (float) start / (float) input.getNumSamples();
                            s.grit.setTargetValue (u);
                            s.amount.setTargetValue (1.0f - 0.6f * u);
                        }
                    });
                EXPECT_TRUE (identical (outputs[0], outputs[1]))
                    << sampleRate << " Hz, style " << style << ", grit " << setting.grit << (setting.moving ? ", moving" : "");
            }
}

TEST (BoomBap, FastLogAndRoundingKeepTheirStatedBounds)
{
    // fastLog within 3.2e-7 of ln over every float of 1 <= x < 1024, where the compander calls it
    // (1 + mu |s| with mu at most 400); the quantiser's margin counts on that bound.
    double worst = 0.0;
    for (float x = 1.0f; x < 1024.0f; x = std::nextafter (x, 2048.0f))
        worst = std::max (worst, std::abs ((double) dsp::fastLog (x) - std::log ((double) x)));
    EXPECT_LT (worst, 3.2e-7);

    // The split rounds as std::round, at and around every half up to 2^14 and at random values.
    auto check = [] (float x)
    {
        const auto split = dsp::SplitFloat::of (x);
        ASSERT_EQ (split.rounded(), (int) std::round (x)) << x;
        ASSERT_EQ (split.distanceFromHalf(), (float) std::abs (std::abs (x - std::trunc (x)) - 0.5)) << x;
    };
    for (int k = -16384; k <= 16384; ++k)
    {
        float x = (float) k + 0.5f;
        for (int ulp = 0; ulp < 3; ++ulp)
            x = std::nextafter (x, -1.0e9f);
        for (int ulp = 0; ulp < 7; ++ulp, x = std::nextafter (x, 1.0e9f))
            check (x);
    }
    juce::Random random (12);
    for (int i = 0; i < 100000; ++i)
        check ((random.nextFloat() - 0.5f) * 20000.0f);
}
