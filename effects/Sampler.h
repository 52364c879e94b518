#pragma once

#include "effects/dsp/Blocks.h"
#include "effects/PreparedModule.h"

// An old sampling drum machine: tanh drive, mu-law companding around a reduced-depth quantiser, a
// darkening one-pole low-pass and a dry/wet blend. Four voicings set the companding strength, the bit
// depth and the low-pass ceiling. The fast form gives the exact form's output bit for bit: it falls
// back to the exact form wherever the two could round differently (see quantiserMargin).
class Sampler : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    int style = 0;

private:
    struct Voicing
    {
        float muBase, bits, ceilingHz;
    };

    // The block's companding and filter settings.
    struct BlockSettings
    {
        float mu, norm, step, scale, pole;
    };

    static const Voicing voicings[4];
    static const Voicing& voicingOf (int style);

    // The expanded value of quantiser level |index|, from the cache of the current mu and step.
    float expandedLevel (int index, float mu, float step);
    void useLevelsOf (float mu, float step);

    BlockSettings settingsOfBlock (int numSamples);
    void smoothAmounts (int numSamples);
    template <typename Math>
    void processChannel (const BlockSettings& settings, int c, float* x, int length);

    float lowPassState[2] {};

    // Expanded levels, filled as the quantiser first meets them and kept while mu and step stay;
    // an entry is current when its stamp equals the generation.
    std::vector<float> levels;
    std::vector<juce::uint32> levelStamps;
    juce::uint32 levelGeneration = 0;
    float levelMu = 0.0f, levelStep = 0.0f;

    // Scratch for one chunk.
    dsp::ChunkArray amounts, drives, arguments;

public:
    dsp::Smoother amount { 0.0f };
    dsp::Smoother grit { 0.5f };
    dsp::Smoother tone { 0.5f };
};
