#pragma once

#include "effects/IEffect.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <functional>

// Small helpers shared by the engine and module tests: signals, levels and a play head of our own.
namespace testsupport
{
    inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                          float amplitude = 0.5f, int startSample = 0)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                      * (startSample + i) / sampleRate));
    }

    inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude = 0.5f)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    }

    // A buffer holding the same value in every sample of every channel.
    inline juce::AudioBuffer<float> constantBuffer (int numSamples, float value, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
        return buffer;
    }

    inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1)
    {
        if (length < 0)
            length = buffer.getNumSamples() - start;
        double sum = 0.0;
        for (int i = start; i < start + length; ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
        return length > 0 ? std::sqrt (sum / length) : 0.0;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    // Whether channel channelA of a and channel channelB of b hold the same samples, bit for bit.
    inline bool sameChannel (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
    {
        return a.getNumSamples() == b.getNumSamples()
               && std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB),
                               sizeof (float) * (size_t) a.getNumSamples()) == 0;
    }

    inline void prepare (IEffect& module, double sampleRate, int maximumBlockSize, int numChannels = 2)
    {
        module.prepare ({ sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numChannels });
    }

    // Runs a long buffer through a module in blocks of blockSize, calling beforeBlock (e.g. to write
    // control fields as the slot does) ahead of each block with the block's start sample.
    inline void processInBlocks (IEffect& module, juce::AudioBuffer<float>& buffer, int blockSize,
                                 const std::function<void (int)>& beforeBlock = {})
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            if (beforeBlock)
                beforeBlock (start);
            module.process (block);
        }
    }

    // A play head that reports a chosen tempo, position and play state.
    struct ManualPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};
            PositionInfo info;
            if (hasBpm)
                info.setBpm (bpm);
            if (hasPpq)
                info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            return info;
        }

        bool hasPosition = true, hasBpm = true, hasPpq = true, playing = false;
        double bpm = 120.0, ppq = 0.0;
    };
}
