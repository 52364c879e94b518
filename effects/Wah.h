#pragma once

#include "effects/BlockMath.h"
#include "effects/IEffect.h"
#include "effects/ModuleDsp.h"

// Automatic wah: a resonant four-stage low-pass ladder whose cutoff a sine sweeps at a note value of
// the host tempo, locked to the host's beat position while the transport runs and free-running
// otherwise. The filtered signal is crossfaded with the dry one.
//
// A block runs in chunks: the sweep, which depends on nothing but the phase, first gives each sample its
// ladder coefficients (with the library's sine in its block form); then the ladders of both channels
// run side by side. The tanh in the ladder's feedback is the low-latency approximation unless exactMath
// is set.
class Wah : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    double bpm = 120.0;
    double ppq = 0.0;
    bool isPlaying = false;

private:
    float lfoPhase = 0.0f;

public:
    float mix = 0.7f;
    float resonance = 0.6f;
    float range = 0.4f;
    int style = 1;
    bool exactMath = false; // the reference form, for comparison

private:
    // Sweep cycles per beat for a style: 1/4, 1/8, 1/16 and 1/8 triplet notes, 1/8 otherwise.
    static float cyclesPerBeat (int style);
    // Sweep phase in radians at beat position q, wrapped in double so that it keeps its precision
    // however far the song position has run.
    static float lockedPhase (double q, float cyclesPerBeat);

    // Ladder coefficients of one sample.
    struct Sweep
    {
        float feedback, inputGain, pole;
    };

    static constexpr int chunkLength = 256;

    void sweepChunk (int numSamples, double& q, double beatsPerSample, float freeIncrement, float cpb);

    template <typename Math, int numLadders>
    void runLadders (const moduledsp::StereoPointers& channels, int offset, int numSamples);

    template <typename Math>
    void runChunk (const moduledsp::StereoPointers& channels, int n, int offset, int numSamples);

    float ladderState[2][8] {};
    float phases[chunkLength] {};
    float sines[chunkLength] {};
    Sweep sweep[chunkLength] {};
};
