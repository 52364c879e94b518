#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One main input bus and one main output bus with the given channel sets.
inline juce::AudioProcessor::BusesLayout busesLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
