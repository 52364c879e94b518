#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// The animated pixel picture of a module type, drawn as square blocks centred in the component. The module
// column writes the type, colour and the two levels; the icon's own timer advances its animation clock and
// repaints the picture only when something it is drawn from has changed since the last tick's repaint.
class Module3DIcon : public juce::Component,
                     public juce::Timer
{
public:
    Module3DIcon() = default;
    ~Module3DIcon() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    using Palette = std::map<juce::juce_wchar, juce::Colour>;

    // Draws block (c0 + j, r0 + i) for every character j of row i that the palette names.
    void drawSprite (juce::Graphics&, const juce::StringArray& rows, const Palette& palette, int c0, int r0) const;

    // Draws block (c, r): the square of the block size whose top-left corner is c, r blocks from the centre.
    void drawBlock (juce::Graphics&, int c, int r, juce::Colour) const;

    int moduleType = 0;                      // 1 to 16 draws that module's picture; anything else draws nothing
    juce::Colour colour { 0xffa14bd6 };      // the module's colour
    int frame = 0;                           // whole part of the phase
    float phase = 0.0f;                      // animation clock
    float levelA = 0.5f;                     // the module's amount, 0 to 1: shapes and clock speed
    float levelB = 0.5f;                     // the module's first parameter, 0 to 1: shapes only

    static constexpr int timerIntervalMs = 41;

private:
    struct Shades { juce::Colour base, dark, light; };

    // Everything the picture is drawn from, besides the component's size.
    struct Look
    {
        int moduleType, frame;
        juce::Colour colour;
        float levelA, levelB;

        bool operator== (const Look&) const;
    };

    Look getLook() const;

    void drawDrive (juce::Graphics&) const;
    void drawTremolo (juce::Graphics&, const Shades&) const;
    void drawDigital (juce::Graphics&, const Shades&) const;
    void drawTape (juce::Graphics&) const;
    void drawFilter (juce::Graphics&, const Shades&) const;
    void drawDelay (juce::Graphics&, const Shades&) const;
    void drawReverb (juce::Graphics&, const Shades&) const;
    void drawReverse (juce::Graphics&, const Shades&) const;
    void drawGalaxy (juce::Graphics&, const Shades&) const;
    void drawChorus (juce::Graphics&, const Shades&) const;
    void drawEq (juce::Graphics&, const Shades&) const;
    void drawWah (juce::Graphics&, const Shades&) const;
    void drawPhaser (juce::Graphics&, const Shades&) const;
    void drawHalfTime (juce::Graphics&, const Shades&) const;
    void drawExciter (juce::Graphics&, const Shades&) const;
    void drawBoomBap (juce::Graphics&, const Shades&) const;

    // Block geometry of the current paint.
    int blockSize = 3, originX = 0, originY = 0;

    // What the timer last repainted.
    Look lookShown { getLook() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module3DIcon)
};
