/*
 * Runs a buffer in place through a saturating drive, a feedback echo, reverb, chorus and phaser,
 * and ends with a limiter. prepare must come before process, because it gives the processors their
 * sample rate and sizes the delay memory. process hands one block from stage to stage.
 */
#include "bench/StockRack.h"

namespace
{
    constexpr double delaySeconds = 0.4;
    constexpr float delayFeedback = 0.45f;
    constexpr float effectMix = 0.7f;
}

void StockRack::prepare (const juce::dsp::ProcessSpec& spec)
{
    auto& preFilter = drive.get<0>();
    preFilter.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    preFilter.setCutoffFrequency (80.0f);
    // About four times the level going into tanh: a sample of 0.5 reaches it as 1.99 and leaves
    // near 0.96.
    drive.get<1>().setGainDecibels (12.0f);
    drive.get<2>().functionToUse = [] (float x) { return std::tanh (x); };
    auto& toneFilter = drive.get<3>();
    toneFilter.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    toneFilter.setCutoffFrequency (6000.0f);
    drive.prepare (spec);

    // The maximum comes before setDelay, which is limited by it. At 48 kHz the delay is 19200
    // samples and the maximum 19201.
    delay.setMaximumDelayInSamples ((int) std::ceil (spec.sampleRate * delaySeconds) + 1);
    delay.prepare (spec);
    delay.setDelay ((float) (spec.sampleRate * delaySeconds));
    feedbackFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    feedbackFilter.setCutoffFrequency (4000.0f);
    feedbackFilter.prepare (spec);

    juce::dsp::Reverb::Parameters reverb;
    reverb.roomSize = 0.7f;
    space.get<0>().setParameters (reverb);
    auto& chorus = space.get<1>();
    chorus.setRate (0.8f);
    chorus.setDepth (0.5f);
    chorus.setCentreDelay (8.0f);
    chorus.setMix (effectMix);
    auto& phaser = space.get<2>();
    phaser.setRate (0.5f);
    phaser.setDepth (0.7f);
    phaser.setFeedback (0.5f);
    phaser.setMix (effectMix);
    space.prepare (spec);

    mixer.prepare (spec);
    mixer.setWetMixProportion (1.0f);
    limiter.setThreshold (-0.3f);
    limiter.setRelease (80.0f);
    limiter.prepare (spec);
}

void StockRack::process (juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);

    // Taken first, since the stages below overwrite the block; the mixer is set fully wet, so this
    // copy is mixed in at zero level.
    mixer.pushDrySamples (block);
    drive.process (context);
    processDelay (block);
    space.process (context);
    mixer.mixWetSamples (block);
    limiter.process (context);
}

// Per sample, so the low-pass sits inside the feedback loop.
void StockRack::processDelay (juce::dsp::AudioBlock<float> block)
{
    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        auto* samples = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float echo = delay.popSample ((int) c);
            // Feedback below 1 lets the echoes fade: leaving the filter aside, a sample of 1
            // returns as 0.7, then as 0.7 * 0.45 = 0.315.
            delay.pushSample ((int) c, samples[i] + delayFeedback * feedbackFilter.processSample ((int) c, echo));
            samples[i] += effectMix * echo;
        }
    }
}
