/*
 * Feeds generated sines, noise and constant blocks to the rack's audio code and compares the
 * output with values worked out by hand or with a reference. The slot tests drive one EffectSlot
 * directly, while the limiter and master tests take a prepared FxChain from a helper. Settings are
 * put straight into the members, past the parameters and their smoothing. Gains, delay lines and
 * filter states carry over from block to block, so the order and number of the process calls are
 * part of what is expected.
 */
#include <gtest/gtest.h>
#include "ProcessorFixture.h"

using namespace testsupport;

//==== Level matching ======================================================================

namespace
{
    // Runs the slot's level matching on blocks whose "module output" is the input scaled by factor.
    float settleAutoGain (EffectSlot& slot, float factor, int blocks, int blockSize = 480)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        // The slot keeps its gain between blocks and between calls, so a further call continues
        // from where the last one stopped.
        for (int b = 0; b < blocks; ++b)
        {
            // The last argument is the position in samples, so the sine runs on without a jump
            // from one block to the next.
            fillSine (buffer, 440.0, slot.sampleRate, 0.1f, b * blockSize);
            // The energy has to be taken before the gain below is applied, because the level
            // matching compares the block before the module with the block after it.
            const double input = sumOfSquares (buffer, 2, blockSize);
            buffer.applyGain (factor);
            slot.applyAutoGain (buffer, 2, blockSize, input);
        }
        return slot.autoGain;
    }
}

TEST (LevelMatching, BoundsAndTimeConstants)
{
    struct Case { float factor; float bound; float tau; };
    // A module ten times louder would need a gain of 0.1, which is held at 0.25. One at half level
    // would need 2, which is held at 1.4. The gain falls with a time constant of 30 ms and rises
    // with one of 350 ms.
    for (const Case& c : { Case { 10.0f, 0.25f, 0.03f }, Case { 0.5f, 1.4f, 0.35f } })
    {
        EffectSlot slot;
        slot.sampleRate = 48000.0;
        const float first = settleAutoGain (slot, c.factor, 1);
        // One block of 480 samples at 48 kHz lasts 0.01 s. For the loud case the gain goes from 1
        // to 1 - 0.2835 * 0.75, about 0.787.
        EXPECT_NEAR (first, 1.0f + (1.0f - std::exp (-0.01f / c.tau)) * (c.bound - 1.0f), 1e-5f) << c.factor;
        // Another 1000 blocks are 10 s, more than 28 times the slower time constant, so the gain
        // has settled on its bound.
        EXPECT_NEAR (settleAutoGain (slot, c.factor, 1000), c.bound, 1e-4f) << c.factor;
    }
}

TEST (LevelMatching, RampsAcrossTheBlockAndHoldsOnSilence)
{
    EffectSlot slot;
    slot.sampleRate = 48000.0;
    // Setting both to the same value means that no ramp is left over from before.
    slot.autoGainPrev = slot.autoGain = 0.5f;

    juce::AudioBuffer<float> quiet (1, 256);
    fillSine (quiet, 440.0, 48000.0, 0.0001f);
    slot.applyAutoGain (quiet, 1, 256, sumOfSquares (quiet, 1, 256));
    EXPECT_FLOAT_EQ (slot.autoGain, 0.5f) << "input at or below -80 dBFS holds the gain";

    juce::AudioBuffer<float> ones (1, 4);
    for (int i = 0; i < 4; ++i)
        ones.setSample (0, i, 1.0f);
    // Four samples at level 2 have an energy of 4 * 2 * 2 = 16, against 4 for the ones in the
    // buffer. The wanted gain therefore lies above 0.5.
    slot.applyAutoGain (ones, 1, 4, 4.0 * 4.0);  // the module halved a level of 2
    const float g = slot.autoGain;
    EXPECT_GT (g, 0.5f);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (ones.getSample (0, k), 0.5f + (k / 4.0f) * (g - 0.5f));
    EXPECT_FLOAT_EQ (slot.autoGainPrev, g);

    juce::AudioBuffer<float> empty (2, 0);
    slot.applyAutoGain (empty, 2, 0, 0.0);
    EXPECT_FLOAT_EQ (slot.autoGain, g) << "an empty block leaves the gain unchanged";
}

