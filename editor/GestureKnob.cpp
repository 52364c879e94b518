/*
 * Tracks the knob's drag in one flag, so that endOpenGesture ends a parameter's change gesture at
 * most once per drag.
 */
#include "editor/GestureKnob.h"

void GestureKnob::startedDragging()
{
    turning = true;
}

void GestureKnob::stoppedDragging()
{
    turning = false;
}

void GestureKnob::endOpenGesture (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterId)
{
    if (! turning)
        return;

    turning = false;

    if (auto* parameter = apvts.getParameter (parameterId))
        parameter->endChangeGesture();
}
