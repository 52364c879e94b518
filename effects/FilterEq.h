#pragma once

#include "effects/PreparedModule.h"
#include "effects/dsp/Blocks.h"

// Resonant state-variable filter with a drive stage in front and a soft-clipped band integrator.
// Modes: low-pass, band-pass, high-pass, notch, and a low-pass whose corner follows the envelope.
// Fully wet, no silence gate. The drive, the sweep's corner and the band state's soft clip have an
// exact reference form (dsp::useExactForms).
class FilterEq : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    int style = 0;
    float resonance = 0.2f;
    float drive = 0.0f;
    dsp::Smoother cutoffHz { 12000.0f };

private:
    enum Mode { lowPass = 0, bandPass, highPass, notch, sweep };

    // The filter's coefficients for one corner: d, d g and d g g of the state-variable update.
    struct Coefficients
    {
        float d, dg, dgg;
    };

    float tangentArgument (float corner) const; // pi corner / rate
    Coefficients coefficientsOfTangent (float g) const;
    template <typename Math>
    Coefficients coefficientsFor (float corner) const;
    void updateDamping();
    void driveStage (const float* input, float* x, int numSamples) const;
    template <typename Math>
    void sweepCoefficients (int channel, int numSamples);
    void steadyCoefficients (bool settled, int numSamples);
    template <typename Body>
    static void withOutputTap (int mode, Body&& body);
    template <typename Math, int mode, int n>
    void filterStage (const dsp::StereoPointers& outputs, bool perChannel, int numSamples);

    float s1[2] {};       // band integrator
    float s2[2] {};       // low integrator
    float envelope[2] {}; // level follower of the sweep mode

    float attack = 0.0f, release = 0.0f;
    float damping = 0.0f, dampingResonance = -1.0f;
    Coefficients steady {};
    float steadyCorner = -1.0f, steadyDamping = -1.0f;

    float corners[dsp::chunkSize];
    float driven[2][dsp::chunkSize];
    float sweepValues[dsp::chunkSize]; // one channel's envelope, then its corner's steps, over a chunk
    Coefficients coefficients[2][dsp::chunkSize];
};
