/*
 * Runs a block in chunks through separate passes that fill scratch arrays with drive, read
 * position, hiss and saturator values, then through one sample loop that holds the recursive
 * filters and the delay ring. Only that last loop writes the audio, so the level follower and the
 * dry side of the blend both see the unprocessed input. Filter states, envelopes, ring positions
 * and LFO phases carry over from chunk to chunk. prepare must come before process, since it sizes
 * the ring and builds the coefficients.
 */
#include "effects/Tape.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

void Tape::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // Per-channel state is held in arrays of two, so a wider layout is capped here.
    numChannels = juce::jmin ((int) spec.numChannels, 2);

    // Delays up to 50 ms (the read position is held there); the ring holds one sample more.
    const int longestDelay = 4 + (int) std::floor (0.05 * sampleRate);
    maxDelay = (float) longestDelay;
    // Interpolation reads as far back as longestDelay + 1, which with the slot being written makes
    // longestDelay + 2 slots. At 48 kHz that is 2404 + 2 = 2406, rounded up to 4096 so that
    // indices can wrap with a mask.
    rings.prepare (juce::nextPowerOfTwo (longestDelay + 2));

    highPassCoefficients = TptCoefficients::make (40.0f, sampleRate);

    // The head bump's coefficients (70 Hz, Q 0.9, +3 dB) are built here, off the audio thread.
    const auto bump = juce::dsp::IIR::Coefficients<float>::makePeakFilter (sampleRate, 70.0f, 0.9f,
                                                                            std::pow (10.0f, 0.15f));
    bumpCoefficients = BiquadCoefficients::from (*bump);

    amount.reset (sampleRate, 0.02);
    attackCoefficient = followerCoefficient (sampleRate, 0.004f);
    releaseCoefficient = followerCoefficient (sampleRate, 0.15f);
    // Called whatever filtersDirty says, because the tone coefficients also depend on the sample
    // rate just set.
    updateFilters();
    reset();
}

void Tape::reset()
{
    rings.clear();
    for (int c = 0; c < 2; ++c)
    {
        writeIndex[c] = 0;
        highPass[c].reset();
        toneFilter[c].reset();
        headBump[c].reset();
        dcState[c].reset();
        envelope[c] = 0.0f;
    }
    wowPhase = flutterPhase = 0.0f;
}

void Tape::updateFilters()
{
    // Tone 0 to 1 asks for 6000 to 11000 Hz, so the default 0.6 gives 9000 Hz before limitCutoff.
    toneCoefficients = TptCoefficients::make (limitCutoff (6000.0f + 5000.0f * tone, sampleRate), sampleRate);
    filtersDirty = false;
}

void Tape::driveValues (int length)
{
    // Dividing by tanh (d) brings an input of 1, at a knee of 1, back to 1 after saturation. The
    // drive is at least 1 for amounts from 0 up, so the divisor stays well away from zero.
    const auto normOf = [] (float d) { return 1.0f / std::tanh (d); };
    if (amount.isSmoothing())
    {
        for (int i = 0; i < length; ++i)
        {
            // Each call moves the ramp one sample, so this pass runs once per chunk and not once
            // per channel.
            const float u = amount.getNextValue();
            const float v = 3.2f * u + 1.0f;
            amounts[(size_t) i] = u;
            drives[(size_t) i] = v;
            norms[(size_t) i] = norm.get (v, normOf);
        }
    }
    else // a settled amount: the same values for every sample
    {
        const float u = amount.getTargetValue();
        const float v = 3.2f * u + 1.0f;
        std::fill_n (amounts.begin(), length, u);
        std::fill_n (drives.begin(), length, v);
        std::fill_n (norms.begin(), length, norm.get (v, normOf));
    }
}

