/*
 * Draws buttons, combo boxes and rotary sliders from filled rectangles and supplies the pixel font
 * to the widgets that ask for one. The constructor loads the typeface once and sets the default
 * colours; the font getters all go through getPixelFont, which differs only in height from one
 * widget to the next. The drawing methods take their main colours from the widget itself, so a
 * colour set on one component overrides the default here. Components using this object must be
 * detached from it before it is destroyed.
 */
#include "editor/VelmoraLookAndFeel.h"

#include "editor/PixelKit.h"

#include <BinaryData.h>

// The typeface is built from font data compiled into the binary, so nothing has to be installed on
// the system. Should that give null, getPixelFont and getTypefaceForFont both fall back to a
// default face.
VelmoraLookAndFeel::VelmoraLookAndFeel()
    : pixelTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::KivoPixel_ttf,
                                                             (size_t) BinaryData::KivoPixel_ttfSize))
{
    // Zero alpha makes the outline around a slider's text box invisible.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, juce::Colour (0xffd7dce4));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff242529));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffd7dce4));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff35373d));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff8a93a2));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff242529));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffd7dce4));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff34363c));
}

VelmoraLookAndFeel::~VelmoraLookAndFeel()
{
    pixelTypeface = nullptr;
}

juce::Font VelmoraLookAndFeel::getPixelFont (float height) const
{
    const auto options = juce::FontOptions (juce::String(), "Regular", height);
    return pixelTypeface != nullptr ? juce::Font (options.withTypeface (pixelTypeface)) : juce::Font (options);
}

// The requested font's name and style are ignored while the pixel typeface exists, so text laid
// out through this look and feel gets the pixel face even where a component chose another font.
juce::Typeface::Ptr VelmoraLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return pixelTypeface != nullptr ? pixelTypeface : juce::LookAndFeel::getTypefaceForFont (font);
}

void VelmoraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The button's own face colour, whatever the toggle state: the on-colour is never used.
    const auto face = tintedFace (button.findColour (juce::TextButton::buttonColourId),
                                  shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted);
    drawBevelBox (g, { 0, 0, button.getWidth(), button.getHeight() }, face, bevelOutlineColour);
}

juce::Font VelmoraLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getPixelFont (15.0f);
}

juce::Font VelmoraLookAndFeel::getPopupMenuFont()
{
    return getPixelFont (17.0f);
}

void VelmoraLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    drawBevelBox (g, { 0, 0, width, height }, box.findColour (juce::ComboBox::backgroundColourId), bevelOutlineColour);

    // A two-row arrow pointing down, centred 12 pixels from the right edge.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    // For a box 100 wide and 30 high, the upper row covers x 84 to 92 from y 13 and the lower one
    // x 86 to 90 from y 15, both centred on x 88.
    g.fillRect (width - 16, height / 2 - 2, 8, 2);
    g.fillRect (width - 14, height / 2, 4, 2);
}

juce::Font VelmoraLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getPixelFont (14.0f);
}

void VelmoraLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text starts 10 pixels in and ends 18 before the right edge. The arrow begins 16 before
    // it, so the two stay 2 pixels apart.
    label.setBounds (10, 1, box.getWidth() - 28, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}

juce::Font VelmoraLookAndFeel::getLabelFont (juce::Label& label)
{
    // Keeps the height the label asked for and replaces only the face.
    return getPixelFont (label.getFont().getHeight());
}

void VelmoraLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                           juce::Slider& slider)
{
    constexpr int block = 4;

    // Leaves a margin of 4 pixels on each side. The lower limit of 0 stops a slider smaller than 8
    // pixels from getting a negative radius; with radius 0 neither loop below draws anything.
    const float usableW = (float) juce::jmax (0, width - 8);
    const float usableH = (float) juce::jmax (0, height - 8);
    const float radius = juce::jmin (usableW, usableH) * 0.5f;
    const float cx = (float) x + 4.0f + usableW * 0.5f;
    const float cy = (float) y + 4.0f + usableH * 0.5f;

    // Angle 0 points straight up and grows clockwise.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // An ARGB value of 0 counts as no colour chosen, since such a pointer would be invisible.
    auto pointer = slider.findColour (juce::Slider::rotarySliderFillColourId);
    if (pointer.getARGB() == 0)
        pointer = juce::Colour (knobPointerFallbackArgb);

    // The blocks are placed from rounded values so that they fall on whole pixels, while the
    // distances below use the unrounded centre and radius.
    const int icx = juce::roundToInt (cx), icy = juce::roundToInt (cy), iR = juce::roundToInt (radius);

    // The disc: rim, then a bevel ring lit above the centre line and shaded below, then the face.
    for (int py = icy - iR; py < icy + iR; py += block)
    {
        for (int px = icx - iR; px < icx + iR; px += block)
        {
            // Distance is measured from the middle of the 4 pixel block, hence the 2, and decides
            // the colour of the whole block.
            const float dx = (float) px + 2.0f - cx;
            const float dy = (float) py + 2.0f - cy;
            const float d = std::sqrt (dx * dx + dy * dy);

            if (d > radius)
                continue;

            juce::uint32 colour = knobFaceArgb;
            // With radius 20, blocks beyond 16 and up to 20 form the rim, those beyond 12 and up
            // to 16 the bevel, and the rest the face. The order matters, because the bevel tests
            // would also match the rim. A bevel block exactly on the centre line keeps the face
            // colour.
            if (d > radius - 4.0f)
                colour = bevelOutlineColour.getARGB();
            else if (d > radius - 8.0f && dy < 0.0f)
                colour = knobUpperBevelArgb;
            else if (d > radius - 8.0f && dy > 0.0f)
                colour = knobLowerBevelArgb;

            g.setColour (juce::Colour (colour));
            g.fillRect (px, py, block, block);
        }
    }

    // The pointer is drawn after the disc, which would otherwise cover it.
    g.setColour (pointer);
    // Steps outward one block at a time and stops short of the edge: radius 20 gives 4, 8, 12 and
    // 16. The cosine is subtracted because y grows downward, so angle 0 leads up from the centre.
    for (int i = block; i < iR - 2; i += block)
        g.fillRect (juce::roundToInt (cx + (float) i * std::sin (angle)) - 1,
                    juce::roundToInt (cy - (float) i * std::cos (angle)) - 1, block, block);
}
