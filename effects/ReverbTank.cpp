/*
 * The input, summed to mono and scaled by gain, feeds the parallel combs of each channel; their
 * sum passes through the all-passes in series and is then mixed with the dry signal. process cuts
 * a block into chunks, and processChunk first writes the smoothed values into the shared scratch
 * struct chunk, from which the comb code reads them. runCombs cuts a chunk again wherever a ring
 * ends, gives multiples of four samples to runCombQuads and the rest to runCombSample. Both paths
 * must keep the same order of float operations, or their results would differ in the last bits.
 */
#include "effects/ReverbTank.h"
#include "effects/dsp/Delays.h"

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

namespace dsp
{
namespace
{
    // The framework's tunings at 44.1 kHz; the right channel's delays are longer by the spread.
    constexpr short combTunings[ReverbTank::numCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    constexpr short allPassTunings[ReverbTank::numAllPasses] = { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;

    // At least one sample, so that no ring is empty even far below the rates the system runs at.
    int tunedLength (int intSampleRate, int tuning, int channel)
    {
        // Integer division drops the fraction: comb 0 at 48 kHz gets 1214 samples on the left and
        // 1239 on the right.
        return juce::jmax (1, (intSampleRate * (tuning + channel * stereoSpread)) / 44100);
    }

    bool isFrozen (float freezeMode) { return freezeMode >= 0.5f; }
}

ReverbTank::ReverbTank()
{
    // The targets must be set before prepare, whose smoother resets jump to them. A new tank
    // therefore starts at its default values without a ramp.
    setParameters (Parameters());
    prepare (44100.0);
}

void ReverbTank::prepare (double sampleRate)
{
    const int intSampleRate = (int) sampleRate;
    for (int c = 0; c < 2; ++c)
    {
        for (int j = 0; j < numCombs; ++j)
            combs[c][j].ring.assign ((size_t) tunedLength (intSampleRate, combTunings[j], c), 0.0f);
        for (int j = 0; j < numAllPasses; ++j)
            allPasses[c][j].ring.assign ((size_t) tunedLength (intSampleRate, allPassTunings[j], c), 0.0f);
    }

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoother->reset (sampleRate, 0.01);
    reset();
}

// Clears only the audio state. Parameters and any smoother ramp under way are left as they are.
void ReverbTank::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        for (auto& comb : combs[c])
        {
            std::fill (comb.ring.begin(), comb.ring.end(), 0.0f);
            comb.index = 0;
            comb.last = 0.0f;
        }
        for (auto& allPass : allPasses[c])
        {
            std::fill (allPass.ring.begin(), allPass.ring.end(), 0.0f);
            allPass.index = 0;
        }
    }
}

void ReverbTank::setParameters (const Parameters& newParameters)
{
    const float wet = newParameters.wetLevel * 3.0f;
    dryGain.setTargetValue (newParameters.dryLevel * 2.0f);
    // Width 1 puts all of the wet gain on a channel's own output and none on the other's; width 0
    // gives both outputs half each.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    const bool frozen = isFrozen (newParameters.freezeMode);
    // Freezing shuts off the input, removes the damping and sets feedback to 1, so the combs
    // recirculate what they hold. The gain switches at once, while damping and feedback glide over
    // 10 ms.
    gain = frozen ? 0.0f : 0.015f;
    parameters = newParameters;
    damping.setTargetValue (frozen ? 0.0f : parameters.damping * 0.4f);
    // Room sizes from 0 to 1 map to feedback from 0.7 to 0.98, below 1 so that the tail decays.
    feedback.setTargetValue (frozen ? 1.0f : parameters.roomSize * 0.28f + 0.7f);
}

void ReverbTank::AllPass::run (float* samples, int numSamples)
{
    runRingStretches (ring, index, samples, numSamples, [] (float* buffered, float* x, int length)
    {
        for (int i = 0; i < length; ++i)
        {
            // An impulse of 1 into a cleared ring gives -1 at once, then 1 after one ring length
            // and 0.5 after two. The stored value needs the incoming x[i], so it is computed
            // before x[i] is replaced.
            const float b = buffered[i];
            float temp = x[i] + (b * 0.5f);
            JUCE_UNDENORMALISE (temp);
            buffered[i] = temp;
            x[i] = b - x[i];
        }
    });
}

// One sample of every comb: the framework's comb step, the outputs summed in comb order.
template <int numChannels>
void ReverbTank::runCombSample (const StretchPointers<numChannels>& rings, int sample, int offset)
{
    // sample indexes the chunk's arrays, while offset counts from the start of the stretch, where
    // the ring pointers stand.
    const float input = chunk.input[sample];
    const float damp = chunk.damping[sample];
    const float feedbackLevel = chunk.feedback[sample];

    for (int c = 0; c < numChannels; ++c)
    {
        float sum = 0.0f;
        for (int j = 0; j < numCombs; ++j)
        {
            float& buffered = rings[c][j][offset];
            float& last = combs[c][j].last;
            const float output = buffered;
            // A one-pole low-pass inside the feedback loop. With damp 0.2, feedback 0.84, output 1
            // and last 0, last becomes 0.8 and the ring receives input + 0.672. The sum takes the
            // undamped output.
            last = (output * (1.0f - damp)) + (last * damp);
            JUCE_UNDENORMALISE (last);
            float temp = input + (last * feedbackLevel);
            JUCE_UNDENORMALISE (temp);
            buffered = temp;
            sum += output;
        }
        chunk.sum[c][sample] = sum;
    }
}

#if JUCE_USE_SSE_INTRINSICS
// The comb step four combs to a register, over the stretch's first multiple of four samples, in three
// passes: the combs' outputs are summed and transposed into one register per sample and group of four
// combs, the damping recursion runs sample by sample over those with all groups side by side, and the
// values to write back are transposed into the rings. Every lane does the scalar step's operations in
// its order. Returns the number of samples done.
template <int numChannels>
int ReverbTank::runCombQuads (const StretchPointers<numChannels>& rings, int start, int numSamples)
{
    // Each channel has two groups: group / 2 is the channel and group % 2 picks combs 0-3 or 4-7,
    // so group 3 is the right channel's combs 4-7.
    constexpr int numGroups = numChannels * numCombs / 4;
    const int quads = numSamples & ~3;
    auto groupRing = [&rings] (int group, int k) { return rings[group / 2][4 * (group % 2) + k]; };

    // All outputs can be read ahead because no ring wraps within the stretch, so no slot read here
    // depends on a value written during it.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < quads; i += 4)
        {
            __m128 sum = _mm_setzero_ps();
            for (int group = 2 * c; group < 2 * c + 2; ++group)
            {
                __m128 v[4];
                for (int k = 0; k < 4; ++k)
                {
                    v[k] = _mm_loadu_ps (groupRing (group, k) + i);
                    sum = _mm_add_ps (sum, v[k]);
                }
                // Before this, v[k] holds four samples of comb k; afterwards v[m] holds sample m
                // of all four combs.
                _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
                for (int m = 0; m < 4; ++m)
                    _mm_store_ps (chunk.combValues[group][i + m], v[m]);
            }
            _mm_storeu_ps (chunk.sum[c] + start + i, sum);
        }

    // Adding and subtracting 0.1 is the register form of JUCE_UNDENORMALISE, which rounds tiny
    // values to zero.
    const __m128 tenth = _mm_set1_ps (0.1f);
    __m128 last[(size_t) numGroups];
    for (int group = 0; group < numGroups; ++group)
        last[group] = _mm_setr_ps (combs[group / 2][4 * (group % 2)].last, combs[group / 2][4 * (group % 2) + 1].last,
                                   combs[group / 2][4 * (group % 2) + 2].last, combs[group / 2][4 * (group % 2) + 3].last);

    // Each damping state needs the one before it, so samples cannot share a register here, but
    // independent combs can. The values to write back replace the outputs in combValues.
    for (int i = 0; i < quads; ++i)
    {
        const int s = start + i;
        const __m128 damp = _mm_set1_ps (chunk.damping[s]);
        const __m128 keep = _mm_set1_ps (1.0f - chunk.damping[s]);
        const __m128 feedbackLevel = _mm_set1_ps (chunk.feedback[s]);
        const __m128 input = _mm_set1_ps (chunk.input[s]);
        for (int group = 0; group < numGroups; ++group)
        {
            __m128 l = _mm_add_ps (_mm_mul_ps (_mm_load_ps (chunk.combValues[group][i]), keep), _mm_mul_ps (last[group], damp));
            l = _mm_sub_ps (_mm_add_ps (l, tenth), tenth);
            last[group] = l;
            const __m128 temp = _mm_add_ps (input, _mm_mul_ps (l, feedbackLevel));
            _mm_store_ps (chunk.combValues[group][i], _mm_sub_ps (_mm_add_ps (temp, tenth), tenth));
        }
    }

    // The damping states go back to the combs so that runCombSample can continue with the leftover
    // samples.
    for (int group = 0; group < numGroups; ++group)
    {
        float lanes[4];
        _mm_storeu_ps (lanes, last[group]);
        for (int k = 0; k < 4; ++k)
            combs[group / 2][4 * (group % 2) + k].last = lanes[k];

        for (int i = 0; i < quads; i += 4)
        {
            __m128 v[4];
            for (int m = 0; m < 4; ++m)
                v[m] = _mm_load_ps (chunk.combValues[group][i + m]);
            _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
            for (int k = 0; k < 4; ++k)
                _mm_storeu_ps (groupRing (group, k) + i, v[k]);
        }
    }
    return quads;
}
#else
template <int numChannels>
int ReverbTank::runCombQuads (const StretchPointers<numChannels>&, int, int)
{
    // With zero samples done, runCombSample takes the whole stretch.
    return 0;
}
#endif

template <int numChannels>
void ReverbTank::runCombs (int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        // A stretch up to the first ring end that any comb reaches.
        int length = numSamples - done;
        StretchPointers<numChannels> rings;
        for (int c = 0; c < numChannels; ++c)
            for (int j = 0; j < numCombs; ++j)
            {
                Comb& comb = combs[c][j];
                // Rings are never empty and indices stay below their size, so a stretch has at
                // least one sample. If the nearest ring end is 10 samples away, 8 go through the
                // quads and 2 through the scalar step.
                length = juce::jmin (length, (int) comb.ring.size() - comb.index);
                rings[c][j] = comb.ring.data() + comb.index;
            }

        for (int i = runCombQuads<numChannels> (rings, done, length); i < length; ++i)
            runCombSample<numChannels> (rings, done + i, i);

        // A stretch can reach a ring's end but not pass it, so testing for equality is enough.
        for (int c = 0; c < numChannels; ++c)
            for (auto& comb : combs[c])
                comb.index = comb.index + length == (int) comb.ring.size() ? 0 : comb.index + length;
        done += length;
    }
}

