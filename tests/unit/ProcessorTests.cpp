/*
 * Feeds blocks of audio to the plug-in processor and checks what comes out, what it reports to the
 * host and what state its rack is left in. makeProcessor hands out a processor with default
 * parameters, prepared for a rate and block size. Parameters set after that are picked up by the
 * next processBlock call, so a test sets, processes and then reads. Where the expected output
 * can't be computed from the input alone, a second processor fed with the same samples serves as
 * the reference. The HostContract tests cover over-long blocks, repeated preparation, heap use and
 * saving during playback.
 */
#include <gtest/gtest.h>
#include "AllocationCounter.h"
#include "ProcessorFixture.h"
#include "BusLayouts.h"

#include <thread>

using namespace testsupport;

namespace
{
    // Defaults go in before the preparation because preparing takes over current parameter values:
    // a processor prepared while bypassed, for instance, starts with its bypass gain at 0.
    std::unique_ptr<VelmoraFxAudioProcessor> makeProcessor (double rate, int block, int channels = 2)
    {
        auto p = std::make_unique<VelmoraFxAudioProcessor>();
        resetToDefaults (*p);
        prepareProcessor (*p, rate, block, channels);
        return p;
    }
}

TEST (Processor, ReportsLatencyTailAndIdentity)
{
    auto p = makeProcessor (44100.0, 512);
    // The latency is 3 ms in whole samples, rounded down: 44100 x 0.003 = 132.3 gives 132, and
    // 48000 x 0.003 gives 144 after the second preparation.
    EXPECT_EQ (p->getLatencySamples(), 132);
    prepareProcessor (*p, 48000.0, 512);
    EXPECT_EQ (p->getLatencySamples(), 144);
    EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 2.0);
    EXPECT_EQ (p->getName(), "KIVO FX");
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_TRUE (p->hasEditor());
}

