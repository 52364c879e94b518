/*
 * Draws two handles on a pixel track and turns mouse drags into changes of two parameters. A press
 * ends a leftover gesture, picks the nearer handle and opens a gesture; drags send values through
 * that handle's attachment, and the release closes it. The mouse code does not store lo and hi
 * itself: the new value comes back through the attachment's callback, which sets the field and
 * repaints, so host changes and drags take the same path. activeHandle ties these steps together,
 * and paint highlights the handle it names.
 */
#include "editor/CutBar.h"

#include "editor/PixelKit.h"
#include "engine/Parameters.h"

namespace
{
    constexpr int trackInset = 14;
    constexpr int lowHandle = 0, highHandle = 1, noHandle = -1;

    const juce::Colour outlineColour { 0xff382a1c };
    const juce::Colour wellColour { 0xff2b2620 };
    const juce::Colour litBarColour { 0xff9fb6d8 };
    const juce::Colour litCapColour { 0xffd6e2f2 };
    const juce::Colour darkBarColour { 0xff4a4640 };
    const juce::Colour handleColour { 0xffdcd5c9 };

    // The track's length in pixels; zero or less when the bar is too narrow to hold a track.
    int trackLength (int width)
    {
        return width - 2 * trackInset;
    }

    int positionOnTrack (int length, float value)
    {
        return juce::roundToInt ((float) length * value) + trackInset;
    }

    std::unique_ptr<juce::ParameterAttachment> attachTo (juce::AudioProcessorValueTreeState& apvts,
                                                         const juce::String& id, std::function<void (float)> onChange)
    {
        if (auto* parameter = apvts.getParameter (id))
            return std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onChange));
        return nullptr;
    }

    // The fixed height of the decorative bar at x: a falling slope with a hashed jitter of 0.7 .. 1.3.
    int decorativeBarHeight (int x, int length, juce::uint32 seed)
    {
        const juce::uint32 t = (seed ^ (seed >> 13)) * 0x4bf19f61u;
        const float jitter = (float) ((t ^ (t >> 16)) & 0xffffu) / 65535.0f * 0.6f + 0.7f;
        // paint keeps x at or below length + 11, so the base of the power stays positive; a
        // negative one would give NaN.
        const float slope = std::pow (1.0f - (float) (x - trackInset) / (float) length, 0.45f);
        // With slope and jitter both 1 this is 0.9, giving 12 pixels; as the slope nears 0 it
        // falls towards 0.26, giving 3.
        const float u = juce::jlimit (0.14f, 1.0f, slope * 0.64f * jitter + 0.26f);
        return juce::jmax (2, juce::roundToInt (u * 13.0f));
    }
}

CutBar::CutBar (juce::AudioProcessorValueTreeState& apvts)
{
    // The value arrives in the parameter's own range and is used as a fraction of the track, so
    // the code relies on that range being 0..1.
    loAttachment = attachTo (apvts, cutLowParamId, [this] (float value) { lo = value; repaint(); });
    hiAttachment = attachTo (apvts, cutHighParamId, [this] (float value) { hi = value; repaint(); });

    for (auto* attachment : { loAttachment.get(), hiAttachment.get() })
        if (attachment != nullptr)
            attachment->sendInitialUpdate();
}

CutBar::~CutBar()
{
    // Torn down mid-drag (the editor closed before the release): the host still gets the gesture's end.
    endActiveGesture();
    // Released after the gesture's end, which still needs these pointers.
    hiAttachment.reset();
    loAttachment.reset();
}

juce::ParameterAttachment* CutBar::attachmentFor (int handle) const
{
    if (handle == lowHandle)
        return loAttachment.get();
    if (handle == highHandle)
        return hiAttachment.get();
    return nullptr;
}

void CutBar::endActiveGesture()
{
    if (auto* attachment = attachmentFor (activeHandle))
        attachment->endGesture();
    activeHandle = noHandle;
}

void CutBar::mouseDown (const juce::MouseEvent& e)
{
    // A press without the release of the one before must not leave that gesture open.
    endActiveGesture();

    const int length = trackLength (getWidth());
    if (length <= 0)
        return;

    const float x = e.position.x;
    const int loX = positionOnTrack (length, lo);
    const int hiX = positionOnTrack (length, hi);
    // A tie goes to the low handle: with the handles at 71 and 243, a press at 157 is 86 from
    // both.
    const int handle = std::abs (x - (float) hiX) < std::abs (x - (float) loX) ? highHandle : lowHandle;

    auto* attachment = attachmentFor (handle);
    if (attachment == nullptr)
        return;

    activeHandle = handle;
    attachment->beginGesture();
    setValueFromMouse (e);
    repaint();
}

