#include "effects/Wah.h"
#include "effects/FastMath.h"
#include "effects/LowLatencyMath.h"

using namespace moduledsp;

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
    const double cycles = q * (double) cyclesPerBeat;
    return (float) ((cycles - std::floor (cycles)) * juce::MathConstants<double>::twoPi);
}

void Wah::sweepChunk (int numSamples, double& q, double beatsPerSample, float freeIncrement, float cpb)
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (isPlaying)
        {
            phases[i] = lockedPhase (q, cpb);
        }
        else
        {
            advancePhase (lfoPhase, freeIncrement);
            phases[i] = lfoPhase;
        }
        q += beatsPerSample;
    }

    blockmath::sin (phases, sines, numSamples);

    const float k = 0.985f * resonance;
    const float baseHz = 90.0f + 610.0f * range;
    // The sweep's top stays below 0.45 of the rate, which matters only at low sample rates.
    const float maxCutoff = limitCutoff (7000.0f, sampleRate);
    for (int i = 0; i < numSamples; ++i)
    {
        const float fc = juce::jlimit (80.0f, maxCutoff, (0.5f * sines[i] + 0.5f) * 4600.0f + baseHz);
        const float g = juce::jlimit (0.0f, 0.99f, 2.0f * fc / (float) sampleRate) * 1.16f;
        sweep[i] = { (1.0f - 0.15f * g * g) * k, (g * g) * 0.35013f * (g * g), 1.0f - g };
    }
}

template <typename Math, int numLadders>
void Wah::runLadders (const StereoPointers& channels, int offset, int numSamples)
{
    float state[(size_t) numLadders][8];
    for (int c = 0; c < numLadders; ++c)
        std::copy (ladderState[c], ladderState[c] + 8, state[c]);

    for (int i = 0; i < numSamples; ++i)
    {
        const Sweep& s = sweep[i];
        for (int c = 0; c < numLadders; ++c)
        {
            float* io = channels[c] + offset;
            const float x = io[i];
            float v = (x - Math::tanh (state[c][7]) * s.feedback) * s.inputGain;

            // Four one-pole stages with an added zero: y = v + 0.3 v[n-1] + a y[n-1].
            for (int stage = 0; stage < 4; ++stage)
            {
                const float y = 0.3f * state[c][stage] + v + s.pole * state[c][4 + stage];
                state[c][stage] = v;
                state[c][4 + stage] = y;
                v = y;
            }

            io[i] = (1.0f - mix) * x + mix * v;
        }
    }

    for (int c = 0; c < numLadders; ++c)
        std::copy (state[c], state[c] + 8, ladderState[c]);
}

template <typename Math>
void Wah::runChunk (const StereoPointers& channels, int n, int offset, int numSamples)
{
    if (n == 2)
        runLadders<Math, 2> (channels, offset, numSamples);
    else if (n == 1)
        runLadders<Math, 1> (channels, offset, numSamples);
}

void Wah::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int n = stereoChannels (buffer);

    const float cpb = cyclesPerBeat (style);
    const double beatsPerSecond = bpm / 60.0;
    const double beatsPerSample = beatsPerSecond / sampleRate;
    const float freeIncrement = (float) ((double) (float) (cpb * beatsPerSecond) * juce::MathConstants<double>::twoPi
                                         / sampleRate);
    double q = ppq;

    const auto channels = stereoWritePointers (buffer, n);

    for (int offset = 0; offset < numSamples; offset += chunkLength)
    {
        const int length = juce::jmin (chunkLength, numSamples - offset);
        sweepChunk (length, q, beatsPerSample, freeIncrement, cpb);
        if (exactMath)
            runChunk<ExactMath> (channels, n, offset, length);
        else
            runChunk<lowlatency::Math> (channels, n, offset, length);
    }
}
