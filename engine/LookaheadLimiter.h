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

private:
    // A peak of the window above the threshold and the window position it was written at.
    struct Candidate
    {
        float peak;
        int position;
    };

    // The window's peaks above the threshold that no later, larger or equal peak has outranked, in
    // window order: they fall strictly from front to back, so the front is the window maximum, and
    // with none the maximum is at most the threshold. A ring of lookaheadSamples entries.
    struct Candidates
    {
        Candidate* ring;
        int capacity, front, count;

        void enter (float peak, int position, float ceiling);
    };

    void processChunk (float* const* x, int channels, int offset, int numSamples);
    void computePeaks (const float* const* x, int channels, int offset, int numSamples);
    void collectCandidates();
    void limitGains (int numSamples);
    void recoverGains (int numSamples);
    void storePeaks (int numSamples);
    void delayAndApplyGain (float* x, std::vector<float>& line, int numSamples) const;

    std::vector<Candidate> candidateRing;
    int candidatesFront = 0;
    int candidatesCount = 0;
    float candidatesThreshold = 1.0f;

    std::vector<float> peaks;
    std::vector<float> gains;
    int maxChunkLength = 1;
};
