/*
 * Each block is high-passed from the buffer into wetBuffer, every later stage works on wetBuffer
 * in place, and the last loop adds it back under the smoothed mix. prepare must run before
 * process, because it sizes the rings, delay lines and wetBuffer. Changes to style, size or tone
 * reach the tank and filters through updateParameters, which process calls when parametersDirty is
 * set. The Spring routing is chosen from style directly on each block.
 */
#include "effects/ReverbSlot.h"
#include "effects/dsp/Generators.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

namespace
{
    // Lengths of the six all-pass stages at 44.1 kHz; other rates scale them.
    constexpr int allPassLengthsAt44k[ReverbSlot::numAllPassStages] = { 113, 163, 211, 251, 293, 337 };

    // Scales a stage to the current rate: stage 0 at 48 kHz gives 113 * 48000 / 44100 = 122.99,
    // rounded to 123. The floor of 1 keeps a ring from being empty.
    int allPassLength (double sampleRate, int stage)
    {
        return juce::jmax (1, (int) std::lround (sampleRate * allPassLengthsAt44k[stage] / 44100.0));
    }
}

// Rows are indexed by style, so Spring must stay at index springStyle. The damping number counts
// only where dampingFollowsTone is false.
const ReverbSlot::Voicing ReverbSlot::voicings[3] = {
    { 15.0f, 0.4f,  true,  0.0f,  280.0f },  // Room
    { 10.0f, 0.62f, false, 0.45f, 170.0f },  // Spring
    { 35.0f, 0.9f,  true,  0.0f,  200.0f },  // Starfall
};

float ReverbSlot::AllPassStage::process (float input)
{
    run (&input, 1);
    return input;
}

void ReverbSlot::AllPassStage::run (float* samples, int numSamples)
{
    const float k = coefficient;
    runRingStretches (ring, index, samples, numSamples, [k] (float* buffered, float* x, int length)
    {
        for (int i = 0; i < length; ++i)
        {
            // The old value is read before its slot is overwritten. With k = 0.6, an impulse of 1
            // into a cleared ring gives -0.6 at once and 1 - 0.6 * 0.6 = 0.64 one ring length
            // later.
            const float b = buffered[i];
            const float v = b * k + x[i];
            buffered[i] = v;
            x[i] = b - v * k;
        }
    });
}

void ReverbSlot::AllPassStage::clear()
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    index = 0;
}

void ReverbSlot::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    reverb.prepare (sampleRate);
    highPass.prepare (sampleRate, TptFilter::Type::highpass);
    lowPass.prepare (sampleRate, TptFilter::Type::lowpass);
    preDelayLine.prepare ((int) std::floor (0.2 * sampleRate));
    // The modulated delay peaks at 8 + 1.6 = 9.6 ms, well inside these 50 ms.
    modulationLine.prepare (4 + (int) std::floor (0.05 * sampleRate));

    for (auto& chain : allPass)
        for (int stage = 0; stage < numAllPassStages; ++stage)
        {
            chain[stage].ring.assign ((size_t) allPassLength (sampleRate, stage), 0.0f);
            chain[stage].index = 0;
        }

    // process writes wetBuffer without resizing it, so a block must not exceed maximumBlockSize.
    sizeBuffer (wetBuffer, numChannels, (int) spec.maximumBlockSize);
    ensureSize (mixValues, (int) spec.maximumBlockSize);
    ensureSize (modulatedDelays, (int) spec.maximumBlockSize);
    mix.reset (sampleRate, 0.02);
    updateParameters();
    reset();
}

void ReverbSlot::reset()
{
    reverb.reset();
    highPass.reset();
    lowPass.reset();
    preDelayLine.reset();
    modulationLine.reset();
    for (auto& chain : allPass)
        for (auto& stage : chain)
            stage.clear();
    lfoPhase = 0.0f;
}

