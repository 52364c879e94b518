#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Saturator with five voicings: tilt around 700 Hz, low corner cut, drive gain, one of three curves,
// DC blocker, top low-pass, level compensation and a dry/wet blend.
class Drive : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    int numChannels = 2;

    float tone = 0.5f;
    int style = 0;
    moduledsp::Smoother drive { 0.0f };
    moduledsp::Smoother mix { 0.0f };

private:
    enum class Curve { biasedTanh, asymmetric, cubic };

    struct Voicing
    {
        float gainScale, bias, kneePositive, kneeNegative, lowGain, highGain, lowCornerHz, topCornerHz, levelFactor;
        Curve curve;
    };

    static const Voicing voicings[5];
    static float shape (const Voicing& v, float s);

    juce::AudioBuffer<float> dryCopy;
    std::vector<float> driveValues, mixValues;
    moduledsp::DcBlocker dcState[2];
    float toneState[2] {};
    float lowState[2] {};
    float topState[2] {};
};
