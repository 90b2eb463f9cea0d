/*
 * Draws the switch as a translucent light wash over its whole bounds while off, and nothing while
 * on.
 */
#include "editor/StereoButton.h"

StereoButton::StereoButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void StereoButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (getToggleState())
        return;

    g.setColour (juce::Colour (240, 240, 240).withAlpha (0.6f));
    g.fillRect (getLocalBounds());
}
