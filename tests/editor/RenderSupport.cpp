/*
 * Implements the headless test helpers. They paint a component onto an image filled with a chosen
 * colour, build a synthetic mouse event at a component's centre, and write an image as PNG next to
 * the test executable. Two per-pixel measures used by the pixel checks complete the set.
 */
#include "RenderSupport.h"

#include <cstdlib>

namespace renderSupport
{
    juce::Image renderOver (juce::Component& component, juce::Colour background)
    {
        // The image is created uncleared, but the fill on the next lines covers every pixel before
        // the component paints.
        juce::Image image (juce::Image::RGB, component.getWidth(), component.getHeight(), false);
        juce::Graphics g (image);
        g.fillAll (background);
        // Passing false makes the component's own alpha level apply instead of being ignored.
        component.paintEntireComponent (g, false);
        return image;
    }

    juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys modifiers)
    {
        const auto position = component.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();

        // The event position and the mouse-down position are the same point, and the event time
        // equals the mouse-down time. The click count is 1, and the component is both the event
        // component and the originator.
        return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
    }

    juce::File saveScreenshot (const juce::Image& image, const juce::String& name)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots");
        const auto file = folder.getChildFile (name + ".png");

        juce::MemoryOutputStream png;

        // The checks short-circuit, so the first failure among creating the folder, encoding and
        // writing returns an empty File. Nothing is written when encoding fails.
        if (! folder.createDirectory() || ! juce::PNGImageFormat().writeImageToStream (image, png)
            || ! file.replaceWithData (png.getData(), png.getDataSize()))
            return {};

        return file;
    }

    int channelDistance (juce::Colour a, juce::Colour b)
    {
        // Channels are widened to int before subtracting because they are unsigned bytes. For
        // example, (10, 200, 30) against (20, 190, 90) gives 60.
        return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue() - (int) b.getBlue()));
    }

    int brightness (juce::Colour colour)
    {
        // Integer division truncates, so (100, 101, 101) gives 100.
        return ((int) colour.getRed() + (int) colour.getGreen() + (int) colour.getBlue()) / 3;
    }
}
