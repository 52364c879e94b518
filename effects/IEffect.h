#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// The interface the rack drives every module through. Modules are built once with their slot and
// never replaced; the slot writes a module's control fields right before each call of process().
struct IEffect
{
    virtual ~IEffect() = default;
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void reset() = 0;
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;
};
