#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "editor/PixelKit.h"

using namespace editortest;

namespace
{
    const juce::Colour ink (0xff102030);

    juce::Image textImage (const juce::String& text, int pixelSize, int x = 0, int width = 200)
    {
        return render (width, 40, [&] (juce::Graphics& g) { drawPixelText (g, x, 2, text, pixelSize, ink); });
    }

    juce::Image centredImage (const juce::String& text, int pixelSize, int x, int width)
    {
        return render (200, 40, [&] (juce::Graphics& g)
                       { drawPixelTextCentred (g, x, width, 2, text, pixelSize, ink); });
    }

    bool isBlankGlyph (const PixelGlyph& glyph)
    {
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (glyph.isLit (r, c))
                    return false;
        return true;
    }
}

TEST (PixelKit, lowerCaseFindsTheCapitalsGlyph)
{
    for (juce::juce_wchar c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ (&getPixelGlyph (c), &getPixelGlyph (c - 'a' + 'A')) << (char) c;

    EXPECT_TRUE (samePixels (textImage ("abc xyz", 2), textImage ("ABC XYZ", 2)));
}

TEST (PixelKit, charactersWithoutAnEntryGetTheBlankGlyph)
{
    const auto& blank = getPixelGlyph ('?');
    EXPECT_TRUE (isBlankGlyph (blank));

    for (juce::juce_wchar c : { (juce::juce_wchar) ':', (juce::juce_wchar) '!', (juce::juce_wchar) '#',
                                (juce::juce_wchar) '\n', (juce::juce_wchar) 0xe9, (juce::juce_wchar) 0x2039 })
        EXPECT_EQ (&getPixelGlyph (c), &blank) << (int) c;

    // Space has an entry of its own, which is empty too.
    EXPECT_TRUE (isBlankGlyph (getPixelGlyph (' ')));
    EXPECT_FALSE (isBlankGlyph (getPixelGlyph ('%')));
}

TEST (PixelKit, glyphCellsAreDrawnAsSquares)
{
    // "A" is 010 / 101 / 111 / 101 / 101.
    const auto image = textImage ("A", 3, 10);
    const int top = 2;

    EXPECT_TRUE (filledWith (image, { 13, top, 3, 3 }, ink.getARGB()));           // row 0, middle cell
    EXPECT_TRUE (filledWith (image, { 10, top, 3, 3 }, 0));                        // row 0, left cell unlit
    EXPECT_TRUE (filledWith (image, { 10, top + 6, 9, 3 }, ink.getARGB()));       // row 2, all three cells
    EXPECT_TRUE (filledWith (image, { 13, top + 9, 3, 6 }, 0));                    // rows 3 and 4, middle unlit
    EXPECT_EQ (litBounds (image), juce::Rectangle<int> (10, top, 9, 15));
}

TEST (PixelKit, everyCharacterAdvancesFourCellsEvenWithoutAGlyph)
{
    EXPECT_TRUE (samePixels (textImage ("A?B", 2), textImage ("A B", 2)));
    EXPECT_TRUE (samePixels (textImage (juce::String (juce::CharPointer_UTF8 ("A\xc3\xa9" "B")), 2),
                             textImage ("A B", 2)));

    // "100%" at pixel size 3 covers 3 * (4 * 4 - 1) = 45 by 15 pixels.
    EXPECT_EQ (litBounds (textImage ("100%", 3)), juce::Rectangle<int> (0, 2, 45, 15));
    EXPECT_TRUE (isBlank (textImage ({}, 3)));
    EXPECT_TRUE (isBlank (textImage ("??", 3)));
}

TEST (PixelKit, centredTextStartsAtTheTruncatedHalfOfTheSpareWidth)
{
    EXPECT_EQ (litBounds (centredImage ("100%", 3, 0, 100)).getX(), 27);
    EXPECT_EQ (litBounds (centredImage ("100%", 3, 10, 101)).getX(), 10 + 28);

    // Ten characters at size 3 are 117 wide: in a 50-wide span from 60 the text starts at 60 + (-67 / 2) = 27.
    EXPECT_EQ (litBounds (centredImage ("ABCDEFGHIJ", 3, 60, 50)).getX(), 27);

    // Counted in characters, not bytes: "e acute" plus "A" centres like two characters.
    const juce::String accented (juce::CharPointer_UTF8 ("\xc3\xa9" "A"));
    EXPECT_TRUE (samePixels (centredImage (accented, 2, 0, 60), centredImage (" A", 2, 0, 60)));

    EXPECT_TRUE (isBlank (centredImage ({}, 3, 0, 100)));
}

TEST (PixelKit, bevelBoxLayersBorderHighlightAndShadow)
{
    const juce::Colour fill (0xff808080), outline (0xff463c32);
    const juce::uint32 light = 0xff939393, dark = 0xff686868;  // fill brighter by 0.18, darker by 0.22
    ASSERT_EQ (fill.brighter (0.18f).getARGB(), light);
    ASSERT_EQ (fill.darker (0.22f).getARGB(), dark);

    const auto image = render (30, 20, [&] (juce::Graphics& g) { drawBevelBox (g, { 5, 4, 20, 12 }, fill, outline); });

    // Box at (5, 4), 20 x 12: border rings 3 wide, inner size 14 x 6.
    EXPECT_EQ (litBounds (image), juce::Rectangle<int> (5, 4, 20, 12));
    for (int ring = 0; ring < 3; ++ring)
    {
        EXPECT_EQ (argbAt (image, 5 + ring, 10), outline.getARGB());
        EXPECT_EQ (argbAt (image, 24 - ring, 10), outline.getARGB());
        EXPECT_EQ (argbAt (image, 12, 4 + ring), outline.getARGB());
        EXPECT_EQ (argbAt (image, 12, 15 - ring), outline.getARGB());
    }

    EXPECT_TRUE (filledWith (image, { 8, 7, 12, 2 }, light));    // top strip, up to the shadow's corner
    EXPECT_TRUE (filledWith (image, { 8, 9, 2, 2 }, light));     // left strip below it
    EXPECT_TRUE (filledWith (image, { 8, 11, 14, 2 }, dark));    // bottom strip, corner included
    EXPECT_TRUE (filledWith (image, { 20, 7, 2, 6 }, dark));     // right strip, corner included
    EXPECT_TRUE (filledWith (image, { 10, 9, 10, 2 }, fill.getARGB()));
}

TEST (PixelKit, bevelBoxesAtTheSmallestSizes)
{
    const juce::Colour fill (0xff808080), outline (0xff463c32);
    const juce::uint32 light = 0xff939393, dark = 0xff686868;

    // 6 wide: iw = 0, so no top or bottom strip; the 2-wide left and right strips still draw over the border.
    const auto narrow = render (6, 10, [&] (juce::Graphics& g) { drawBevelBox (g, { 0, 0, 6, 10 }, fill, outline); });
    EXPECT_TRUE (filledWith (narrow, { 3, 3, 2, 4 }, light));
    EXPECT_TRUE (filledWith (narrow, { 1, 3, 2, 4 }, dark));
    EXPECT_TRUE (filledWith (narrow, { 0, 0, 6, 3 }, outline.getARGB()));
    EXPECT_TRUE (filledWith (narrow, { 0, 7, 6, 3 }, outline.getARGB()));
    EXPECT_TRUE (filledWith (narrow, { 0, 3, 1, 4 }, outline.getARGB()));
    EXPECT_TRUE (filledWith (narrow, { 5, 3, 1, 4 }, outline.getARGB()));

    // 6 high: ih = 0, so no left or right strip; top and bottom strips remain.
    const auto flat = render (10, 6, [&] (juce::Graphics& g) { drawBevelBox (g, { 0, 0, 10, 6 }, fill, outline); });
    EXPECT_TRUE (filledWith (flat, { 3, 3, 4, 2 }, light));
    EXPECT_TRUE (filledWith (flat, { 3, 1, 4, 2 }, dark));
    EXPECT_TRUE (filledWith (flat, { 0, 0, 3, 6 }, outline.getARGB()));
    EXPECT_TRUE (filledWith (flat, { 7, 0, 3, 6 }, outline.getARGB()));
    EXPECT_EQ (argbAt (flat, 3, 0), outline.getARGB());
    EXPECT_EQ (argbAt (flat, 3, 5), outline.getARGB());

    // Degenerate boxes draw only what fits and never fail.
    const auto tiny = render (4, 4, [&] (juce::Graphics& g)
    {
        drawBevelBox (g, { 0, 0, 1, 1 }, fill, outline);
        drawBevelBox (g, { 2, 2, 0, 0 }, fill, outline);
    });
    EXPECT_EQ (litBounds (tiny), juce::Rectangle<int> (0, 0, 1, 1));
}

// A repaint of part of the editor paints its boxes and texts with the clip of that part; whatever a clipped
// paint leaves out must not show: inside the clip it draws what the whole paint draws, at the editor's scale.
TEST (PixelKit, aPaintClippedToPartOfABoxDrawsThatPartAsTheWholePaintDoes)
{
    const auto draw = [] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (0.8f));
        drawBevelBox (g, { 10, 10, 150, 300 }, juce::Colour (0xffe0a070), bevelOutlineColour);
        drawPixelText (g, 20, 40, "KIVO 42%", 3, juce::Colour (0xff6b6152));
    };

    const auto whole = render (140, 260, draw);

    // Device areas: inside the face, across the outline's rings, at the inner edge of the rings, over the
    // text, outside the box.
    for (const juce::Rectangle<int> clip : { juce::Rectangle<int> (40, 90, 61, 61), { 4, 100, 20, 20 },
                                            { 10, 50, 4, 4 }, { 20, 28, 60, 12 }, { 14, 30, 3, 3 }, { 128, 0, 12, 12 } })
    {
        const auto part = render (140, 260, [&] (juce::Graphics& g)
        {
            g.reduceClipRegion (clip);
            draw (g);
        });

        for (int y = 0; y < part.getHeight(); ++y)
            for (int x = 0; x < part.getWidth(); ++x)
                ASSERT_EQ (argbAt (part, x, y), clip.contains (x, y) ? argbAt (whole, x, y) : 0u)
                    << "clip " << clip.toString() << " at " << x << ", " << y;
    }
}

TEST (PixelKit, pressedAndHoverTints)
{
    const juce::Colour face (0xffece6d6);
    EXPECT_EQ (tintedFace (face, false, false), face);
    EXPECT_EQ (tintedFace (face, false, true).getARGB(), 0xffede8d9u);
    EXPECT_EQ (tintedFace (face, true, false).getARGB(), 0xffd2cdbfu);
    EXPECT_EQ (tintedFace (face, true, true), tintedFace (face, true, false)) << "held down wins over hovered";
}
