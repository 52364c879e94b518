// The look-ahead limiter against a direct form of its definition: every sample scans the whole
// window of peaks for its maximum.
#include <gtest/gtest.h>
#include "engine/LookaheadLimiter.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    // Reference model that trades speed for plainness: it keeps no candidate list, only a ring of
    // peaks and one delay ring per channel. process works in place and carries its state across
    // calls, so it must receive the same blocks in the same order as the limiter under test.
    struct FullScanLimiter
    {
        // Copies the settings once, so the limiter must already be prepared and have its threshold
        // and release set. The look-ahead must be at least 1, because the window's size is used as
        // a divisor.
        FullScanLimiter (const LookaheadLimiter& limiter)
            : lookahead (limiter.lookaheadSamples), channels (limiter.numChannels), threshold (limiter.threshold),
              release (limiter.releaseCoefficient), window ((size_t) lookahead, 0.0f)
        {
            // One slot more than the look-ahead, so that the slot after the newest sample holds
            // the one from exactly lookahead samples ago.
            for (auto& line : lines)
                line.assign ((size_t) lookahead + 1, 0.0f);
        }

        void process (juce::AudioBuffer<float>& buffer, int numSamples)
        {
            const int n = juce::jmin (channels, buffer.getNumChannels());
            for (int i = 0; i < numSamples; ++i)
            {
                // The peak is taken across the channels, so they share one gain and the stereo
                // balance is kept.
                float peak = 0.0f;
                for (int c = 0; c < n; ++c)
                {
                    peak = juce::jmax (peak, std::abs (buffer.getSample (c, i)));
                    lines[c][(size_t) write] = buffer.getSample (c, i);
                }
                // written counts the samples of earlier calls, so the ring position continues
                // across blocks. The newest peak replaces the one from lookahead samples before.
                window[(size_t) (i + written) % window.size()] = peak;

                float windowMax = 0.0f;
                for (float p : window)
                    windowMax = juce::jmax (windowMax, p);
                // With a threshold of 0.9 and a window maximum of 1.8 the target is 0.5; at or
                // below the threshold it is 1.
                const float target = windowMax > threshold ? threshold / windowMax : 1.0f;
                // Gain drops to a lower target at once but recovers gradually: from 0.5 towards 1
                // with a release of 0.9, the next value is 0.55. The comparison with the limiter
                // is exact, so reordering this arithmetic could change the rounding and fail the
                // test.
                gain = gain > target ? target : (gain - target) * release + target;

                // Advancing before the read selects the oldest sample. With a look-ahead of 4
                // there are 5 slots: a sample stored in slot 0 comes out 4 samples later. Until
                // then the output is the initial zeros.
                write = (write + 1) % (int) lines[0].size();
                for (int c = 0; c < n; ++c)
                    buffer.setSample (c, i, lines[c][(size_t) write] * gain);
            }
            written += numSamples;
        }

        int lookahead, channels;
        float threshold, release;
        std::vector<float> window;
        std::vector<float> lines[2];
        int write = 0;
        long long written = 0;
        float gain = 1.0f;
    };

    using Signal = std::function<float (int channel, int i, int lookahead, juce::Random&)>;

    struct NamedSignal
    {
        const char* name;
        Signal value;
    };

    // Inputs that stress the window maximum: long falling runs (every sample stays a candidate),
    // equal peaks, and spikes that leave the window exactly when the next one enters.
    const NamedSignal signals[] = {
        { "noise with loud bursts",
          [] (int, int i, int, juce::Random& r)
          { return ((i / 1500) % 3 == 1 ? 2.5f : 0.8f) * (r.nextFloat() * 2.0f - 1.0f); } },
        { "falling ramps",
          [] (int c, int i, int lookahead, juce::Random&)
          {
              // Channel 0 falls from 3 over more than two windows, while channel 1 restarts within
              // a window.
              const int period = c == 0 ? 2 * lookahead + 3 : lookahead / 2 + 1;
              return 3.0f * (float) (period - i % period) / (float) period;
          } },
        { "equal peaks",
          [] (int c, int i, int lookahead, juce::Random&)
          {
              // Every 4000 samples the spacing switches between about a third of the window and 1,
              // where each sample has magnitude 1.5.
              const int spacing = (i / 4000) % 2 == 0 ? lookahead / 3 + 1 : 1;
              return i % spacing == 0 ? (c == 0 ? 1.5f : -1.5f) : 0.5f * (float) ((i / 7) % 2);
          } },
        { "spikes at the window edges",
          [] (int c, int i, int lookahead, juce::Random&)
          {
              // Spacing cycles through one less than the window, equal to it and one more. Spike
              // heights step from 4 down to 2, so the maximum changes as a spike leaves.
              const int spacing = lookahead + ((i / 3000) % 3) - 1;
              if (c == 0 && i % spacing == 0)
                  return 4.0f - 0.5f * (float) ((i / spacing) % 5);
              return c == 1 && i % (spacing + 1) == 0 ? -2.0f : 0.1f;
          } },
    };

    // Blocks from a single sample to the largest size, in an order that crosses every boundary.
    constexpr int blockSizes[] = { 1, 4096, 2, 777, 13, 64, 3000, 1, 512, 4095, 3 };

    // Thresholds that rise and fall between blocks, past peaks already in the window.
    constexpr float thresholds[] = { 0.9661f, 0.3f, 2.0f, 0.9f, 1.2f, 0.05f, 3.5f };

    struct Setting
    {
        double rate;
        int channels;
        int preparedBlock;
        bool movingThreshold;
    };

    // Renders the signal through the limiter and the full scan in the block pattern; stops at the
    // first sample that differs.
    void expectSameAsFullScan (const Setting& setting, const NamedSignal& signal)
    {
        // The order matters: prepare comes first, then the two settings, then the reference that
        // copies them. The threshold is about 0.9661, and the release has an 80 ms time constant,
        // which is 3840 samples at 48 kHz.
        LookaheadLimiter limiter;
        limiter.prepare (setting.rate, setting.preparedBlock, setting.channels);
        limiter.threshold = std::pow (10.0f, -0.015f);
        limiter.releaseCoefficient = std::exp (-1.0f / ((float) setting.rate * 0.08f));
        FullScanLimiter reference (limiter);

        const auto where = [&] (int c, int i)
        {
            return juce::String (signal.name) + ", " + juce::String (setting.rate) + " Hz, "
                   + juce::String (setting.channels) + " channel(s), prepared for " + juce::String (setting.preparedBlock)
                   + (setting.movingThreshold ? ", moving threshold" : "") + ", channel " + juce::String (c)
                   + ", sample " + juce::String (i);
        };

        constexpr int length = 24000;
        // A fixed seed makes the noise identical on each run.
        juce::Random random (11);
        juce::AudioBuffer<float> buffer (2, 4096), expected (2, 4096);
        for (int b = 0, start = 0; start < length; ++b)
        {
            // The eleven sizes add up to 12564, so the list is used nearly twice; the last block,
            // nominally 4095, is cut to 2970 to end at 24000.
            const int n = juce::jmin (blockSizes[b % (int) std::size (blockSizes)], length - start);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, signal.value (c, start + i, limiter.lookaheadSamples, random));
            // Both sides process in place, so the copy has to be taken before either runs.
            expected.makeCopyOf (buffer);
            if (setting.movingThreshold)
                limiter.threshold = reference.threshold = thresholds[b % (int) std::size (thresholds)];

            limiter.process (buffer, n);
            reference.process (expected, n);

            // Both channels are compared even when the limiter has one, so a mono limiter must
            // leave channel 1 untouched.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i)) << where (c, start + i);
            // Equal samples can hide a different gain, for example during silence, so the state is
            // compared too.
            ASSERT_EQ (limiter.gain, reference.gain) << where (0, start + n - 1);
            start += n;
        }
    }
}

// The loops give 96 combinations. A prepared size of 300 is smaller than several of the blocks, so
// process must also cope with blocks longer than announced. A failed assertion ends only its own
// combination.
TEST (LimiterWindow, OutputEqualsAFullScanOfTheWindowAtEveryBlockSize)
{
    for (double rate : { 8000.0, 48000.0, 192000.0 })
        for (int channels : { 1, 2 })
            for (int preparedBlock : { 4096, 300 })
                for (bool movingThreshold : { false, true })
                    for (const auto& signal : signals)
                        expectSameAsFullScan ({ rate, channels, preparedBlock, movingThreshold }, signal);
}
