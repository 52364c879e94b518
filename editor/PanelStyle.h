#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VelmoraLookAndFeel.h"

// The look the panels over the canvas share (the save panel and the questions it and the preset menu
// ask): a dark veil, a bevelled box in the middle with a title, a notice line, two buttons at its foot.
namespace panelstyle
{
    const juce::Colour inkColour { 0xff463c32 };

    // The 360 x 170 box centred in the panel's area.
    juce::Rectangle<int> boxIn (juce::Rectangle<int> area);

    // The veil over the whole area (when veiled), the box and its title.
    void paintBox (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> box, const juce::String& title,
                   bool veiled);

    // One line of red pixel text across the box, in the gap above the buttons.
    void paintNotice (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& notice);

    void styleButton (juce::TextButton& button, VelmoraLookAndFeel& lookAndFeel, const juce::String& text);

    // The dismissing button on the left, the confirming one on the right.
    void placeButtons (juce::Rectangle<int> box, juce::TextButton& dismiss, juce::TextButton& confirm);

    // Where the box's content line (the name field, a question) sits.
    juce::Rectangle<int> contentLineIn (juce::Rectangle<int> box);
}