TEST (LevelMatching, RampIsTheSameOnEveryChannelAcrossLongBlocks)
{
    // Lengths just below and at 256 and well above it, so a ramp worked out in pieces would have
    // to join up exactly.
    for (int blockSize : { 255, 256, 700, 4096 })
    {
        EffectSlot slot;
        slot.sampleRate = 48000.0;
        slot.autoGainPrev = slot.autoGain = 0.5f;
        juce::AudioBuffer<float> ones (2, blockSize);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, blockSize);
        // The energy is summed over both channels: 4 per sample, times 2 channels, times the block
        // length.
        slot.applyAutoGain (ones, 2, blockSize, 4.0 * 2.0 * blockSize);  // the module halved a level of 2

        const float g = slot.autoGain;
        ASSERT_GT (g, 0.5f);
        // Compared for exact equality, so each sample's gain must match this formula to the last
        // bit, and the second channel must start again from 0.5 and not from where the first one
        // ended.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < blockSize; ++k)
                ASSERT_EQ (ones.getSample (c, k), 0.5f + ((float) k / (float) blockSize) * (g - 0.5f))
                    << blockSize << " samples, channel " << c << ", sample " << k;
    }
}

//==== Slots ===============================================================================

TEST (Slots, EmptyAndMutedSlotsLeaveTheBlockBitIdentical)
{
    EffectSlot slot;
    slot.drive.prepare ({ 44100.0, 256, 2 });
    juce::Random random (1);
    juce::AudioBuffer<float> buffer (2, 256), original (2, 256);
    fillNoise (buffer, random);
    original.makeCopyOf (buffer);

    // A new slot has no module selected, so this is the empty case.
    slot.process (buffer);
    EXPECT_TRUE (identical (buffer, original)) << "Empty";

    slot.type = ModuleType::drive;
    // Strong settings, so that the block would visibly change if the mute were ignored.
    slot.amount = slot.p2 = 1.0f;
    slot.mute = true;
    slot.process (buffer);
    EXPECT_TRUE (identical (buffer, original)) << "muted";
    EXPECT_FLOAT_EQ (slot.drive.mix.getTargetValue(), 0.0f) << "a muted slot writes no controls";
}

TEST (Slots, ModuleSelectionFollowsTypeOrder)
{
    EffectSlot slot;
    // Types 1 to 16 select a module. Type 0 is the empty slot, and 0 as well as numbers outside
    // the range give a null pointer.
    EXPECT_EQ (slot.module (0), nullptr);
    EXPECT_EQ (slot.module (1), &slot.drive);
    EXPECT_EQ (slot.module (7), &slot.reverb);
    EXPECT_EQ (slot.module (16), &slot.sampler);
    EXPECT_EQ (slot.module (17), nullptr);
    EXPECT_EQ (slot.module (-1), nullptr);
}

//==== Limiter =============================================================================

namespace
{
    // A rack on the heap: it holds 96 module instances by value.
    std::unique_ptr<FxChain> preparedChain (double rate, int block, int channels = 2)
    {
        auto chain = std::make_unique<FxChain>();
        // Preparing comes before any processing, since it sets the look-ahead length and the
        // channel count that the tests rely on.
        chain->prepare (rate, block, channels);
        return chain;
    }
}

