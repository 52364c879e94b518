/*
 * Recovers the chorus's moving delay from its output and compares it with limits worked out by
 * hand, then checks how channels are treated and how slot controls become chorus settings. The
 * sweep test feeds a ramp through measureDelays, which turns each output sample back into a delay.
 * The mono and extra-channel tests compare noise before and after processing, and the slot test
 * reads the chorus's fields after preparedSlot has applied the controls.
 */
#include <gtest/gtest.h>
#include "TestSupport.h"
#include "GateCheck.h"
#include "SlotControls.h"

#include <algorithm>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    constexpr double rate = 44100.0;

    // Lag of the 9 kHz one-pole behind a unit-slope ramp: (1 - b) / b.
    double smoothingLag()
    {
        // For the 9 kHz filter b is about 0.723, so the lag is 0.277 / 0.723, about 0.38 samples.
        // That exceeds the 0.05 sample tolerance of the sweep test, so it has to be subtracted.
        const double b = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 9000.0 / rate);
        return (1.0 - b) / b;
    }

    // Runs a ramp x[n] = n through a fully wet chorus. Linear interpolation reads a ramp exactly, so
    // n - output - lag is the delay in samples that each channel read at sample n.
    std::vector<std::vector<double>> measureDelays (Chorus& chorus, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (float) i);

        processInBlocks (chorus, buffer, 512);

        std::vector<std::vector<double>> delays (2, std::vector<double> ((size_t) numSamples));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                delays[(size_t) c][(size_t) i] = i - buffer.getSample (c, i) - smoothingLag();
        return delays;
    }

    void prepareWet (Chorus& chorus, int numChannels = 2)
    {
        prepare (chorus, rate, 512, numChannels);
        // Setting current and target together skips the smoothing ramp. Any dry signal would
        // falsify the measured delay: at half mix, n - output would show only half of it.
        chorus.mix.setCurrentAndTargetValue (1.0f);
    }
}

// One voicing with its expected sweep. For style 0 the limits are (5.2 - 2.7) * 44.1 = 110.25 and
// (5.2 + 2.7) * 44.1 = 348.39. The sweep rises from the base delay, so it first peaks after a
// quarter cycle: 44100 / 0.513 / 4 = 21491.
struct SweepCase
{
    int style;
    float rateScale, depthScale;
    double minDelay, maxDelay;  // samples at 44.1 kHz
    int firstPeak;              // sample at which channel 0's delay first peaks
};

TEST (Chorus, DelaySweepsBetweenTheVoicingLimitsAndStaysAboveTheFloor)
{
    const SweepCase cases[] = {
        { 0, 1.0f, 1.0f, 110.25, 348.39, 21491 },           // 5.2 +- 2.7 ms at 0.513 Hz
        { 0, 3.0f, 1.0f, 110.25, 348.39, 7164 },            // three times the rate
        { 1, 1.0f, 2.2f, 17.64, (5.2 + 7.92) * 44.1, 12775 } // troughs held at the 0.4 ms floor
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (testing::Message() << "style " << t.style << " rate x" << t.rateScale << " depth x" << t.depthScale);
        Chorus chorus;
        prepareWet (chorus);
        chorus.style = t.style;
        chorus.rateScale = t.rateScale;
        chorus.depthScale = t.depthScale;

        // Two seconds outlast the slowest cycle, 44100 / 0.513 = 85965 samples, so both extremes
        // occur in every case.
        const int numSamples = 88200;
        const auto delays = measureDelays (chorus, numSamples);
        const auto& left = delays[0];
        const auto& right = delays[1];

        // The longest delay is about 579 samples, so from sample 1000 on every read lands inside
        // the ramp and not in the silence before it.
        const auto from = left.begin() + 1000;
        EXPECT_NEAR (*std::min_element (from, left.end()), t.minDelay, 0.05);
        EXPECT_NEAR (*std::max_element (from, left.end()), t.maxDelay, 0.05);
        // The search stops after half a cycle, since a later peak of the same height could
        // otherwise be picked.
        const auto firstHalfCycle = left.begin() + 2 * t.firstPeak;
        EXPECT_NEAR ((double) std::distance (left.begin(), std::max_element (from, firstHalfCycle)), t.firstPeak, 400.0);

        // The second channel sweeps the mirror image around the base delay.
        EXPECT_NEAR (*std::min_element (right.begin() + 1000, right.end()), t.minDelay, 0.05);
        EXPECT_NEAR (*std::max_element (right.begin() + 1000, right.end()), t.maxDelay, 0.05);
        // Only style 0 keeps clear of the floor. In the style 1 case the troughs are clipped, so
        // the two channels no longer add up to twice the base delay.
        if (t.style == 0)
        {
            for (int i = 1000; i < numSamples; i += 97)
                ASSERT_NEAR (left[(size_t) i] + right[(size_t) i], 2.0 * 5.2 * 44.1, 0.05) << "sample " << i;
        }
    }
}

