#pragma once

#include "effects/PreparedModule.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Delays.h"
#include "effects/ReverbTank.h"

// Multi-tap echo: up to three taps at a third, two thirds and the whole of the delay time, wandering
// slightly with two slow sines; the fed-back signal is band-limited and softly saturated, and two
// styles add a reverb wash of the echoes. The dry signal always passes at full level.
class Galaxy : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    int style = 2;

private:
    struct StyleRow
    {
        bool taps[3];
        float reverbAmount;

        int tapCount() const { return (int) taps[0] + (int) taps[1] + (int) taps[2]; }
    };

    static const StyleRow styles[5];
    static constexpr float tapFractions[3] = { 0.33f, 0.66f, 1.0f };

    // Where a tap reads for each sample of a chunk: its position in the ring, the index of the earlier
    // of the two samples it blends, and the weights of the two.
    struct TapReads
    {
        float position[dsp::chunkSize];
        int index[dsp::chunkSize];
        float earlier[dsp::chunkSize], later[dsp::chunkSize];
    };

    void smoothValues (int start, int numSamples);
    void findTapReads (const StyleRow& row, int numSamples);
    void runEchoes (float* const* io, int channels, const StyleRow& row, int start, int numSamples);
    int independentLength (const StyleRow& row, int from, int numSamples) const;
    template <int numChannels>
    void readEchoes (const StyleRow& row, int start, int from, int length);
    void feedBack (int channel, const float* x, int from, int length);
    void addReverbWash (int channels, int numSamples);
    void mixEchoesIn (float* const* io, int channels, float washAmount, int numSamples);

    dsp::StereoRing rings;
    int writeIndex = 0;
    float lowPassState[2] {};
    float highPassState[2] {};
    float lfoPhase[2] {};
    float bLow = 0.0f, bHigh = 0.0f;
    dsp::ReverbTank reverb;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> reverbBuffer;

public:
    dsp::Smoother timeMs { 300.0f };
    dsp::Smoother mix { 0.0f };
    dsp::Smoother feedback { 0.0f };

private:
    std::vector<float> mixValues;
    TapReads tapReads[3];
    float modulation[dsp::chunkSize], delaySamples[dsp::chunkSize], feedbackValues[dsp::chunkSize];
    float fedBack[2][dsp::chunkSize]; // the echo going back into the ring
};
