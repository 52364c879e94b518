// Half-Time: segment restarts on the beat grid (internal clock and host position), restart fade
// lengths, the octave-down replay, the dry path at mix 0, a cheap reset that sounds like a fresh
// module, channel handling and the slot's mapping.
#include <gtest/gtest.h>
#include "ProcessorFixture.h"
#include "SlotControls.h"

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    constexpr double rate = 44100.0;

    // A Half-Time prepared at the given rate with its wet path fully up and the low-pass at its top.
    struct HalfTimeFixture
    {
        explicit HalfTimeFixture (int style, double sampleRate = rate, int maxBlock = 512, float smooth = 0.4f)
        {
            module.style = style;
            module.mix = 1.0f;
            module.smooth = smooth;
            module.tone = 1.0f;
            prepare (module, sampleRate, maxBlock);
        }

        // Runs a stopped transport at 120 bpm over the buffer in blocks of 512.
        void runStopped (juce::AudioBuffer<float>& buffer) { processInBlocks (module, buffer, 512); }

        HalfTime module;
    };

    juce::AudioBuffer<float> impulses (int length, std::initializer_list<int> positions)
    {
        juce::AudioBuffer<float> buffer (1, length);
        buffer.clear();
        for (int m : positions)
            buffer.setSample (0, m, 1.0f);
        return buffer;
    }

    int peakIndex (const juce::AudioBuffer<float>& buffer, int start, int end)
    {
        int best = start;
        for (int i = start; i < end; ++i)
            if (std::abs (buffer.getSample (0, i)) > std::abs (buffer.getSample (0, best)))
                best = i;
        return best;
    }

    // A head that started at sample n0 reaches an impulse written at m (m >= n0) at half speed after
    // 2 (m - n0) samples, so the impulse sounds at 2m - n0: the restart is where its echo sits.
    int restartFromEcho (int impulseAt, int echoAt) { return 2 * impulseAt - echoAt; }

    double zeroCrossingFrequency (const juce::AudioBuffer<float>& buffer, int start, int end, double sampleRate)
    {
        int crossings = 0;
        for (int i = start + 1; i < end; ++i)
            if ((buffer.getSample (0, i - 1) < 0.0f) != (buffer.getSample (0, i) < 0.0f))
                ++crossings;
        return crossings / 2.0 / ((end - start) / sampleRate);
    }
}

TEST (HalfTime, StoppedTransportRestartsEverySecondAt120BpmInStyleZero)
{
    HalfTimeFixture f (0);
    const int segment = 44100;
    auto buffer = impulses (4 * segment, { 20000, segment + 20000, 2 * segment + 20000, 3 * segment + 20000 });
    f.runStopped (buffer);

    for (int k = 0; k < 4; ++k)
    {
        const int impulseAt = k * segment + 20000;
        const int echoAt = peakIndex (buffer, k * segment, (k + 1) * segment);
        EXPECT_GT (buffer.getSample (0, echoAt), 0.5f) << "segment " << k;
        EXPECT_EQ (restartFromEcho (impulseAt, echoAt), k * segment) << "segment " << k;
    }
}

TEST (HalfTime, RunningTransportRestartsWhereThePositionFirstReachesTheGrid)
{
    HalfTimeFixture f (2, rate, 16384);
    f.module.isPlaying = true;
    f.module.ppq = 7.9;

    // The sample at which the host position, advanced sample by sample from 7.9, first reaches beat 8.
    const double beatsPerSample = 120.0 / 60.0 / rate;
    int crossing = 0;
    for (double q = 7.9; q < 8.0; q += beatsPerSample)
        ++crossing;
    ASSERT_NEAR (crossing, 2205, 1);

    const int impulseAt = 6000;
    auto buffer = impulses (16384, { impulseAt });
    f.module.process (buffer);

    const int echoAt = peakIndex (buffer, impulseAt, 16384);
    EXPECT_GT (buffer.getSample (0, echoAt), 0.5f);
    EXPECT_EQ (restartFromEcho (impulseAt, echoAt), crossing);
}

TEST (HalfTime, StartingTheTransportJumpsToTheHostPosition)
{
    HalfTimeFixture f (0, rate, 20000);
    auto buffer = impulses (20000, { 4000 });

    juce::AudioBuffer<float> stopped (buffer.getArrayOfWritePointers(), 1, 0, 1000);
    f.module.process (stopped);

    // Beat 4 lies in another two-beat segment than the internal clock's beat 0.05: a restart at once.
    f.module.isPlaying = true;
    f.module.ppq = 4.0;
    juce::AudioBuffer<float> playing (buffer.getArrayOfWritePointers(), 1, 1000, 19000);
    f.module.process (playing);

    EXPECT_EQ (restartFromEcho (4000, peakIndex (buffer, 4000, 20000)), 1000);
}