void Tape::wobble (int length)
{
    const float rate = (float) sampleRate;
    const float wowIncrement = 4.3982296f / rate;      // 0.7 Hz
    const float flutterIncrement = 53.407078f / rate;  // 8.5 Hz
    for (int i = 0; i < length; ++i)
    {
        // Stored before the advance, so the first sample after a reset uses phase 0.
        wowPhases[(size_t) i] = wowPhase;
        flutterPhases[(size_t) i] = flutterPhase;
        advanceWrapped (wowPhase, wowIncrement, twoPi);
        advanceWrapped (flutterPhase, flutterIncrement, twoPi);
    }

    // The library sines of the phases first, then the read positions in a pass that vectorises.
    sinOf (wowPhases.data(), wowSines.data(), length);
    sinOf (flutterPhases.data(), flutterSines.data(), length);
    // Flutter 0 to 1 gives a depth of 0.05 to 1.1 ms. The two sine weights add up to 1, so the
    // wobble stays within that depth either side of 6 ms.
    const float depthMs = 1.05f * flutter + 0.05f;
    for (int i = 0; i < length; ++i)
    {
        const float wobbleMs = (0.65f * wowSines[(size_t) i] + 0.35f * flutterSines[(size_t) i]) * depthMs;
        const float unlimited = (6.0f + wobbleMs) * 0.001f * rate; // held in [0, maxDelay] by selects
        const float delay = select (unlimited < 0.0f, 0.0f, select (maxDelay < unlimited, maxDelay, unlimited));
        // At 48 kHz the resting 6 ms is 288 samples; a delay of 288.25 splits into 288 and 0.25.
        const int whole = (int) delay; // the floor, as the delay is not negative
        delayWholes[(size_t) i] = whole;
        delayFractions[(size_t) i] = delay - (float) whole;
    }
}

// This order ties each draw to a sample and channel, so the hiss from a given seed does not depend
// on where chunks begin.
void Tape::drawHiss (int n, int length)
{
    // Sample by sample, channel by channel within a sample.
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < n; ++c)
            hissNoise[c][(size_t) i] = hiss.nextFloat();
}

void Tape::followLevel (const StereoPointers& channels, int n, int length)
{
    const Lanes attack { attackCoefficient, attackCoefficient, 0.0f, 0.0f };
    const Lanes release { releaseCoefficient, releaseCoefficient, 0.0f, 0.0f };
    // Filling all four lanes lifts the two unused ones, whose envelopes start at zero, to 0.25 as
    // well, so the knee's division has no zero divisor.
    const Lanes quarter { 0.25f, 0.25f, 0.25f, 0.25f };
    Lanes env { envelope[0], envelope[1], 0.0f, 0.0f };

    for (int i = 0; i < length; ++i)
    {
        const Lanes x = stereoLanes (channels[0], channels[1], n > 1, i);
        followEnvelope (env, x, attack, release);

        // Louder passages are driven less: the knee falls from 1 toward 0.6 above an envelope of 0.25
        // (held at 0.25 below, where the knee is exactly 1).
        const Lanes kneeEnvelope = env < quarter ? quarter : env;
        // An envelope of 0.5 gives 1 - 0.4 * 0.5 = 0.8, and an envelope of 1 gives 0.7.
        const Lanes knee = 1.0f - 0.4f * (1.0f - 0.25f / kneeEnvelope);
        const Lanes argument = knee * x * drives[(size_t) i];

        const Lanes noise { hissNoise[0][(size_t) i], hissNoise[1][(size_t) i], 0.0f, 0.0f };
        // The noise is recentred around zero and scaled from 0.0002 in silence to 0.002 at an
        // envelope of 1.
        const Lanes h = (2.0f * noise - 1.0f) * (0.0018f * env + 0.0002f);

        for (int c = 0; c < 2; ++c)
        {
            saturatorInput[c][(size_t) i] = argument[c];
            hissValues[c][(size_t) i] = h[c];
        }
    }
    // With one channel the second envelope keeps its earlier value.
    for (int c = 0; c < n; ++c)
        envelope[c] = env[c];
}