void CutBar::mouseDrag (const juce::MouseEvent& e)
{
    setValueFromMouse (e);
}

void CutBar::mouseUp (const juce::MouseEvent&)
{
    endActiveGesture();
    repaint();
}

void CutBar::setValueFromMouse (const juce::MouseEvent& e)
{
    const int length = trackLength (getWidth());
    auto* attachment = attachmentFor (activeHandle);

    if (length <= 0 || attachment == nullptr)
        return;

    const float v = juce::jlimit (0.0f, 1.0f, (e.position.x - (float) trackInset) / (float) length);
    // A handle stops short of the other instead of pushing it: with hi at 0.5, a low drag to 0.7
    // is held at 0.44.
    const float held = activeHandle == lowHandle ? juce::jmin (hi - minimumGap, v)
                                                 : juce::jmax (lo + minimumGap, v);
    // The gap can lead out of the range: with hi at 0.03 the low limit is -0.03, which is sent as
    // 0.
    attachment->setValueAsPartOfGesture (juce::jlimit (0.0f, 1.0f, held));
}

void CutBar::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int length = trackLength (w);
    const int loX = positionOnTrack (length, lo);
    const int hiX = positionOnTrack (length, hi);

    g.setColour (outlineColour);
    g.fillRect (12, 11, juce::jmax (0, w - 24), 19);
    g.setColour (wellColour);
    g.fillRect (trackInset, 13, juce::jmax (0, length), 15);

    // The skyline is the same at every paint; only which bars are lit follows the handles.
    juce::uint32 seed = 0x81af14c1u;
    // Stops while the bar's four pixels still fit in the well. A track under 6 pixels gets no
    // bars, so the slope is not divided by a zero length.
    for (int x = 17; x + 2 <= length + 13; x += 6)
    {
        const int b = decorativeBarHeight (x, length, seed);
        const bool lit = loX <= x && x <= hiX;

        g.setColour (lit ? litBarColour : darkBarColour);
        g.fillRect (x - 2, 27 - b, 4, b);

        if (lit)
        {
            g.setColour (litCapColour);
            g.fillRect (x - 2, 27 - b, 4, 2);
        }

        // Stepped for dark bars too, so a bar's height does not depend on the handles.
        seed -= 0x4ab325dau;
    }

    g.setColour (outlineColour.withAlpha (0.85f));
    g.fillRect (loX - 1, 13, 2, 15);
    g.fillRect (hiX - 1, 13, 2, 15);

    drawHandle (g, hiX, 12, true, handleColour, activeHandle == highHandle);
    drawHandle (g, loX, 28, false, handleColour, activeHandle == lowHandle);

    drawPixelTextCentred (g, 0, w, getHeight() - 9, "CUT", 2, outlineColour);
}

// y is the row of the tip; the rows widen away from it, from 1 to 13 pixels, going upwards when
// the handle points down.
void CutBar::drawHandle (juce::Graphics& g, int x, int y, bool pointingDown, juce::Colour fill,
                         bool highlighted) const
{
    if (highlighted)
        fill = fill.brighter (0.3f);

    const int direction = pointingDown ? -1 : 1;

    // Seven rows from the tip to the base, each outlined at both ends.
    for (int k = 0; k < 7; ++k)
    {
        const int width = 1 + 2 * k;
        const int left = x - width / 2;
        const int rowY = y + direction * k;

        g.setColour (outlineColour);
        g.fillRect (left - 1, rowY, 1, 1);
        g.fillRect (left + width, rowY, 1, 1);
        g.setColour (fill);
        g.fillRect (left, rowY, width, 1);
    }

    g.setColour (outlineColour);
    g.fillRect (x - 6, y + direction * 7, 13, 1);
    g.fillRect (x, y - direction, 1, 1);

    // Drawn last, over the widest row, as a light edge.
    g.setColour (fill.brighter (0.6f));
    g.fillRect (x - 6, y + direction * 6, 13, 1);
}
