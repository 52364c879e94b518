#pragma once

#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Multi-tap echo: up to three taps at a third, two thirds and the whole of the delay time, wandering
// slightly with two slow sines; the fed-back signal is band-limited and softly saturated, and two
// styles add a reverb wash of the echoes. The dry signal always passes at full level.
class Galaxy : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    int numChannels = 2;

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

    float readTaps (int channel, const StyleRow& row, float delaySamples, float modulation) const;
    void addReverbWash (int channels, int numSamples);

    std::vector<float> rings[2];
    int ringSize = 262144;
    int ringMask = 262143;
    int writeIndex = 0;
    float lowPassState[2] {};
    float highPassState[2] {};
    float lfoPhase[2] {};
    juce::dsp::Reverb reverb;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> reverbBuffer;

public:
    moduledsp::Smoother timeMs { 300.0f };
    moduledsp::Smoother mix { 0.0f };
    moduledsp::Smoother feedback { 0.0f };

private:
    std::vector<float> mixValues;
};