TEST (Processor, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    VelmoraFxAudioProcessor p;
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (p.checkBusesLayoutSupported (busesLayout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (busesLayout (Set::mono(), Set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (busesLayout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (busesLayout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (busesLayout (Set::disabled(), Set::stereo())));
    // Equal sets on both sides aren't enough: 5.1 in and out is refused as well.
    EXPECT_FALSE (p.checkBusesLayoutSupported (busesLayout (Set::create5point1(), Set::create5point1())));
}

TEST (Processor, EmptyAndMutedRackPassesAudioBitIdenticalAfterTheLookahead)
{
    for (int channels : { 1, 2 })
    {
        auto p = makeProcessor (44100.0, 512, channels);
        setSlot (*p, 2, ModuleType::drive, 1.0f, 0.5f, 1.0f);
        setNormalised (*p, muteParamId (2), 1.0f);

        juce::Random random (4);
        juce::AudioBuffer<float> input (channels, 2048);
        fillNoise (input, random, 0.9f);
        juce::AudioBuffer<float> output;
        output.makeCopyOf (input);
        for (int start = 0; start < 2048; start += 512)
        {
            // This buffer refers to the samples of output without copying them, so the processor
            // writes its result straight into output.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, 512);
            processBlock (*p, block);
        }
        // The comparison starts at sample 132, where the first input sample comes out. It is
        // exact, so the muted drive must not change the audio even by rounding.
        for (int c = 0; c < channels; ++c)
            for (int i = 132; i < 2048; ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - 132)) << channels << " " << c << " " << i;
        EXPECT_FLOAT_EQ (p->limiterGain.load(), 1.0f);
        // Nothing has read the peak since the first block, so it is compared with the magnitude of
        // the whole input and not of the last 512 samples.
        EXPECT_NEAR (p->inputPeak.load(), input.getMagnitude (0, 2048), 1e-7f) << "the largest peak since the last read";
    }
}

TEST (Processor, HostPositionReachesEverySlot)
{
    auto p = makeProcessor (48000.0, 256);
    ManualPlayHead head;
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();

    processBlock (*p, buffer);
    for (auto& slot : p->chain.slots)
    {
        EXPECT_DOUBLE_EQ (slot.bpm, 120.0);
        EXPECT_DOUBLE_EQ (slot.ppq, 0.0);
        EXPECT_FALSE (slot.isPlaying);
    }

    // A missing item falls back by itself: without a quarter-note position the slot gets 0, while
    // tempo and transport still come from the host.
    p->setPlayHead (&head);
    head.bpm = 93.0;
    head.hasPpq = false;
    head.playing = true;
    processBlock (*p, buffer);
    EXPECT_DOUBLE_EQ (p->chain.slots[5].bpm, 93.0);
    EXPECT_DOUBLE_EQ (p->chain.slots[5].ppq, 0.0);
    EXPECT_TRUE (p->chain.slots[5].isPlaying);

    // Losing the position altogether brings back 120 bpm and a stopped transport; the 93 bpm of
    // the previous block isn't kept.
    head.hasPosition = false;
    processBlock (*p, buffer);
    EXPECT_DOUBLE_EQ (p->chain.slots[0].bpm, 120.0);
    EXPECT_FALSE (p->chain.slots[0].isPlaying);
    // head is destroyed before p, so p has to let go of the pointer first.
    p->setPlayHead (nullptr);
}

TEST (Processor, TypeChangeResetsAutoGainOnceAndEmptyResetsNoModule)
{
    auto p = makeProcessor (48000.0, 256);
    auto& slot = p->chain.slots[1];
    juce::AudioBuffer<float> buffer (2, 256);
    fillSine (buffer, 200.0, 48000.0, 0.5f);

    setSlot (*p, 1, ModuleType::reverb);
    processBlock (*p, buffer);
    // Plants a value that a reset would wipe out. The block may move the gain on from 0.7, so the
    // check below asks just that it isn't at the reset value 1.
    slot.autoGain = slot.autoGainPrev = 0.7f;
    setSlot (*p, 1, ModuleType::reverb);
    processBlock (*p, buffer);
    EXPECT_EQ (slot.type, (int) ModuleType::reverb);
    EXPECT_NE (slot.autoGain, 1.0f) << "the same type again changes nothing";

    setSlot (*p, 1, ModuleType::empty);
    processBlock (*p, buffer);
    EXPECT_EQ (slot.autoGain, 1.0f);
    EXPECT_EQ (slot.autoGainPrev, 1.0f);
}

TEST (Processor, MasterParametersMapOntoTheRack)
{
    struct Case { float lo, hi; bool lowOn, highOn; float lowHz, highHz; };
    // A position v maps to about 20 x 1000^v Hz, so 0.5 gives 632.46 Hz. The low cut is still off
    // at 0.001 and on at 0.0011; the high cut mirrors this at 0.999 and 0.9989. The target
    // frequencies follow the parameters even while a cut is off.
    const Case cases[] = {
        { 0.0f, 1.0f, false, false, 20.0f, 20000.0f },
        { 0.001f, 0.999f, false, false, 20.139f, 19862.0f },
        { 0.0011f, 0.9989f, true, true, 20.153f, 19834.6f },
        { 0.5f, 0.5f, true, true, 632.46f, 632.46f },
    };
    auto p = makeProcessor (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    for (const auto& c : cases)
    {
        setNormalised (*p, "cut_lo", c.lo);
        setNormalised (*p, "cut_hi", c.hi);
        processBlock (*p, buffer);
        EXPECT_EQ (p->chain.lowCutOn, c.lowOn) << c.lo;
        EXPECT_EQ (p->chain.highCutOn, c.highOn) << c.hi;
        EXPECT_NEAR (p->chain.lowCutTargetHz, c.lowHz, c.lowHz * 1e-3f) << c.lo;
        EXPECT_NEAR (p->chain.highCutTargetHz, c.highHz, c.highHz * 1e-3f) << c.hi;
    }
    setNormalised (*p, "output_trim", 0.0f);
    setNormalised (*p, "chain_mix", 0.25f);
    processBlock (*p, buffer);
    // The targets are read because the smoothed values may still be on their way after 64 samples.
    // 0.0631 is 10^(-24/20), so the bottom of the trim range is -24 dB.
    EXPECT_NEAR (p->chain.outputGain.getTargetValue(), 0.0631f, 1e-4f);
    EXPECT_FLOAT_EQ (p->chain.mix.getTargetValue(), 0.25f);
}

TEST (Bypass, RampsOverFifteenMillisecondsAcrossBlocksThenFreezesTheRack)
{
    auto bypassed = makeProcessor (48000.0, 512);
    auto reference = makeProcessor (48000.0, 512);
    juce::Random random (5);

    auto run = [&] (juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, juce::AudioBuffer<float>& ref)
    {
        fillNoise (in, random, 0.5f);
        out.makeCopyOf (in);
        ref.makeCopyOf (in);
        processBlock (*bypassed, out);
        processBlock (*reference, ref);
    };

    juce::AudioBuffer<float> in, out, ref;
    in.setSize (2, 512);
    // This block runs before the switch, so both racks enter the ramp with the same history.
    run (in, out, ref);
    setNormalised (*bypassed, "bypass", 1.0f);

    int step = 0;
    for (int block = 0; block < 2; ++block)
    {
        run (in, out, ref);
        for (int s = 0; s < 512; ++s, ++step)
        {
            // 15 ms at 48000 Hz are 720 samples, so step runs on through the first block's 512 and
            // the gain reaches 0 with the 208th sample of the second. The gain moves before it is
            // applied, hence step + 1. The dry side is the input of the same moment, without the
            // rack's latency.
            const float g = juce::jmax (0.0f, 1.0f - (float) (step + 1) / 720.0f);
            const float d = in.getSample (1, s);
            ASSERT_NEAR (out.getSample (1, s), (ref.getSample (1, s) - d) * g + d, 2e-5f) << block << " " << s;
        }
        EXPECT_FLOAT_EQ (bypassed->limiterGain.load(), 1.0f);
    }
    EXPECT_EQ (out.getSample (0, 300), in.getSample (0, 300)) << "the ramp ended at sample 208 of block 2";
    EXPECT_NE (out.getSample (0, 100), in.getSample (0, 100));

    const int writeIndex = bypassed->chain.limiter.writeIndex;
    // Clears the peak so that the reading below covers the next block alone.
    bypassed->outputPeak.exchange (0.0f);
    run (in, out, ref);
    EXPECT_TRUE (identical (out, in)) << "settled bypass returns the input untouched";
    EXPECT_EQ (bypassed->chain.limiter.writeIndex, writeIndex) << "the rack stands still while bypassed";
    EXPECT_FLOAT_EQ (bypassed->limiterGain.load(), 1.0f);
    EXPECT_FLOAT_EQ (bypassed->outputPeak.load(), in.getMagnitude (0, 512));
}

TEST (Bypass, ToggleMidRampTurnsBackOverAFullRampAndPrepareSettles)
{
    auto p = makeProcessor (48000.0, 360);
    juce::AudioBuffer<float> buffer (2, 360);
    buffer.clear();
    setNormalised (*p, "bypass", 1.0f);
    processBlock (*p, buffer);
    EXPECT_NEAR (p->bypassGain.getCurrentValue(), 0.5f, 1e-5f);

    setNormalised (*p, "bypass", 0.0f);
    processBlock (*p, buffer);
    // The way back takes a full 720 samples although it starts from 0.5, so after 360 samples the
    // gain is at 0.75 and still moving. A ramp of constant slope would already have arrived at 1.
    EXPECT_NEAR (p->bypassGain.getCurrentValue(), 0.5f + 0.5f * 360.0f / 720.0f, 1e-5f);
    EXPECT_TRUE (p->bypassGain.isSmoothing());

    setNormalised (*p, "bypass", 1.0f);
    prepareProcessor (*p, 44100.0, 256);
    EXPECT_FALSE (p->bypassGain.isSmoothing());
    EXPECT_EQ (p->bypassGain.getCurrentValue(), 0.0f) << "prepared while bypassed starts settled in bypass";
}

TEST (HostContract, LongerBlocksThanPreparedMatchSmallerBlocks)
{
    auto chunked = makeProcessor (44100.0, 256);
    auto reference = makeProcessor (44100.0, 256);
    for (auto* p : { chunked.get(), reference.get() })
    {
        setSlot (*p, 0, ModuleType::drive, 0.8f, 0.3f, 1.0f, 2);
        setNormalised (*p, "cut_hi", 0.7f);
    }

    juce::AudioBuffer<float> input (2, 1000);
    fillSine (input, 330.0, 44100.0, 0.8f);
    juce::AudioBuffer<float> longBlock;
    longBlock.makeCopyOf (input);
    processBlock (*chunked, longBlock);

    juce::AudioBuffer<float> pieces;
    pieces.makeCopyOf (input);
    for (int start = 0; start < 1000; start += 256)
    {
        // The reference gets the 1000 samples as 256, 256, 256 and 232. The outputs have to be
        // identical, so a long block may not differ from its pieces in filter or module state.
        juce::AudioBuffer<float> block (pieces.getArrayOfWritePointers(), 2, start, juce::jmin (256, 1000 - start));
        processBlock (*reference, block);
    }
    EXPECT_TRUE (identical (longBlock, pieces));
}

TEST (HostContract, LongBlockChunksAdvanceThePositionAtTheModulesTempo)
{
    // A host tempo of 1 bpm or less runs the modules at 120 bpm, and the chunks of a long block move on at it.
    const std::pair<double, double> tempos[] = { { 0.0, 120.0 }, { 1.0, 120.0 }, { -40.0, 120.0 }, { 93.0, 93.0 } };
    constexpr double rate = 48000.0;
    constexpr int prepared = 256, blockLength = 1000, lastChunkStart = 768;

    for (const auto& [hostBpm, moduleBpm] : tempos)
    {
        auto p = makeProcessor (rate, prepared);
        setSlot (*p, 0, ModuleType::halfTime, 0.6f, 0.4f, 0.7f, 0);
        ManualPlayHead head;
        head.bpm = hostBpm;
        head.ppq = 7.9;
        head.playing = true;
        p->setPlayHead (&head);

        juce::AudioBuffer<float> buffer (2, blockLength);
        fillSine (buffer, 440.0, rate);
        processBlock (*p, buffer);

        // At 120 bpm a sample is 1 / 24000 of a quarter, so the last chunk starts at 7.9 + 768 /
        // 24000 = 7.932 and the block ends at about 7.9417. At 93 bpm the last chunk starts at
        // 7.9248. Chunks that all kept the block's start position would leave ppq at 7.9.
        const double quartersPerSample = moduleBpm / 60.0 / rate;
        const HalfTime& h = p->chain.slots[0].halfTime;
        EXPECT_EQ (h.bpm, moduleBpm) << hostBpm;
        EXPECT_NEAR (h.ppq, 7.9 + lastChunkStart * quartersPerSample, 1.0e-12) << hostBpm << ": the last chunk's position";
        EXPECT_NEAR (h.beatPosition, 7.9 + blockLength * quartersPerSample, 1.0e-9) << hostBpm << ": the block's end";
        p->setPlayHead (nullptr);
    }
}

TEST (HostContract, RepeatedPreparationAtChangingRatesAndSizes)
{
    VelmoraFxAudioProcessor p;
    resetToDefaults (p);
    for (int s = 0; s < numSlots; ++s)
        setSlot (p, s, ModuleType::drive, 0.9f, 0.5f, 0.8f, s % 5);

    const struct { double rate; int block; } setups[] = { { 44100.0, 512 }, { 96000.0, 64 }, { 8000.0, 4096 },
                                                          { 192000.0, 1 }, { 48000.0, 2048 }, { 44100.0, 512 } };
    juce::Random random (6);
    // One processor goes through all the setups, so leftovers from a previous rate or size could
    // show. The second and third buffers are two and three times the prepared size.
    for (const auto& setup : setups)
    {
        prepareProcessor (p, setup.rate, setup.block);
        EXPECT_EQ (p.getLatencySamples(), juce::jmax (1, (int) (setup.rate * 0.003)));
        for (int b = 0; b < 3; ++b)
        {
            juce::AudioBuffer<float> buffer (2, setup.block * (b + 1));
            fillNoise (buffer, random, 0.7f);
            processBlock (p, buffer);
            ASSERT_TRUE (allFinite (buffer));
            EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), 0.9661f);
        }
    }
}

TEST (HostContract, ProcessBlockNeverAllocates)
{
    {
        // Tries the counter on a known allocation first, since one that saw nothing would report 0
        // and let the checks below pass.
        AllocationCounter counter;
        std::vector<float> probe (1000, 1.0f);
        ASSERT_EQ (probe.size(), 1000u);
        ASSERT_EQ (counter.count(), 1u) << "the allocation counter must see heap allocations";
    }

    auto p = makeProcessor (48000.0, 512);
    setSlot (*p, 0, ModuleType::drive, 0.7f);
    setNormalised (*p, "cut_lo", 0.2f);
    setNormalised (*p, "cut_hi", 0.8f);
    juce::AudioBuffer<float> buffer (2, 2048);
    fillSine (buffer, 100.0, 48000.0, 0.5f);

    // The counter lives for a single call; the buffer and the parameter changes stay outside it so
    // that they don't count.
    auto allocationsOf = [&] { AllocationCounter counter; processBlock (*p, buffer); return counter.count(); };
    EXPECT_EQ (allocationsOf(), 0u) << "first block, longer than prepared";
    // 2048 samples outlast the 720-sample ramp, so the next call covers both the ramp and the
    // settled bypass after it.
    setNormalised (*p, "bypass", 1.0f);
    EXPECT_EQ (allocationsOf(), 0u) << "ramping into bypass with a long block";
    EXPECT_EQ (allocationsOf(), 0u) << "bypassed";
}

TEST (HostContract, StateSavedFromAnotherThreadWhileAudioRuns)
{
    auto p = makeProcessor (48000.0, 256);
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::Random random (7);
        while (running)
        {
            fillNoise (buffer, random, 0.5f);
            processBlock (*p, buffer);
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        setSlot (*p, i % numSlots, 1 + i % 16, (float) (i % 10) / 10.0f);
        juce::MemoryBlock state;
        p->getStateInformation (state);
        // An EXPECT lets the loop go on after a failure. Leaving the test here would destroy a
        // thread that is still joinable, which terminates the program.
        EXPECT_GT (state.getSize(), 8u);
    }
    running = false;
    audio.join();

    // Saved again after the join, when nothing changes the parameters any more, so the restored
    // values can be compared with the current ones.
    juce::MemoryBlock state;
    p->getStateInformation (state);
    VelmoraFxAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    for (auto* param : p->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        EXPECT_FLOAT_EQ (restored.apvts.getParameter (ranged->getParameterID())->getValue(), param->getValue())
            << ranged->getParameterID();
    }
}
