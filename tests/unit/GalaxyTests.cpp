#include "SlotControls.h"
#include "ExactMathCheck.h"
#include "TestSupport.h"
#include "GateCheck.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    std::unique_ptr<EffectSlot> preparedGalaxy (double sampleRate, const Knobs& knobs, int numChannels = 2)
    {
        auto slot = preparedSlot (ModuleType::galaxy, &EffectSlot::galaxy, knobs, sampleRate, 512, numChannels);
        settle (slot->galaxy.mix);
        settle (slot->galaxy.timeMs);
        settle (slot->galaxy.feedback);
        return slot;
    }

    // Sum of the echo (output minus input) over a window.
    double echoSum (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int channel,
                    int from, int to)
    {
        double sum = 0.0;
        for (int i = juce::jmax (0, from); i < juce::jmin (out.getNumSamples(), to); ++i)
            sum += out.getSample (channel, i) - in.getSample (channel, i);
        return sum;
    }
}

struct TapCase
{
    int style;
    bool taps[3];
};

class GalaxyTaps : public ::testing::TestWithParam<TapCase> {};

// With no feedback an impulse is heard once per tap that is on, at about 0.33, 0.66 and 1.0 of 60 ms
// (the modulation swings the times by at most 0.45 %), each tap at 1/K of the level for K taps;
// nothing else is added to the dry signal.
TEST_P (GalaxyTaps, ImpulseIsHeardOncePerTapAtAnEqualShare)
{
    const auto param = GetParam();
    auto slot = preparedGalaxy (44100.0, { 1.0f, 0.0f, 0.0f, param.style });

    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, -1.0f);
    const auto input = buffer;
    processInBlocks (slot->galaxy, buffer, 512);

    const int count = (int) param.taps[0] + (int) param.taps[1] + (int) param.taps[2];
    const float fractions[] = { 0.33f, 0.66f, 1.0f };
    const double delay = 0.06 * 44100.0;
    for (int c = 0; c < 2; ++c)
    {
        const double sign = c == 0 ? 1.0 : -1.0;
        double heard = 0.0;
        for (int t = 0; t < 3; ++t)
        {
            const double centre = delay * fractions[t];
            const double level = echoSum (buffer, input, c, (int) (centre * 0.995) - 1, (int) (centre * 1.005) + 2);
            // A read behind the start of the ring wraps by adding the ring length in float, which
            // leaves a 1/64-sample interpolation grid: a share can be off by up to 1/64 of itself.
            EXPECT_NEAR (level, param.taps[t] ? sign / count : 0.0, 0.02 / count) << "tap " << t << ", channel " << c;
            heard += level;
        }
        EXPECT_NEAR (echoSum (buffer, input, c, 0, buffer.getNumSamples()), heard, 1.0e-9) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (Styles, GalaxyTaps,
                          ::testing::Values (TapCase { 0, { false, false, true } }, TapCase { 1, { false, true, true } },
                                             TapCase { 2, { true, true, true } }));

// The fed-back signal goes through tanh, so it never exceeds 1: at full feedback a loud burst keeps
// the output within the input plus the ring, and once the input has stopped within 1.
TEST (Galaxy, FullFeedbackStaysBounded)
{
    for (int style : { 0, 2 })
    {
        auto slot = preparedGalaxy (44100.0, { 1.0f, 1.0f, 1.0f, style });
        juce::AudioBuffer<float> buffer (2, 44100 * 4);
        juce::Random random (13);
        fillNoise (buffer, random, 2.0f);
        buffer.clear (44100, buffer.getNumSamples() - 44100);
        processInBlocks (slot->galaxy, buffer, 512);

        ASSERT_TRUE (allFinite (buffer));
        EXPECT_LE (buffer.getMagnitude (0, 44100), 2.0f + 3.0f) << style;
        const int afterLongestTap = 44100 + 30200;
        EXPECT_LE (buffer.getMagnitude (afterLongestTap, buffer.getNumSamples() - afterLongestTap), 1.0f) << style;
        EXPECT_GT (buffer.getMagnitude (afterLongestTap, buffer.getNumSamples() - afterLongestTap), 0.0f) << style;
    }
}

// Swell and Cosmos add a reverb of the echoes; the plain styles add only the echoes themselves.
TEST (Galaxy, ReverbStylesAddAWashOfTheEchoes)
{
    auto wetEnergyAfterEchoes = [] (int style)
    {
        auto slot = preparedGalaxy (44100.0, { 1.0f, 0.0f, 0.0f, style });
        juce::AudioBuffer<float> buffer (2, 44100);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        processInBlocks (slot->galaxy, buffer, 512);
        return rms (buffer, 0, 3000, 20000);
    };

    EXPECT_EQ (wetEnergyAfterEchoes (0), 0.0);
    EXPECT_EQ (wetEnergyAfterEchoes (2), 0.0);
    EXPECT_GT (wetEnergyAfterEchoes (3), 1.0e-4);
    EXPECT_GT (wetEnergyAfterEchoes (4), 1.0e-4);
}

TEST (Galaxy, SlotMapsKnobsAndClampsTheStyle)
{
    const std::pair<int, int> styles[] = { { 7, 4 }, { -2, 0 }, { 3, 3 } };
    for (const auto& [slotStyle, style] : styles)
    {
        auto slot = preparedSlot (ModuleType::galaxy, &EffectSlot::galaxy, { 0.4f, 0.5f, 0.75f, slotStyle }, 44100.0);

        EXPECT_EQ (slot->galaxy.style, style);
        EXPECT_FLOAT_EQ (slot->galaxy.mix.getTargetValue(), 0.4f);
        EXPECT_FLOAT_EQ (slot->galaxy.timeMs.getTargetValue(), 370.0f);
        EXPECT_FLOAT_EQ (slot->galaxy.feedback.getTargetValue(), 0.75f);
    }
}

TEST (Galaxy, MixZeroLeavesTheInputUntouched)
{
    auto slot = preparedGalaxy (44100.0, { 0.0f, 0.2f, 0.9f, 4 });
    expectInputPassesUntouched (slot->galaxy, 17);
}

// Two rings and two-entry states: a mono module uses channel 0 only, and a module prepared for more
// channels than two leaves the extra ones alone.
TEST (Galaxy, ProcessesAtMostThePreparedChannelsAndNeverMoreThanTwo)
{
    for (int prepared : { 1, 3 })
    {
        auto slot = preparedGalaxy (44100.0, { 1.0f, 0.0f, 0.5f, 4 }, prepared);
        juce::AudioBuffer<float> buffer (3, 8192);
        buffer.clear();
        for (int c = 0; c < 3; ++c)
            buffer.setSample (c, 0, 1.0f);
        processInBlocks (slot->galaxy, buffer, 512);

        const int processed = juce::jmin (prepared, 2);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ (buffer.getMagnitude (c, 1, 8191) > 0.0f, c < processed) << "prepared " << prepared << ", channel " << c;
    }
}

// The echoes come out the same to the bit whatever the block size: a chunk's taps read ahead of its
// writes only as far as they read samples written before it, also when the delay is shorter than a
// block, and a delay longer than the ring still wraps into it.
TEST (Galaxy, EchoesAreTheSameInAnyBlockSizeEvenForDelaysShorterThanABlock)
{
    for (const float ms : { 0.02f, 0.5f, 3.0f, 300.0f, 8000.0f })
        for (const int style : { 2, 4 })
        {
            juce::AudioBuffer<float> outputs[2];
            const int blockSizes[] = { 1, 512 };
            for (int b = 0; b < 2; ++b)
            {
                Galaxy galaxy;
                galaxy.style = style;
                prepare (galaxy, 48000.0, 512);
                galaxy.mix.setCurrentAndTargetValue (1.0f);
                galaxy.feedback.setCurrentAndTargetValue (0.9f);
                galaxy.timeMs.setCurrentAndTargetValue (ms);
                outputs[b].setSize (2, 6000);
                juce::Random random (3);
                fillNoise (outputs[b], random);
                processInBlocks (galaxy, outputs[b], blockSizes[b]);
            }
            EXPECT_TRUE (identical (outputs[0], outputs[1])) << ms << " ms, style " << style;
        }
}

// The fast tanh in the feedback's saturation stays within 1e-5 (-100 dBFS) of the library's in every
// style, at short and long delays with no and full feedback, at 44.1, 96 and 192 kHz.
TEST (Galaxy, FastSaturationStaysWithinMinus100DbOfTheExactForm)
{
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        for (int style = 0; style < 5; ++style)
            for (const float time : { 0.0f, 1.0f })
                for (const float feedback : { 0.0f, 1.0f })
                    EXPECT_LT (exactmathcheck::largestDifference (ModuleType::galaxy, &EffectSlot::galaxy,
                                                                   { 1.0f, time, feedback, style }, rate), 1e-5)
                        << rate << " Hz, style " << style << ", time " << time << ", feedback " << feedback;
}
