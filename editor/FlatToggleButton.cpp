/*
 * Mirrors FlatButton, but the toggle state picks both the fill colour id and which of offText or
 * onText is drawn.
 */
#include "editor/FlatToggleButton.h"

#include "editor/FlatButtonStyle.h"
#include "editor/Palette.h"

// The button text is never drawn; offText and onText are.
FlatToggleButton::FlatToggleButton() : juce::ToggleButton ("-") {}

void FlatToggleButton::mouseEnter (const juce::MouseEvent& event)
{
    isHovered = true;
    juce::ToggleButton::mouseEnter (event);
}

void FlatToggleButton::mouseExit (const juce::MouseEvent& event)
{
    isHovered = false;
    juce::ToggleButton::mouseExit (event);
}

void FlatToggleButton::mouseUp (const juce::MouseEvent& event)
{
    if (FlatButtonStyle::isRightButtonRelease (event))
        return;

    // The base mouseUp is where a click toggles the state, so a right release leaves it unchanged.
    juce::ToggleButton::mouseUp (event);
}

void FlatToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto isOn = getToggleState();
    FlatButtonStyle::paint (g, *this, isOn ? flatButtonOnColourId : flatButtonOffColourId,
                            isOn ? onText : offText, cornerSize, fontHeight, isHovered);
}
