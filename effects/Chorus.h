#pragma once

#include "effects/dsp/Blocks.h"
#include "effects/dsp/Delays.h"
#include "effects/PreparedModule.h"

// Modulated-delay chorus: each channel is delayed by a few milliseconds swept by a blend of two
// sines, low-passed at 9 kHz and crossfaded with the dry signal. The second channel runs the
// modulators half a cycle apart for width.
//
// A block runs in chunks: first the sweep, which depends on nothing but the modulator phases, fills
// each channel's delay for the chunk (with the library's sine in its block form); then one sample loop
// reads the rings of both channels.
class Chorus : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    int style = 0;
    float rateScale = 1.0f;
    float depthScale = 1.0f;

private:
    struct Voicing
    {
        float rate1Hz, rate2Hz, depthMs, baseDelayMs, weight1, weight2;
    };

    // The block's sweep settings, in the units the sample loops use.
    struct Sweep
    {
        float increment1, increment2, depthMs, baseDelayMs, weight1, weight2, samplesPerMs;
    };

    static const Voicing voicings[4];

    // Fills the delays in samples of the first n channels for a chunk and moves the modulators on.
    // A voice of weight zero adds nothing and is left out (its phase still moves).
    template <bool secondVoice>
    void sweepDelays (const Sweep& sweep, int n, int numSamples);

    template <int numVoiced>
    void runChannels (const dsp::StereoPointers& channels, int offset, int numSamples, float b);

    dsp::StereoRing rings;
    int writeIndex = 0;
    float lfoPhase[2] { 0.0f, 1.7f };
    float lowPassState[2] {};
    float delays[2][dsp::chunkSize] {};
    float phases[2][dsp::chunkSize] {};
    float arguments[dsp::chunkSize] {};
    float sines[2][dsp::chunkSize] {};
    std::vector<float> mixValues;

public:
    dsp::Smoother mix { 0.0f };
};
