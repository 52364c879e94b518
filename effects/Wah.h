#pragma once

#include "effects/IEffect.h"

// Automatic wah: a resonant four-stage low-pass ladder whose cutoff a sine sweeps at a note value of
// the host tempo, locked to the host's beat position while the transport runs and free-running
// otherwise. The filtered signal is crossfaded with the dry one.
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

    // The ladder's gain at a corner: 2 fc / fs held at 0.99, times 1.16. The hold keeps the ladder
    // stable at any rate, so the corner itself needs no bound (5300 Hz at 8 kHz gives 1.1484).
    static float ladderGain (float fc, double sampleRate);

private:
    // Sweep cycles per beat for a style: 1/4, 1/8, 1/16 and 1/8 triplet notes, 1/8 otherwise.
    static float cyclesPerBeat (int style);
    // Sweep phase in radians at beat position q, wrapped in double so that it keeps its precision
    // however far the song position has run.
    static float lockedPhase (double q, float cyclesPerBeat);

    float ladderState[2][8] {};
};
