#include "SlotControls.h"
#include "ExactMathCheck.h"
#include "TestSupport.h"
#include "GateCheck.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    std::unique_ptr<EffectSlot> preparedReverb (double sampleRate, const Knobs& knobs, int numChannels = 2)
    {
        auto slot = preparedSlot (ModuleType::reverb, &EffectSlot::reverb, knobs, sampleRate, 512, numChannels);
        settle (slot->reverb.mix);
        return slot;
    }

    // First sample at which a buffer differs from a reference, or -1.
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i;
        return -1;
    }

    // Where the framework's tank first answers an impulse on a channel: its own delay, before any
    // pre-delay (the right channel's combs are slightly longer).
    int tankOnset (double sampleRate, int channel)
    {
        juce::dsp::Reverb tank;
        juce::Reverb::Parameters wetOnly;
        wetOnly.dryLevel = 0.0f;
        tank.setParameters (wetOnly);
        tank.prepare ({ sampleRate, 4096, 2 });
        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        tank.process (juce::dsp::ProcessContextReplacing<float> (block));
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return i;
        return -1;
    }
}

struct PreDelayCase
{
    int style;
    int preDelaySamples;
};

class ReverbPreDelay : public ::testing::TestWithParam<PreDelayCase> {};

// At 48 kHz Room, Spring and Starfall wait 15, 10 and 35 ms (720, 480 and 1680 samples) ahead of the
// tank; until the wet signal arrives the dry impulse passes untouched.
TEST_P (ReverbPreDelay, WetSignalArrivesAfterThePreDelayAndTheTank)
{
    const auto param = GetParam();
    auto slot = preparedReverb (48000.0, { 1.0f, 0.5f, 0.5f, param.style });

    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    const auto input = buffer;
    processInBlocks (slot->reverb, buffer, 512);

    for (int c = 0; c < 2; ++c)
    {
        const int tank = tankOnset (48000.0, c);
        ASSERT_GT (tank, 0);
        EXPECT_EQ (firstDifference (buffer, input, c), param.preDelaySamples + tank) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (Voicings, ReverbPreDelay,
                          ::testing::Values (PreDelayCase { 0, 720 }, PreDelayCase { 1, 480 }, PreDelayCase { 2, 1680 }));

TEST (Reverb, AllPassStagesScaleWithTheSampleRate)
{
    const std::map<double, std::vector<int>> lengths { { 44100.0, { 113, 163, 211, 251, 293, 337 } },
                                                       { 48000.0, { 123, 177, 230, 273, 319, 367 } } };
    for (const auto& [rate, expected] : lengths)
    {
        ReverbSlot reverb;
        prepare (reverb, rate, 512);
        for (int channel = 0; channel < 2; ++channel)
            for (int stage = 0; stage < ReverbSlot::numAllPassStages; ++stage)
                EXPECT_EQ ((int) reverb.allPassStage (channel, stage).ring.size(), expected[(size_t) stage])
                    << rate << " Hz, stage " << stage;
    }
}

// b = ring[index]; v = 0.6 b + x; output b - 0.6 v: an impulse gives -0.6 at once and 1 - 0.36 after
// one ring length, nothing in between.
TEST (Reverb, AllPassStageAnswersAnImpulseAfterItsLength)
{
    ReverbSlot::AllPassStage stage;
    stage.ring.assign (123, 0.0f);
    std::vector<float> out;
    for (int i = 0; i < 124; ++i)
        out.push_back (stage.process (i == 0 ? 1.0f : 0.0f));

    EXPECT_FLOAT_EQ (out[0], -0.6f);
    for (int i = 1; i < 123; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f);
    EXPECT_FLOAT_EQ (out[123], 0.64f);
}

TEST (Reverb, SlotStyleSelectsRoomSpringOrStarfall)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { -1, 2 } };
    for (const auto& [slotStyle, voicing] : cases)
    {
        auto slot = preparedReverb (44100.0, { 1.0f, 0.5f, 0.5f, slotStyle });
        EXPECT_EQ (slot->reverb.style, voicing) << "slot style " << slotStyle;
    }
}

struct TankCase
{
    int style;
    float size, tone;
    float roomSize, damping;
};

class ReverbTank : public ::testing::TestWithParam<TankCase> {};

