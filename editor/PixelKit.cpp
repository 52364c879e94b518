#include "editor/PixelKit.h"

#include <cwctype>
#include <unordered_map>

namespace
{
    const PixelGlyph blankGlyph { { "000", "000", "000", "000", "000" } };

    constexpr int glyphRows = 5, glyphColumns = 3, glyphAdvance = 4;

    int pixelTextWidth (int numCharacters, int pixelSize)
    {
        return pixelSize * (glyphAdvance * numCharacters - 1);
    }
}

const PixelGlyph& getPixelGlyph (juce::juce_wchar character)
{
    // Built once on first use and only read afterwards.
    static const std::unordered_map<juce::juce_wchar, PixelGlyph> table {
       #include "editor/PixelGlyphTable.inc"
    };

    const auto key = (juce::juce_wchar) std::towupper ((std::wint_t) character);
    const auto found = table.find (key);
    return found != table.end() ? found->second : blankGlyph;
}

void drawPixelText (juce::Graphics& g, int x, int y, const juce::String& text, int pixelSize, juce::Colour colour)
{
    g.setColour (colour);

    // A repaint of a small area (an icon, a meter) skips the glyphs that lie outside it.
    const auto clip = g.getClipBounds();

    for (auto p = text.getCharPointer(); ! p.isEmpty(); x += glyphAdvance * pixelSize)
    {
        const auto& glyph = getPixelGlyph (p.getAndAdvance());
        if (! clip.intersects (juce::Rectangle<int> (x, y, glyphColumns * pixelSize, glyphRows * pixelSize)))
            continue;

        for (int r = 0; r < glyphRows; ++r)
            for (int c = 0; c < glyphColumns; ++c)
                if (glyph.isLit (r, c))
                    g.fillRect (x + c * pixelSize, y + r * pixelSize, pixelSize, pixelSize);
    }
}

void drawPixelTextCentred (juce::Graphics& g, int x, int width, int y, const juce::String& text, int pixelSize,
                           juce::Colour colour)
{
    const int start = x + (width - pixelTextWidth (text.length(), pixelSize)) / 2;
    drawPixelText (g, start, y, text, pixelSize, colour);
}

void drawBevelBox (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour outline)
{
    g.setColour (fill);
    g.fillRect (bounds);

    // Under the editor's scaling each ring of the outline is filled as a shape over the whole box, however
    // small the area being repainted: leave the rings out when that area misses them (it lies outside the
    // box, or inside the face, as an icon's or a knob's does).
    const auto clip = g.getClipBounds();
    if (clip.intersects (bounds) && ! bounds.reduced (3).contains (clip))
    {
        g.setColour (outline);
        g.drawRect (bounds, 1);
        g.drawRect (bounds.reduced (1), 1);
        g.drawRect (bounds.reduced (2), 1);
    }

    const int x = bounds.getX(), y = bounds.getY();
    const int iw = juce::jmax (0, bounds.getWidth() - 6);
    const int ih = juce::jmax (0, bounds.getHeight() - 6);

    g.setColour (fill.brighter (0.18f));
    g.fillRect (x + 3, y + 3, iw, 2);
    g.fillRect (x + 3, y + 3, 2, ih);

    // The shadow goes last so it covers the highlight where the strips cross.
    g.setColour (fill.darker (0.22f));
    g.fillRect (x + 3, y + ih + 1, iw, 2);
    g.fillRect (x + iw + 1, y + 3, 2, ih);
}

juce::Colour pressedTint (juce::Colour face) { return face.darker (0.12f); }
juce::Colour hoverTint (juce::Colour face)   { return face.brighter (0.1f); }

juce::Colour tintedFace (juce::Colour face, bool isDown, bool isHighlighted)
{
    return isDown ? pressedTint (face) : (isHighlighted ? hoverTint (face) : face);
}
