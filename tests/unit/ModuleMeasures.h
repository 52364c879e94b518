#pragma once

#include "TestSupport.h"
#include "engine/EffectSlot.h"
#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <vector>

// Measurements on module output shared by the module tests: tone levels, crossing times, noise density.
namespace modulemeasures
{
    // Amplitude of the component at hz in channel ch over [start, start + length), by projection onto
    // a sine and a cosine (the window should hold a whole number of periods).
    inline double toneAmplitude (const juce::AudioBuffer<float>& buffer, int ch, int start, int length,
                                 double hz, double sampleRate)
    {
        double s = 0.0, c = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double w = juce::MathConstants<double>::twoPi * hz * (start + i) / sampleRate;
            s += buffer.getSample (ch, start + i) * std::sin (w);
            c += buffer.getSample (ch, start + i) * std::cos (w);
        }
        return 2.0 * std::sqrt (s * s + c * c) / length;
    }

    inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

    // Times (in samples, linearly interpolated) at which channel ch rises through level.
    inline std::vector<double> risingCrossings (const juce::AudioBuffer<float>& buffer, int ch, float level,
                                                int start = 1)
    {
        std::vector<double> times;
        for (int i = juce::jmax (1, start); i < buffer.getNumSamples(); ++i)
        {
            const float a = buffer.getSample (ch, i - 1), b = buffer.getSample (ch, i);
            if (a < level && b >= level)
                times.push_back (i - 1 + (level - a) / (b - a));
        }
        return times;
    }

    // Standard deviation of a white source, estimated from the spectral density of channel ch between
    // loHz and hiHz (Hann-windowed segments of 2^order samples from start on).
    inline double whiteSigmaInBand (const juce::AudioBuffer<float>& buffer, int ch, int start, double sampleRate,
                                    double loHz, double hiHz, int order = 14)
    {
        const int size = 1 << order;
        juce::dsp::FFT fft (order);
        std::vector<float> data ((size_t) size * 2);
        std::vector<float> window ((size_t) size);
        double windowPower = 0.0;
        for (int i = 0; i < size; ++i)
        {
            window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);
            windowPower += (double) window[(size_t) i] * window[(size_t) i];
        }

        const int loBin = (int) std::ceil (loHz * size / sampleRate), hiBin = (int) std::floor (hiHz * size / sampleRate);
        double sum = 0.0;
        int count = 0;
        for (int segment = start; segment + size <= buffer.getNumSamples(); segment += size)
        {
            std::fill (data.begin(), data.end(), 0.0f);
            for (int i = 0; i < size; ++i)
                data[(size_t) i] = buffer.getSample (ch, segment + i) * window[(size_t) i];
            fft.performFrequencyOnlyForwardTransform (data.data());
            for (int k = loBin; k <= hiBin; ++k, ++count)
                sum += (double) data[(size_t) k] * data[(size_t) k];
        }
        return count > 0 ? std::sqrt (sum / count / windowPower) : 0.0;
    }

    // Runs a buffer through a slot in blocks, as the rack does: the slot writes its module's control
    // fields before each block.
    inline void processSlotInBlocks (EffectSlot& slot, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            juce::jmin (blockSize, buffer.getNumSamples() - start));
            slot.process (block);
        }
    }

    // A module prepared for fewer channels than the buffer holds leaves the further channels untouched,
    // and a buffer of four channels never reaches past the two-channel state.
    inline void expectExtraChannelsUntouched (IEffect& module, const std::function<void()>& writeControls)
    {
        juce::Random random (7);
        for (const auto& [prepared, bufferChannels] : { std::pair { 1, 2 }, std::pair { 4, 4 } })
        {
            testsupport::prepare (module, 48000.0, 256, prepared);
            juce::AudioBuffer<float> buffer (bufferChannels, 2048);
            testsupport::fillNoise (buffer, random);
            const juce::AudioBuffer<float> input (buffer);
            testsupport::processInBlocks (module, buffer, 256, [&] (int) { writeControls(); });

            EXPECT_TRUE (testsupport::allFinite (buffer));
            for (int c = juce::jmin (prepared, 2); c < bufferChannels; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << "channel " << c;
        }
    }
}
