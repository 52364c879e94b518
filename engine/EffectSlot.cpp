/*
 * Runs one rack slot on a buffer in place. process() looks up the instance for the slot's type,
 * measures the input energy, writes the knobs into that instance, lets it process and then pulls
 * the output level back towards the input. That order matters, because the module overwrites the
 * samples being measured and reads its fields while it runs. The level matching keeps its gain
 * from block to block in autoGain and autoGainPrev.
 */
#include "engine/EffectSlot.h"

namespace
{
    // Pulls a knob value into 0..1, so 1.2 counts as 1; the curves in writeControls() then stay
    // within their end points.
    float unit (float v) { return juce::jlimit (0.0f, 1.0f, v); }
}

// The squares of eight samples at a time go into eight running sums (vectorised), added together at
// the end; in double precision the order of the additions changes only the last bits of the sum.
double sumOfSquares (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    // Whole groups of eight fill the running sums and the rest goes to tail: with 20 samples,
    // 0..15 are grouped and 16..19 are left over.
    constexpr int group = 8;
    double sums[group] {};
    double tail = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* x = buffer.getReadPointer (c);
        int i = 0;
        for (; i + group <= numSamples; i += group)
            for (int k = 0; k < group; ++k)
                sums[k] += (double) x[i + k] * (double) x[i + k];
        for (; i < numSamples; ++i)
            tail += (double) x[i] * (double) x[i];
    }
    double sum = tail;
    for (const double s : sums)
        sum += s;
    return sum;
}

EffectSlot::EffectSlot() = default;

IEffect* EffectSlot::module (int moduleType)
{
    // The type number is the index, so this order must follow the ModuleType numbering, and a new
    // type needs its entry here as well as a case in writeControls().
    IEffect* const modules[] = { nullptr, &drive,  &wobble,  &digital,  &tape,  &filterEq, &delay,    &reverb, &reverse,
                                 &galaxy, &chorus, &eq,      &wah,      &phaser, &halfTime, &exciter, &sampler };
    return juce::isPositiveAndBelow (moduleType, (int) ModuleType::count) ? modules[moduleType] : nullptr;
}

void EffectSlot::writeControls()
{
    // Called for every processed block; only the selected module is written, the others keep what
    // they last received.
    switch (type)
    {
        case ModuleType::drive:
            drive.style = juce::jlimit (0, 4, style);
            drive.tone = unit (p1);
            drive.drive.setTargetValue (unit (amount));
            drive.mix.setTargetValue (unit (p2));
            break;

        case ModuleType::tremolo:
            wobble.style = juce::jlimit (0, 4, style);
            // Exponential, so equal knob steps multiply the rate equally: 0.2 Hz at 0, about 1.8
            // Hz at 0.5 and 16 Hz at 1.
            wobble.rateHz = 0.2f * std::pow (80.0f, unit (p1));
            wobble.shape = unit (p2);
            wobble.depth.setTargetValue (unit (amount));
            break;

        case ModuleType::digital:
            digital.mix.setTargetValue (unit (amount));
            digital.bits.setTargetValue (16.0f - 14.0f * unit (p1));
            digital.rateDivisor.setTargetValue (1.0f + 39.0f * unit (p2));
            break;

        case ModuleType::tape:
            tape.amount.setTargetValue (unit (amount));
            tape.flutter = unit (p1);
            tape.tone = unit (p2);
            tape.filtersDirty = true;
            break;

        case ModuleType::filter:
            filterEq.style = juce::jlimit (0, 4, style);
            // The same kind of curve from 40 Hz to 18 kHz, with about 850 Hz at the middle of the
            // knob.
            filterEq.cutoffHz.setTargetValue (40.0f * std::pow (450.0f, unit (amount)));
            filterEq.resonance = unit (p1);
            filterEq.drive = unit (p2);
            break;

        case ModuleType::delay:
            // Here the result is limited and not the knob: p1 of 0.5 gives 430 ms, and 0..1 spans
            // 60 to 800 ms.
            delay.timeMs = juce::jlimit (1.0f, 2000.0f, 60.0f + 740.0f * p1);
            delay.feedbackCutoffHz = 6400.0f;
            delay.feedback = juce::jlimit (0.0f, 0.95f, 0.9f * p2);
            delay.mix.setTargetValue (unit (amount));
            break;

        case ModuleType::reverb:
            // Any style other than 0 or 1 becomes 2.
            reverb.style = style == 0 ? 0 : (style == 1 ? 1 : 2);
            reverb.size = unit (p1);
            reverb.tone = unit (p2);
            reverb.parametersDirty = true;
            reverb.mix.setTargetValue (unit (amount));
            break;

        case ModuleType::reverse:
            reverse.mix.setTargetValue (unit (amount));
            reverse.length = unit (p1);
            reverse.fade = unit (p2);
            writeTransport (reverse);
            break;

        case ModuleType::galaxy:
            galaxy.style = juce::jlimit (0, 4, style);
            galaxy.mix.setTargetValue (unit (amount));
            galaxy.timeMs.setTargetValue (60.0f + 620.0f * unit (p1));
            galaxy.feedback.setTargetValue (unit (p2));
            break;

        case ModuleType::chorus:
            chorus.style = juce::jlimit (0, 3, style);
            chorus.mix.setTargetValue (unit (amount));
            // Centred on the middle of the knob, which leaves the scale at 1; the ends give a
            // third and three times the rate.
            chorus.rateScale = std::pow (3.0f, 2.0f * (unit (p1) - 0.5f));
            chorus.depthScale = std::pow (2.2f, 2.0f * (unit (p2) - 0.5f));
            break;

        case ModuleType::eq:
            eq.style = juce::jlimit (0, 4, style);
            eq.mix.setTargetValue (unit (amount));
            // One octave either way: 0.5 at 0, 1 at the middle, 2 at 1.
            eq.frequencyScale = std::pow (2.0f, 2.0f * (unit (p1) - 0.5f));
            eq.peak = unit (p2);
            break;

        case ModuleType::wah:
            wah.style = style;
            wah.mix = unit (amount);
            wah.resonance = unit (p1);
            wah.range = unit (p2);
            writeTransport (wah);
            break;

        case ModuleType::phaser:
            phaser.numStages = style == 0 ? 2 : style == 1 ? 4 : style == 2 ? 6 : 8;
            phaser.mix = unit (amount);
            phaser.rate = unit (p1);
            phaser.feedback = unit (p2);
            break;

        case ModuleType::halfTime:
            halfTime.style = style;
            halfTime.mix = unit (amount);
            halfTime.smooth = unit (p1);
            halfTime.tone = unit (p2);
            writeTransport (halfTime);
            break;

        case ModuleType::exciter:
            exciter.style = style;
            exciter.amount.setTargetValue (unit (amount));
            exciter.frequencyHz.setTargetValue (1500.0f + 7500.0f * unit (p1));
            exciter.drive.setTargetValue (1.0f + 3.0f * unit (p2));
            break;

        case ModuleType::boomBap:
            sampler.style = style;
            sampler.amount.setTargetValue (unit (amount));
            sampler.grit.setTargetValue (unit (p1));
            sampler.tone.setTargetValue (unit (p2));
            break;

        default:
            break;
    }
}