void Tape::saturate (int n, int length)
{
    for (int c = 0; c < n; ++c)
        tanhOf (saturatorInput[c].data(), saturated[c].data(), length);
}

void Tape::runMachine (const StereoPointers& channels, int n, int length)
{
    // States are worked on as local lane copies, so the loop must run through to the scatterLanes
    // calls or the chunk's history is lost.
    auto dc = gatherLanes (dcState);
    auto bump = gatherLanes (headBump);
    auto low = gatherLanes (highPass);
    auto top = gatherLanes (toneFilter);
    const auto bumpC = bumpCoefficients;
    const auto lowC = highPassCoefficients;
    const auto topC = toneCoefficients;
    const int mask = rings.indexMask();
    float* const left = rings.channel (0);
    float* const right = rings.channel (1);
    int w0 = writeIndex[0], w1 = writeIndex[1];
    float* const x0 = channels[0];
    float* const x1 = channels[1];

    for (int i = 0; i < length; ++i)
    {
        const Lanes shaped = stereoLanes (saturated[0].data(), saturated[1].data(), n > 1, i) * norms[(size_t) i];
        const Lanes blocked = dc.process (shaped);
        const Lanes hissed = blocked + Lanes { hissValues[0][(size_t) i], hissValues[1][(size_t) i], 0.0f, 0.0f };

        // The ring: each takes its sample, then is read d and d + 1 samples behind it.
        left[w0] = hissed[0];
        if (n > 1)
            right[w1] = hissed[1];
        const int d = delayWholes[(size_t) i];
        // The mask also wraps negative indices: in a ring of 4096, (3 - 288) & 4095 is 3811.
        const Lanes value1 { left[(w0 - d) & mask], right[(w1 - d) & mask], 0.0f, 0.0f };
        const Lanes value2 { left[(w0 - d - 1) & mask], right[(w1 - d - 1) & mask], 0.0f, 0.0f };
        const Lanes delayed = interpolate (value1, value2, delayFractions[(size_t) i]);
        w0 = (w0 + 1) & mask;
        // With one channel the right ring is neither written nor advanced, and what its lane
        // computes is dropped.
        if (n > 1)
            w1 = (w1 + 1) & mask;

        const Lanes bumped = narrow (bump.process (bumpC, widen (delayed)));
        const Lanes highPassed = low.highPass (lowC, bumped);
        const Lanes toned = top.lowPass (topC, highPassed);

        const float u = amounts[(size_t) i];
        // Taken before x0 and x1 are overwritten below, because the blend is done in place.
        const Lanes dry = stereoLanes (x0, x1, n > 1, i);
        const Lanes mixed = blend (dry, toned, u);
        x0[i] = mixed[0];
        if (n > 1)
            x1[i] = mixed[1];
    }

    scatterLanes (dc, dcState, n);
    writeIndex[0] = w0;
    writeIndex[1] = w1;
    scatterLanes (bump, headBump, n);
    scatterLanes (low, highPass, n);
    scatterLanes (top, toneFilter, n);
}

void Tape::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    // A skipped block does not reach the filtersDirty check, so a tone change waits for the next
    // block that runs.
    if (skipIfSilent (numSamples, amount))
        return;
    if (filtersDirty)
        updateFilters();

    const int n = stereoChannels (buffer, numChannels);
    const auto channels = stereoWritePointers (buffer, n);
    forEachChunk (numSamples, [&] (int start, int length)
    {
        driveValues (length);
        wobble (length);
        // Without channels the amount ramp and the LFO phases have still moved on by this chunk.
        if (n == 0)
            return;
        const auto chunk = channels.from (start);
        // The order is fixed: followLevel needs these draws and the drives, saturate needs
        // followLevel's output, and runMachine needs all of them.
        drawHiss (n, length);
        followLevel (chunk, n, length);
        saturate (n, length);
        runMachine (chunk, n, length);
    });
}
