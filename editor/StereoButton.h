#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The stereo switch over the stereo icon of the background artwork: while off it
// washes the icon out towards the title strip's colour, while on it draws nothing.
// Mouse handling is the base class's, so a right click toggles it too.
class StereoButton : public juce::ToggleButton
{
public:
    StereoButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoButton)
};
