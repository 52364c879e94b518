/*
 * Gathers font settings in a small value object and builds a Font from them when it is converted.
 * The constructors and with... methods fill the fields; the conversion picks the face, then
 * applies height, kerning, scale and underline. The height is held in one of two units, and -1 in
 * either field marks that one as unset.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// juce::FontOptions arrived with JUCE 8. On older versions this small stand-in offers the same
// constructors, with... methods and getters that the editor uses, and turns into a juce::Font where one
// is expected, so code can build fonts the version-8 way on both.
#if JUCE_MAJOR_VERSION < 8
namespace juce
{
// Declared inside juce so that code naming juce::FontOptions compiles on either version; the
// version check avoids a clash with the framework's own class.
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float fontHeight) : height (fontHeight) {}
    // Bold and italic become part of the style name, while underline is kept as a flag of its own.
    FontOptions (float fontHeight, int styleFlags)
        : style (styleFromFlags (styleFlags)), height (fontHeight), underline ((styleFlags & Font::underlined) != 0) {}
    FontOptions (const String& typefaceName, float fontHeight, int styleFlags)
        : name (typefaceName), style (styleFromFlags (styleFlags)), height (fontHeight),
          underline ((styleFlags & Font::underlined) != 0) {}
    FontOptions (const String& typefaceName, const String& typefaceStyle, float fontHeight)
        : name (typefaceName), style (typefaceStyle), height (fontHeight) {}
    explicit FontOptions (const Typeface::Ptr& face) : typeface (face) {}

    // The with... methods change a copy and return it, so a call whose result is dropped has no
    // effect.
    [[nodiscard]] FontOptions withName (const String& x) const         { auto c = *this; c.name = x; return c; }
    [[nodiscard]] FontOptions withStyle (const String& x) const        { auto c = *this; c.style = x; return c; }
    [[nodiscard]] FontOptions withTypeface (Typeface::Ptr x) const     { auto c = *this; c.typeface = x; return c; }
    // Setting one height clears the other, so the later call wins: withHeight (20) then
    // withPointHeight (12) leaves height at -1 and converts at 12 points.
    [[nodiscard]] FontOptions withHeight (float x) const               { auto c = *this; c.height = x; c.pointHeight = -1.0f; return c; }
    [[nodiscard]] FontOptions withPointHeight (float x) const          { auto c = *this; c.pointHeight = x; c.height = -1.0f; return c; }
    [[nodiscard]] FontOptions withKerningFactor (float x) const        { auto c = *this; c.kerning = x; return c; }
    [[nodiscard]] FontOptions withHorizontalScale (float x) const      { auto c = *this; c.horizontalScale = x; return c; }
    [[nodiscard]] FontOptions withUnderline (bool x) const             { auto c = *this; c.underline = x; return c; }

    String getName() const                 { return name; }
    String getStyle() const                { return style; }
    Typeface::Ptr getTypeface() const      { return typeface; }
    // Gives -1 when unset, not the 14 that the conversion falls back to.
    float getHeight() const                { return height; }
    float getPointHeight() const           { return pointHeight; }
    float getKerningFactor() const         { return kerning; }
    float getHorizontalScale() const       { return horizontalScale; }
    bool getUnderline() const              { return underline; }

    // A typeface, when given, wins over name and style; an empty name means the default face.
    operator Font() const
    {
        // The height given here is provisional; the lines below replace it on either path.
        Font font = typeface != nullptr
                        ? Font (typeface)
                        : Font (name.isEmpty() ? Font::getDefaultSansSerifFontName() : name,
                                style.isEmpty() ? String ("Regular") : style, defaultHeight);

        // With no point height, a height of zero or less counts as unset and gives 14.
        if (pointHeight > 0.0f)
            font = font.withPointHeight (pointHeight);
        else
            font = font.withHeight (height > 0.0f ? height : defaultHeight);

        font.setExtraKerningFactor (kerning);
        font.setHorizontalScale (horizontalScale);
        font.setUnderline (underline);
        return font;
    }

private:
    static String styleFromFlags (int flags)
    {
        const bool bold = (flags & Font::bold) != 0, italic = (flags & Font::italic) != 0;
        return bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
    }

    static constexpr float defaultHeight = 14.0f;

    String name, style;
    Typeface::Ptr typeface;
    float height = -1.0f, pointHeight = -1.0f, kerning = 0.0f, horizontalScale = 1.0f;
    bool underline = false;
};
} // namespace juce
#endif
