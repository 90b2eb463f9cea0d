#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What FlatButton and FlatToggleButton share: their drawing and the rule that a
// right click never clicks them (the editor gives right clicks their own menus).
struct FlatButtonStyle
{
    // A rounded fill in the colour under fillColourId, brighter while hovered, with the
    // text centred in upper case. The framework's over and down states are not drawn.
    static void paint (juce::Graphics& g, juce::Button& button, int fillColourId, const juce::String& text,
                       int cornerSize, int fontHeight, bool isHovered);

    // On a mouse-up the modifiers hold the button being released.
    static bool isRightButtonRelease (const juce::MouseEvent& event) noexcept;
};
