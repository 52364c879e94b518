#include <gtest/gtest.h>
#include "TestSupport.h"
#include "GateCheck.h"
#include "SlotControls.h"

#include <complex>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    using Complex = std::complex<double>;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Response of the ladder without feedback at cutoff fc: G ((1 + 0.3 z^-1) / (1 - (1 - g) z^-1))^4
    // with g = 1.16 * min (2 fc / rate, 0.99) and G = 0.35013 g^4.
    double ladderMagnitude (double fc, double f, double sampleRate)
    {
        const double g = juce::jmin (2.0 * fc / sampleRate, 0.99) * 1.16;
        const Complex zInv = std::polar (1.0, -twoPi * f / sampleRate);
        const Complex stage = (1.0 + 0.3 * zInv) / (1.0 - (1.0 - g) * zInv);
        return std::abs (0.35013 * std::pow (g, 4.0) * std::pow (stage, 4));
    }

    // Amplitude of the component at f in samples [start, start + length) of channel 0.
    double amplitudeAt (const juce::AudioBuffer<float>& buffer, double f, double sampleRate, int start, int length)
    {
        Complex sum;
        for (int i = start; i < start + length; ++i)
            sum += (double) buffer.getSample (0, i) * std::polar (1.0, -twoPi * f * i / sampleRate);
        return 2.0 * std::abs (sum) / length;
    }

    double maxDifference (const juce::AudioBuffer<float>& a, int startA, const juce::AudioBuffer<float>& b, int startB,
                          int length)
    {
        double d = 0.0;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < length; ++i)
                d = juce::jmax (d, (double) std::abs (a.getSample (c, startA + i) - b.getSample (c, startB + i)));
        return d;
    }

    void prepareWet (Wah& wah, double sampleRate, float resonance = 0.0f)
    {
        prepare (wah, sampleRate, 512);
        wah.mix = 1.0f;
        wah.resonance = resonance;
    }

    // Runs a buffer through the wah in blocks as a host would, with the position of each block's start.
    void runWithTransport (Wah& wah, juce::AudioBuffer<float>& buffer, int blockSize, double startPpq, bool playing)
    {
        processInBlocks (wah, buffer, blockSize, [&] (int start) {
            wah.isPlaying = playing;
            wah.ppq = startPpq + start * (wah.bpm / 60.0) / wah.sampleRate;
        });
    }
}

TEST (Wah, WhilePlayingTheCutoffFollowsTheHostPosition)
{
    // A very slow tempo holds the sweep still, so the ladder is measured at the cutoff the host
    // position selects.
    struct Case { double sampleRate; int style; double ppq; float range; double expectedCutoff; };
    const Case cases[] = {
        { 44100.0, 0, 10.25, 0.4f, 4934.0 },    // a quarter cycle: top of the sweep
        { 44100.0, 0, 10.75, 0.4f, 334.0 },     // three quarters: bottom
        { 44100.0, 0, 10.0, 0.4f, 2634.0 },     // on the beat: middle
        { 44100.0, 2, 10.0625, 0.4f, 4934.0 },  // four cycles per beat
        { 48000.0, 3, 10.25, 1.0f, 700.0 },     // three cycles per beat, range raised
        { 44100.0, 7, 10.125, 0.0f, 4690.0 },   // any other style: two cycles per beat
        { 8000.0, 0, 10.25, 1.0f, 5300.0 },     // 5300 Hz, where the gain holds at 0.99
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (testing::Message() << t.sampleRate << " Hz, style " << t.style << ", ppq " << t.ppq);
        for (double f : { 500.0, 2000.0 })
        {
            Wah wah;
            prepareWet (wah, t.sampleRate);
            wah.style = t.style;
            wah.range = t.range;
            wah.bpm = 0.01;

            juce::AudioBuffer<float> buffer (1, 8000);
            fillSine (buffer, f, t.sampleRate, 0.1f);
            runWithTransport (wah, buffer, 512, t.ppq, true);

            const double expected = ladderMagnitude (t.expectedCutoff, f, t.sampleRate);
            EXPECT_NEAR (amplitudeAt (buffer, f, t.sampleRate, 4000, 4000) / 0.1, expected, 0.01 * expected + 1e-4)
                << f << " Hz";
        }
    }
}

TEST (Wah, PlayingSweepIsLockedToTheBeatWhateverTheBlockSize)
{
    juce::Random random (11);
    juce::AudioBuffer<float> input (2, 16384);
    fillNoise (input, random, 0.3f);

    auto run = [&] (double startPpq, int blockSize) {
        Wah wah;
        prepareWet (wah, 44100.0, 0.6f);
        wah.style = 0;
        auto buffer = input;
        runWithTransport (wah, buffer, blockSize, startPpq, true);
        return buffer;
    };

    const auto reference = run (10.25, 512);
    EXPECT_LT (maxDifference (reference, 0, run (11.25, 512), 0, 16384), 1e-4);  // a beat later: same phase
    EXPECT_LT (maxDifference (reference, 0, run (10.25, 37), 0, 16384), 1e-4);   // position advances inside blocks
    EXPECT_GT (maxDifference (reference, 0, run (10.5, 512), 0, 16384), 0.01);   // half a cycle away
}

