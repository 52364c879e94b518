#pragma once

#include <juce_dsp/juce_dsp.h>

// A reference rack built only from the framework's stock processors, doing work comparable to a
// Drive > Delay > Reverb > Chorus > Phaser rack with the master mix and limiter: the benchmark measures
// it beside the system's own racks.
class StockRack
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::AudioBuffer<float>& buffer);

private:
    void processDelay (juce::dsp::AudioBlock<float> block);

    using Drive = juce::dsp::ProcessorChain<juce::dsp::FirstOrderTPTFilter<float>, juce::dsp::Gain<float>,
                                            juce::dsp::WaveShaper<float>, juce::dsp::FirstOrderTPTFilter<float>>;
    using Space = juce::dsp::ProcessorChain<juce::dsp::Reverb, juce::dsp::Chorus<float>, juce::dsp::Phaser<float>>;

    Drive drive;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delay;
    juce::dsp::StateVariableTPTFilter<float> feedbackFilter;
    Space space;
    juce::dsp::DryWetMixer<float> mixer;
    juce::dsp::Limiter<float> limiter;
};
