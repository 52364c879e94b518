/*
 * Lowers the sample rate and bit depth of up to two channels, in place. Each sample passes a
 * low-pass, is captured whenever the hold phase reaches 1, is rounded to the quantiser step, and
 * passes a second low-pass at the same corner before the blend with the input. Depth and hold
 * length glide per sample, so the corner and step follow them inside the block. After a reset or a
 * skipped silent block, prime restarts the filters and the hold.
 */
#include "effects/Digital.h"

using namespace dsp;

void Digital::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    // No corner yet: the first sample sets one for this sample rate.
    corner = cornerHoldLength = 0.0f;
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
    for (int c = 0; c < 2; ++c)
    {
        antiAlias[c].reset();
        smoothing[c].reset();
    }
    bits.setCurrentAndTargetValue (bits.getTargetValue());
    rateDivisor.setCurrentAndTargetValue (rateDivisor.getTargetValue());
}

void Digital::prime (const juce::AudioBuffer<float>& buffer, int n)
{
    for (int c = 0; c < 2; ++c)
    {
        antiAlias[c].reset();
        smoothing[c].reset();
    }
    holdPhase = 1.0f;
    for (int c = 0; c < n; ++c)
        held[c] = buffer.getSample (c, 0);
    initialised = true;
}

void Digital::setCorner (float holdLength)
{
    // The caller keeps holdLength at 1 or more, so the 0 set by prepare never matches and the
    // division below has no zero divisor.
    if (holdLength == cornerHoldLength)
        return;
    cornerHoldLength = holdLength;

    // Half the reduced rate, at least 200 Hz and at most 0.49 of the rate, where the filters still work.
    const float halfReducedRate = (float) sampleRate / holdLength * 0.5f;
    const float newCorner = halfReducedRate < 200.0f ? 200.0f : juce::jmin (0.49f * (float) sampleRate, halfReducedRate);
    // Different hold lengths can share a limited corner, which saves the tangent: at 48 kHz,
    // lengths of 200 and 300 both end at 200 Hz, while 8 gives 3000 Hz.
    if (newCorner == corner)
        return;
    corner = newCorner;
    coefficients = TptCoefficients::make (corner, sampleRate);
}

void Digital::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix, bits, rateDivisor))
    {
        initialised = false;
        return;
    }
    // prime reads sample 0, so an empty block must leave before it.
    if (numSamples == 0)
        return;

    const int n = stereoChannels (buffer, numChannels);
    if (! initialised)
        prime (buffer, n);
    const auto channels = stereoWritePointers (buffer, n);

    // The filter states live in locals for the block; each channel is a constant index below.
    TptState antiAliasState[2] = { antiAlias[0], antiAlias[1] };
    TptState smoothingState[2] = { smoothing[0], smoothing[1] };
    // Starts true for each block because prime or reset may have changed held since quantised was
    // last computed.
    bool requantise = true;

    for (int i = 0; i < numSamples; ++i)
    {
        const float b = bits.getNextValue();
        const float holdLength = juce::jmax (rateDivisor.getNextValue(), 1.0f);
        // Quantiser step over -1..1, recomputed only when the depth moves.
        const float step = stepOfBits.get (b, [] (float depth) { return 2.0f / std::pow (2.0f, depth); });
        setCorner (holdLength);

        // The phase gains at most 1 per sample, so subtracting 1 once is enough, and keeping the
        // remainder allows fractional hold lengths. At 1.6 it gains 0.625, and the gaps between
        // captures run 2, 2, 1, 2, 1: five captures in eight samples.
        const bool capture = holdPhase >= 1.0f;
        if (capture)
            holdPhase -= 1.0f;
        holdPhase += inverseHoldLength.get (holdLength, [] (float length) { return 1.0f / length; });

        requantise = requantise || capture || step != quantiserStep;
        quantiserStep = step;

        const float m = mix.getNextValue();
        const auto processChannel = [&] (int c)
        {
            float& x = channels[c][i];
            // The filter runs on every sample, captured or not, because its state has to follow
            // the full-rate input.
            const float y = antiAliasState[c].lowPass (coefficients, x);
            if (capture)
                held[c] = y;
            // At a depth of 2 bits the step is 0.5, so a held 0.6 becomes 0.5 and 0.8 becomes 1.
            if (requantise)
                quantised[c] = std::round (held[c] / step) * step;
            const float z = smoothingState[c].lowPass (coefficients, quantised[c]);
            x = blend (x, z, m);
        };
        if (n > 0)
            processChannel (0);
        if (n > 1)
            processChannel (1);
        // Cleared only after both channels have run, or the second would keep its old quantised
        // value.
        requantise = false;
    }

    for (int c = 0; c < 2; ++c)
    {
        antiAlias[c] = antiAliasState[c];
        smoothing[c] = smoothingState[c];
    }
}
