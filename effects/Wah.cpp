/*
 * Works out one sweep phase per sample, from the beat position or from a free-running oscillator,
 * turns it into a cutoff, and passes every processed channel through four one-pole stages with
 * saturated feedback. Controls are read once per block, while the ladder states and the free phase
 * persist between blocks.
 */
#include "effects/Wah.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Generators.h"

using namespace dsp;

void Wah::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    reset();
}

void Wah::reset()
{
    clearStates (ladderState);
    lfoPhase = 0.0f;
}

float Wah::ladderGain (float fc, double sampleRate)
{
    return juce::jlimit (0.0f, 0.99f, 2.0f * fc / (float) sampleRate) * 1.16f;
}

float Wah::cyclesPerBeat (int style)
{
    switch (style)
    {
        case 0:  return 1.0f;
        case 2:  return 4.0f;
        case 3:  return 3.0f;
        case 1:
        default: return 2.0f;
    }
}

float Wah::lockedPhase (double q, float cyclesPerBeat)
{
    // floor keeps positions before the song start in range: -0.25 cycles becomes 0.75.
    const double cycles = q * (double) cyclesPerBeat;
    return (float) ((cycles - std::floor (cycles)) * juce::MathConstants<double>::twoPi);
}

void Wah::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int n = stereoChannels (buffer);

    const float k = 0.985f * resonance;
    const float baseHz = 90.0f + 610.0f * range;
    const float cpb = cyclesPerBeat (style);
    const double beatsPerSecond = bpm / 60.0;
    const double beatsPerSample = beatsPerSecond / sampleRate;
    const float freeIncrement = (float) ((double) (float) (cpb * beatsPerSecond) * juce::MathConstants<double>::twoPi
                                         / sampleRate);
    // The member ppq is not advanced, so a playing block starts from whatever position was last
    // stored there.
    double q = ppq;

    const auto channels = stereoWritePointers (buffer, n);

    for (int i = 0; i < numSamples; ++i)
    {
        float theta;
        if (isPlaying)
        {
            // lfoPhase stands still meanwhile, so free running later resumes from its old value,
            // not from the locked phase.
            theta = lockedPhase (q, cpb);
        }
        else
        {
            advancePhase (lfoPhase, freeIncrement);
            theta = lfoPhase;
        }

        // The default range of 0.4 sweeps from 334 to 4934 Hz.
        const float fc = juce::jlimit (80.0f, 7000.0f, (0.5f * std::sin (theta) + 0.5f) * 4600.0f + baseHz);
        const float g = ladderGain (fc, sampleRate);
        const float fb = (1.0f - 0.15f * g * g) * k;
        // At DC each stage has a gain of 1.3 / g. Four of them give 2.8561 / g^4, which this
        // factor cancels to 1 before feedback.
        const float inputGain = (g * g) * 0.35013f * (g * g);
        const float a = 1.0f - g;

        for (int c = 0; c < n; ++c)
        {
            float* state = ladderState[c];
            const float x = channels[c][i];
            // state[7] still holds the last stage's output from the previous sample, and tanh
            // bounds the feedback to fb.
            float v = (x - std::tanh (state[7]) * fb) * inputGain;

            // Four one-pole stages with an added zero: y = v + 0.3 v[n-1] + a y[n-1].
            for (int stage = 0; stage < 4; ++stage)
            {
                const float y = 0.3f * state[stage] + v + a * state[4 + stage];
                state[stage] = v;
                state[4 + stage] = y;
                v = y;
            }

            channels[c][i] = blend (x, v, mix);
        }

        // Advanced outside the channel loop, so the channels share one sweep.
        q += beatsPerSample;
    }
}