void ReverbTank::processChunk (float* left, float* right, int numSamples)
{
    fillNextValues (damping, chunk.damping, numSamples);
    fillNextValues (feedback, chunk.feedback, numSamples);
    fillNextValues (dryGain, chunk.dry, numSamples);
    fillNextValues (wetGain1, chunk.wet1, numSamples);

    // Mono takes its input from the left channel alone and neither reads nor advances wetGain2.
    if (right == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            chunk.input[i] = left[i] * gain;

        runCombs<1> (numSamples);
        for (auto& allPass : allPasses[0])
            allPass.run (chunk.sum[0], numSamples);

        for (int i = 0; i < numSamples; ++i)
            left[i] = chunk.sum[0][i] * chunk.wet1[i] + left[i] * chunk.dry[i];
        return;
    }

    fillNextValues (wetGain2, chunk.wet2, numSamples);
    for (int i = 0; i < numSamples; ++i)
        chunk.input[i] = (left[i] + right[i]) * gain;

    runCombs<2> (numSamples);
    for (int c = 0; c < 2; ++c)
        for (auto& allPass : allPasses[c])
            allPass.run (chunk.sum[c], numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // Both outputs are copied first because each side mixes in the other's through wet2.
        const float outL = chunk.sum[0][i];
        const float outR = chunk.sum[1][i];
        left[i] = outL * chunk.wet1[i] + outR * chunk.wet2[i] + left[i] * chunk.dry[i];
        right[i] = outR * chunk.wet1[i] + outL * chunk.wet2[i] + right[i] * chunk.dry[i];
    }
}

void ReverbTank::process (float* left, float* right, int numSamples)
{
    // A null right pointer is passed on without the offset; otherwise later chunks would no longer
    // compare equal to null and would take the stereo path.
    forEachChunk (numSamples, [&] (int start, int length)
        { processChunk (left + start, right != nullptr ? right + start : nullptr, length); });
}
}