void ReverbSlot::updateParameters()
{
    const Voicing& v = voicings[juce::jlimit (0, 2, style)];
    // The voicing overwrites preDelayMs, so a value set from outside lasts only until the next
    // update.
    preDelayMs = v.preDelayMs;

    juce::Reverb::Parameters parameters;
    // Size 0.5 gives the voicing's base, and the ends move it by 0.2. Starfall at size 1 reaches
    // 1.1 and is held at 1.
    parameters.roomSize = juce::jlimit (0.0f, 1.0f, (size - 0.5f) * 0.4f + v.baseSize);
    parameters.damping = juce::jlimit (0.0f, 1.0f, v.dampingFollowsTone ? 1.0f - tone : v.damping);
    // The tank multiplies the wet level by 3, so one third means unity. Its dry level is zero
    // because process adds the dry signal itself.
    parameters.wetLevel = 1.0f / 3.0f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);

    highPass.setCutoffFrequency (v.highPassHz);
    lowPass.setCutoffFrequency (limitCutoff (2000.0f + 4500.0f * tone, sampleRate));
    parametersDirty = false;
}

// The pre-delay: a fixed delay over the block.
void ReverbSlot::runPreDelay (int channels, int numSamples)
{
    const auto delay = preDelayLine.split (preDelayMs * 0.001f * (float) sampleRate);
    for (int c = 0; c < channels; ++c)
        preDelayLine.process (c, wetBuffer.getWritePointer (c), numSamples, delay);
}

// The Spring diffusion: six all-pass stages, then a blend with a copy delayed by 8 ms swung +-1.6 ms
// by a 0.7 Hz sine.
void ReverbSlot::runSpring (int channels, int numSamples)
{
    const float increment = 4.3982296f / (float) sampleRate;
    const float base = 0.008f * (float) sampleRate;
    const float depth = 0.0016f * (float) sampleRate;
    ensureSize (modulatedDelays, numSamples);

    // The delays are computed once, ahead of the channel loop, so both channels share one sweep
    // and the phase advances once per sample. At 48 kHz they swing between 307.2 and 460.8
    // samples.
    for (int i = 0; i < numSamples; ++i)
    {
        const float s = std::sin (lfoPhase);
        advancePhase (lfoPhase, increment);
        modulatedDelays[(size_t) i] = base + depth * s;
    }

    for (int c = 0; c < channels; ++c)
    {
        float* wet = wetBuffer.getWritePointer (c);
        for (auto& stage : allPass[c])
            stage.run (wet, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const float a = wet[i];
            const float r = modulationLine.pushAndPop (c, a, modulationLine.split (modulatedDelays[(size_t) i]));
            wet[i] = 0.35f * r + 0.65f * a;
        }
    }
}

// Spring's soft clip after the tank and its low-pass.
void ReverbSlot::softClip (int channels, int numSamples)
{
    for (int c = 0; c < channels; ++c)
    {
        float* wet = wetBuffer.getWritePointer (c);
        // Small signals gain 1.35 * 0.85 = 1.1475, while loud ones level off near 0.85.
        for (int i = 0; i < numSamples; ++i)
            wet[i] = 1.35f * wet[i];
        tanhOf (wet, wet, numSamples);
        for (int i = 0; i < numSamples; ++i)
            wet[i] = 0.85f * wet[i];
    }
}

void ReverbSlot::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix))
        return;

    if (parametersDirty)
        updateParameters();

    // Filled before the channel check, so the mix ramp moves on even when there is no channel to
    // process.
    fillValues (mix, mixValues, numSamples);

    // The tank takes one or two channels; the all-pass chains exist for two.
    const int n = stereoChannels (buffer, numChannels);
    if (n == 0)
        return;

    float* const* wet = wetBuffer.getArrayOfWritePointers();
    highPass.process (buffer.getArrayOfReadPointers(), wet, n, numSamples);
    highPass.snapStatesToZero();
    runPreDelay (n, numSamples);

    const bool spring = style == springStyle;
    if (spring)
        runSpring (n, numSamples);

    reverb.process (wet[0], n > 1 ? wet[1] : nullptr, numSamples);

    if (spring)
    {
        lowPass.process (wet, wet, n, numSamples);
        lowPass.snapStatesToZero();
        softClip (n, numSamples);
    }

    // Mix scales the wet part alone: x = 0.5, mix = 0.3 and w = 0.2 give 0.56.
    for (int c = 0; c < n; ++c)
    {
        float* x = buffer.getWritePointer (c);
        const float* w = wet[c];
        for (int i = 0; i < numSamples; ++i)
            x[i] = x[i] + mixValues[(size_t) i] * w[i];
    }
}