TEST (Limiter, DelaysQuietSignalsExactlyAndSettlesLoudOnesAtTheCeiling)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto chain = preparedChain (rate, 1024);
        auto& limiter = chain->limiter;
        // The conversion cuts off the fraction: 44100 * 0.003 = 132.3 gives 132 samples.
        const int lookahead = (int) (rate * 0.003);
        EXPECT_EQ (limiter.lookaheadSamples, lookahead);
        EXPECT_NEAR (limiter.threshold, 0.96605f, 1e-5f);

        juce::Random random (2);
        juce::AudioBuffer<float> quiet (2, 1024), original (2, 1024);
        // Peaks of 0.9 stay below the threshold, so the gain remains 1 and the samples can be
        // compared exactly.
        fillNoise (quiet, random, 0.9f);
        original.makeCopyOf (quiet);
        limiter.process (quiet, 1024);
        // The first samples that come out are the empty delay line, so the comparison starts after
        // the look-ahead.
        for (int i = lookahead; i < 1024; ++i)
            ASSERT_EQ (quiet.getSample (1, i), original.getSample (1, i - lookahead)) << i;
        EXPECT_FLOAT_EQ (limiter.gain, 1.0f);

        juce::AudioBuffer<float> loud (2, 1024);
        for (int b = 0; b < 4; ++b)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (loud.getWritePointer (c), 1.0f, 1024);
            limiter.process (loud, 1024);
        }
        EXPECT_FLOAT_EQ (loud.getSample (0, 1023), limiter.threshold);

        // Once the loud passage has left the look-ahead window, the gain recovers toward 1 with a
        // time constant of 80 ms.
        juce::AudioBuffer<float> silence (2, 1);
        const auto gainAfter = [&] (int samples)
        {
            for (int i = 0; i < samples; ++i)
            {
                silence.clear();
                limiter.process (silence, 1);
            }
            return limiter.gain;
        };
        const float recovering = gainAfter (lookahead + 10);
        const float later = gainAfter ((int) std::lround (0.08 * rate));
        EXPECT_LT (recovering, 0.99f);
        // Over one time constant the distance to 1 shrinks to about 0.368 of itself. Taking the
        // ratio of two distances makes the check independent of the gain at which the measurement
        // starts.
        EXPECT_NEAR ((1.0f - later) / (1.0f - recovering), std::exp (-1.0f), 2e-3f) << rate;
    }
}

TEST (Limiter, SingleSpikeComesOutLateJustAboveTheCeiling)
{
    auto chain = preparedChain (44100.0, 512);
    auto& limiter = chain->limiter;
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 10, 1.0f);
    limiter.process (buffer, 512);

    // The gain has dropped to the threshold and taken one release step back toward 1 by the time
    // the spike comes out, so the peak lies slightly above the threshold.
    const float expected = limiter.threshold + (1.0f - limiter.threshold) * (1.0f - limiter.releaseCoefficient);
    EXPECT_NEAR (buffer.getSample (0, 10 + 132), expected, 1e-6f);
    // One sample before the delayed spike the output is still silent, so the delay is exactly 132
    // samples.
    EXPECT_EQ (buffer.getSample (0, 10 + 131), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 10 + 132), 0.0f);
}

TEST (Limiter, MonoPreparationLimitsChannelZeroOnly)
{
    auto chain = preparedChain (48000.0, 256, 1);
    EXPECT_EQ (chain->limiter.numChannels, 1);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 2.0f, 256);
    chain->process (buffer);
    // At 48 kHz the delay is about 144 samples, so sample 100 still comes from the empty delay
    // line.
    EXPECT_EQ (buffer.getSample (0, 100), 0.0f) << "channel 0 is delayed";
    EXPECT_EQ (buffer.getSample (1, 255), 2.0f) << "a channel past the prepared count is untouched";
}

//==== Master section ======================================================================

TEST (MasterSection, MixZeroPassesTheUntrimmedInputThroughTheLimiterDelay)
{
    auto chain = preparedChain (44100.0, 512);
    chain->slots[0].type = ModuleType::drive;
    chain->slots[0].amount = chain->slots[0].p2 = 1.0f;
    chain->mix.setCurrentAndTargetValue (0.0f);
    // About -24 dB. If the output gain touched the dry signal, the exact comparison below would
    // fail.
    chain->outputGain.setCurrentAndTargetValue (0.0631f);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, 512), original (2, 512);
    fillNoise (buffer, random, 0.5f);
    original.makeCopyOf (buffer);
    chain->process (buffer);
    // The noise stays within 0.5, below the limiter's threshold, so nothing but the delay of 132
    // samples remains.
    for (int i = 132; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i - 132));
}

