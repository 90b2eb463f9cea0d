/*
 * Keeps its own hover flag for the shared painter and always fills with the on colour.
 */
#include "editor/FlatButton.h"

#include "editor/FlatButtonStyle.h"
#include "editor/Palette.h"

FlatButton::FlatButton() : juce::Button ({}) {}

void FlatButton::mouseEnter (const juce::MouseEvent& event)
{
    isHovered = true;
    juce::Button::mouseEnter (event);
}

void FlatButton::mouseExit (const juce::MouseEvent& event)
{
    isHovered = false;
    juce::Button::mouseExit (event);
}

void FlatButton::mouseUp (const juce::MouseEvent& event)
{
    // The base mouseUp is where the click fires, so returning first keeps a right release from
    // clicking.
    if (FlatButtonStyle::isRightButtonRelease (event))
        return;

    juce::Button::mouseUp (event);
}

void FlatButton::paintButton (juce::Graphics& g, bool, bool)
{
    FlatButtonStyle::paint (g, *this, flatButtonOnColourId, getButtonText(), cornerSize, fontHeight, isHovered);
}
