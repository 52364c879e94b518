/*
 * Checks the pixel font from its generator to the outlines the framework reads back. The first
 * test reruns the generator script and compares its output with the committed font and glyph
 * table, then the committed font with the embedded bytes. The others load the embedded typeface
 * and compare metrics, advances and sampled outline points with the 3 x 5 cell grid and the kit's
 * glyph table. All lengths are fractions of the font height, derived from font units.
 */
#include <gtest/gtest.h>

#include "editor/PixelKit.h"
#include "editor/VelmoraLookAndFeel.h"

#include <BinaryData.h>

#include <cwctype>

namespace
{
    // Root for the script, asset and table paths below; juce::File expects an absolute path here.
    const juce::File sourceDir (KIVO_SOURCE_DIR);

    juce::Typeface::Ptr embeddedTypeface()
    {
        return juce::Typeface::createSystemTypefaceFor (BinaryData::KivoPixel_ttf,
                                                       (size_t) BinaryData::KivoPixel_ttfSize);
    }

    // The framework scales font units by the height ascent + descent = 850 units.
    constexpr float unitsToHeight = 1.0f / 850.0f;
    // A cell is 125 font units, about 0.147 of the height. Three columns take 375 of the 500-unit
    // advance, which leaves one blank column between characters.
    constexpr float cell = 125.0f * unitsToHeight;

    // Whether the glyph outline covers the centre of cell (row, column) of the 3 x 5 grid.
    bool coversCell (const juce::Path& outline, int row, int column)
    {
        // The baseline is y = 0 and y grows downwards, so glyphs lie at negative y: row 0 is
        // sampled at -4.5 cells and row 4 at -0.5. Sampling centres keeps the test clear of the
        // cell edges, where rounding could decide the result.
        return outline.contains ((float) column * cell + cell * 0.5f, -((4.5f - (float) row) * cell));
    }

    juce::Path outlineOf (juce::Typeface& typeface, juce::juce_wchar character)
    {
        juce::Path path;
        // The character code is passed as the glyph number, so the tests rely on a typeface that
        // numbers its glyphs by character.
        typeface.getOutlineForGlyph ((int) character, path);
        return path;
    }
}

TEST (PixelFont, regeneratingTheFontReproducesTheCommittedFiles)
{
    // The generator writes to temporary files, deleted at the end of the test, so the committed
    // files are only read.
    juce::TemporaryFile font (".ttf"), table (".inc");
    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray { sourceDir.getChildFile ("scripts/make-pixel-font").getFullPathName(),
                                                      "--font", font.getFile().getFullPathName(),
                                                      "--table", table.getFile().getFullPathName() }));
    // Reading until the output ends waits for the generator, so the exit code and both files are
    // complete afterwards. The text also explains a failed run.
    const auto output = generator.readAllProcessOutput();
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    juce::MemoryBlock generated, committed;
    ASSERT_TRUE (font.getFile().loadFileAsData (generated));
    ASSERT_TRUE (sourceDir.getChildFile ("assets/KivoPixel.ttf").loadFileAsData (committed));
    // The comparison is byte for byte, so the generator must give identical output on every run; a
    // timestamp in the font would fail here.
    EXPECT_TRUE (generated == committed) << "assets/KivoPixel.ttf is stale: run scripts/make-pixel-font";

    EXPECT_EQ (table.getFile().loadFileAsString(),
               sourceDir.getChildFile ("editor/PixelGlyphTable.inc").loadFileAsString())
        << "editor/PixelGlyphTable.inc is stale: run scripts/make-pixel-font";

    // The program embeds exactly the committed file.
    EXPECT_TRUE (committed == juce::MemoryBlock (BinaryData::KivoPixel_ttf, (size_t) BinaryData::KivoPixel_ttfSize));
}

