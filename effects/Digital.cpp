#include "effects/Digital.h"

using namespace moduledsp;

void Digital::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    for (auto* filter : { &antiAlias, &smoothing })
    {
        filter->prepare (spec);
        filter->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    }
    sizeBuffer (dryCopy, numChannels, (int) spec.maximumBlockSize);
    mix.reset (sampleRate, 0.02);
    bits.reset (sampleRate, 0.03);
    rateDivisor.reset (sampleRate, 0.03);
    reset();
}

void Digital::reset()
{
    held[0] = held[1] = 0.0f;
    holdPhase = 1.0f;
    initialised = false;
    antiAlias.reset();
    smoothing.reset();
    bits.setCurrentAndTargetValue (bits.getTargetValue());
    rateDivisor.setCurrentAndTargetValue (rateDivisor.getTargetValue());
}

void Digital::prime (const juce::AudioBuffer<float>& buffer, int n)
{
    antiAlias.reset();
    smoothing.reset();
    holdPhase = 1.0f;
    for (int c = 0; c < n; ++c)
        held[c] = buffer.getSample (c, 0);
    initialised = true;
}

void Digital::setCorner (float holdLength)
{
    // Half the reduced rate, at least 200 Hz and clear of the Nyquist frequency.
    const float corner = limitCutoff (juce::jmax (200.0f, (float) sampleRate / holdLength * 0.5f), sampleRate);
    if (corner == antiAlias.getCutoffFrequency())
        return;
    antiAlias.setCutoffFrequency (corner);
    smoothing.setCutoffFrequency (corner);
}

void Digital::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix, bits, rateDivisor))
    {
        initialised = false;
        return;
    }
    if (numSamples == 0)
        return;

    const int n = stereoChannels (buffer, numChannels);
    if (! initialised)
        prime (buffer, n);
    copyDry (dryCopy, buffer, n, numSamples);
    float* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const float b = bits.getNextValue();
        const float holdLength = juce::jmax (rateDivisor.getNextValue(), 1.0f);
        const float step = 2.0f / std::pow (2.0f, b); // quantiser step over -1..1
        setCorner (holdLength);

        const bool capture = holdPhase >= 1.0f;
        if (capture)
            holdPhase -= 1.0f;
        holdPhase += 1.0f / holdLength;

        const float m = mix.getNextValue();
        for (int c = 0; c < n; ++c)
        {
            const float y = antiAlias.processSample (c, channels[c][i]);
            if (capture)
                held[c] = y;
            const float q = std::round (held[c] / step) * step;
            const float z = smoothing.processSample (c, q);
            channels[c][i] = (1.0f - m) * dryCopy.getSample (c, i) + m * z;
        }
    }
}
