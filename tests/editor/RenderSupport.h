#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>

// Headless rendering for the editor tests: components are painted onto an opaque image
// of a known colour, so translucent fills can be checked against their blend.
namespace renderSupport
{
    juce::Image renderOver (juce::Component& component, juce::Colour background);

    // A mouse event at the component's centre with the given buttons held.
    juce::MouseEvent mouseEventOn (juce::Component& component, juce::ModifierKeys modifiers = {});

    // Writes build-tree screenshots (tests/screenshots next to the test executable);
    // returns the file written, or an empty File when writing failed.
    juce::File saveScreenshot (const juce::Image& image, const juce::String& name);

    // Largest difference of the red, green and blue channels.
    int channelDistance (juce::Colour a, juce::Colour b);

    // Brightness 0 to 255 of an opaque grey-ish pixel: the mean of its channels.
    int brightness (juce::Colour colour);
}

// So that a failing EXPECT prints colours and texts readably.
namespace juce
{
    inline void PrintTo (const Colour& colour, std::ostream* os)
    {
        *os << "rgba(" << (int) colour.getRed() << ", " << (int) colour.getGreen() << ", "
            << (int) colour.getBlue() << ", " << (int) colour.getAlpha() << ")";
    }

    inline void PrintTo (const String& text, std::ostream* os)
    {
        *os << '"' << text.toStdString() << '"';
    }
}
