#pragma once

#include "effects/dsp/Blocks.h"
#include "effects/PreparedModule.h"

// Tremolo: an LFO with five shapes scales each channel's level; a shape control morphs the waveform
// toward a square, and the fifth shape drives the second channel inverted (auto-pan). The applied gain
// follows its target through a 2 ms one-pole, which softens square edges.
//
// A block runs in chunks: the waveform over the chunk's phases first (the sine in the library's block
// form), then each channel's gain.
class Wobble : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    int style = 0;
    float rateHz = 4.0f;
    float shape = 0.2f;

private:
    float phase = 0.0f; // in cycles, 0 <= phase < 1

public:
    dsp::Smoother depth { 0.0f };

private:

    // Fills levels with the LFO waveform (0..1) of a style at the chunk's phases (in cycles).
    void waveforms (int variant, int numSamples);

    float gainState[2] { 1.0f, 1.0f };
    std::vector<float> depthValues;
    float phases[dsp::chunkSize] {};
    float arguments[dsp::chunkSize] {};
    float levels[dsp::chunkSize] {};
};
