#include <gtest/gtest.h>
#include "TestSupport.h"
#include "GateCheck.h"
#include "SlotControls.h"

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    constexpr double rate = 44100.0;
    constexpr double pi = juce::MathConstants<double>::pi;

    // Sweep frequency right after a reset: channel 0 starts at the middle of the exponential sweep,
    // channel 1 a quarter cycle ahead at its top.
    double startFrequency (int channel) { return channel == 0 ? 220.0 * std::sqrt (2300.0 / 220.0) : 2300.0; }

    // Where half dry, half chain cancels: each first-order all-pass turns by 2 atan (W) with
    // W = tan (pi f / rate) / tan (pi fc / rate), so N stages reach an odd multiple of 180 degrees at
    // W = tan ((2k + 1) pi / 2N), k = 0 .. N/2 - 1.
    std::vector<double> notchFrequencies (int numStages, double cornerHz)
    {
        std::vector<double> notches;
        for (int k = 0; k < numStages / 2; ++k)
            notches.push_back (rate / pi * std::atan (std::tan (pi * cornerHz / rate)
                                                      * std::tan ((2 * k + 1) * pi / (2 * numStages))));
        return notches;
    }

    // Level of a sine at f through a freshly reset, fully mixed phaser without feedback, measured over
    // the given number of samples just after the reset while the slowest sweep has hardly moved.
    // Channel 1 sits at the flat top of its sweep and allows a longer window than channel 0.
    double gainJustAfterReset (int numStages, int channel, double f, int window = 500)
    {
        Phaser phaser;
        prepare (phaser, rate, 512);
        phaser.numStages = numStages;
        phaser.mix = 1.0f;
        phaser.rate = 0.0f;
        phaser.feedback = 0.0f;

        juce::AudioBuffer<float> buffer (2, 300 + window);
        fillSine (buffer, f, rate, 0.5f);
        const auto input = buffer;
        processInBlocks (phaser, buffer, 512);
        return rms (buffer, channel, 300, window) / rms (input, channel, 300, window);
    }
}

TEST (Phaser, StagesGiveOneNotchPerPairAtTheSweepFrequencyJustAfterReset)
{
    for (int numStages : { 2, 4, 6, 8 })
    {
        for (int channel : { 0, 1 })
        {
            SCOPED_TRACE (testing::Message() << numStages << " stages, channel " << channel);
            // Channel 0 is mid-sweep and drifts a little during the measurement; channel 1 holds still.
            const double depth = channel == 0 ? 0.03 : 0.002;
            for (double notch : notchFrequencies (numStages, startFrequency (channel)))
                EXPECT_LT (gainJustAfterReset (numStages, channel, notch), depth) << notch << " Hz";
        }

        // Counting the deep dips over the audio band finds one per pair of stages.
        std::vector<double> gains;
        for (double f = 60.0; f < 18000.0; f *= 1.08)
            gains.push_back (gainJustAfterReset (numStages, 1, f, 2000));
        int dips = 0;
        for (size_t i = 1; i + 1 < gains.size(); ++i)
            if (gains[i] < 0.25 && gains[i] < gains[i - 1] && gains[i] <= gains[i + 1])
                ++dips;
        EXPECT_EQ (dips, numStages / 2) << numStages << " stages";
    }
}

TEST (Phaser, DirectCurrentPassesTheChainUnchanged)
{
    struct Case { float mix, feedback; float expected; };
    const Case cases[] = {
        { 0.7f, 0.0f, 0.5f },                                              // all-passes have gain 1 at 0 Hz
        { 1.0f, 0.4f, 0.5f * 0.5f + 0.5f * 0.5f / (1.0f - 0.34f) },       // feedback settles at x / (1 - fb)
        { 0.7f, 1.0f, 0.65f * 0.5f + 0.35f * 0.5f / (1.0f - 0.85f) },
    };

    for (const auto& t : cases)
    {
        Phaser phaser;
        prepare (phaser, rate, 512);
        phaser.mix = t.mix;
        phaser.feedback = t.feedback;
        phaser.numStages = 8;
        juce::AudioBuffer<float> buffer (2, 44100);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, buffer.getNumSamples());
        processInBlocks (phaser, buffer, 512);

        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (buffer.getSample (c, 44099), t.expected, 2e-3 * t.expected) << "feedback " << t.feedback;
    }
}

TEST (Phaser, MixZeroPassesTheInputWhileTheChainKeepsRunning)
{
    expectMixZeroPassesWhileTheModuleRuns<Phaser> (4);
}

TEST (Phaser, OnlyTheFirstTwoChannelsAreProcessedAndStageCountsStayInRange)
{
    juce::Random random (6);
    juce::AudioBuffer<float> input (3, 1024);
    fillNoise (input, random);

    for (int numStages : { -3, 0, 2, 8, 9, 1000 })
    {
        auto buffer = input;
        Phaser phaser;
        prepare (phaser, rate, 512, 3);
        phaser.numStages = numStages;
        processInBlocks (phaser, buffer, 512);
        EXPECT_TRUE (allFinite (buffer));
        EXPECT_TRUE (sameChannel (input, 2, buffer, 2));
    }
}

TEST (PhaserSlot, WritesTheMappedControls)
{
    struct Case { int style; float amount, p1, p2; int stages; };
    const Case cases[] = {
        { 0, 0.7f, 0.3f, 0.4f, 2 },
        { 1, 1.5f, -1.0f, 2.0f, 4 },
        { 2, 0.0f, 1.0f, 0.0f, 6 },
        { 3, 0.5f, 0.5f, 0.5f, 8 },
        { 4, 0.5f, 0.5f, 0.5f, 8 },
        { -1, 0.5f, 0.5f, 0.5f, 8 },
    };

    for (const auto& t : cases)
    {
        const auto slot = preparedSlot (ModuleType::phaser, &EffectSlot::phaser, { t.amount, t.p1, t.p2, t.style }, rate, 64);

        EXPECT_EQ (slot->phaser.numStages, t.stages) << "style " << t.style;
        EXPECT_FLOAT_EQ (slot->phaser.mix, juce::jlimit (0.0f, 1.0f, t.amount));
        EXPECT_FLOAT_EQ (slot->phaser.rate, juce::jlimit (0.0f, 1.0f, t.p1));
        EXPECT_FLOAT_EQ (slot->phaser.feedback, juce::jlimit (0.0f, 1.0f, t.p2));
    }
}
