#pragma once

#include "effects/dsp/Blocks.h"
#include "effects/dsp/Delays.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Generators.h"
#include "effects/PreparedModule.h"

// Tape-machine colouring: level-dependent soft saturation, DC blocker, level-dependent hiss, a short
// delay whose read time wobbles with wow and flutter, a +3 dB head bump at 70 Hz, a 40 Hz high-pass,
// a tone low-pass, and a dry/wet blend. Amount sets both the drive and the wet share.
// The saturator runs on the fast tanh unless the exact forms are selected. The head bump (low and narrow, so a
// float recurrence there would carry rounding noise near 1e-4 that any last-bit change upstream stirs
// differently) runs in double precision on its float coefficients, so the approximation's error is
// what reaches the output. The wobble keeps the library sine: its read position is rounded to a
// float, where a last-bit change moves a bright signal by more than 1e-5.
class Tape : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    // Retunes the tone filter to the tone control and lowers the dirty flag. The head-bump
    // coefficients depend on the sample rate only and are built once in prepare.
    void updateFilters();

    // The hiss generator is seeded at random when the Tape is built, and neither prepare nor reset
    // touches it; a render or test that needs the same hiss every time sets a seed here.
    void setHissSeed (juce::int64 seed) { hiss.setSeed (seed); }

    float flutter = 0.4f;
    float tone = 0.6f;
    bool filtersDirty = true;

private:
    // The stages of a chunk, in signal order; the passes before the saturation gather what its tanh
    // pass over the chunk needs, so that the library and fast forms run over whole arrays.
    // Amount, drive and the saturator's normalisation per sample, shared by the channels.
    void driveValues (int length);
    // The delay's read position per sample from the wow and flutter LFOs.
    void wobble (int length);
    // The hiss generator's draws for the chunk.
    void drawHiss (int n, int length);
    // The level envelope, the knee it sets and the saturator's input; the hiss at that level.
    void followLevel (const dsp::StereoPointers& channels, int n, int length);
    // tanh of the saturator's input, a pass over the chunk.
    void saturate (int n, int length);
    // DC blocker, hiss, delay ring, head bump, high-pass, tone and blend, both channels in lanes.
    void runMachine (const dsp::StereoPointers& channels, int n, int length);

    float wowPhase = 0.0f, flutterPhase = 0.0f; // radians, 0 <= phase < 2 pi
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;

    // The delay: one power-of-two ring per channel, read with linear interpolation up to maxDelay.
    dsp::StereoRing rings;
    int writeIndex[2] {};
    float maxDelay = 0.0f;

    dsp::TptCoefficients highPassCoefficients, toneCoefficients;
    dsp::BiquadCoefficients bumpCoefficients;
    dsp::TptState highPass[2], toneFilter[2];
    dsp::BiquadStateOf<double> headBump[2];
    dsp::DcBlocker dcState[2];
    float envelope[2] {};
    dsp::InlineRandom hiss;
    dsp::CachedValue norm; // 1 / tanh of the drive, while the amount is still

public:
    dsp::Smoother amount { 0.0f };

private:
    // Scratch for one chunk.
    dsp::ChunkArray amounts, drives, norms, wowPhases, flutterPhases, wowSines, flutterSines, delayFractions;
    std::array<int, (size_t) dsp::chunkSize> delayWholes;
    dsp::ChunkArray hissNoise[2] {}, saturatorInput[2] {}, saturated[2] {}, hissValues[2] {};
};
