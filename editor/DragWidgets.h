#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/GestureKnob.h"

// The drag description that marks a column reorder.
inline constexpr const char* moduleReorderDescription = "moduleReorder";

// A press that has moved this many pixels (or more) from where it started is a column drag.
inline constexpr int moduleDragThreshold = 6;

// Starts dragging the column unless there is no drag container above it or a drag is already running.
void startModuleDrag (juce::Component* column);

// The picture that follows the pointer during a column drag: the column with a shadow and a gold border.
juce::Image createModuleDragImage (juce::Component& column);

// A column knob: turns on vertical drags, starts a column drag on a sideways one. The slider's own drag
// runs from its press to its release or to the start of a column drag.
class DragKnob : public GestureKnob
{
public:
    DragKnob() = default;
    ~DragKnob() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool axisDecided = false;       // the press has moved far enough to tell a turn from a column drag
    bool draggingColumn = false;    // the press became a column drag

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragKnob)
};

// The column's remove button: clicks unless the press became a column drag; draws a pixel cross.
class DragButton : public juce::TextButton
{
public:
    DragButton() = default;
    ~DragButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool dragStarted = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragButton)
};

// The column's style list: opens on release unless the press became a column drag.
class DragCombo : public juce::ComboBox
{
public:
    DragCombo() = default;
    ~DragCombo() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool dragStarted = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragCombo)
};

// The column's mute switch: a lever up in the lit colour while active, down in grey while muted.
class MuteToggle : public juce::Button
{
public:
    MuteToggle() : juce::Button ({}) {}
    ~MuteToggle() override = default;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour litColour { 0xff5bc873 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteToggle)
};
