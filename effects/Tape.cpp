#include "effects/Tape.h"

using namespace moduledsp;

void Tape::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = juce::jmin ((int) spec.numChannels, 2);

    delayLine.prepare (spec);
    delayLine.setMaximumDelayInSamples (4 + (int) std::floor (0.05 * sampleRate));

    highPass.prepare (spec);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (limitCutoff (40.0f, sampleRate));
    toneFilter.prepare (spec);
    toneFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

    // The head bump's coefficients (70 Hz, Q 0.9, +3 dB) are built here, off the audio thread.
    const auto bump = juce::dsp::IIR::Coefficients<float>::makePeakFilter (sampleRate, 70.0f, 0.9f,
                                                                            std::pow (10.0f, 0.15f));
    for (auto& filter : headBump)
    {
        filter.coefficients = bump;
        filter.reset();
    }

    sizeBuffer (dryCopy, numChannels, (int) spec.maximumBlockSize);
    ensureSize (amountValues, (int) spec.maximumBlockSize);
    amount.reset (sampleRate, 0.02);
    attackCoefficient = followerCoefficient (sampleRate, 0.004f);
    releaseCoefficient = followerCoefficient (sampleRate, 0.15f);
    updateFilters();
    reset();
}

void Tape::reset()
{
    delayLine.reset();
    highPass.reset();
    toneFilter.reset();
    for (int c = 0; c < 2; ++c)
    {
        headBump[c].reset();
        dcState[c].reset();
        envelope[c] = 0.0f;
    }
    wowPhase = flutterPhase = 0.0f;
    // The hiss restarts from one seed, so a passage renders the same every time it is played.
    hiss.setSeed (0x6b69766f);
}

void Tape::updateFilters()
{
    toneFilter.setCutoffFrequency (limitCutoff (6000.0f + 5000.0f * tone, sampleRate));
    filtersDirty = false;
}

void Tape::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, amount))
        return;
    if (filtersDirty)
        updateFilters();

    const int n = stereoChannels (buffer, numChannels);
    copyDry (dryCopy, buffer, n, numSamples);
    fillValues (amount, amountValues, numSamples);

    const float rate = (float) sampleRate;
    const float wowIncrement = 4.3982296f / rate;      // 0.7 Hz
    const float flutterIncrement = 53.407078f / rate;  // 8.5 Hz
    const float depthMs = 1.05f * flutter + 0.05f;
    float* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const float wobbleMs = (0.65f * std::sin (wowPhase) + 0.35f * std::sin (flutterPhase)) * depthMs;
        const float delaySamples = (6.0f + wobbleMs) * 0.001f * rate;
        advanceWrapped (wowPhase, wowIncrement, twoPi);
        advanceWrapped (flutterPhase, flutterIncrement, twoPi);

        const float u = amountValues[(size_t) i];
        const float v = 3.2f * u + 1.0f;
        const float norm = 1.0f / std::tanh (v);

        for (int c = 0; c < n; ++c)
        {
            const float x = channels[c][i];
            const float env = followEnvelope (envelope[c], x, attackCoefficient, releaseCoefficient);

            // Louder passages are driven less: the knee falls from 1 toward 0.6 above an envelope of 0.25.
            const float knee = env > 0.25f ? 1.0f - 0.4f * (1.0f - 0.25f / env) : 1.0f;
            const float z = dcState[c].process (std::tanh (knee * x * v) * norm);
            const float h = (2.0f * hiss.nextFloat() - 1.0f) * (0.0018f * env + 0.0002f);

            delayLine.pushSample (c, z + h);
            const float t = delayLine.popSample (c, delaySamples);
            const float w = toneFilter.processSample (c, highPass.processSample (c, headBump[c].processSample (t)));
            channels[c][i] = (1.0f - u) * dryCopy.getSample (c, i) + u * w;
        }
    }
}
