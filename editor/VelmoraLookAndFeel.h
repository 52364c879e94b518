#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/FontCompat.h"

// The editor's pixel-art look for the framework's stock widgets: bevel-box buttons and combo boxes, a knob
// of 4 x 4 blocks, a small dark scheme for menus and lists, and the embedded pixel font for all their text.
class VelmoraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelmoraLookAndFeel();
    ~VelmoraLookAndFeel() override;

    // The pixel font at the given height, or the default face when the embedded font could not be loaded.
    juce::Font getPixelFont (float height) const;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The typeface made from the embedded font at construction; null if that failed.
    juce::Typeface::Ptr pixelTypeface;

    static constexpr juce::uint32 knobFaceArgb = 0xffece6d6;
    static constexpr juce::uint32 knobUpperBevelArgb = 0xffede8d9;
    static constexpr juce::uint32 knobLowerBevelArgb = 0xffd2cdbf;
    static constexpr juce::uint32 knobPointerFallbackArgb = 0xffa14bd6;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraLookAndFeel)
};
