#include "SlotControls.h"
#include "TestSupport.h"
#include "engine/PluginProcessor.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    // Reverse prepared directly, fully wet, with the given knobs and tempo as the slot would pass them.
    std::unique_ptr<Reverse> preparedReverse (double sampleRate, float length, float fade, double bpm,
                                              int numChannels = 2)
    {
        auto reverse = std::make_unique<Reverse>();
        prepare (*reverse, sampleRate, 512, numChannels);
        reverse->length = length;
        reverse->fade = fade;
        reverse->bpm = bpm;
        reverse->mix.setCurrentAndTargetValue (1.0f);
        return reverse;
    }

    void run (Reverse& reverse, juce::AudioBuffer<float>& buffer, const Transport& transport)
    {
        reverse.bpm = transport.bpm;
        reverse.ppq = transport.ppq;
        reverse.isPlaying = transport.playing;
        reverse.process (buffer);
    }

    // The edge fade at position p of a segment of S samples with fades of F samples.
    float envelope (int p, int segment, int fadeLength)
    {
        const float f = (float) fadeLength;
        return std::min ({ 1.0f, (float) p / f, (float) (segment - 1 - p) / f });
    }

    // A signal whose every sample differs, so that a played-back sample tells where it was recorded.
    float signal (int i) { return 0.25f + 0.5f * (float) ((i * 7919) % 10007) / 10007.0f; }

    juce::AudioBuffer<float> signalBuffer (int start, int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, signal (start + i) * (c == 0 ? 1.0f : -1.0f));
        return buffer;
    }
}

struct SegmentCase
{
    double sampleRate, bpm;
    float length, fade;
    int segment, fadeLength;
};

class ReverseSegments : public ::testing::TestWithParam<SegmentCase> {};

// Free-running: each segment plays the previous one backwards under the edge fade, one segment late;
// the first segment plays the silence left by reset.
TEST_P (ReverseSegments, EachSegmentPlaysThePreviousOneBackwards)
{
    const auto param = GetParam();
    auto reverse = preparedReverse (param.sampleRate, param.length, param.fade, param.bpm);
    const int S = param.segment;

    auto buffer = signalBuffer (0, 3 * S);
    processInBlocks (*reverse, buffer, 512);

    for (int i = 0; i < S; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.0f) << i;

    for (int i = S; i < 3 * S; ++i)
    {
        const int p = i % S;
        const int recorded = (i / S - 1) * S + (S - 1 - p);
        const float e = envelope (p, S, param.fadeLength);
        ASSERT_EQ (buffer.getSample (0, i), e * signal (recorded)) << "sample " << i;
        ASSERT_EQ (buffer.getSample (1, i), e * -signal (recorded)) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Tempi, ReverseSegments,
    ::testing::Values (SegmentCase { 44100.0, 120.0, 0.5f, 0.3f, 11025, 855 },   // half a beat, default knobs
                       SegmentCase { 44100.0, 120.0, 0.09f, 0.0f, 1378, 88 },    // 1/16 beat, shortest fade
                       SegmentCase { 44100.0, 120.0, 0.1f, 1.0f, 2756, 1378 },   // 1/8 beat, fade capped at S/2
                       SegmentCase { 44100.0, 60.0, 1.0f, 1.0f, 88200, 2646 },   // two beats
                       SegmentCase { 44100.0, 40.0, 1.0f, 0.3f, 110254, 855 },   // capped to the buffers
                       SegmentCase { 8000.0, 999.0, 0.0f, 0.3f, 64, 32 }));      // floor of 64 samples

namespace
{
    // 120 bpm, half-beat segments of 11025 samples at 44.1 kHz, fade 855: two segments recorded with
    // the transport stopped, so that the buffers hold different audio, then the transport starts.
    constexpr int S = 11025, F = 855;

    std::unique_ptr<Reverse> reverseWithTwoSegmentsRecorded()
    {
        auto reverse = preparedReverse (44100.0, 0.5f, 0.3f, 120.0);
        auto buffer = signalBuffer (0, 2 * S);
        processInBlocks (*reverse, buffer, 512);
        return reverse;
    }

    // A block starting at segment position p0 plays the segment recorded from sample S onwards.
    void expectPlaybackFrom (const juce::AudioBuffer<float>& out, int p0)
    {
        for (int j = 0; j < out.getNumSamples(); ++j)
        {
            const int p = p0 + j;
            ASSERT_EQ (out.getSample (0, j), envelope (p, S, F) * signal (S + (S - 1 - p))) << "sample " << j;
        }
    }

    // After two recorded segments, the next block under the given transport plays from position p0.
    void expectNextBlockPlaysFrom (const Transport& transport, int p0)
    {
        auto reverse = reverseWithTwoSegmentsRecorded();
        auto block = signalBuffer (2 * S, 512);
        run (*reverse, block, transport);
        expectPlaybackFrom (block, p0);
    }

    // The ppq position whose grid point is the given segment position.
    double ppqAtGrid (int gridPosition) { return 0.5 * (gridPosition + 0.5) / S; }
}

// ppq 2.75 is 5.5 half-beats: the position jumps to 5512 without swapping the buffers.
TEST (Reverse, TransportStartLocksThePositionToTheBeatGrid)
{
    expectNextBlockPlaysFrom ({ 120.0, 2.75, true }, 5512);
}

TEST (Reverse, WhileRunningOnlyADriftOfMoreThanASixthIsCorrected)
{
    const int tolerated = S / 6;
    const std::pair<int, bool> drifts[] = { { tolerated, false }, { tolerated + 1, true },
                                            { -tolerated, false }, { -tolerated - 1, true } };
    for (const auto& [drift, corrected] : drifts)
    {
        auto reverse = reverseWithTwoSegmentsRecorded();
        auto first = signalBuffer (2 * S, 512);
        run (*reverse, first, { 120.0, 2.75, true });

        const int position = 5512 + 512;
        auto second = signalBuffer (2 * S + 512, 512);
        run (*reverse, second, { 120.0, ppqAtGrid (position + drift), true });
        SCOPED_TRACE (drift);
        expectPlaybackFrom (second, corrected ? position + drift : position);
    }
}

TEST (Reverse, StoppedTransportRunsFreeWhateverThePosition)
{
    expectNextBlockPlaysFrom ({ 120.0, 2.75, false }, 0);
}

TEST (Reverse, MixZeroPassesTheInputWhileRecordingGoesOn)
{
    auto reverse = preparedReverse (44100.0, 0.5f, 0.3f, 120.0);
    reverse->mix.setCurrentAndTargetValue (0.0f);
    auto buffer = signalBuffer (0, S + 1024);
    const auto input = buffer;
    processInBlocks (*reverse, buffer, 512);
    EXPECT_TRUE (identical (buffer, input));

    reverse->mix.setCurrentAndTargetValue (1.0f);
    auto next = signalBuffer (S + 1024, 512);
    reverse->process (next);
    for (int j = 0; j < 512; ++j)
        ASSERT_EQ (next.getSample (0, j), envelope (1024 + j, S, F) * signal (S - 1 - (1024 + j)));
}

TEST (Reverse, ChannelsBeyondThePreparedOnesPassUntouched)
{
    for (int prepared : { 1, 3 })
    {
        auto reverse = preparedReverse (44100.0, 0.5f, 0.3f, 120.0, prepared);
        auto buffer = signalBuffer (0, 2 * S, 3);
        const auto input = buffer;
        processInBlocks (*reverse, buffer, 512);

        const int processed = juce::jmin (prepared, 2);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ (sameChannel (buffer, c, input, c), c >= processed) << "prepared " << prepared << ", channel " << c;
        }
    }
}

