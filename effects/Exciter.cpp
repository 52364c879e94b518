/*
 * Generates harmonics from the highs of each channel and adds them to the unchanged input. process
 * settles both filter corners for the block and writes drive and gain per sample; runChannels
 * splits the channels into pairs, and run takes each pair through the filters and generate. The
 * per-sample arrays must be filled before run reads them, and filter states persist in filters
 * from block to block.
 */
#include "effects/Exciter.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

void Exciter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    filters.assign ((size_t) numChannels, {});
    ensureSize (driveValues, (int) spec.maximumBlockSize);
    ensureSize (gainValues, (int) spec.maximumBlockSize);

    amount.reset (sampleRate, 0.03);
    frequencyHz.reset (sampleRate, 0.03);
    drive.reset (sampleRate, 0.03);
    reset();
}

// Only the filter memories are cleared; the smoothers keep their values and any ramp under way.
void Exciter::reset()
{
    std::fill (filters.begin(), filters.end(), ChannelFilters {});
}

// The harmonic generator of each style: rectifiers make even partials, the clipper odd ones.
template <typename Math>
float Exciter::generate (int style, float h, float d)
{
    // Subtracting h leaves what the clipper changed. With h = 0.5 and d = 2, style 1 gives 0.76 -
    // 0.5 = 0.26, style 2 about 0.46, style 3 0.4 and the default 0.5. Style 3 ignores the drive,
    // and unknown styles take the default.
    switch (style)
    {
        case 1:  return Math::tanh (d * h) - h;
        case 2:  return 0.6f * (Math::tanh (d * h) - h) + 0.6f * std::abs (h);
        case 3:  return 0.8f * std::abs (h);
        default: return 0.5f * d * std::abs (h);
    }
}

template <typename Math, int numExcited>
void Exciter::run (float* const* channels, int firstChannel, int numSamples, const TptCoefficients& highPass,
                   const TptCoefficients& lowPass)
{
    float* io[(size_t) numExcited];
    ChannelFilters state[(size_t) numExcited];
    for (int c = 0; c < numExcited; ++c)
    {
        io[c] = channels[firstChannel + c];
        state[c] = filters[(size_t) (firstChannel + c)];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float d = driveValues[(size_t) i];
        const float g = gainValues[(size_t) i];
        for (int c = 0; c < numExcited; ++c)
        {
            const float x = io[c][i];
            const float h = state[c].inputHighPass.process (highPass, x).highPass;
            // Rectifying adds a constant level and low partials; this second high-pass removes
            // them. It shares the first one's coefficients but needs its own state.
            const float harmonics = state[c].harmonicHighPass.process (highPass, generate<Math> (style, h, d)).highPass;
            const float y = state[c].outputLowPass.process (lowPass, harmonics).lowPass;
            // The input passes at full level, so a gain of 0 returns it unchanged.
            io[c][i] = y * g + x;
        }
    }

    for (int c = 0; c < numExcited; ++c)
        filters[(size_t) (firstChannel + c)] = state[c];
}

template <typename Math>
void Exciter::runChannels (float* const* channels, int n, int numSamples, const TptCoefficients& highPass,
                           const TptCoefficients& lowPass)
{
    // Three channels run as the pair 0 and 1, then channel 2 alone; with none, neither call is
    // made.
    int c = 0;
    for (; c + 2 <= n; c += 2)
        run<Math, 2> (channels, c, numSamples, highPass, lowPass);
    if (c < n)
        run<Math, 1> (channels, c, numSamples, highPass, lowPass);
}

void Exciter::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int n = processedChannels (buffer, numChannels);

    // The corner moves once per block: both high-passes keep one coefficient set for the block.
    const float corner = limitCutoff (blockValue (frequencyHz, numSamples), sampleRate);
    const auto& highPass = highPassDesign.update (corner, defaultResonance, sampleRate);
    // The limit matters at low rates: at 32 kHz, 18 kHz lies above half the rate, where the filter
    // design would break down.
    const auto& lowPass = lowPassDesign.update (limitCutoff (18000.0f, sampleRate), defaultResonance, sampleRate);

    fillValues (drive, driveValues, numSamples);
    // The loop below writes numSamples values, so a block longer than prepare announced needs the
    // array grown first.
    ensureSize (gainValues, numSamples);
    for (int i = 0; i < numSamples; ++i)
        gainValues[(size_t) i] = amount.getNextValue() * 0.5f;

    float* const* channels = buffer.getArrayOfWritePointers();
    withMathForm<LowLatencyMath> ([&] (auto math)
        { runChannels<decltype (math)> (channels, n, numSamples, highPass, lowPass); });
}
