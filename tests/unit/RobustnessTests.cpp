// Hosts and settings are not polite: every module type, at every corner of its controls, at sample
// rates from 8 kHz to 192 kHz and block sizes from 1 to 8192, turns finite input into finite output
// and never allocates on the audio thread once prepared.
#include <gtest/gtest.h>
#include "AllocationCounter.h"
#include "ProcessorFixture.h"

using namespace testsupport;

namespace
{
    // Loud noise with a hot DC step and a full-scale impulse: the inputs most likely to upset a module.
    void fillHostile (juce::AudioBuffer<float>& buffer, juce::Random& random, float level)
    {
        // The order of the writes matters: noise first, then the step blended over it, then the
        // impulse on top.
        fillNoise (buffer, random, level);
        const int n = buffer.getNumSamples();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            // From the middle sample on, the noise is scaled to a fifth and moved up by 0.8 of the
            // level. At level 1 a noise sample of -0.5 becomes -0.1 + 0.8 = 0.7.
            for (int i = n / 2; i < n; ++i)
                buffer.setSample (c, i, buffer.getSample (c, i) * 0.2f + level * 0.8f);
            // Written last so the impulse survives in a one-sample block too, where n / 2 is 0 and
            // the loop has already changed sample 0.
            buffer.setSample (c, 0, level);
        }
    }

    class ModuleSweep : public ::testing::TestWithParam<int> {};
}

TEST_P (ModuleSweep, FiniteOutputAtEveryCornerRateAndChannelCount)
{
    const int type = GetParam();
    const float corners[] = { 0.0f, 0.5f, 1.0f };
    // A fixed seed per type gives the same noise on each run, so a failure can be repeated.
    juce::Random random (type);

    for (double rate : { 8000.0, 44100.0, 192000.0 })
    {
        for (int channels : { 1, 2 })
        {
            // One slot serves all 135 settings of a rate and channel count. State left by one
            // corner therefore carries into the next, and jumps between corners are tested as
            // well.
            EffectSlot slot;
            IEffect* module = slot.module (type);
            ASSERT_NE (module, nullptr);
            slot.sampleRate = rate;
            module->prepare ({ rate, 512, (juce::uint32) channels });
            slot.type = type;

            for (float amount : corners)
                for (float p1 : corners)
                    for (float p2 : corners)
                        for (int style = 0; style < 5; ++style)
                        {
                            slot.amount = amount;
                            slot.p1 = p1;
                            slot.p2 = p2;
                            slot.style = style;
                            // Styles 1 and 3 run with isPlaying set, styles 0, 2 and 4 without it.
                            slot.isPlaying = (style % 2) == 1;
                            slot.ppq += 0.37;
                            for (int block = 0; block < 3; ++block)
                            {
                                // The lengths run 97, 512, 97: the full prepared size between two
                                // short, odd ones.
                                juce::AudioBuffer<float> buffer (channels, block == 1 ? 512 : 97);
                                // Style 4 is driven at eight times full scale, which puts the DC
                                // step near 6.4.
                                fillHostile (buffer, random, style == 4 ? 8.0f : 1.0f);
                                slot.process (buffer);
                                ASSERT_TRUE (allFinite (buffer))
                                    << "type " << type << " rate " << rate << " channels " << channels << " amount "
                                    << amount << " p1 " << p1 << " p2 " << p2 << " style " << style;
                            }
                        }
        }
    }
}

TEST_P (ModuleSweep, ProcessorStaysFiniteAndAllocationFreeAcrossBlockSizes)
{
    const int type = GetParam();
    juce::Random random (100 + type);

    for (double rate : { 8000.0, 48000.0, 192000.0 })
    {
        VelmoraFxAudioProcessor p;
        // All slots hold the type under test, each with its own random knobs, and the style cycles
        // through 0 to 4 with the slot index.
        for (int s = 0; s < numSlots; ++s)
            setSlot (p, s, type, random.nextFloat(), random.nextFloat(), random.nextFloat(), s % 5);
        setNormalised (p, "cut_lo", 0.3f);
        setNormalised (p, "cut_hi", 0.998f);
        // Prepared for the largest size in the list below, so no later block exceeds what was
        // announced here.
        prepareProcessor (p, rate, 8192);

        // This block runs outside any counter, so one-time work in the first block is not charged
        // to the sizes below.
        juce::AudioBuffer<float> warmUp (2, 64);
        fillHostile (warmUp, random, 1.0f);
        processBlock (p, warmUp);

        for (int blockSize : { 1, 2, 7, 64, 333, 1024, 8192 })
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            fillHostile (buffer, random, 1.0f);
            // The count is taken out of the inner scope, so the checks and their messages run
            // after the counter is gone.
            size_t allocations = 0;
            {
                AllocationCounter counter;
                processBlock (p, buffer);
                allocations = counter.count();
            }
            EXPECT_EQ (allocations, 0u) << "type " << type << " rate " << rate << " block " << blockSize;
            ASSERT_TRUE (allFinite (buffer)) << "type " << type << " rate " << rate << " block " << blockSize;
        }

        // A type change resets the newly selected module on the audio thread: that must not allocate either.
        for (int newType : { type == 1 ? 2 : 1, type })
        {
            // The first pass moves slot 0 to a different type (2 when the type is 1, otherwise 1)
            // and the second moves it back, so both are real changes.
            setSlot (p, 0, newType);
            juce::AudioBuffer<float> buffer (2, 256);
            fillHostile (buffer, random, 1.0f);
            AllocationCounter counter;
            processBlock (p, buffer);
            EXPECT_EQ (counter.count(), 0u) << "change to type " << newType << " rate " << rate;
            EXPECT_TRUE (allFinite (buffer));
        }
    }
}

// Range leaves out its end, so types 1 to count - 1 run. Test names may not contain spaces or
// hyphens, hence their removal.
INSTANTIATE_TEST_SUITE_P (AllModuleTypes, ModuleSweep, ::testing::Range (1, (int) ModuleType::count),
                          [] (const auto& testInfo) { return moduleTypeNames()[testInfo.param].removeCharacters (" -").toStdString(); });
