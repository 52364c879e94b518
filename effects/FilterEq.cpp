#include "effects/FilterEq.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

void FilterEq::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    attack = followerCoefficient (sampleRate, 0.005f);
    release = followerCoefficient (sampleRate, 0.08f);
    steadyCorner = -1.0f;
    cutoffHz.reset (sampleRate, 0.02);
    reset();
}

void FilterEq::reset()
{
    for (int c = 0; c < 2; ++c)
        s1[c] = s2[c] = envelope[c] = 0.0f;
}

float FilterEq::tangentArgument (float corner) const
{
    return juce::MathConstants<float>::pi * corner / (float) sampleRate;
}

FilterEq::Coefficients FilterEq::coefficientsOfTangent (float g) const
{
    const float d = 1.0f / ((g + damping) * g + 1.0f);
    return { d, d * g, d * g * g };
}

template <typename Math>
FilterEq::Coefficients FilterEq::coefficientsFor (float corner) const
{
    return coefficientsOfTangent (Math::tan (tangentArgument (corner)));
}

// The drive: a blend of the input and its soft clip.
void FilterEq::driveStage (const float* input, float* x, int numSamples) const
{
    if (drive == 0.0f) // the clip's share is zero: the blend is the input itself
    {
        std::copy (input, input + numSamples, x);
        return;
    }

    const float t = 6.0f * drive + 1.0f;
    const float clipShare = 0.5f * drive;
    const float inputShare = 1.0f - drive;
    for (int i = 0; i < numSamples; ++i)
        x[i] = t * input[i];
    tanhOf (x, x, numSamples); // the fast form here is the vectorising one
    for (int i = 0; i < numSamples; ++i)
        x[i] = clipShare * x[i] + inputShare * input[i];
}

// A fixed or smoothly moving corner, the same for both channels: a corner settled over the chunk is
// worked out once, and again only when it or the damping changes. Its tangent is the library's: it is
// worked out only while the knob moves.
void FilterEq::steadyCoefficients (bool settled, int numSamples)
{
    Coefficients* const out = coefficients[0];
    if (settled)
    {
        const float corner = juce::jmax (20.0f, limitCutoff (corners[0], sampleRate));
        if (corner != steadyCorner || damping != steadyDamping)
        {
            steady = coefficientsFor<ExactMath> (corner);
            steadyCorner = corner;
            steadyDamping = damping;
        }
        std::fill (out, out + numSamples, steady);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        out[i] = coefficientsFor<ExactMath> (juce::jmax (20.0f, limitCutoff (corners[i], sampleRate)));
}

// The sweep: the corner rises up to three octaves with the channel's envelope. The envelope runs
// first, then each step of the coefficients in a pass of its own over the chunk, so that the passes
// without feedback vectorise.
template <typename Math>
void FilterEq::sweepCoefficients (int c, int numSamples)
{
    float* const v = sweepValues;
    for (int i = 0; i < numSamples; ++i)
        v[i] = followEnvelope (envelope[c], driven[c][i], attack, release);
    for (int i = 0; i < numSamples; ++i)
        v[i] = Math::pow2 (3.0f * v[i]);
    for (int i = 0; i < numSamples; ++i)
        v[i] = tangentArgument (juce::jmax (20.0f, limitCutoff (juce::jlimit (40.0f, 18000.0f, corners[i] * v[i]), sampleRate)));
    for (int i = 0; i < numSamples; ++i)
        v[i] = Math::tan (v[i]);
    for (int i = 0; i < numSamples; ++i)
        coefficients[c][i] = coefficientsOfTangent (v[i]);
}

// The state-variable update of both channels side by side; the band state is soft-clipped within +-1.25.
template <typename Math, int mode, int n>
void FilterEq::filterStage (const StereoPointers& outputs, bool perChannel, int numSamples)
{
    float z1[2] = { s1[0], s1[1] }, z2[2] = { s2[0], s2[1] };
    const float k = damping;
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < n; ++c)
        {
            const Coefficients& q = coefficients[perChannel ? c : 0][i];
            const float x = driven[c][i];
            const float bp = q.d * z1[c] + q.dg * (x - z2[c]);
            const float lp = q.dg * z1[c] + z2[c] + q.dgg * (x - z2[c]);
            z1[c] = 1.25f * Math::tanh (0.8f * (2.0f * bp - z1[c]));
            z2[c] = 2.0f * lp - z2[c];

            if constexpr (mode == bandPass)
                outputs[c][i] = bp;
            else if constexpr (mode == highPass)
                outputs[c][i] = x - k * bp - lp;
            else if constexpr (mode == notch)
                outputs[c][i] = x - k * bp;
            else
                outputs[c][i] = lp;
        }
    for (int c = 0; c < n; ++c)
    {
        s1[c] = z1[c];
        s2[c] = z2[c];
    }
}

// The filter's output tap as a constant, so that each tap's update loop is compiled on its own; the
// sweep taps the low-pass.
template <typename Body>
void FilterEq::withOutputTap (int mode, Body&& body)
{
    switch (mode)
    {
        case bandPass: body (std::integral_constant<int, bandPass> {}); break;
        case highPass: body (std::integral_constant<int, highPass> {}); break;
        case notch:    body (std::integral_constant<int, notch> {}); break;
        default:       body (std::integral_constant<int, lowPass> {}); break;
    }
}

void FilterEq::updateDamping()
{
    if (resonance != dampingResonance)
    {
        damping = 1.0f / (0.7f * std::pow (34.0f, resonance)); // Q from 0.7 to 23.8
        dampingResonance = resonance;
    }
}

// Per chunk: drive, the corner's coefficients (the knob's, or the envelope's sweep), the filter.
void FilterEq::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = stereoChannels (buffer, numChannels);
    const auto channels = stereoWritePointers (buffer, n);
    const int mode = juce::jlimit (0, 4, style);
    updateDamping();

    withMathForm<LowLatencyMath> ([&] (auto math)
    {
        using Math = decltype (math);
        forEachChunk (buffer.getNumSamples(), [&] (int start, int length)
        {
            const auto io = channels.from (start);
            const bool settled = ! cutoffHz.isSmoothing();
            fillNextValues (cutoffHz, corners, length);

            for (int c = 0; c < n; ++c)
                driveStage (io[c], driven[c], length);

            if (mode == sweep)
                for (int c = 0; c < n; ++c)
                    sweepCoefficients<Math> (c, length);
            else
                steadyCoefficients (settled, length);

            withOutputTap (mode, [&] (auto tap)
            {
                forChannelPairs (n, [&] (auto count, int)
                    { filterStage<Math, decltype (tap)::value, decltype (count)::value> (io, mode == sweep, length); });
            });
        });
    });

    for (int c = 0; c < n; ++c)
    {
        snapToZero (s1[c]);
        snapToZero (s2[c]);
    }
}
