#pragma once

#include "effects/PreparedModule.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Delays.h"
#include "effects/ReverbTank.h"

// Send-style reverb with three voicings (Room, Spring, Starfall): the input is high-passed,
// pre-delayed and fed to the framework's reverb tank; Spring adds an all-pass diffusion chain with a
// slowly modulated delay before the tank and a low-pass with a soft clip after it. The wet signal is
// added on top of the untouched dry signal.
class ReverbSlot : public PreparedModule
{
public:
    // One stage of Spring's all-pass chain: a ring of its own length with a fixed coefficient.
    struct AllPassStage
    {
        float process (float input);
        // The stage over a block in place, sample for sample as process would do it.
        void run (float* samples, int numSamples);
        void clear();

        std::vector<float> ring;
        int index = 0;
        float coefficient = 0.6f;
    };

    static constexpr int numAllPassStages = 6;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    // Applies the voicing, size and tone to the tank and the filters; clears parametersDirty.
    void updateParameters();

    // Read-only views for inspection.
    const juce::Reverb::Parameters& reverbParameters() const { return reverb.getParameters(); }
    const AllPassStage& allPassStage (int channel, int stage) const { return allPass[channel][stage]; }

    int style = 0;
    float size = 0.5f;
    float tone = 0.5f;
    float preDelayMs = 15.0f;
    bool parametersDirty = true;

private:
    struct Voicing
    {
        float preDelayMs, baseSize;
        bool dampingFollowsTone;
        float damping, highPassHz;
    };

    static const Voicing voicings[3];
    static constexpr int springStyle = 1;

    void runPreDelay (int channels, int numSamples);
    void runSpring (int channels, int numSamples);
    void softClip (int channels, int numSamples);

    dsp::ReverbTank reverb;
    dsp::TptFilter highPass;
    dsp::TptFilter lowPass;
    dsp::LinearDelay preDelayLine;
    dsp::LinearDelay modulationLine;
    AllPassStage allPass[2][numAllPassStages];
    float lfoPhase = 0.0f;
    juce::AudioBuffer<float> wetBuffer;

public:
    dsp::Smoother mix { 0.0f };

private:
    std::vector<float> mixValues;
    std::vector<float> modulatedDelays;
};
