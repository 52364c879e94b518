#pragma once

#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"
#include "effects/PreparedModule.h"

// Saturator with five voicings: tilt around 700 Hz, low corner cut, drive gain, one of three curves,
// DC blocker, top low-pass, level compensation and a dry/wet blend.
class Drive : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    float tone = 0.5f;
    int style = 0;
    dsp::Smoother drive { 0.0f };
    dsp::Smoother mix { 0.0f };

private:
    enum class Curve { biasedTanh, asymmetric, cubic };

    struct Voicing
    {
        float gainScale, bias, kneePositive, kneeNegative, lowGain, highGain, lowCornerHz, topCornerHz, levelFactor;
        Curve curve;
    };

    // The block's filter coefficients and gains, fixed by the voicing, the tone and the sample rate.
    struct BlockSettings
    {
        float highGain, lowGain, aTone, aLow, aTop, offset;
    };

    static const Voicing voicings[5];

    template <typename Math, Curve curve>
    static float shape (const Voicing& v, float s);

    // The curve over a chunk of one channel's driven samples, in place: a pass with no feedback
    // through it.
    template <typename Math, Curve curve>
    void shapeChunk (const Voicing& v, dsp::ChunkArray& samples, int length);

    template <typename Math>
    void shapeChunk (const Voicing& v, dsp::ChunkArray& samples, int length);

    // The stages of a chunk, in signal order; the curve runs as a pass over the chunk between them.
    // Drive gain, level compensation and mix per sample, shared by the channels.
    void driveGains (const Voicing& v, int length);

    // Tilt, low cut and drive gain of a chunk, both channels in lanes, into driven.
    void tiltCutAndDrive (const BlockSettings& settings, const dsp::StereoPointers& channels, int n, int length);

    // DC blocker, top low-pass, level and blend of a chunk, both channels in lanes.
    void dcTopAndMix (const BlockSettings& settings, const dsp::StereoPointers& channels, int n, int length);

    dsp::DcBlocker dcState[2];
    float toneState[2] {};
    float lowState[2] {};
    float topState[2] {};
    dsp::CachedValue gain; // 10^(dB / 20), while the drive is still

    // Scratch for one chunk.
    dsp::ChunkArray gains, mixes, levelDivisors, driven[2] {};
};
