/*
 * Colours each channel through three filters in series and blends the result with the input.
 * process fixes the coefficients and band gain once per block and lays out the mix per sample;
 * runFilters then reads both for one or two channels at a time. Filter states live in filters, one
 * entry per channel, so prepare must size it before process runs.
 */
#include "effects/EQ.h"

using namespace dsp;

const EQ::Voicing EQ::voicings[5] = {
    { 320.0f, 3200.0f, 1500.0f, 1.0f,  1.3f },
    { 150.0f, 5000.0f, 1000.0f, 0.6f,  1.0f },
    { 550.0f, 3800.0f, 1900.0f, 1.6f,  1.8f },
    { 55.0f,  9000.0f, 700.0f,  -0.6f, 0.9f },
    { 30.0f,  700.0f,  400.0f,  0.5f,  1.2f },
};

void EQ::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    filters.assign ((size_t) numChannels, {});
    ensureSize (mixValues, (int) spec.maximumBlockSize);
    mix.reset (sampleRate, 0.02);
    reset();
}

void EQ::reset()
{
    // The entries are cleared in place, so the channel count set by prepare stays.
    std::fill (filters.begin(), filters.end(), ChannelFilters {});
}

float EQ::voicedFrequency (float hz) const
{
    const float f = hz * frequencyScale;
    // The lower bound is tested first: 30 Hz at a scale of 0.5 would be 15 Hz and becomes 20 Hz.
    return f < 20.0f ? 20.0f : limitCutoff (f, sampleRate);
}

EQ::Coefficients EQ::updateFilters (const Voicing& v)
{
    return { highPassDesign.update (voicedFrequency (v.highPassHz), defaultResonance, sampleRate),
             lowPassDesign.update (voicedFrequency (v.lowPassHz), defaultResonance, sampleRate),
             bandDesign.update (voicedFrequency (v.bandHz), v.bandResonance, sampleRate) };
}

// The channels' filter chains run as interleaved scalar recursions; packing the two channels into vector
// lanes would cost more in shuffles than it saves, so that packing is switched off here.
template <int numFiltered>
__attribute__ ((optimize ("no-tree-slp-vectorize"))) void EQ::runFilters (float* const* channels, int firstChannel, int numSamples, const Coefficients& k, float bandGain)
{
    // The states are worked on as local copies and stored back after the loop; without that step
    // the next block would resume from stale memories.
    float* io[(size_t) numFiltered];
    ChannelFilters state[(size_t) numFiltered];
    for (int c = 0; c < numFiltered; ++c)
    {
        io[c] = channels[firstChannel + c];
        state[c] = filters[(size_t) (firstChannel + c)];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixValues[(size_t) i];
        for (int c = 0; c < numFiltered; ++c)
        {
            const float x = io[c][i];
            const float h = state[c].highPass.process (k.highPass, x).highPass;
            const float l = state[c].lowPass.process (k.lowPass, h).lowPass;
            // The band-pass is fed by the low-pass output, so the peak or dip acts only on what
            // both earlier filters let through.
            const float b = state[c].band.process (k.band, l).bandPass;
            io[c][i] = blend (x, b * bandGain + l, m);
        }
    }

    for (int c = 0; c < numFiltered; ++c)
        filters[(size_t) (firstChannel + c)] = state[c];
}

void EQ::process (juce::AudioBuffer<float>& buffer)
{
    // Filter tails decaying towards zero would otherwise reach denormal numbers, which can be very
    // slow to compute.
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix))
        return;

    const int n = processedChannels (buffer, numChannels);
    const Voicing& v = voicings[juce::jlimit (0, 4, style)];
    const Coefficients k = updateFilters (v);
    // A peak of 0.5 leaves the voicing's gain as listed, 0 removes the band and 1 doubles it. The
    // fourth voicing's -0.6 stays negative and cuts.
    const float bandGain = v.bandGain * peak * 2.0f;
    fillValues (mix, mixValues, numSamples);

    float* const* channels = buffer.getArrayOfWritePointers();
    forChannelPairs (n, [&] (auto count, int c) { runFilters<decltype (count)::value> (channels, c, numSamples, k, bandGain); });
}
