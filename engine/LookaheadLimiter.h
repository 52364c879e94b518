#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Peak limiter with a look-ahead delay: the gain falls instantly to the lowest value the window of
// upcoming samples needs and recovers exponentially.
class LookaheadLimiter
{
public:
    void prepare (double newSampleRate, int maximumBlockSize, int newNumChannels);
    void reset();
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    double sampleRate = 44100.0;
    int numChannels = 2;
    int lookaheadSamples = 1;
    std::vector<float> delayLines[2];
    std::vector<float> peakWindow;
    int writeIndex = 0;
    int windowIndex = 0;
    float threshold = 1.0f;
    float releaseCoefficient = 0.0f;
    float gain = 1.0f;
};