TEST (Chorus, MonoRunsChannelZeroWithoutThePhaseOffset)
{
    juce::Random random (3);
    juce::AudioBuffer<float> stereo (2, 4096);
    fillNoise (stereo, random);
    juce::AudioBuffer<float> mono (1, 4096);
    // Copied before processing, which overwrites the stereo buffer in place.
    mono.copyFrom (0, 0, stereo, 0, 0, 4096);

    Chorus a, b;
    prepareWet (a, 2);
    prepareWet (b, 1);
    processInBlocks (a, stereo, 256);
    processInBlocks (b, mono, 256);

    juce::AudioBuffer<float> left (1, 4096);
    left.copyFrom (0, 0, stereo, 0, 0, 4096);
    EXPECT_TRUE (identical (left, mono));
}

TEST (Chorus, ExtraChannelsPassUnchangedEvenWhenPreparedForThem)
{
    juce::Random random (5);
    juce::AudioBuffer<float> input (3, 1024);
    fillNoise (input, random);
    auto buffer = input;

    Chorus chorus;
    prepareWet (chorus, 3);
    processInBlocks (chorus, buffer, 256);

    EXPECT_TRUE (sameChannel (input, 2, buffer, 2));
    // Channel 1 must change, or the check above would also pass for a chorus that does nothing.
    EXPECT_FALSE (std::equal (input.getReadPointer (1), input.getReadPointer (1) + 1024, buffer.getReadPointer (1)));
}

TEST (ChorusSlot, WritesTheMappedControls)
{
    struct Case { int style; float amount, p1, p2; int expectedStyle; float rateScale, depthScale; };
    // A control of 0.5 is neutral and the ends are reciprocal: p1 runs from 1/3 to 3, p2 from
    // 1/2.2 to 2.2. Values outside 0 to 1 act like the nearer end, so p1 = 1.5 gives 3, and style
    // 4 is held at 3.
    const Case cases[] = {
        { 0, 0.5f, 0.5f, 0.5f, 0, 1.0f, 1.0f },
        { 4, 1.0f, 0.0f, 1.0f, 3, 1.0f / 3.0f, 2.2f },
        { 2, 2.0f, 1.0f, 0.0f, 2, 3.0f, 1.0f / 2.2f },
        { 1, -1.0f, 1.5f, -0.5f, 1, 3.0f, 1.0f / 2.2f },
    };

    for (const auto& t : cases)
    {
        const auto slot = preparedSlot (ModuleType::chorus, &EffectSlot::chorus, { t.amount, t.p1, t.p2, t.style }, rate, 64);

        EXPECT_EQ (slot->chorus.style, t.expectedStyle);
        EXPECT_FLOAT_EQ (slot->chorus.mix.getTargetValue(), juce::jlimit (0.0f, 1.0f, t.amount));
        EXPECT_NEAR (slot->chorus.rateScale, t.rateScale, 1e-5f);
        EXPECT_NEAR (slot->chorus.depthScale, t.depthScale, 1e-5f);
    }
}