// Size 0.5 gives the voicing's base room size and 0 or 1 move it by 0.2, limited to 0..1; damping
// follows the tone in Room and Starfall and stays at 0.45 in Spring. The tank is fully wet.
TEST_P (ReverbTank, VoicingSizeAndToneSetTheTank)
{
    const auto param = GetParam();
    auto slot = preparedReverb (44100.0, { 1.0f, param.size, param.tone, param.style });
    slot->reverb.updateParameters();
    const auto& tank = slot->reverb.reverbParameters();

    EXPECT_FLOAT_EQ (tank.roomSize, param.roomSize);
    EXPECT_FLOAT_EQ (tank.damping, param.damping);
    EXPECT_FLOAT_EQ (tank.wetLevel, 1.0f / 3.0f);
    EXPECT_EQ (tank.dryLevel, 0.0f);
    EXPECT_EQ (tank.width, 1.0f);
    EXPECT_FALSE (slot->reverb.parametersDirty);
}

INSTANTIATE_TEST_SUITE_P (Voicings, ReverbTank,
                          ::testing::Values (TankCase { 0, 0.5f, 0.25f, 0.4f, 0.75f }, TankCase { 0, 0.0f, 1.0f, 0.2f, 0.0f },
                                             TankCase { 1, 0.5f, 0.9f, 0.62f, 0.45f }, TankCase { 1, 1.0f, 0.0f, 0.82f, 0.45f },
                                             TankCase { 2, 1.0f, 0.5f, 1.0f, 0.5f }, TankCase { 2, 0.0f, 0.5f, 0.7f, 0.5f }));

// Spring's post-tank low-pass reaches 6.5 kHz at full tone: at low rates it must stay below half the
// sample rate, or the filter runs away.
TEST (Reverb, EveryVoicingStaysBoundedAtLowAndHighRates)
{
    for (double rate : { 8000.0, 11025.0, 192000.0 })
        for (int style : { 0, 1, 2 })
        {
            auto slot = preparedReverb (rate, { 1.0f, 1.0f, 1.0f, style });
            juce::AudioBuffer<float> buffer (2, (int) rate * 2);
            juce::Random random (11);
            fillNoise (buffer, random, 1.0f);
            buffer.clear ((int) rate, (int) rate);
            processInBlocks (slot->reverb, buffer, 512);

            ASSERT_TRUE (allFinite (buffer)) << rate << " Hz, style " << style;
            EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 8.0f) << rate << " Hz, style " << style;
        }
}

TEST (Reverb, AmountZeroLeavesTheInputUntouched)
{
    auto slot = preparedReverb (44100.0, { 0.0f, 0.7f, 0.3f, 1 });
    expectInputPassesUntouched (slot->reverb, 5);
}

TEST (Reverb, MonoRunsTheTankOnTheFirstChannelOnly)
{
    auto slot = preparedReverb (44100.0, { 1.0f, 0.5f, 0.5f, 1 }, 1);
    juce::AudioBuffer<float> buffer (2, 8192);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    processInBlocks (slot->reverb, buffer, 512);

    EXPECT_GT (buffer.getMagnitude (0, 1, 8191), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 8192), 0.0f);
}

// The tank computes the framework's reverb to the bit, stereo and mono, at low and high rates, in
// blocks from 1 to 8192 samples, through parameter changes (ramps, freeze, width, dry level) and a reset.
TEST (Reverb, TankMatchesTheFrameworkReverbToTheBit)
{
    struct Settings { float roomSize, damping, wetLevel, dryLevel, width, freezeMode; };
    const Settings settings[] = { { 0.4f, 0.75f, 1.0f / 3.0f, 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.8f, 0.4f, 0.3f, 0.0f },
                                  { 0.7f, 0.5f, 1.0f / 3.0f, 0.0f, 1.0f, 1.0f }, { 0.0f, 1.0f, 0.2f, 1.0f, 0.0f, 0.0f } };
    const int blockSizes[] = { 1, 8192, 77, 256, 3, 1000, 512, 4, 259 };

    for (const double rate : { 8000.0, 44100.0, 192000.0 })
        for (const int channels : { 1, 2 })
        {
            juce::dsp::Reverb framework;
            dsp::ReverbTank tank;
            framework.prepare ({ rate, 8192, (juce::uint32) channels });
            tank.prepare (rate);
            juce::Random random (5);

            for (int b = 0; b < 27; ++b)
            {
                if (b % 3 == 0)
                {
                    const Settings& k = settings[(size_t) (b / 3) % std::size (settings)];
                    const juce::Reverb::Parameters parameters { k.roomSize, k.damping, k.wetLevel, k.dryLevel, k.width, k.freezeMode };
                    framework.setParameters (parameters);
                    tank.setParameters (parameters);
                }
                if (b == 20)
                {
                    framework.reset();
                    tank.reset();
                }

                juce::AudioBuffer<float> expected (channels, blockSizes[(size_t) b % std::size (blockSizes)]);
                fillNoise (expected, random, b % 4 == 3 ? 0.0f : 0.8f);
                auto actual = expected;
                juce::dsp::AudioBlock<float> block (expected);
                framework.process (juce::dsp::ProcessContextReplacing<float> (block));
                tank.process (actual.getWritePointer (0), channels > 1 ? actual.getWritePointer (1) : nullptr,
                              actual.getNumSamples());
                ASSERT_TRUE (identical (actual, expected)) << rate << " Hz, " << channels << " channels, block " << b;
            }
        }
}

