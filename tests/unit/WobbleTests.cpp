#include "ModuleMeasures.h"
#include "engine/EffectSlot.h"

using namespace testsupport;
using namespace modulemeasures;

namespace
{
    constexpr double rate = 48000.0;

    juce::AudioBuffer<float> constant (int channels, int samples, float value = 1.0f)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
        return buffer;
    }

    // A tremolo prepared at 48 kHz with the given style, rate and shape at full depth.
    void setUp (Wobble& wobble, int style, float rateHz, float shape, int channels = 2)
    {
        wobble.style = style;
        wobble.rateHz = rateHz;
        wobble.shape = shape;
        wobble.depth.setTargetValue (1.0f);
        prepare (wobble, rate, 512, channels);
    }

    // On a constant input of 1 the output is the gain the tremolo applies.
    juce::AudioBuffer<float> gainCurve (Wobble& wobble, int samples, int channels = 2)
    {
        auto buffer = constant (channels, samples);
        processInBlocks (wobble, buffer, 512);
        return buffer;
    }

    double fractionWhere (const juce::AudioBuffer<float>& b, const std::function<bool (float)>& test)
    {
        int count = 0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            count += test (b.getSample (0, i)) ? 1 : 0;
        return (double) count / b.getNumSamples();
    }
}

TEST (Wobble, SlotMapsFirstKnobToRateFromPointTwoToSixteenHertz)
{
    struct Case { float p1; double hz; };
    for (const Case& k : { Case { 0.0f, 0.2 }, Case { 0.5f, 0.2 * std::sqrt (80.0) }, Case { 1.0f, 16.0 } })
    {
        EffectSlot slot;
        slot.type = ModuleType::tremolo;
        slot.amount = 1.0f;
        slot.p1 = k.p1;
        slot.p2 = 0.25f;
        slot.style = 0;
        prepare (slot.wobble, rate, 512);

        // Two and a half LFO periods of a constant input through the slot, which leaves the level alone.
        auto buffer = constant (2, (int) (2.5 * rate / k.hz) + 1024);
        processSlotInBlocks (slot, buffer, 512);

        EXPECT_NEAR (slot.wobble.rateHz, k.hz, k.hz * 1e-5);
        EXPECT_FLOAT_EQ (slot.wobble.shape, 0.25f);
        EXPECT_FLOAT_EQ (slot.wobble.depth.getTargetValue(), 1.0f);

        // The output is the sine gain 0.5 sin + 0.5; its upward passes through 0.5 are one period apart.
        const auto crossings = risingCrossings (buffer, 0, 0.5f, 480);
        ASSERT_GE (crossings.size(), 2u) << "p1 " << k.p1;
        const double measuredHz = rate * (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
        EXPECT_NEAR (measuredHz, k.hz, k.hz * 0.005) << "p1 " << k.p1;
    }
}

TEST (Wobble, SquareAtFullDepthSwitchesGainWithTwoMillisecondEdges)
{
    Wobble wobble;
    setUp (wobble, 2, 4.0f, 0.0f); // a 12000-sample period
    const auto gain = gainCurve (wobble, 13000);

    // First half cycle: full gain, exactly.
    for (int i = 0; i < 5990; ++i)
        ASSERT_EQ (gain.getSample (0, i), 1.0f) << i;

    int fall = 5990;
    while (gain.getSample (0, fall) == 1.0f)
        ++fall;
    EXPECT_NEAR (fall, 6000, 1);

    // Each edge is a one-pole with a 2 ms time constant: e^-1 of the step remains after 96 samples.
    const double a = std::exp (-1.0 / (0.002 * rate));
    EXPECT_NEAR (gain.getSample (0, fall), a, 1e-6);
    EXPECT_NEAR (gain.getSample (0, fall + 95), std::exp (-1.0), 1e-4);
    EXPECT_LT (gain.getSample (0, fall + 960), 1e-4);

    int rise = fall + 1000;
    while (gain.getSample (0, rise) < 0.5f * (float) (1.0 - a))
        ++rise;
    EXPECT_NEAR (rise, 12000, 1);
    EXPECT_NEAR (gain.getSample (0, rise + 95), 1.0 - std::exp (-1.0), 1e-4);
    EXPECT_EQ (gain.getSample (1, 3000), gain.getSample (0, 3000)); // both channels alike outside the pan style
}

TEST (Wobble, FullShapeTurnsEveryStyleIntoAHalfDutySquare)
{
    for (int style = 0; style < 4; ++style)
    {
        Wobble wobble;
        setUp (wobble, style, 4.0f, 1.0f);
        const auto gain = gainCurve (wobble, 48000);

        EXPECT_NEAR (fractionWhere (gain, [] (float g) { return g > 0.5f; }), 0.5, 0.01) << "style " << style;
        // Only the smoothed edges (8 in this second, about 9 ms each to settle within 1 %) sit between.
        EXPECT_LT (fractionWhere (gain, [] (float g) { return g > 0.01f && g < 0.99f; }), 0.09) << "style " << style;
    }

    Wobble sine;
    setUp (sine, 0, 4.0f, 0.0f);
    EXPECT_GT (fractionWhere (gainCurve (sine, 48000), [] (float g) { return g > 0.01f && g < 0.99f; }), 0.8);
}

TEST (Wobble, PanStyleDrivesTheSecondChannelInverted)
{
    Wobble wobble;
    setUp (wobble, 4, 2.0f, 0.0f);
    const auto gain = gainCurve (wobble, 48000);

    float lowest = 1.0f, highest = 0.0f;
    for (int i = 960; i < gain.getNumSamples(); ++i)
    {
        ASSERT_NEAR (gain.getSample (0, i) + gain.getSample (1, i), 1.0f, 1e-4f) << i;
        lowest = juce::jmin (lowest, gain.getSample (0, i));
        highest = juce::jmax (highest, gain.getSample (0, i));
    }
    EXPECT_LT (lowest, 0.01f);
    EXPECT_GT (highest, 0.99f);

    // With one channel the pan style is the sine style.
    Wobble monoPan, monoSine;
    setUp (monoPan, 4, 2.0f, 0.3f, 1);
    setUp (monoSine, 0, 2.0f, 0.3f, 1);
    EXPECT_TRUE (identical (gainCurve (monoPan, 4096, 1), gainCurve (monoSine, 4096, 1)));
}

TEST (Wobble, GainsStartAtUnityAfterReset)
{
    // The triangle starts at 0, so full depth asks for silence at once; the gain fades toward it instead.
    Wobble wobble;
    setUp (wobble, 1, 1.0f, 0.0f);
    const auto gain = gainCurve (wobble, 480);

    EXPECT_NEAR (gain.getSample (0, 0), std::exp (-1.0 / (0.002 * rate)), 1e-6);
    for (int i = 1; i < 480; ++i)
        ASSERT_LT (gain.getSample (0, i), gain.getSample (0, i - 1));
    EXPECT_GT (gain.getSample (0, 47), 0.5f);
}

TEST (Wobble, ProcessesOnlyItsPreparedChannelsUpToTwo)
{
    Wobble wobble;
    expectExtraChannelsUntouched (wobble, [&] { wobble.depth.setTargetValue (1.0f); wobble.rateHz = 9.0f; });
}
