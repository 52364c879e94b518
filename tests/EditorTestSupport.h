#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Helpers for headless editor tests: draw into an image and read its pixels, build mouse events.
namespace editortest
{
    inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            draw (g);
        }
        return image;
    }

    inline juce::Image paintComponent (juce::Component& component)
    {
        return render (component.getWidth(), component.getHeight(),
                       [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
    }

    inline juce::uint32 argbAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getARGB();
    }

    // The smallest rectangle holding every pixel that is not fully transparent (empty when there is none).
    inline juce::Rectangle<int> litBounds (const juce::Image& image)
    {
        juce::Rectangle<int> bounds;
        bool any = false;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    bounds = any ? bounds.getUnion (pixel) : pixel;
                    any = true;
                }

        return bounds;
    }

    // The smallest rectangle holding every pixel where two paints of one size differ.
    inline juce::Rectangle<int> changedBounds (const juce::Image& before, const juce::Image& after)
    {
        juce::Image diff (juce::Image::ARGB, after.getWidth(), after.getHeight(), true);
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (after.getPixelAt (x, y) != before.getPixelAt (x, y))
                    diff.setPixelAt (x, y, juce::Colours::white);

        return litBounds (diff);
    }

    inline bool isBlank (const juce::Image& image)
    {
        return litBounds (image).isEmpty();
    }

    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // True when every pixel of the rectangle has exactly this colour.
    inline bool filledWith (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (argbAt (image, x, y) != argb)
                    return false;

        return true;
    }

    // A left-button mouse event on the component, pressed at down and now at position.
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> down,
                                        juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, down, now, 1, position != down);
    }

    // Press at down, drag through each point in turn, release at the last one (or at down).
    inline void pressDragRelease (juce::Component& component, juce::Point<float> down,
                                  std::initializer_list<juce::Point<float>> path)
    {
        component.mouseDown (mouseEvent (component, down, down));
        auto last = down;
        for (auto p : path)
        {
            component.mouseDrag (mouseEvent (component, down, p));
            last = p;
        }
        component.mouseUp (mouseEvent (component, down, last));
    }
}