TEST (MasterSection, CutsFilterOnlyWhenOnAndStayBelowNyquist)
{
    struct Case { double rate; float lowHz, highHz; double probeHz; bool expectCut; };
    const Case cases[] = {
        { 44100.0, 20.0f, 632.46f, 5000.0, true },    // high cut at the knob's middle
        { 44100.0, 632.46f, 20000.0, 50.0, true },    // low cut at the knob's middle
        { 8000.0, 20.0f, 19862.0f, 1000.0, false },   // a cutoff above the Nyquist frequency is bounded
        { 192000.0, 20.0f, 19862.0f, 1000.0, false },
    };
    for (const auto& c : cases)
    {
        auto chain = preparedChain (c.rate, 1024);
        // The ends of the knobs' ranges, 20 Hz and 20 kHz, count as off. In the last two cases the
        // high cut is on at 19862 Hz, which at a rate of 8000 lies far above the Nyquist frequency
        // of 4000.
        chain->lowCutOn = c.lowHz > 20.0f;
        chain->highCutOn = c.highHz < 20000.0f;
        // The smoothed values and their targets are set together, so the cutoffs do not glide
        // during the measurement.
        chain->lowCutHz.setCurrentAndTargetValue (c.lowHz);
        chain->highCutHz.setCurrentAndTargetValue (c.highHz);
        chain->lowCutTargetHz = c.lowHz;
        chain->highCutTargetHz = c.highHz;

        juce::AudioBuffer<float> buffer (2, 1024);
        double level = 0.0;
        for (int b = 0; b < 8; ++b)
        {
            fillSine (buffer, c.probeHz, c.rate, 0.5f, b * 1024);
            chain->process (buffer);
            ASSERT_TRUE (allFinite (buffer));
            // Overwritten by each block, so the level that counts is that of the eighth, when the
            // filters have settled.
            level = rms (buffer, 0);
        }
        // A sine of amplitude 0.5 has an RMS of about 0.354. A cut must bring it below a fifth of
        // that, 0.071. Otherwise it has to stay within 0.05 of it.
        if (c.expectCut)
            EXPECT_LT (level, 0.5 * 0.7071 * 0.2) << c.rate << " " << c.probeHz;
        else
            EXPECT_NEAR (level, 0.5 * 0.7071, 0.05) << c.rate << " " << c.probeHz;
    }
}

TEST (MasterSection, CutFiltersMatchTheFrameworkStateVariableFilterSampleForSample)
{
    struct Case { double rate; int channels; bool highPass; float fromHz, toHz; };
    const Case cases[] = {
        { 8000.0, 2, true, 20.0f, 3600.0f },   { 44100.0, 2, false, 19000.0f, 20.0f },
        { 48000.0, 1, true, 632.46f, 632.46f }, { 192000.0, 2, false, 20.0f, 20000.0f },
        { 96000.0, 1, false, 5000.0f, 80.0f },
    };
    // Very short, odd and full-length blocks take turns, so the filter state has to carry over
    // correctly at any of these lengths.
    constexpr int blockSizes[] = { 1, 512, 77, 13, 2, 400 };
    for (const auto& c : cases)
    {
        dsp::TptFilter filter;
        filter.prepare (c.rate, c.highPass ? dsp::TptFilter::Type::highpass : dsp::TptFilter::Type::lowpass);
        juce::dsp::StateVariableTPTFilter<float> reference;
        reference.prepare ({ c.rate, 512, (juce::uint32) c.channels });
        reference.setType (c.highPass ? juce::dsp::StateVariableTPTFilterType::highpass
                                      : juce::dsp::StateVariableTPTFilterType::lowpass);

        juce::Random random (5);
        juce::AudioBuffer<float> buffer (c.channels, 512), expected (c.channels, 512);
        for (int b = 0; b < 60; ++b)
        {
            const int n = blockSizes[b % (int) std::size (blockSizes)];
            // Moves in equal ratios from one frequency to the other. From 5000 to 80 Hz, block 30
            // is halfway at about 632 Hz. The integer division gives blocks 30 and 31 the same
            // cutoff.
            const float hz = c.fromHz * std::pow (c.toHz / c.fromHz, (float) (b / 2) / 30.0f);  // holds every other block
            fillNoise (buffer, random, 0.8f);
            expected.makeCopyOf (buffer);

            filter.setCutoffFrequency (hz);
            filter.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), c.channels, n);
            reference.setCutoffFrequency (hz);
            // The reference keeps a separate state for each channel, so running one channel after
            // the other gives the same result as interleaving them.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    expected.setSample (ch, i, reference.processSample (ch, expected.getSample (ch, i)));

            // Compared without tolerance. As the state feeds back into later samples, a rounding
            // difference in one block would tend to show in the following ones too.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), expected.getSample (ch, i))
                        << c.rate << " Hz, block " << b << ", channel " << ch << ", sample " << i;
        }
    }
}
