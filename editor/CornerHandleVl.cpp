/*
 * Draws the resize corner as a triangle over the lower right half of its square and brightens it
 * on hover. mouseMove sets isHovered from the pointer position and mouseExit clears it; both
 * repaint, so paint picks up the new state.
 */
#include "editor/CornerHandleVl.h"

// A lightness of 1 gives white whatever the hue, here at a quarter alpha.
CornerHandleVl::CornerHandleVl()
    : handleColour (juce::Colour::fromHSL (1.0f, 1.0f, 1.0f, 0.25f))
{
    setSize (24, 24);
}

void CornerHandleVl::mouseMove (const juce::MouseEvent& event)
{
    // On or below the diagonal from the lower left to the upper right corner.
    const auto p = event.getPosition();
    // Uses the width for both axes, which matches the drawn diagonal while the square stays 24 by
    // 24: at (12, 12) the sum 24 reaches 24, so the pointer counts as over the corner.
    isHovered = p.x + p.y >= getWidth();
    setMouseCursor (isHovered ? juce::MouseCursor::BottomRightCornerResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void CornerHandleVl::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void CornerHandleVl::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    juce::Path triangle;
    triangle.startNewSubPath (0.0f, h);
    triangle.lineTo (w, 0.0f);
    triangle.lineTo (w, h);
    triangle.closeSubPath();

    // On hover the alpha goes from 0.25 to 0.375.
    g.setColour (isHovered ? handleColour.withMultipliedAlpha (1.5f) : handleColour);
    g.fillPath (triangle);
}

void CornerHandleVl::resized()
{
    repaint();
}
