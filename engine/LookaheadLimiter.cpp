#include "engine/LookaheadLimiter.h"

void LookaheadLimiter::prepare (double newSampleRate, int maximumBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = juce::jlimit (1, 2, newNumChannels);
    lookaheadSamples = juce::jmax (1, (int) (sampleRate * 0.003));

    const size_t ringLength = (size_t) (lookaheadSamples + juce::jmax (1, maximumBlockSize));
    for (int c = 0; c < numChannels; ++c)
        delayLines[c].assign (ringLength, 0.0f);
    peakWindow.assign ((size_t) lookaheadSamples, 0.0f);
    reset();
}

void LookaheadLimiter::reset()
{
    for (int c = 0; c < numChannels; ++c)
        std::fill (delayLines[c].begin(), delayLines[c].end(), 0.0f);
    std::fill (peakWindow.begin(), peakWindow.end(), 0.0f);
    writeIndex = 0;
    windowIndex = 0;
    gain = 1.0f;
}

void LookaheadLimiter::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int channels = juce::jmin (numChannels, buffer.getNumChannels());
    const int ringLength = (int) delayLines[0].size();
    const int windowLength = (int) peakWindow.size();
    float* const* x = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            peak = juce::jmax (peak, std::abs (x[c][i]));
            delayLines[c][(size_t) writeIndex] = x[c][i];
        }
        peakWindow[(size_t) windowIndex] = peak;

        float windowMax = 0.0f;
        for (float p : peakWindow)
            windowMax = juce::jmax (windowMax, p);

        const float target = windowMax > threshold ? threshold / windowMax : 1.0f;
        gain = gain > target ? target : (gain - target) * releaseCoefficient + target;

        int readIndex = writeIndex - lookaheadSamples;
        if (readIndex < 0)
            readIndex += ringLength;
        for (int c = 0; c < channels; ++c)
            x[c][i] = delayLines[c][(size_t) readIndex] * gain;

        writeIndex = (writeIndex + 1) % ringLength;
        windowIndex = (windowIndex + 1) % windowLength;
    }
}