TEST (HalfTime, RestartFadeLengthFollowsSmooth)
{
    struct Case { double sampleRate; float smooth; int fadeSamples; };
    for (const auto c : { Case { 44100.0, 0.0f, 176 }, Case { 44100.0, 0.4f, 1693 }, Case { 44100.0, 1.0f, 3969 },
                          Case { 48000.0, 0.4f, 1843 } })
    {
        HalfTimeFixture f (0, c.sampleRate, 512, c.smooth);
        const int restart = (int) c.sampleRate; // two beats at 120 bpm

        // Silence in the first segment, full level from the restart on: the old head reads silence and
        // the new head full level, so the wet path ramps from 0 to 1 across the fade.
        juce::AudioBuffer<float> buffer (1, restart + 8000);
        buffer.clear();
        for (int i = restart; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 1.0f);
        f.runStopped (buffer);

        const int quarter = c.fadeSamples / 4;
        const double slope = (buffer.getSample (0, restart + 3 * quarter) - buffer.getSample (0, restart + quarter))
                             / (2 * quarter);
        EXPECT_NEAR (1.0 / slope, c.fadeSamples, 0.05) << "smooth " << c.smooth << " at " << c.sampleRate;
        EXPECT_LT (buffer.getSample (0, restart + c.fadeSamples - 20), 1.0f - 10.0f / (float) c.fadeSamples);
        EXPECT_NEAR (buffer.getSample (0, restart + c.fadeSamples + 40), 1.0f, 1.0e-5f);
    }
}

TEST (HalfTime, TurningSmoothDownDuringAFadeKeepsTheBlendBetweenTheHeads)
{
    // A fade begun at the longest setting (3969 samples), then the knob turned to its shortest (176) at
    // the next block but one: the running fade ends within the short fade time instead of blending
    // with a weight outside 0..1.
    HalfTimeFixture f (0, rate, 512, 1.0f);
    const int restart = 44100, turnedAt = 45056;
    juce::AudioBuffer<float> buffer (1, restart + 4096);
    buffer.clear();
    for (int i = restart; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 1.0f);
    processInBlocks (f.module, buffer, 512, [&] (int start) { f.module.smooth = start < turnedAt ? 1.0f : 0.0f; });

    for (int i = restart; i < buffer.getNumSamples(); ++i)
        ASSERT_TRUE (buffer.getSample (0, i) >= 0.0f && buffer.getSample (0, i) <= 1.0f) << "sample " << i;
    EXPECT_LT (buffer.getSample (0, turnedAt - 1), 0.3f);
    EXPECT_NEAR (buffer.getSample (0, turnedAt + 176 + 40), 1.0f, 1.0e-5f);
}

TEST (HalfTime, OneKilohertzComesOutAnOctaveDownOrAFourthDownInStyleThree)
{
    juce::AudioBuffer<float> style0;
    for (const auto& [style, expectedHz] : { std::pair { 0, 500.0 }, { 1, 500.0 }, { 2, 500.0 }, { 3, 750.0 }, { 9, 500.0 } })
    {
        HalfTimeFixture f (style);
        juce::AudioBuffer<float> buffer (1, 22000);
        fillSine (buffer, 1000.0, rate);
        f.runStopped (buffer);

        // Within the first segment, past its fade: the replay of the segment's own start.
        EXPECT_NEAR (zeroCrossingFrequency (buffer, 4000, 20000, rate), expectedHz, expectedHz * 0.005)
            << "style " << style;
        EXPECT_NEAR (rms (buffer, 0, 4000, 16000), 0.5 / std::sqrt (2.0), 0.02) << "style " << style;

        if (style == 0)
            style0.makeCopyOf (buffer);
        if (style == 9)
        {
            EXPECT_TRUE (identical (buffer, style0)) << "an unknown style plays as style 0";
        }
    }
}

TEST (HalfTime, MixZeroPassesTheInputWhileTheRingAndHeadsKeepMoving)
{
    juce::Random random (7);
    juce::AudioBuffer<float> input (2, 60000);
    fillNoise (input, random);

    HalfTimeFixture dryFirst (0), wetThroughout (0);
    dryFirst.module.mix = 0.0f;

    juce::AudioBuffer<float> a, b;
    a.makeCopyOf (input);
    b.makeCopyOf (input);
    processInBlocks (dryFirst.module, a, 512, [&] (int start) { dryFirst.module.mix = start < 30208 ? 0.0f : 1.0f; });
    processInBlocks (wetThroughout.module, b, 512);

    juce::AudioBuffer<float> dryPart (a.getArrayOfWritePointers(), 2, 0, 30208);
    juce::AudioBuffer<float> inputPart (input.getArrayOfWritePointers(), 2, 0, 30208);
    EXPECT_TRUE (identical (dryPart, inputPart));

    juce::AudioBuffer<float> wetA (a.getArrayOfWritePointers(), 2, 30208, 29792);
    juce::AudioBuffer<float> wetB (b.getArrayOfWritePointers(), 2, 30208, 29792);
    EXPECT_TRUE (identical (wetA, wetB));
}