TEST (PixelFont, frameworkReadsNamesMetricsAndAdvances)
{
    auto typeface = embeddedTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Kivo Pixel");
    EXPECT_EQ (typeface->getStyle(), "Regular");
    EXPECT_FLOAT_EQ (typeface->getAscent(), 700.0f * unitsToHeight);
    EXPECT_FLOAT_EQ (typeface->getDescent(), 150.0f * unitsToHeight);

    // Four cells (500 units) per character at every height, whether it has a glyph of its own or not.
    for (float height : { 8.0f, 14.0f, 17.0f })
    {
        const juce::Font font = juce::Font (typeface).withHeight (height);
        // At height 17 this is 500 / 850 * 17 = 10, so the nine characters of "KIVO 100%" measure
        // 90.
        const float perCharacter = 500.0f * unitsToHeight * height;
        EXPECT_NEAR (font.getStringWidthFloat ("A"), perCharacter, 1.0e-4f);
        EXPECT_NEAR (font.getStringWidthFloat ("KIVO 100%"), 9.0f * perCharacter, 1.0e-3f);
        EXPECT_NEAR (font.getStringWidthFloat ("kivo"), 4.0f * perCharacter, 1.0e-3f);
        EXPECT_NEAR (font.getStringWidthFloat ("~@"), 2.0f * perCharacter, 1.0e-3f);
    }
}

TEST (PixelFont, glyphsHaveTheKitsCellsOnTheBaselineGrid)
{
    auto typeface = embeddedTypeface();
    ASSERT_NE (typeface, nullptr);

    const juce::String kitCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%+/-. ");
    // getAndAdvance moves the pointer, so the loop has no step of its own. The last character is
    // the space, whose cells must all be unlit.
    for (auto p = kitCharacters.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();
        const auto& glyph = getPixelGlyph (character);
        const auto upper = outlineOf (*typeface, character);
        // Letters must show the capital's shape in lower case too; digits and punctuation come
        // back from towlower unchanged.
        const auto lower = outlineOf (*typeface, (juce::juce_wchar) std::towlower ((std::wint_t) character));

        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
            {
                // Comparing both states also catches outline in a cell that should be empty, not
                // just missing cells.
                EXPECT_EQ (coversCell (upper, r, c), glyph.isLit (r, c)) << (char) character << " row " << r << " col " << c;
                EXPECT_EQ (coversCell (lower, r, c), glyph.isLit (r, c)) << "lower-case " << (char) character;
            }
    }

    // Cells sit at their own column: the full stop is the middle cell of the bottom row, on the baseline.
    const auto stop = outlineOf (*typeface, '.').getBounds();
    EXPECT_FLOAT_EQ (stop.getX(), cell);
    EXPECT_FLOAT_EQ (stop.getRight(), 2.0f * cell);
    EXPECT_FLOAT_EQ (stop.getBottom(), 0.0f);

    // The hash has no entry in the kit's table, so its bounds are checked instead: the full grid,
    // three cells wide and five above the baseline.
    const auto hash = outlineOf (*typeface, '#').getBounds();
    EXPECT_FLOAT_EQ (hash.getWidth(), 3.0f * cell);
    EXPECT_FLOAT_EQ (hash.getY(), -5.0f * cell);
}

// The listed characters only need some outline; the down arrowhead alone is sampled by cell.
TEST (PixelFont, fontOnlyCharactersHaveShapes)
{
    auto typeface = embeddedTypeface();
    ASSERT_NE (typeface, nullptr);

    // The preset bar's arrows and the punctuation the kit lacks.
    for (juce::juce_wchar c : { (juce::juce_wchar) 0x2039, (juce::juce_wchar) 0x203a, (juce::juce_wchar) 0x2304,
                                (juce::juce_wchar) ',', (juce::juce_wchar) ':', (juce::juce_wchar) '(',
                                (juce::juce_wchar) ')', (juce::juce_wchar) '&', (juce::juce_wchar) '!',
                                (juce::juce_wchar) '?', (juce::juce_wchar) '\'', (juce::juce_wchar) '#',
                                (juce::juce_wchar) '*', (juce::juce_wchar) '<', (juce::juce_wchar) '>' })
        EXPECT_FALSE (outlineOf (*typeface, c).isEmpty()) << (int) c;

    // Down arrowhead: 000 / 000 / 101 / 010 / 000.
    const auto arrow = outlineOf (*typeface, 0x2304);
    EXPECT_TRUE (coversCell (arrow, 2, 0) && coversCell (arrow, 2, 2) && coversCell (arrow, 3, 1));
    // The gap at row 2, column 1 tells the open arrowhead from a filled triangle.
    EXPECT_FALSE (coversCell (arrow, 2, 1) || coversCell (arrow, 0, 0) || coversCell (arrow, 4, 1));

    // A character the font does not map gets the empty fallback glyph.
    EXPECT_TRUE (outlineOf (*typeface, '~').isEmpty());
}