TEST (Wah, StoppedSweepRunsFreelyAtTheTempo)
{
    // At 120 bpm and 44.1 kHz: a whole number of sweep cycles after which the output repeats, and
    // about half a cycle, after which it does not.
    struct Case { int style; int repeat, halfCycle; };
    for (const auto& t : { Case { 0, 22050, 11025 }, Case { 1, 11025, 5512 }, Case { 2, 11025, 2756 } })
    {
        SCOPED_TRACE (testing::Message() << "style " << t.style);
        auto run = [&] (double startPpq) {
            Wah wah;
            prepareWet (wah, 44100.0);
            wah.style = t.style;
            juce::AudioBuffer<float> buffer (1, 3 * 22050);
            fillSine (buffer, 1000.0, 44100.0, 0.3f);  // 44.1 samples a cycle: repeats with the sweep
            runWithTransport (wah, buffer, 512, startPpq, false);
            return buffer;
        };

        const auto a = run (10.25);
        EXPECT_TRUE (identical (a, run (3.0)));  // the host position is ignored
        const int start = 22050;
        EXPECT_LT (maxDifference (a, start, a, start + t.repeat, 2000), 2e-3);
        EXPECT_GT (maxDifference (a, start, a, start + t.halfCycle, 2000), 0.05);
    }
}

TEST (Wah, PlayingLeavesTheFreeRunningPhaseWhereItStopped)
{
    const int segment = 4410;  // a whole number of cycles of the 1 kHz input
    juce::AudioBuffer<float> input (1, segment);
    fillSine (input, 1000.0, 44100.0, 0.3f);

    auto runSegments = [&] (std::initializer_list<bool> playing) {
        Wah wah;
        prepareWet (wah, 44100.0);
        juce::AudioBuffer<float> last;
        for (bool p : playing)
        {
            last = input;
            runWithTransport (wah, last, 512, 33.6, p);
        }
        return last;
    };

    const auto withPlaying = runSegments ({ false, true, false });
    const auto withoutPlaying = runSegments ({ false, false });
    // Once the playing stretch has died away in the ladder, both continue the same free sweep.
    EXPECT_LT (maxDifference (withPlaying, segment / 2, withoutPlaying, segment / 2, segment / 2), 1e-4);
}

TEST (Wah, MixZeroPassesTheInputWhileTheLadderKeepsRunning)
{
    expectMixZeroPassesWhileTheModuleRuns<Wah> (2);
}

TEST (Wah, FullResonanceStaysBoundedAtEveryRate)
{
    for (double sampleRate : { 8000.0, 44100.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz");
        Wah wah;
        prepareWet (wah, sampleRate, 1.0f);
        wah.style = 2;
        wah.range = 1.0f;
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, 32768);
        fillNoise (buffer, random, 10.0f);
        processInBlocks (wah, buffer, 512);
        EXPECT_TRUE (allFinite (buffer));
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 1.2f * (10.0f + 1.0f));
    }
}

TEST (Wah, LadderGainHoldsTwiceTheCornerOverTheRateAt099)
{
    // The hold, not a bound on the corner, keeps the ladder stable: at 8 kHz a 5300 Hz corner reaches it.
    const struct { float cornerHz; double sampleRate; float gain; } cases[] = {
        { 5300.0f, 8000.0, 0.99f * 1.16f }, { 7000.0f, 8000.0, 0.99f * 1.16f },
        { 7000.0f, 15000.0, 2.0f * 7000.0f / 15000.0f * 1.16f }, { 1000.0f, 48000.0, 2.0f * 1000.0f / 48000.0f * 1.16f },
    };
    for (const auto& k : cases)
        EXPECT_FLOAT_EQ (Wah::ladderGain (k.cornerHz, k.sampleRate), k.gain) << k.cornerHz << " Hz at " << k.sampleRate;
    EXPECT_NEAR (Wah::ladderGain (5300.0f, 8000.0), 1.1484f, 1.0e-6f);
}

TEST (Wah, OnlyTheFirstTwoChannelsAreProcessed)
{
    juce::Random random (9);
    juce::AudioBuffer<float> input (3, 1024);
    fillNoise (input, random);
    auto three = input;
    juce::AudioBuffer<float> two (2, 1024);
    for (int c = 0; c < 2; ++c)
        two.copyFrom (c, 0, input, c, 0, 1024);

    Wah a, b;
    prepare (a, 44100.0, 512, 1);  // the prepared count is ignored
    prepare (b, 44100.0, 512, 2);
    processInBlocks (a, three, 512);
    processInBlocks (b, two, 512);

    EXPECT_TRUE (sameChannel (input, 2, three, 2));
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (sameChannel (two, c, three, c));
}

TEST (WahSlot, WritesTheMappedControlsAndTheHostPosition)
{
    struct Case { int style; float amount, p1, p2; double bpm, ppq; bool playing; double expectedBpm; };
    const Case cases[] = {
        { 1, 0.7f, 0.6f, 0.4f, 120.0, 0.0, false, 120.0 },
        { 5, 1.5f, -0.2f, 2.0f, 90.0, 33.5, true, 90.0 },   // style passes unclamped
        { 0, -1.0f, 1.0f, 0.0f, 0.5, -2.0, false, 120.0 },  // no usable tempo: 120
        { 3, 0.2f, 0.3f, 0.9f, 1.0, 4.0, true, 120.0 },
    };

    for (const auto& t : cases)
    {
        const auto slot = preparedSlot (ModuleType::wah, &EffectSlot::wah, { t.amount, t.p1, t.p2, t.style }, 44100.0, 64, 2,
                                        { t.bpm, t.ppq, t.playing });

        EXPECT_EQ (slot->wah.style, t.style);
        EXPECT_FLOAT_EQ (slot->wah.mix, juce::jlimit (0.0f, 1.0f, t.amount));
        EXPECT_FLOAT_EQ (slot->wah.resonance, juce::jlimit (0.0f, 1.0f, t.p1));
        EXPECT_FLOAT_EQ (slot->wah.range, juce::jlimit (0.0f, 1.0f, t.p2));
        EXPECT_EQ (slot->wah.bpm, t.expectedBpm);
        EXPECT_EQ (slot->wah.ppq, t.ppq);
        EXPECT_EQ (slot->wah.isPlaying, t.playing);
    }
}
