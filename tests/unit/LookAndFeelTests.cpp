/*
 * Checks the look-and-feel by calling its drawing and font methods directly and inspecting the
 * results. Drawing goes into an off-screen image, whose pixels are then compared with exact
 * colours at fixed coordinates, so a change in geometry, rounding or palette shows up here. The
 * fixture gives each test its own look-and-feel and slider, which lets a test change colours or
 * drop the typeface without affecting the others.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "editor/PixelKit.h"
#include "editor/VelmoraLookAndFeel.h"

using namespace editortest;

namespace
{
    // Angles run clockwise from the top, so the knob sweeps 288 degrees and position 0.5 falls on
    // 2 pi, straight up.
    constexpr float arcStart = 1.2f * juce::MathConstants<float>::pi;
    constexpr float arcEnd = 2.8f * juce::MathConstants<float>::pi;
    constexpr juce::uint32 pointerArgb = 0xff2060c0;
    constexpr juce::uint32 rim = 0xff463c32, upper = 0xffede8d9, lower = 0xffd2cdbf, face = 0xffece6d6;

    // The slider only supplies the pointer colour; knob passes the position and size as arguments,
    // so the slider's own value and bounds play no part.
    struct LookAndFeelTest : public ::testing::Test
    {
        LookAndFeelTest() { slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (pointerArgb)); }

        juce::Image knob (int size, float position)
        {
            return render (size, size, [&] (juce::Graphics& g)
                           { lf.drawRotarySlider (g, 0, 0, size, size, position, arcStart, arcEnd, slider); });
        }

        VelmoraLookAndFeel lf;
        juce::Slider slider;
    };

    // True only if all 16 pixels of the 4 x 4 block with its top left at (x, y) have the pointer
    // colour.
    bool hasPointerBlock (const juce::Image& image, int x, int y)
    {
        return filledWith (image, { x, y, 4, 4 }, pointerArgb);
    }

    // Counting over the whole image catches stray pointer pixels that checks at known places would
    // miss.
    int countPixels (const juce::Image& image, juce::uint32 argb)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += argbAt (image, x, y) == argb ? 1 : 0;
        return n;
    }
}

TEST_F (LookAndFeelTest, knobDiscHasRimBevelAndFaceBlocks)
{
    // An invisible pointer (transparent, but not zero) leaves the disc alone.
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x00ff0000));

    // 38 x 38: R = 15, centre (19, 19); block rows and columns start at 4, block centres at 6, 10, ...
    const auto image = knob (38, 0.5f);
    // The distance of a block's centre from (19, 19) decides its ring. Here (6, 6) is 18.4 away,
    // beyond R = 15. Centres about 13 away are rim, those at 10.3 and 7.1 are bevel, and the one
    // at 5.1 is face.
    EXPECT_TRUE (filledWith (image, { 4, 4, 4, 4 }, 0));            // corner block lies outside the disc
    EXPECT_TRUE (filledWith (image, { 16, 4, 4, 4 }, rim));          // top of the disc
    EXPECT_TRUE (filledWith (image, { 4, 16, 4, 4 }, rim));          // left edge
    EXPECT_TRUE (filledWith (image, { 12, 8, 4, 4 }, upper));        // bevel above the centre line
    EXPECT_TRUE (filledWith (image, { 16, 24, 4, 4 }, lower));       // bevel below it
    EXPECT_TRUE (filledWith (image, { 12, 16, 4, 4 }, face));
    EXPECT_TRUE (filledWith (image, { 32, 16, 4, 4 }, 0)) << "block centre 15.03 from the centre: outside";
    // Seven columns and seven rows of 4 pixels, starting at 4, give the 28 x 28 area.
    EXPECT_EQ (litBounds (image), juce::Rectangle<int> (4, 4, 28, 28));

    // 36 x 36 (R = 14) has block centres on its centre line, where the bevel ring is face-coloured.
    const auto even = knob (36, 0.5f);
    // The centre is now (18, 18), so the row starting at y = 16 has its block centres exactly on
    // the centre line. The blocks at x = 8 show the bevel turning from upper to face to lower as y
    // passes it.
    EXPECT_TRUE (filledWith (even, { 4, 16, 4, 4 }, rim));
    EXPECT_TRUE (filledWith (even, { 8, 12, 4, 4 }, upper));
    EXPECT_TRUE (filledWith (even, { 8, 16, 4, 4 }, face));
    EXPECT_TRUE (filledWith (even, { 8, 20, 4, 4 }, lower));
}

TEST_F (LookAndFeelTest, knobPointerFollowsThePosition)
{
    // Three pointer blocks at distances 4, 8 and 12 from the centre (19, 19).
    const auto down = knob (38, 0.0f), middle = knob (38, 0.5f), up = knob (38, 1.0f);

    // A block's top left is its pointer point minus 1, rounded. At position 0 and distance 4 the
    // point is about (16.65, 22.24), which gives (16, 21).
    EXPECT_TRUE (hasPointerBlock (middle, 18, 14) && hasPointerBlock (middle, 18, 10) && hasPointerBlock (middle, 18, 6));
    EXPECT_TRUE (hasPointerBlock (down, 16, 21) && hasPointerBlock (down, 13, 24) && hasPointerBlock (down, 11, 28))
        << "position 0 points to the lower left";
    EXPECT_TRUE (hasPointerBlock (up, 20, 21) && hasPointerBlock (up, 23, 24) && hasPointerBlock (up, 25, 28))
        << "position 1 points to the lower right";

    // Nothing else is pointer-coloured (at 0 and 1 two of the blocks share a corner pixel).
    EXPECT_EQ (countPixels (middle, pointerArgb), 3 * 16);
    // The first block covers x 16 to 19 and y 21 to 24, the second x 13 to 16 and y 24 to 27. They
    // overlap at (16, 24), so 47 pixels remain instead of 48.
    EXPECT_EQ (countPixels (down, pointerArgb), 3 * 16 - 1);
    EXPECT_EQ (countPixels (up, pointerArgb), 3 * 16 - 1);

    // 58 x 58 has five pointer blocks; 14 x 14 (iR = 3) has none.
    EXPECT_EQ (countPixels (knob (58, 0.5f), pointerArgb), 5 * 16);
    // At this size a knob is still drawn, but there is no room for even the first pointer block.
    EXPECT_EQ (countPixels (knob (14, 0.5f), pointerArgb), 0);
}

TEST_F (LookAndFeelTest, knobPointerFallsBackToPurpleOnlyForZero)
{
    // Only the all-zero colour counts as unset, so the test is on the whole ARGB value and not on
    // its alpha.
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x00000000));
    EXPECT_TRUE (filledWith (knob (38, 0.5f), { 18, 6, 4, 4 }, 0xffa14bd6));

    // A transparent colour with other bits set is used as it is: the pointer vanishes into the disc.
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x00ff0000));
    const auto image = knob (38, 0.5f);
    // Both sampled pixels lie inside pointer blocks of the upright position, so disc colours there
    // prove that nothing was painted over them.
    EXPECT_EQ (argbAt (image, 19, 7), rim);
    EXPECT_EQ (argbAt (image, 19, 11), upper);
}

TEST_F (LookAndFeelTest, knobEightPixelsOrSmallerDrawsNothing)
{
    // The radius is half the size minus 4, so it reaches zero at 8.
    for (int size : { 0, 5, 8 })
        EXPECT_TRUE (isBlank (knob (size, 0.5f))) << size;

    // Offsets move the whole knob.
    const auto moved = render (50, 50, [&] (juce::Graphics& g)
                               { lf.drawRotarySlider (g, 10, 6, 38, 38, 0.5f, arcStart, arcEnd, slider); });
    // The unshifted disc starts at (4, 4); adding the offset (10, 6) gives (14, 10) with the same
    // size.
    EXPECT_EQ (litBounds (moved), juce::Rectangle<int> (14, 10, 28, 28));
}

TEST_F (LookAndFeelTest, buttonBackgroundIsABevelBoxInTheButtonsOwnColour)
{
    juce::TextButton button;
    button.setSize (40, 20);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffdcd5c9));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));

    // Green is passed as the background argument and must not appear: the fill comes from the
    // button's own colour.
    auto background = [&] (bool highlighted, bool down)
    {
        return render (40, 20, [&] (juce::Graphics& g)
                       { lf.drawButtonBackground (g, button, juce::Colours::green, highlighted, down); });
    };

    const juce::Colour colour (0xffdcd5c9);
    EXPECT_EQ (argbAt (background (false, false), 20, 10), colour.getARGB());
    EXPECT_EQ (argbAt (background (true, false), 20, 10), colour.brighter (0.1f).getARGB());
    // With both flags set, the pressed look wins over the highlight.
    EXPECT_EQ (argbAt (background (true, true), 20, 10), colour.darker (0.12f).getARGB());
    EXPECT_EQ (argbAt (background (false, false), 0, 0), rim);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (argbAt (background (false, false), 20, 10), colour.getARGB()) << "the on-colour is never used";
}

TEST_F (LookAndFeelTest, comboBoxIsABevelBoxWithATwoBarArrow)
{
    juce::ComboBox box;
    box.setSize (100, 22);
    // Attaching the look-and-feel lets the box find the scheme colours for anything it does not
    // set itself.
    box.setLookAndFeel (&lf);
    auto draw = [&] (bool down)
    {
        return render (100, 22, [&] (juce::Graphics& g) { lf.drawComboBox (g, 100, 22, down, 0, 0, 100, 22, box); });
    };

    const auto image = draw (false);
    EXPECT_EQ (argbAt (image, 50, 11), 0xff242529u);
    // The arrow is an 8-pixel bar over a 4-pixel bar, both centred on x = 88, which is 12 from the
    // right edge. Pixel (85, 11) lies beside the lower bar and must stay background.
    EXPECT_TRUE (filledWith (image, { 84, 9, 8, 2 }, 0xff8a93a2));
    EXPECT_TRUE (filledWith (image, { 86, 11, 4, 2 }, 0xff8a93a2));
    EXPECT_EQ (argbAt (image, 85, 11), 0xff242529u);
    EXPECT_TRUE (samePixels (image, draw (true))) << "no pressed state";

    // A box's own colours win over the scheme.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffd8d1c1));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff463c32));
    const auto own = draw (false);
    EXPECT_EQ (argbAt (own, 50, 11), 0xffd8d1c1u);
    EXPECT_EQ (argbAt (own, 86, 11), 0xff463c32u);
    // Detaches the box so that it holds no link to the fixture's object when the test ends.
    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, comboBoxTextIsPlacedLeftInThePixelFont)
{
    juce::ComboBox box;
    box.setSize (108, 22);
    juce::Label label;
    // Starts from a different justification, so the centredLeft found below must come from the
    // call.
    label.setJustificationType (juce::Justification::centred);

    lf.positionComboBoxText (box, label);
    // Leaves 10 pixels on the left, 18 on the right for the arrow and 1 above and below: 108 - 28
    // = 80 wide, 22 - 2 = 20 high.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 1, 80, 20));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
    EXPECT_EQ (label.getFont().getTypefacePtr(), lf.pixelTypeface);
}

TEST_F (LookAndFeelTest, schemeColours)
{
    const std::pair<int, juce::uint32> expected[] {
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Label::textColourId, 0xffd7dce4 },
        { juce::ComboBox::backgroundColourId, 0xff242529 },
        { juce::ComboBox::textColourId, 0xffd7dce4 },
        { juce::ComboBox::outlineColourId, 0xff35373d },
        { juce::ComboBox::arrowColourId, 0xff8a93a2 },
        { juce::PopupMenu::backgroundColourId, 0xff242529 },
        { juce::PopupMenu::textColourId, 0xffd7dce4 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff34363c },
    };
    for (const auto& [id, argb] : expected)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST_F (LookAndFeelTest, everyFontIsThePixelFontAtItsHeight)
{
    ASSERT_NE (lf.pixelTypeface, nullptr);

    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    // An unusual height, so getLabelFont passes only if it keeps the label's own size while
    // replacing the face.
    label.setFont (juce::Font (30.0f).withPointHeight (12.0f));

    const std::pair<juce::Font, float> fonts[] {
        { lf.getPixelFont (21.0f), 21.0f },
        { lf.getTextButtonFont (button, 40), 15.0f },
        { lf.getPopupMenuFont(), 17.0f },
        { lf.getComboBoxFont (box), 14.0f },
        { lf.getLabelFont (label), label.getFont().getHeight() },
    };
    for (const auto& [font, height] : fonts)
    {
        EXPECT_EQ (font.getTypefacePtr(), lf.pixelTypeface);
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.getTypefaceStyle(), "Regular");
    }

    // Four cells per character: 500 of the 850 units of height.
    EXPECT_NEAR (lf.getPopupMenuFont().getStringWidthFloat ("SAVE"), 4.0f * 17.0f * 500.0f / 850.0f, 1.0e-3f);

    // Any font asked of this look-and-feel resolves to the pixel typeface.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Serif", 12.0f, juce::Font::bold)), lf.pixelTypeface);
}

TEST_F (LookAndFeelTest, withoutTheEmbeddedFontEverythingFallsBackToTheDefaultFace)
{
    // Nulling the member stands for a missing embedded font; the fonts must keep the requested
    // height and change only their face.
    lf.pixelTypeface = nullptr;

    const auto font = lf.getPixelFont (15.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (font.getTypefaceStyle(), "Regular");

    const juce::Font asked ("Serif", 12.0f, juce::Font::plain);
    juce::LookAndFeel_V4 base;
    const auto fallback = lf.getTypefaceForFont (asked);
    const auto expected = base.getTypefaceForFont (asked);
    ASSERT_NE (fallback, nullptr);
    // Compares names, since two look-and-feels need not return the same typeface object.
    EXPECT_EQ (fallback->getName(), expected->getName());
}
