#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The three small square buttons of the control row. They share one press rule: a press marks the
// button pressed; the matching release clears the mark and acts only when it lies inside the button.

// Rolls a random rack; the die shakes through random faces and lands on the number of modules rolled.
class DiceButton : public juce::Component,
                   public juce::SettableTooltipClient,
                   public juce::Timer
{
public:
    // The random faces and the shake are drawn from randomSource, which must outlive the button.
    explicit DiceButton (juce::Random& randomSource = juce::Random::getSystemRandom());
    ~DiceButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    static constexpr int rollFrames = 14;
    static constexpr int timerIntervalMs = 33;

    std::function<int()> onRoll;
    int face = 5;
    int targetFace = 5;
    int framesLeft = 0;
    bool pressed = false;

private:
    int randomFace();

    juce::Random& random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiceButton)
};

// Brings back the rack before the last roll or clear; inert and translucent while nothing can be undone.
class UndoButton : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    UndoButton() = default;
    ~UndoButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    bool enabled = false;
    bool pressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoButton)
};

// Empties every slot (undoable).
class ClearButton : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    ClearButton() = default;
    ~ClearButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    bool pressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearButton)
};
