#include "SlotControls.h"
#include "TestSupport.h"
#include "GateCheck.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    // A slot running Delay with the given knobs, its module prepared and its mix settled.
    std::unique_ptr<EffectSlot> preparedDelay (double sampleRate, const Knobs& knobs, int blockSize = 512)
    {
        auto slot = preparedSlot (ModuleType::delay, &EffectSlot::delay, knobs, sampleRate, blockSize);
        settle (slot->delay.mix);
        return slot;
    }

    juce::AudioBuffer<float> impulse (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, 0, 1.0f);
        return buffer;
    }

    // Impulse response of the loop's 6.4 kHz low-pass, the shape every echo of an impulse takes.
    std::vector<float> loopFilterResponse (double sampleRate, int length)
    {
        juce::dsp::StateVariableTPTFilter<float> filter;
        filter.prepare ({ sampleRate, 512, 1 });
        filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        filter.setCutoffFrequency (6400.0f);
        std::vector<float> response ((size_t) length);
        for (int i = 0; i < length; ++i)
            response[(size_t) i] = filter.processSample (0, i == 0 ? 1.0f : 0.0f);
        return response;
    }
}

struct EchoTimeCase
{
    double sampleRate;
    float p1;
    int echoSample;
};

class DelayEchoTime : public ::testing::TestWithParam<EchoTimeCase> {};

// 60 + 740 * p1 milliseconds: the echo of an impulse is the loop filter's response starting at that
// sample; before it the dry impulse passes alone and untouched.
TEST_P (DelayEchoTime, EchoOfAnImpulseStartsAtTheDelayTime)
{
    const auto param = GetParam();
    auto slot = preparedDelay (param.sampleRate, { 1.0f, param.p1, 0.0f });

    auto buffer = impulse (param.echoSample + 600);
    const auto input = buffer;
    processInBlocks (slot->delay, buffer, 512);

    const auto response = loopFilterResponse (param.sampleRate, 600);
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < param.echoSample - 1; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << "sample " << i;

        for (int k = 0; k < 600; ++k)
        {
            const float wet = buffer.getSample (c, param.echoSample + k) - input.getSample (c, param.echoSample + k);
            ASSERT_NEAR (wet, response[(size_t) k], 0.005f) << "echo sample " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Times, DelayEchoTime,
                          ::testing::Values (EchoTimeCase { 44100.0, 0.0f, 2646 }, EchoTimeCase { 44100.0, 0.5f, 18963 },
                                             EchoTimeCase { 44100.0, 1.0f, 35280 }, EchoTimeCase { 48000.0, 0.0f, 2880 },
                                             EchoTimeCase { 48000.0, 0.5f, 20640 }, EchoTimeCase { 48000.0, 1.0f, 38400 }));

TEST (Delay, WithoutFeedbackAnImpulseRepeatsOnce)
{
    auto slot = preparedDelay (44100.0, { 1.0f, 0.0f, 0.0f });
    auto buffer = impulse (3 * 2646);
    processInBlocks (slot->delay, buffer, 512);

    EXPECT_GT (buffer.getMagnitude (0, 2646, 100), 0.1f);
    EXPECT_LT (buffer.getMagnitude (0, 2 * 2646 - 10, 200), 1.0e-6f);
}

// p2 = 1 gives a loop gain of 0.9 ahead of a filter that never boosts: a loud burst dies away, also
// at rates where the 6.4 kHz corner would lie above half the sample rate.
TEST (Delay, FullFeedbackStaysBoundedAndDiesAway)
{
    for (double rate : { 8000.0, 11025.0, 44100.0, 192000.0 })
    {
        auto slot = preparedDelay (rate, { 1.0f, 0.0f, 1.0f });
        const int burst = (int) (0.5 * rate);
        juce::AudioBuffer<float> buffer (2, (int) (8.0 * rate));
        buffer.clear();
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < burst; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        processInBlocks (slot->delay, buffer, 512);

        ASSERT_TRUE (allFinite (buffer)) << rate;
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 10.0f) << rate;
        const int tail = (int) (0.5 * rate);
        EXPECT_LT (rms (buffer, 0, buffer.getNumSamples() - tail, tail), 1.0e-3 * rms (buffer, 0, 0, burst)) << rate;
    }
}

TEST (Delay, AmountZeroLeavesTheInputUntouched)
{
    auto slot = preparedDelay (44100.0, { 0.0f, 0.3f, 0.8f });
    expectInputPassesUntouched (slot->delay, 3);
}

TEST (Delay, MonoProcessesOnlyTheFirstChannel)
{
    auto slot = preparedSlot (ModuleType::delay, &EffectSlot::delay, { 1.0f, 0.0f, 0.5f }, 44100.0, 512, 1);
    settle (slot->delay.mix);

    auto buffer = impulse (4096);
    processInBlocks (slot->delay, buffer, 512);
    EXPECT_GT (buffer.getMagnitude (0, 2646, 100), 0.1f);
    EXPECT_EQ (buffer.getMagnitude (1, 1, 4095), 0.0f);
}
