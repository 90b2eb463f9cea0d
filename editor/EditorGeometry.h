#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The editor's size arithmetic, free of any component so that it can be checked on
// its own: the window is laid out in a 1400 by 760 design space scaled by its width.
struct EditorGeometry
{
    static constexpr int designWidth = 1400;
    static constexpr int designHeight = 760;

    // The range that a drag of the corner handle keeps to.
    static constexpr int narrowestDragWidth = 900;
    static constexpr int widestDragWidth = 1400;

    // Below this the corner handle is 0 pixels wide, and the window cannot be resized.
    static constexpr int narrowestUsableWidth = 59;

    static float scaleForWidth (int width) noexcept;
    static int heightForWidth (int width) noexcept;
    static int cornerHandleSide (int width) noexcept;

    // Where paint draws the version text, in pixels.
    static juce::Rectangle<int> versionTextBox (int width) noexcept;

    // The area over the product title that opens the product page, at the given scale;
    // position in the editor's pixels.
    static bool isInTitleZone (juce::Point<int> position, float scale) noexcept;

    // The widest window that fits in 90 % of a display's user area, both in width and
    // in height, so that the corner handle stays on the screen.
    static int displayMaximumWidth (juce::Rectangle<int> userArea) noexcept;

    // The width after a corner drag of (dx, dy) pixels from startWidth. Without a known
    // display only the drag range applies.
    static int draggedWidth (int startWidth, int dx, int dy, std::optional<juce::Rectangle<int>> userArea) noexcept;

    // The width a new window opens at. A stored width outside the drag range is kept
    // (the first start opens small); only a width that leaves no corner handle, or one
    // wider than the display allows, is replaced.
    static int openingWidth (int storedWidth, int fallbackWidth, std::optional<juce::Rectangle<int>> userArea) noexcept;
};