void EffectSlot::process (juce::AudioBuffer<float>& buffer)
{
    IEffect* selected = module (type);
    // An empty or muted slot leaves the buffer as it came in, and its automatic gain stays where
    // it was.
    if (selected == nullptr || mute)
        return;

    // The tremolo runs without level matching, so its input level is not measured either.
    const bool matchLevel = type != ModuleType::tremolo;
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const double inputSumOfSquares = matchLevel ? sumOfSquares (buffer, numChannels, numSamples) : 0.0;

    writeControls();
    selected->process (buffer);

    if (matchLevel)
        applyAutoGain (buffer, numChannels, numSamples, inputSumOfSquares);
}

void EffectSlot::applyAutoGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                double inputSumOfSquares)
{
    // At least 1, so an empty buffer does not divide by zero.
    const double count = juce::jmax (1.0, (double) numChannels * (double) numSamples);
    const float inRms = std::sqrt ((float) (inputSumOfSquares / count));
    const float outRms = std::sqrt ((float) (sumOfSquares (buffer, numChannels, numSamples) / count));

    // Near silence the ratio means little, so the target is the present gain and nothing moves.
    // Otherwise an input of 0.1 against an output of 0.2 asks for 0.5, while 0.2 against 0.1 asks
    // for 2 and is held to 1.4.
    const float target = (inRms > 0.0001f && outRms > 0.00001f) ? juce::jlimit (0.25f, 1.4f, inRms / outRms)
                                                                 : autoGain;
    // Gain falls with a 30 ms time constant and recovers with 350 ms, so a sudden loud output is
    // tamed quickly.
    const float tau = autoGain > target ? 0.03f : 0.35f;
    // The step follows from the block's duration, which keeps the speed much the same at any block
    // size: 512 samples at 44.1 kHz cover about 32 % of the distance when falling and 3 % when
    // rising.
    autoGain += (1.0f - std::exp (-((float) numSamples / (float) sampleRate) / tau)) * (target - autoGain);

    // The gain ramps from the last block's value to the new one; the ramp is the same for every channel.
    const float from = autoGainPrev;
    // From 1.0 to 0.8 over four samples the ramp is 1.0, 0.95, 0.9, 0.85, and the next block
    // starts at 0.8, so the gain has no step at the border.
    const float change = autoGain - autoGainPrev;
    const float length = (float) numSamples;
    float ramp[dsp::chunkSize];
    dsp::forEachChunk (numSamples, [&] (int start, int n)
    {
        for (int k = 0; k < n; ++k)
            ramp[k] = from + ((float) (start + k) / length) * change;
        for (int c = 0; c < numChannels; ++c)
        {
            float* x = buffer.getWritePointer (c) + start;
            for (int k = 0; k < n; ++k)
                x[k] *= ramp[k];
        }
    });
    autoGainPrev = autoGain;
}
