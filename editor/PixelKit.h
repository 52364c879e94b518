#pragma once

#include <juce_graphics/juce_graphics.h>

// A 3 x 5 pixel glyph: five rows top to bottom, each three characters left to right, '1' lit, '0' unlit.
struct PixelGlyph
{
    const char* rows[5];

    bool isLit (int row, int column) const { return rows[row][column] == '1'; }
};

// The glyph of a character (looked up by its upper-case form), or the blank glyph when it has none.
// The reference stays valid until the program exits.
const PixelGlyph& getPixelGlyph (juce::juce_wchar character);

// Draws text in pixel glyphs with its top-left corner at (x, y); every character advances 4 * pixelSize.
void drawPixelText (juce::Graphics& g, int x, int y, const juce::String& text, int pixelSize, juce::Colour colour);

// Draws text centred horizontally in the span [x, x + width); y is the top edge.
void drawPixelTextCentred (juce::Graphics& g, int x, int width, int y, const juce::String& text, int pixelSize,
                           juce::Colour colour);

// The editor's framed box: a fill, a 3-pixel outline and a 2-pixel inner highlight and shadow.
void drawBevelBox (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour outline);

// The face tints of a control: darker while held down, else brighter while hovered, else unchanged.
juce::Colour pressedTint (juce::Colour face);
juce::Colour hoverTint (juce::Colour face);
juce::Colour tintedFace (juce::Colour face, bool isDown, bool isHighlighted);

// The outline colour of the editor's bevelled buttons and boxes.
const juce::Colour bevelOutlineColour { 0xff463c32 };
