/*
 * Converts the window width into the editor's scale, its height and the placement of its pieces,
 * all in proportion to designWidth. The drag and opening widths are clamped to the drag range and
 * to 90% of the display's user area, so that resizing or reopening keeps the window on screen.
 */
#include "editor/EditorGeometry.h"

float EditorGeometry::scaleForWidth (int width) noexcept
{
    return (float) width / (float) designWidth;
}

int EditorGeometry::heightForWidth (int width) noexcept
{
    // Computed in double and then truncated, so the height never rounds up.
    return (int) (width / (double) designWidth * (double) designHeight);
}

int EditorGeometry::cornerHandleSide (int width) noexcept
{
    // 24 pixels at the design width, the same side as the handle's own default size.
    return (int) (scaleForWidth (width) * 24.0f);
}

juce::Rectangle<int> EditorGeometry::versionTextBox (int width) noexcept
{
    // Only the height scales: the right margin stays 16 pixels at any size.
    return { width - 200, 0, 184, (int) (scaleForWidth (width) * 42.0f) };
}

bool EditorGeometry::isInTitleZone (juce::Point<int> position, float scale) noexcept
{
    const auto x = (float) position.x;
    const auto y = (float) position.y;
    // The zone lies between x = 550 and x = 850 at the design size, in the top 38 pixels, all
    // multiplied by scale.
    return y <= 38.0f * scale && x > 550.0f * scale && x < 850.0f * scale;
}

int EditorGeometry::displayMaximumWidth (juce::Rectangle<int> userArea) noexcept
{
    // For a user area of 1920 by 1000: the height gives 900, then (int) (900 × 1.8421…) = 1657;
    // the width gives 1728; the smaller of the two, 1657, is returned.
    const auto forHeight = (int) ((double) ((int) (userArea.getHeight() * 0.9)) * 1.8421052631578947);
    const auto forWidth = (int) (userArea.getWidth() * 0.9);
    return juce::jmin (forHeight, forWidth);
}

int EditorGeometry::draggedWidth (int startWidth, int dx, int dy, std::optional<juce::Rectangle<int>> userArea) noexcept
{
    // The larger of the two moves drives the new width: starting at 800 with dx 30 and dy −10
    // gives 830 before clamping.
    const auto wanted = juce::jlimit (narrowestDragWidth, widestDragWidth, startWidth + juce::jmax (dx, dy));

    if (! userArea.has_value())
        return wanted;

    // On a small display this may go below the drag range: the window must fit first.
    return juce::jmin (wanted, displayMaximumWidth (*userArea));
}

int EditorGeometry::openingWidth (int storedWidth, int fallbackWidth, std::optional<juce::Rectangle<int>> userArea) noexcept
{
    if (userArea.has_value())
    {
        const auto widest = displayMaximumWidth (*userArea);

        if (storedWidth > widest)
            return juce::jmax (widest, narrowestUsableWidth);
    }

    // A stored width below the usable minimum is replaced by the fallback width.
    return storedWidth < narrowestUsableWidth ? fallbackWidth : storedWidth;
}
