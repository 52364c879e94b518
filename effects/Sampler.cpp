#include "effects/Sampler.h"

using namespace moduledsp;

const Sampler::Voicing Sampler::voicings[4] = {
    { 180.0f, 12.0f, 9000.0f },
    { 60.0f,  13.0f, 15000.0f },
    { 200.0f, 11.0f, 17000.0f },
    { 30.0f,  14.0f, 18000.0f },
};

const Sampler::Voicing& Sampler::voicingOf (int style)
{
    return voicings[juce::isPositiveAndBelow (style, 4) ? style : 0];
}

void Sampler::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    amount.reset (sampleRate, 0.02);
    grit.reset (sampleRate, 0.03);
    tone.reset (sampleRate, 0.03);
    reset();
}

void Sampler::reset()
{
    lowPassState[0] = lowPassState[1] = 0.0f;
}

void Sampler::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    // The low-pass keeps two channel states: any further channel passes unchanged.
    const int n = stereoChannels (buffer, numChannels);

    const Voicing& v = voicingOf (style);
    const float g = blockValue (grit, numSamples);
    const float t = blockValue (tone, numSamples);
    const float mu = (1.6f * g + 0.4f) * v.muBase;
    const float norm = std::log (1.0f + mu);
    const float step = 2.0f / std::pow (2.0f, juce::jmax (v.bits - 5.0f * g, 4.0f));
    const float pole = onePoleCoefficient (limitCutoff (2500.0f + (v.ceilingHz - 2500.0f) * t, sampleRate), sampleRate);

    float* const* data = buffer.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        const float a = amount.getNextValue();
        const float k = 5.0f * a + 1.0f;

        for (int c = 0; c < n; ++c)
        {
            const float x = data[c][i];
            const float s = std::tanh (x * k);

            const float companded = std::log (1.0f + mu * std::abs (s)) / norm;
            const float y = std::round ((s < 0.0f ? -companded : companded) / step) * step;
            const float expanded = (std::pow (1.0f + mu, std::abs (y)) - 1.0f) / mu;
            const float z = y < 0.0f ? -expanded : expanded;

            data[c][i] = a * poleLowPass (lowPassState[c], z, pole) + (1.0f - a) * x;
        }
    }
}