// An empty block still runs the segment clock: it locks to the grid and notes the transport.
TEST (Reverse, EmptyBlockStillLocksToTheGrid)
{
    auto reverse = reverseWithTwoSegmentsRecorded();
    juce::AudioBuffer<float> empty (2, 0);
    run (*reverse, empty, { 120.0, 2.75, true });

    auto block = signalBuffer (2 * S, 512);
    run (*reverse, block, { 120.0, ppqAtGrid (5512), true });
    expectPlaybackFrom (block, 5512);
}

// The slot passes the host tempo (120 when it is not above 1), position and play state unchanged.
TEST (Reverse, SlotPassesTempoPositionAndPlayState)
{
    const std::tuple<double, double, bool, double> cases[] = { { 97.5, 3.25, true, 97.5 },
                                                              { 1.0, -2.0, false, 120.0 },
                                                              { 0.0, 0.0, true, 120.0 } };
    for (const auto& [bpm, ppq, playing, expectedBpm] : cases)
    {
        auto slot = preparedSlot (ModuleType::reverse, &EffectSlot::reverse, { 0.25f, 0.8f, 0.1f, 3 }, 44100.0, 512, 2,
                                  { bpm, ppq, playing });

        EXPECT_EQ (slot->reverse.bpm, expectedBpm);
        EXPECT_EQ (slot->reverse.ppq, ppq);
        EXPECT_EQ (slot->reverse.isPlaying, playing);
        EXPECT_EQ (slot->reverse.length, 0.8f);
        EXPECT_EQ (slot->reverse.fade, 0.1f);
        EXPECT_EQ (slot->reverse.mix.getTargetValue(), 0.25f);
    }
}

// Through the processor: a play head of our own reports the tempo, position and play state that the
// slot's Reverse then sees.
TEST (Reverse, ProcessorPassesTheHostPlayHeadToTheModule)
{
    VelmoraFxAudioProcessor processor;
    processor.apvts.getParameter (typeParamId (0))->setValueNotifyingHost ((float) ModuleType::reverse / 16.0f);
    processor.apvts.getParameter (amountParamId (0))->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (44100.0, 512);

    ManualPlayHead playHead;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto& reverse = processor.chain.slots[0].reverse;

    playHead.bpm = 90.0;
    playHead.ppq = 2.75;
    playHead.playing = true;
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (reverse.bpm, 90.0);
    EXPECT_EQ (reverse.ppq, 2.75);
    EXPECT_TRUE (reverse.isPlaying);

    playHead.hasBpm = false;
    playHead.hasPpq = false;
    playHead.playing = false;
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (reverse.bpm, 120.0);
    EXPECT_EQ (reverse.ppq, 0.0);
    EXPECT_FALSE (reverse.isPlaying);
    processor.setPlayHead (nullptr);
}
