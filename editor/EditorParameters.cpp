/*
 * Reads and writes parameters through a fresh ID lookup on every call; both writers go through
 * writeAsGesture, which keeps the begin, set and end order in one place.
 */
#include "editor/EditorParameters.h"

namespace editorparams
{
    float read (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
    {
        if (auto* parameter = apvts.getParameter (id))
            return parameter->getValue();
        return 0.0f;
    }

    void writeAsGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float normalised)
    {
        if (auto* parameter = apvts.getParameter (id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalised);
            parameter->endChangeGesture();
        }
    }

    void writeClampedAsGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float normalised)
    {
        // A table value of 1.2 is sent as 1, and -0.1 as 0.
        writeAsGesture (apvts, id, juce::jlimit (0.0f, 1.0f, normalised));
    }
}
