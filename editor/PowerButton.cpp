/*
 * Draws a rocker switch tied to the bypass parameter, and a separate row of coloured squares. A
 * click never changes the switch's state directly: mouseDown only marks the press, and mouseUp
 * sends the opposite value to the parameter through the attachment. The attachment's callback then
 * updates the flag and repaints, so clicks and changes from the host take the same path. Painting
 * reads the two flags and works its geometry out from the current size.
 */
#include "editor/PowerButton.h"

#include "engine/Parameters.h"

namespace
{
    const juce::Colour markColour { 0xfff4f1ea };
    const juce::Colour faintMarkColour = markColour.withAlpha ((juce::uint8) 0x66);
    const juce::Colour frameColour { 0xff382a1c };
}

PowerButton::PowerButton (juce::AudioProcessorValueTreeState& apvts)
{
    // getParameter returns null for an unknown ID; the attachment then stays empty and clicks
    // change nothing.
    if (auto* parameter = apvts.getParameter (bypassParamId))
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value)
        {
            bypassed = value > 0.5f;
            repaint();
        });

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Bypass - toggle the whole FX chain on (I) / off (O)");

    // Runs the callback once with the current value; otherwise the switch would show "on" until
    // the parameter next changed.
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}

PowerButton::~PowerButton()
{
    attachment.reset();
}

void PowerButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PowerButton::mouseUp (const juce::MouseEvent& e)
{
    // Read before pressed is cleared. Dragging off the button before letting go cancels the click.
    const bool releasedInside = pressed && getLocalBounds().contains (e.getPosition());
    pressed = false;

    // The new state comes back through the attachment's callback.
    if (releasedInside && attachment != nullptr)
        attachment->setValueAsCompleteGesture (bypassed ? 0.0f : 1.0f);

    repaint();
}

void PowerButton::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (juce::Colour (0xff17140f));
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colour (0xff3a352c));
    g.fillRect (0, 0, w, 2);

    // Leaves four pixels on each side, clamped so that a size below 8 gives an empty rocker, not a
    // negative one.
    const int rw = juce::jmax (0, w - 8);
    const int rh = juce::jmax (0, h - 8);

    auto rocker = bypassed ? juce::Colour (0xff5a2a2b) : juce::Colour (0xffd21f26);
    if (pressed)
        rocker = rocker.darker (0.15f);

    g.setColour (juce::Colour (0xff0f0d0a));
    g.fillRect (3, 3, rw + 2, rh + 2);
    g.setColour (rocker);
    g.fillRect (4, 4, rw, rh);

    g.setColour (rocker.brighter (bypassed ? 0.25f : 0.5f));
    g.fillRect (4, 4, rw, 2);
    g.fillRect (4, 4, 2, rh);
    g.setColour (rocker.darker (0.4f));
    g.fillRect (4, rh + 2, rw, 2);

    // "I" lit while the chain runs, "O" lit while it is bypassed.
    const int barHeight = juce::jmax (8, h / 5);
    g.setColour (bypassed ? faintMarkColour : markColour);
    g.fillRect (w / 2 - 2, rh / 4 - barHeight / 2 + 4, 4, barHeight);

    const int d = juce::jmax (10, w / 2);
    const int ringX = w / 2 - d / 2;
    const int ringY = 3 * rh / 4 - d / 2 + 4;
    // The ring is a full disc with a smaller disc in the rocker's colour painted over it, so k is
    // its thickness: d = 20 gives k = 5 and a hole 10 across.
    const int k = juce::jmax (2, d / 4);
    g.setColour (bypassed ? markColour : faintMarkColour);
    g.fillEllipse (juce::Rectangle<int> (ringX, ringY, d, d).toFloat());
    g.setColour (rocker);
    g.fillEllipse (juce::Rectangle<int> (ringX + k, ringY + k, juce::jmax (0, d - 2 * k), juce::jmax (0, d - 2 * k))
                       .toFloat());
}

//==============================================================================
juce::Array<juce::Colour> getRainbowPalette()
{
    return { juce::Colour (0xffe5484d), juce::Colour (0xffe5a23a), juce::Colour (0xffe7d64b),
             juce::Colour (0xff5bc873), juce::Colour (0xff3fb6c9), juce::Colour (0xff4f7bf0),
             juce::Colour (0xff8a5cf0), juce::Colour (0xffd05ce0) };
}

void DotStrip::paint (juce::Graphics& g)
{
    const int y = (getHeight() - 13) / 2;
    const auto palette = getRainbowPalette();

    for (int i = 0; i < palette.size(); ++i)
    {
        // A step of 21 leaves 8 pixels between the 13-pixel squares, or 6 between their frames.
        const int x = 21 * i;
        const auto colour = palette.getReference (i);

        g.setColour (frameColour);
        g.fillRect (x - 1, y - 1, 15, 15);
        g.setColour (colour);
        g.fillRect (x, y, 13, 13);
        g.setColour (colour.brighter (0.4f));
        g.fillRect (x, y, 13, 2);
        g.fillRect (x, y, 2, 13);
    }
}
