/*
 * Derives every position from one fixed-size box, so panels that take it from boxIn and hand it to
 * the other functions line up alike.
 */
#include "editor/PanelStyle.h"

#include "editor/PixelKit.h"

namespace panelstyle
{
    juce::Rectangle<int> boxIn (juce::Rectangle<int> area)
    {
        // In an area of 1000 x 600 the box starts at (320, 215). In an area smaller than the box
        // it overhangs the edges.
        return { area.getX() + (area.getWidth() - 360) / 2, area.getY() + (area.getHeight() - 170) / 2, 360, 170 };
    }

    void paintBox (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> box, const juce::String& title,
                   bool veiled)
    {
        // Drawn before the box, so the veil dims only what lies behind it.
        if (veiled)
        {
            g.setColour (juce::Colour (0x99201c18));
            g.fillRect (area);
        }

        drawBevelBox (g, box, juce::Colour (0xffcfc7b8), inkColour);
        drawPixelTextCentred (g, box.getX(), box.getWidth(), box.getY() + 18, title, 3, inkColour);
    }

    void paintNotice (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& notice)
    {
        // The text runs from 106 to 116 below the box's top, 10 pixels clear of both the content
        // line and the buttons.
        if (notice.isNotEmpty())
            drawPixelTextCentred (g, box.getX(), box.getWidth(), contentLineIn (box).getBottom() + 10, notice, 2,
                                  juce::Colour (0xffa8322a));
    }

    void styleButton (juce::TextButton& button, VelmoraLookAndFeel& lookAndFeel, const juce::String& text)
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffdcd5c9));
        button.setColour (juce::TextButton::textColourOffId, inkColour);
        button.setButtonText (text);
    }

    void placeButtons (juce::Rectangle<int> box, juce::TextButton& dismiss, juce::TextButton& confirm)
    {
        const int buttonY = box.getBottom() - 44;
        // 72 + 100 + 16 + 100 + 72 = 360, so the pair sits centred with a gap of 16.
        dismiss.setBounds (box.getX() + 72, buttonY, 100, 28);
        confirm.setBounds (box.getX() + 188, buttonY, 100, 28);
    }

    juce::Rectangle<int> contentLineIn (juce::Rectangle<int> box)
    {
        // Leaves a margin of 22 on each side: 22 + 316 + 22 = 360.
        return { box.getX() + 22, box.getY() + 66, 316, 30 };
    }
}
