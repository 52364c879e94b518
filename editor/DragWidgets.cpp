#include "editor/DragWidgets.h"

#include "editor/PixelKit.h"

namespace
{
    bool movedFarEnough (const juce::MouseEvent& e)
    {
        return e.getDistanceFromDragStart() >= moduleDragThreshold;
    }
}

void startModuleDrag (juce::Component* column)
{
    if (column == nullptr)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (column);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // The image lives inside the container, drawn through the same transform as the column: at the
    // column's size on screen, whatever the editor's scale, and held at the point where the column was
    // grabbed. (Without an offset the framework centres the image on the pointer; in a window of its own
    // the image would be drawn at canvas size, and the framework clamps the offset to the scaled image
    // before converting it from column coordinates, which shifts grabs near the right or bottom edge.)
    const auto pressed = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownPosition();
    const auto imageOffset = -column->getLocalPoint (nullptr, pressed).roundToInt();

    container->startDragging (moduleReorderDescription, column,
                              juce::ScaledImage (createModuleDragImage (*column), 1.0), false, &imageOffset);
}

juce::Image createModuleDragImage (juce::Component& column)
{
    const auto snapshot = column.createComponentSnapshot (column.getLocalBounds(), true, 1.0f);
    const int sw = snapshot.isValid() ? snapshot.getWidth() : 0;
    const int sh = snapshot.isValid() ? snapshot.getHeight() : 0;

    juce::Image image (juce::Image::ARGB, sw + 8, sh + 10, true);
    juce::Graphics g (image);

    g.setColour (juce::Colour (0x55000000));
    g.fillRect (6, 9, sw, sh);

    // Images are drawn at the current colour's opacity: draw the snapshot fully opaque.
    g.setOpacity (1.0f);
    g.drawImageAt (snapshot, 0, 0);

    g.setColour (juce::Colour (0xfff6d98a));
    g.drawRect (0, 0, sw, sh, 1);
    g.drawRect (1, 1, juce::jmax (0, sw - 2), juce::jmax (0, sh - 2), 1);
    return image;
}

//==============================================================================
void DragKnob::mouseDown (const juce::MouseEvent& e)
{
    axisDecided = false;
    draggingColumn = false;
    juce::Slider::mouseDown (e);
}

void DragKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! axisDecided)
    {
        const int dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
        const int dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);

        if (std::abs (dx) >= moduleDragThreshold || std::abs (dy) >= moduleDragThreshold)
        {
            axisDecided = true;
            draggingColumn = std::abs (dx) > std::abs (dy);

            if (draggingColumn)
            {
                // The knob lets go here: the slider's release closes the parameter's change gesture,
                // which would otherwise stay open in the host for the whole drag and after it.
                juce::Slider::mouseUp (e);
                startModuleDrag (getParentComponent());
                return;
            }
        }
    }

    if (axisDecided && draggingColumn)
        return;

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void DragKnob::mouseUp (const juce::MouseEvent& e)
{
    if (! draggingColumn)
        juce::Slider::mouseUp (e);

    axisDecided = false;
    draggingColumn = false;
}

//==============================================================================
void DragButton::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    juce::TextButton::mouseDown (e);
}

void DragButton::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted)
        return;

    if (movedFarEnough (e))
    {
        dragStarted = true;
        startModuleDrag (getParentComponent());
        return;
    }

    juce::TextButton::mouseDrag (e);
}

void DragButton::mouseUp (const juce::MouseEvent& e)
{
    // A press that became a column drag never clicks, so it never removes the module.
    if (! dragStarted)
        juce::TextButton::mouseUp (e);

    dragStarted = false;
}

void DragButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const int w = getWidth(), h = getHeight();
    const auto face = tintedFace (findColour (juce::TextButton::buttonColourId),
                                  shouldDrawButtonAsDown, shouldDrawButtonAsHighlighted);
    drawBevelBox (g, { 0, 0, w, h }, face, bevelOutlineColour);

    // A cross of 2 x 2 squares inside the 5-pixel margin: one falling stroke, one rising.
    const int crossW = juce::jmax (w - 10, 0), crossH = juce::jmax (h - 10, 0);
    const int steps = juce::jmin (crossW, crossH);
    if (steps == 0)
        return;

    const int divisor = juce::jmax (steps - 1, 1);
    g.setColour (findColour (juce::TextButton::textColourOffId));

    for (int k = 0; k < steps; ++k)
    {
        const int a = k * (crossW - 2) / divisor;
        const int b = k * (crossH - 2) / divisor;
        g.fillRect (5 + a, 5 + b, 2, 2);
        g.fillRect (crossW + 3 - a, 5 + b, 2, 2);
    }
}

//==============================================================================
void DragCombo::mouseDown (const juce::MouseEvent&)
{
    // The list does not open on the press: the press may still become a column drag.
    dragStarted = false;
}

void DragCombo::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragStarted && movedFarEnough (e))
    {
        dragStarted = true;
        startModuleDrag (getParentComponent());
    }
}

void DragCombo::mouseUp (const juce::MouseEvent&)
{
    if (! dragStarted)
        showPopup();

    dragStarted = false;
}

//==============================================================================
void MuteToggle::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();
    drawBevelBox (g, { 0, 0, w, h }, juce::Colour (0xffcfc7b8), bevelOutlineColour);

    const int slotW = juce::jmax (w - 8, 0), slotH = juce::jmax (h - 6, 0);
    g.setColour (juce::Colour (0xff5b5348));
    g.fillRect (4, 3, slotW, slotH);

    const int leverH = slotH / 2;
    if (getToggleState())
    {
        g.setColour (juce::Colour (0xff8a8378));
        g.fillRect (4, slotH - leverH + 3, slotW, leverH);
    }
    else
    {
        g.setColour (litColour);
        g.fillRect (4, 3, slotW, leverH);
    }
}
