/*
 * Runs a feedback echo in place, with one ring, write position and loop filter per channel.
 * process settles the filter coefficients and the read offset once per block, so a new delay time
 * or corner takes effect at the next block, and runLoop then carries the channels through the
 * samples. Since no loop state is shared, each group of channels can run through the whole block
 * on its own.
 */
#include "effects/DelaySlot.h"
#include "effects/dsp/Delays.h"

using namespace dsp;

void DelaySlot::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    // Room for two seconds: 96001 samples at 48 kHz, where delayInSamples then stops at 95999.
    ringLength = juce::jmax (4, (int) std::floor (2.0 * sampleRate) + 1);
    sizeBuffer (rings, numChannels, ringLength);
    writePositions.assign ((size_t) numChannels, 0);
    loopFilters.assign ((size_t) numChannels, {});
    ensureSize (mixValues, (int) spec.maximumBlockSize);
    mix.reset (sampleRate, 0.02);
    reset();
}

void DelaySlot::reset()
{
    rings.clear();
    std::fill (writePositions.begin(), writePositions.end(), 0);
    std::fill (loopFilters.begin(), loopFilters.end(), TptState {});
}

float DelaySlot::delayInSamples() const
{
    const float d = timeMs * 0.001f * (float) sampleRate;
    // The lower limit matters because a delay of 0 would read the slot about to be overwritten,
    // which holds the oldest sample and not the newest.
    return d < 1.0f ? 1.0f : juce::jmin (d, (float) (ringLength - 2));
}

DelaySlot::Tap DelaySlot::tapOf (float delay) const
{
    // With the whole part below ringLength, the read index in runLoop passes the end at most once,
    // so one subtraction wraps it.
    const float clamped = juce::jlimit (0.0f, (float) (ringLength - 1), delay);
    const int whole = (int) std::floor (clamped);
    return { whole, clamped - (float) whole };
}

// Each channel reads before it writes, so a delay of d samples returns the sample written d samples ago.
template <int numLoopChannels>
void DelaySlot::runLoop (float* const* channels, int firstChannel, int numSamples, Tap tap, const TptCoefficients& k)
{
    float* io[(size_t) numLoopChannels];
    float* ring[(size_t) numLoopChannels];
    int position[(size_t) numLoopChannels];
    TptState filter[(size_t) numLoopChannels];
    for (int c = 0; c < numLoopChannels; ++c)
    {
        io[c] = channels[firstChannel + c];
        ring[c] = rings.getWritePointer (firstChannel + c);
        position[c] = writePositions[(size_t) (firstChannel + c)];
        filter[c] = loopFilters[(size_t) (firstChannel + c)];
    }

    const int length = ringLength;
    const float loopGain = feedback;

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixValues[(size_t) i];
        for (int c = 0; c < numLoopChannels; ++c)
        {
            // The write position steps backwards, so older samples lie at higher indices and the
            // delay is added. With a length of 96001, position 90000 and a delay of 18000 give
            // 108000, which wraps to 11999.
            int newer = position[c] + tap.whole;
            if (newer >= length)
                newer -= length;
            const int older = newer + 1 < length ? newer + 1 : 0;
            const float echo = interpolate (ring[c][newer], ring[c][older], tap.fraction);

            const float x = io[c][i];
            const float y = filter[c].process (k, echo).lowPass;
            // The ring takes the input at full level, whatever the mix, plus the filtered echo. At
            // a feedback of 0.35, repeats well below the corner come back at 1, 0.35 and 0.1225 of
            // the input before the mix; they die away while the gain stays below 1 in size.
            ring[c][position[c]] = y * loopGain + x;
            position[c] = position[c] > 0 ? position[c] - 1 : length - 1;
            io[c][i] = x + m * y;
        }
    }

    for (int c = 0; c < numLoopChannels; ++c)
    {
        writePositions[(size_t) (firstChannel + c)] = position[c];
        loopFilters[(size_t) (firstChannel + c)] = filter[c];
    }
}

void DelaySlot::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix))
        return;

    fillValues (mix, mixValues, numSamples);
    const auto& k = loopFilterDesign.update (limitCutoff (feedbackCutoffHz, sampleRate), defaultResonance, sampleRate);
    const Tap tap = tapOf (delayInSamples());

    const int n = processedChannels (buffer, numChannels);
    float* const* channels = buffer.getArrayOfWritePointers();

    forChannelPairs (n, [&] (auto count, int c) { runLoop<decltype (count)::value> (channels, c, numSamples, tap, k); });
}