TEST (HalfTime, ResetOnTheAudioThreadSoundsLikeAFreshModule)
{
    // 8 kHz keeps the ring short, so the ten seconds below wrap it.
    const double lowRate = 8000.0;
    juce::Random random (3);

    HalfTimeFixture used (1, lowRate), fresh (1, lowRate);
    used.module.bpm = fresh.module.bpm = 97.0;

    juce::AudioBuffer<float> junk (2, 30000);
    fillNoise (junk, random, 4.0f);
    for (int i = 15000; i < 30000; ++i)
    {
        junk.setSample (0, i, std::numeric_limits<float>::infinity());
        junk.setSample (1, i, std::numeric_limits<float>::quiet_NaN());
    }
    used.runStopped (junk);
    used.module.reset();

    // The same signal after the reset and into a fresh module: first mono blocks, then stereo ones,
    // so the second ring channel is read where it was never written since the reset.
    juce::AudioBuffer<float> signal (2, 80000);
    fillNoise (signal, random);
    juce::AudioBuffer<float> a, b;
    a.makeCopyOf (signal);
    b.makeCopyOf (signal);
    for (auto [module, buffer] : { std::pair { &used.module, &a }, { &fresh.module, &b } })
    {
        juce::AudioBuffer<float> mono (buffer->getArrayOfWritePointers(), 1, 0, 20000);
        juce::AudioBuffer<float> stereo (buffer->getArrayOfWritePointers(), 2, 20000, 60000);
        processInBlocks (*module, mono, 512);
        processInBlocks (*module, stereo, 512);
    }

    EXPECT_TRUE (allFinite (a));
    EXPECT_TRUE (identical (a, b));
}

TEST (HalfTime, ChannelsAreIndependentAndAThirdChannelPassesUnchanged)
{
    juce::Random random (11);
    juce::AudioBuffer<float> input (3, 30000);
    fillNoise (input, random);

    HalfTimeFixture stereo (0), mono (0), three (0);
    juce::AudioBuffer<float> s, m (1, 30000), t;
    s.makeCopyOf (input);
    t.makeCopyOf (input);
    s.setSize (2, 30000, true);
    m.copyFrom (0, 0, input, 0, 0, 30000);
    processInBlocks (stereo.module, s, 512);
    processInBlocks (mono.module, m, 512);
    processInBlocks (three.module, t, 512);

    EXPECT_TRUE (sameChannel (m, 0, s, 0));
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (sameChannel (t, c, s, c));
    EXPECT_TRUE (sameChannel (t, 2, input, 2));
}

TEST (HalfTime, SlotWritesItsControlsAndTheHostTempo)
{
    const auto slot = preparedSlot (ModuleType::halfTime, &EffectSlot::halfTime, { 1.5f, -0.25f, 0.3f, 9 }, rate, 64, 2,
                                    { 0.5, -3.25, true });

    const HalfTime& h = slot->halfTime;
    EXPECT_EQ (h.style, 9);
    EXPECT_EQ (h.mix, 1.0f);
    EXPECT_EQ (h.smooth, 0.0f);
    EXPECT_EQ (h.tone, 0.3f);
    EXPECT_EQ (h.bpm, 120.0);
    EXPECT_EQ (h.ppq, -3.25);
    EXPECT_TRUE (h.isPlaying);

    slot->bpm = 93.5;
    writeControls (*slot);
    EXPECT_EQ (h.bpm, 93.5);
}

TEST (HalfTime, FollowsTheHostPlayHeadAndCarriesOnFromItWhenStopped)
{
    VelmoraFxAudioProcessor p;
    ManualPlayHead head;
    head.bpm = 90.0;
    head.ppq = 7.9;
    head.playing = true;
    p.setPlayHead (&head);
    setSlot (p, 0, ModuleType::halfTime, 0.6f, 0.4f, 0.7f, 0);
    prepareProcessor (p, rate, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    fillSine (buffer, 440.0, rate);
    processBlock (p, buffer);

    const HalfTime& h = p.chain.slots[0].halfTime;
    const double beatsPerBlock = 512 * 90.0 / 60.0 / rate;
    EXPECT_EQ (h.bpm, 90.0);
    EXPECT_TRUE (h.isPlaying);
    EXPECT_EQ (h.segmentIndex, 3); // beat 7.9 lies in the two-beat segment 6..8
    EXPECT_NEAR (h.beatPosition, 7.9 + beatsPerBlock, 1.0e-9);

    // Stopped, with the host still reporting an old position: the internal clock carries on.
    head.playing = false;
    head.ppq = 0.0;
    processBlock (p, buffer);
    EXPECT_FALSE (h.isPlaying);
    EXPECT_NEAR (h.beatPosition, 7.9 + 2 * beatsPerBlock, 1.0e-9);

    // A host that gives no tempo leaves the grid at 120 bpm.
    head.hasBpm = false;
    processBlock (p, buffer);
    EXPECT_EQ (h.bpm, 120.0);
    p.setPlayHead (nullptr);
}
