#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter access for the editor's own writes (outside the framework's attachments). Every write made
// for a user action reaches the host as one complete change gesture of its parameter, so that touch and
// latch automation record it and no host ignores it. A parameter that does not exist is skipped.
namespace editorparams
{
    // The parameter's normalised value, or 0 when there is no parameter with this ID.
    float read (juce::AudioProcessorValueTreeState& apvts, const juce::String& id);

    // Begins a gesture, sets the normalised value (as given, not clamped) and ends the gesture.
    void writeAsGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float normalised);

    // The same for a value taken from a table, held to 0..1 first.
    void writeClampedAsGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float normalised);
}
