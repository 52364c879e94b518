#include "effects/Drive.h"

using namespace moduledsp;

const Drive::Voicing Drive::voicings[5] = {
    { 0.7f,  0.06f, 1.0f, 1.0f, 1.0f,  0.92f, 30.0f, 11000.0f, 2.0f, Curve::biasedTanh },
    { 0.85f, 0.13f, 1.0f, 1.0f, 1.15f, 1.1f,  30.0f, 15000.0f, 2.2f, Curve::biasedTanh },
    { 1.1f,  0.0f,  1.0f, 0.6f, 1.1f,  0.9f,  60.0f, 8000.0f,  3.0f, Curve::asymmetric },
    { 0.9f,  0.0f,  1.1f, 0.4f, 1.05f, 0.95f, 50.0f, 10000.0f, 2.5f, Curve::asymmetric },
    { 1.05f, 0.0f,  1.0f, 1.0f, 1.0f,  1.0f,  70.0f, 7500.0f,  3.0f, Curve::cubic },
};

void Drive::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    sizeBuffer (dryCopy, numChannels, (int) spec.maximumBlockSize);
    ensureSize (driveValues, (int) spec.maximumBlockSize);
    ensureSize (mixValues, (int) spec.maximumBlockSize);
    drive.reset (sampleRate, 0.02);
    mix.reset (sampleRate, 0.02);
    reset();
}

void Drive::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        dcState[c].reset();
        toneState[c] = lowState[c] = topState[c] = 0.0f;
    }
    drive.setCurrentAndTargetValue (drive.getTargetValue());
    mix.setCurrentAndTargetValue (mix.getTargetValue());
}

float Drive::shape (const Voicing& v, float s)
{
    switch (v.curve)
    {
        case Curve::biasedTanh:
            return std::tanh (v.bias + s);
        case Curve::asymmetric:
            return s >= 0.0f ? v.kneePositive * std::tanh (s / v.kneePositive)
                             : -v.kneeNegative * std::tanh (-s / v.kneeNegative);
        case Curve::cubic:
        default:
        {
            const float u = std::tanh (1.15f * s);
            return juce::jlimit (-0.985f, 0.985f, 1.3f * u - 0.3f * u * u * u);
        }
    }
}

void Drive::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix, drive))
        return;

    const int n = stereoChannels (buffer, numChannels);
    copyDry (dryCopy, buffer, n, numSamples);
    fillValues (drive, driveValues, numSamples);
    fillValues (mix, mixValues, numSamples);

    const Voicing& v = voicings[juce::jlimit (0, 4, style)];
    const float highGain = ((tone - 0.5f) * 1.3f + 1.0f) * v.highGain;
    const float lowGain = (1.0f - (tone - 0.5f) * 0.9f) * v.lowGain;
    const float aTone = std::exp (-4398.23f / (float) sampleRate);
    const float aLow = onePoleCoefficient (v.lowCornerHz, sampleRate);
    const float aTop = onePoleCoefficient (limitCutoff (v.topCornerHz, sampleRate), sampleRate);
    const float offset = std::tanh (v.bias);

    for (int c = 0; c < n; ++c)
    {
        float* x = buffer.getWritePointer (c);
        const float* dry = dryCopy.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            const float drv = driveValues[(size_t) i];
            const float m = mixValues[(size_t) i];

            const float toneLow = onePoleLowPass (toneState[c], x[i], aTone);
            float s = (x[i] - toneLow) * highGain + toneLow * lowGain;
            s -= onePoleLowPass (lowState[c], s, aLow);

            float gainDb = 30.0f * v.gainScale * drv;
            if (drv > 0.85f)
                gainDb += 16.0f * (drv - 0.85f) / 0.15f;
            s *= std::pow (10.0f, gainDb / 20.0f);

            const float z = dcState[c].process (shape (v, s) - offset);
            const float top = onePoleLowPass (topState[c], z, aTop);
            x[i] = top * m / (v.levelFactor * drv + 1.0f) + (1.0f - m) * dry[i];
        }
    }
}