// The inline state-variable filter and delay line give the framework's output to the bit: every filter
// type at a low and a high corner, fading to silence so that the states snap to zero, and the line read
// at a fixed delay over blocks and at a moving fractional delay sample by sample.
TEST (Reverb, InlineFilterAndDelayMatchTheFramework)
{
    using Type = juce::dsp::StateVariableTPTFilterType;
    for (const double rate : { 8000.0, 48000.0, 192000.0 })
    {
        const juce::dsp::ProcessSpec spec { rate, 8192, 2 };
        juce::Random random (8);
        auto signal = [&random] (int numSamples, int block)
        {
            juce::AudioBuffer<float> buffer (2, numSamples);
            fillNoise (buffer, random, block < 6 ? 0.7f : 0.0f);
            return buffer;
        };

        for (const Type type : { Type::lowpass, Type::bandpass, Type::highpass })
            for (const float hz : { 30.0f, 0.45f * (float) rate })
            {
                juce::dsp::StateVariableTPTFilter<float> framework;
                dsp::TptFilter filter;
                framework.prepare (spec);
                framework.setType (type);
                framework.setCutoffFrequency (hz);
                filter.prepare (rate, type);
                filter.setCutoffFrequency (hz);

                for (int b = 0; b < 12; ++b)
                {
                    auto expected = signal (b % 2 == 0 ? 3000 : 1, b);
                    auto actual = expected;
                    juce::dsp::AudioBlock<float> block (expected);
                    framework.process (juce::dsp::ProcessContextReplacing<float> (block));
                    filter.process (actual.getArrayOfReadPointers(), actual.getArrayOfWritePointers(), 2, actual.getNumSamples());
                    filter.snapStatesToZero();
                    ASSERT_TRUE (identical (actual, expected)) << rate << " Hz, type " << (int) type << ", corner " << hz << ", block " << b;
                }
            }

        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> framework ((int) (0.2 * rate));
        framework.prepare (spec);
        dsp::LinearDelay line;
        line.prepare ((int) (0.2 * rate));
        for (int b = 0; b < 8; ++b)
        {
            auto expected = signal (b == 3 ? 8192 : 700, b);
            auto actual = expected;
            const float fixedDelay = (float) rate * 0.0137f * (float) b;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < expected.getNumSamples(); ++i)
                {
                    const float delay = b % 2 == 0 ? fixedDelay : 3.0f + 40.0f * (1.0f + std::sin (0.01f * (float) i));
                    framework.pushSample (c, expected.getSample (c, i));
                    expected.setSample (c, i, framework.popSample (c, delay));
                    if (b % 2 == 1)
                        actual.setSample (c, i, line.pushAndPop (c, actual.getSample (c, i), line.split (delay)));
                }
            if (b % 2 == 0)
                for (int c = 0; c < 2; ++c)
                    line.process (c, actual.getWritePointer (c), actual.getNumSamples(), line.split (fixedDelay));
            ASSERT_TRUE (identical (actual, expected)) << rate << " Hz, block " << b;
        }
    }
}

// The fast tanh in Spring's soft clip stays within 1e-5 (-100 dBFS) of the library's at either end of
// size and tone, at 44.1, 96 and 192 kHz.
TEST (Reverb, FastSpringClipStaysWithinMinus100DbOfTheExactForm)
{
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        for (const float size : { 0.0f, 1.0f })
            for (const float tone : { 0.0f, 1.0f })
                EXPECT_LT (exactmathcheck::largestDifference (ModuleType::reverb, &EffectSlot::reverb,
                                                               { 1.0f, size, tone, 1 }, rate), 1e-5)
                    << rate << " Hz, size " << size << ", tone " << tone;
}
