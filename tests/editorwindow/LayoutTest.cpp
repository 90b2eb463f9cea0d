// The design layout at several widths, the version text, the corner resize and its
// arithmetic, and the title zone.

#include "EditorTestSupport.h"

#include "editor/EditorGeometry.h"

#include <limits>
#include <optional>

using namespace editorTest;

namespace
{
    using LayoutTest = EditorFixture;

    // Checks the editor's scaled layout in two ways: through the EditorGeometry functions, fed
    // tables of widths, drags and user areas, and through a live editor that the fixture opens at
    // a given width. The live tests drive the editor with a DesktopMouse or render it to an image,
    // then compare bounds, transforms, pixels, cursors and the saved PluginWidth. Each
    // table-driven fixture case opens its own editor and closes it before the next, so no case
    // sees an earlier window.
    juce::Point<int> cornerHandleCentre (const HushwardenAudioProcessorEditor& editor)
    {
        return editor.cornerHandle.getBounds().getCentre();
    }

    // Counts the pixels in area whose brightness differs from the colour's by more than 0.1. Only
    // brightness is compared, so text of any hue counts, but a pixel of another hue at nearly the
    // same brightness does not.
    int pixelsUnlike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (std::abs (image.getPixelAt (x, y).getBrightness() - colour.getBrightness()) > 0.1f)
                    ++count;

        return count;
    }

    // Paints the component and its children into a new RGB image of the component's size. The
    // image is cleared first, so anything left unpainted reads as black, and the handle pixel
    // checks depend on that.
    juce::Image render (juce::Component& component)
    {
        juce::Image image (juce::Image::RGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }
}

TEST (EditorGeometry, DisplayMaximumIsTheWidestWindowThatFitsNinetyPercentOfTheUserArea)
{
    // The expected widths follow from 90% of the user height, scaled by the 1400 by 760 design and
    // capped by 90% of the user width. For 1920 by 1040: 1040 × 0.9 = 936, and 936 × 1400 / 760 ≈
    // 1724.2 gives 1724. For 1600 by 1200, the height would allow about 1989, so 1600 × 0.9 = 1440
    // wins.
    const struct { int width, height, widest; } cases[] = {
        { 1920, 1040, 1724 },   // the height governs
        { 1366, 728, 1206 },
        { 1280, 500, 828 },
        { 1600, 1200, 1440 },   // the width governs: 1989 would be wider than the screen
        { 1280, 1024, 1152 },
        { 1080, 1920, 972 },    // portrait
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorGeometry::displayMaximumWidth ({ 0, 0, c.width, c.height }), c.widest)
            << "user area " << c.width << " by " << c.height;
}

TEST (EditorGeometry, ADragFollowsTheLargerDisplacementWithinTheRangeAndTheDisplay)
{
    using Area = std::optional<juce::Rectangle<int>>;
    const Area fullHd { { 0, 0, 1920, 1040 } };

    struct Case
    {
        const char* name;
        int startWidth, dx, dy;
        Area userArea;
        int expected;
    };

    // The width moves by the numerically greater of dx and dy, not the one of greater magnitude:
    // -100 and -20 give -20, so 1200 becomes 1180. The result is clamped to 900 to 1400. A known
    // display's maximum still wins over the lower bound, as 828 for a 500-row area shows.
    const Case cases[] = {
        { "100 left and 20 up: the larger is -20", 1200, -100, -20, fullHd, 1180 },
        { "down outweighs right", 1200, 30, 80, fullHd, 1280 },
        { "300 right and 10 down stops at 1400", 1200, 300, 10, fullHd, 1400 },
        { "far up and left stops at 900", 1200, -600, -500, fullHd, 900 },
        { "one pixel from the first-start width", 365, 1, 0, fullHd, 900 },
        { "display of 728 caps at 1206", 1150, 100, 0, Area ({ 0, 0, 1366, 728 }), 1206 },
        { "display of 500 caps below the range", 1000, 0, 0, Area ({ 0, 0, 1280, 500 }), 828 },
        { "display 1280 wide caps at 1152", 1100, 200, 0, Area ({ 0, 0, 1280, 1024 }), 1152 },
        { "no display known: only the range", 1300, 500, 0, std::nullopt, 1400 },
        { "no display known, small start", 365, 1, 0, std::nullopt, 900 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorGeometry::draggedWidth (c.startWidth, c.dx, c.dy, c.userArea), c.expected) << c.name;
}

TEST (EditorGeometry, OpeningWidthReplacesOnlyWidthsThatCannotWork)
{
    using Area = std::optional<juce::Rectangle<int>>;
    const Area fullHd { { 0, 0, 1920, 1040 } };
    constexpr auto largest = std::numeric_limits<int>::max();
    constexpr auto smallest = std::numeric_limits<int>::min();

    struct Case
    {
        int stored;
        Area userArea;
        int expected;
    };

    // Only widths below 59 fall back to the 365 passed as default, and that includes zero,
    // negatives and the int minimum. Wider values are kept unless a known display allows less, so
    // 1600 survives beyond the drag range and 100000 survives with no user area.
    const Case cases[] = {
        { 365, fullHd, 365 },      // default settings: small, kept
        { 1600, fullHd, 1600 },    // beyond the drag range but on the display: kept
        { 1800, fullHd, 1724 },    // wider than the display allows
        { 1400, Area ({ 0, 0, 1280, 500 }), 828 },
        { 1989, Area ({ 0, 0, 1600, 1200 }), 1440 },   // would be wider than the screen
        { largest, fullHd, 1724 },
        { 100000, std::nullopt, 100000 },
        { 59, fullHd, 59 },        // the narrowest width that still has a corner handle
        { 58, fullHd, 365 },
        { 0, fullHd, 365 },
        { -1, std::nullopt, 365 },
        { smallest, fullHd, 365 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorGeometry::openingWidth (c.stored, 365, c.userArea), c.expected) << "stored " << c.stored;

    // These cases, and the handle sizes in the layout test below, fit 24 design pixels scaled by
    // width / 1400 and rounded down. 24 × 58 / 1400 ≈ 0.99 gives 0 and 24 × 59 / 1400 ≈ 1.01 gives
    // 1, which is why 59 is the narrowest width that openingWidth keeps.
    EXPECT_EQ (EditorGeometry::cornerHandleSide (58), 0);
    EXPECT_EQ (EditorGeometry::cornerHandleSide (59), 1);
}

TEST (EditorGeometry, TitleZoneLiesOverTheTitleAtAnyScale)
{
    struct Case
    {
        int width;
        juce::Point<int> position;
        bool inside;
    };

    // At 365 the zone is x from about 143.4 to 221.6 and y up to about 9.9.
    const Case cases[] = {
        { 365, { 143, 5 }, false }, { 365, { 144, 5 }, true }, { 365, { 221, 5 }, true },
        { 365, { 222, 5 }, false }, { 365, { 180, 9 }, true }, { 365, { 180, 10 }, false },
        { 1400, { 550, 0 }, false }, { 1400, { 551, 38 }, true }, { 1400, { 849, 0 }, true },
        { 1400, { 850, 0 }, false }, { 1400, { 700, 39 }, false },
    };

    // Dividing the 365-wide bounds by the scale 365 / 1400 puts the zone at design x from 550 to
    // 850. At 1400, x 550 and 850 fall outside while 551 and 849 fall inside. Row 38 is inside and
    // row 39 is not.
    for (const auto& c : cases)
        EXPECT_EQ (EditorGeometry::isInTitleZone (c.position, EditorGeometry::scaleForWidth (c.width)), c.inside)
            << c.width << " wide at " << c.position.toString();
}

TEST_F (LayoutTest, ChildrenKeepTheirDesignRectanglesUnderOneScaleOfTheWidth)
{
    struct Case
    {
        int width;
        int height;
        juce::Rectangle<int> handle;
        juce::Rectangle<int> versionBox;
    };

    // The handle's bounds are in window pixels and stay flush with the corner (900 - 15 = 885, 488
    // - 15 = 473). The version box is 184 wide and starts 200 from the right, so it ends 16 from
    // the edge. Its height tracks the scale: 42, 27 and 10.
    const Case cases[] = {
        { 365, 198, { 359, 192, 6, 6 }, { 165, 0, 184, 10 } },
        { 900, 488, { 885, 473, 15, 15 }, { 700, 0, 184, 27 } },
        { 1400, 760, { 1376, 736, 24, 24 }, { 1200, 0, 184, 42 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        open (c.width);

        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_EQ (editor->cornerHandle.getBounds(), c.handle);
        EXPECT_TRUE (editor->cornerHandle.getTransform().isIdentity());
        EXPECT_EQ (EditorGeometry::versionTextBox (c.width), c.versionBox);

        // These rectangles are in 1400-wide design coordinates. At every width each child keeps
        // the same bounds, and its transform is a pure scale of width / 1400 with no offset or
        // shear, for example 0.642857 at 900.
        const std::pair<juce::Component*, juce::Rectangle<int>> children[] = {
            { &editor->frequencyPlot, { 32, 130, 954, 598 } },
            { &editor->targetButton, { 32, 74, 140, 38 } },
            { &editor->valueLabels[7], { 646, 74, 100, 38 } },
            { &editor->stereoButton, { 0, 0, 60, 40 } },
            { &editor->knobs[3], { 1290, 139, 60, 70 } },
            { &editor->valueLabels[5], { 1094, 324, 90, 26 } },
            { &editor->sampleRateMismatchLabel, { 1085, 515, 200, 38 } },
            { &editor->auditionButton, { 1085, 550, 200, 54 } },
        };

        const auto scale = (float) c.width / 1400.0f;

        for (const auto& [child, design] : children)
        {
            EXPECT_EQ (child->getBounds(), design);
            const auto transform = child->getTransform();
            EXPECT_FLOAT_EQ (transform.mat00, scale) << design.toString();
            EXPECT_FLOAT_EQ (transform.mat11, scale) << design.toString();
            EXPECT_EQ (transform.mat01, 0.0f);
            EXPECT_EQ (transform.mat02, 0.0f);
            EXPECT_EQ (transform.mat10, 0.0f);
            EXPECT_EQ (transform.mat12, 0.0f);
        }

        close();
    }
}

TEST_F (LayoutTest, PaintsTheVersionRightAlignedInTheTitleStrip)
{
    open (1400);
    const auto image = render (*editor);
    // The strip is a flat grey of 240. More than 20 differing pixels just inside the box's right
    // end at 1384, none in the last 15 columns and none over 1100 to 1200, left of the box at
    // 1200, together pin the text to the right.
    const juce::Colour strip { 240, 240, 240 };

    // The text ends 16 pixels from the right edge, within the top 42 rows.
    EXPECT_GT (pixelsUnlike (image, { 1300, 0, 84, 40 }, strip), 20);
    EXPECT_EQ (pixelsUnlike (image, { 1385, 0, 15, 40 }, strip), 0);
    EXPECT_EQ (pixelsUnlike (image, { 1100, 0, 100, 40 }, strip), 0);
}

TEST_F (LayoutTest, DraggingTheCornerResizesAndReleasingSavesTheWidth)
{
    using Flags = juce::ModifierKeys::Flags;

    struct Case
    {
        const char* name;
        int startWidth;
        Flags button;
        std::vector<juce::Point<int>> moves;
        int expectedWidth;
    };

    // The width follows the pointer's offset from the press point, so with several moves only the
    // last offset counts: (80, -10) gives 1000 + 80 = 1080. Either button drags, and a press with
    // no move still saves the unchanged width.
    const Case cases[] = {
        { "100 left and 20 up", 1200, juce::ModifierKeys::leftButtonModifier, { { -100, -20 } }, 1180 },
        { "300 right and 10 down", 1200, juce::ModifierKeys::leftButtonModifier, { { 300, 10 } }, 1400 },
        { "one pixel from the first-start width", 365, juce::ModifierKeys::leftButtonModifier, { { 1, 0 } }, 900 },
        { "with the right button", 1000, juce::ModifierKeys::rightButtonModifier, { { 50, 0 } }, 1050 },
        { "the last of several steps counts", 1000, juce::ModifierKeys::leftButtonModifier,
          { { 50, 0 }, { 120, 30 }, { 80, -10 } }, 1080 },
        { "pressed and released without moving", 1000, juce::ModifierKeys::leftButtonModifier, {}, 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (c.startWidth);

        // Only a save after the drag can put the real width back.
        ASSERT_TRUE (settingsFile().replaceWithText ("{ \"PluginWidth\": 777 }"));

        {
            DesktopMouse mouse (*editor);
            const auto start = cornerHandleCentre (*editor);
            auto position = start;

            mouse.press (start, c.button);

            for (const auto& move : c.moves)
            {
                position = start + move;
                mouse.drag (position, c.button);
            }

            // The release uses the last dragged position, or the press point when there were no
            // moves.
            mouse.release (position);
        }

        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), EditorGeometry::heightForWidth (c.expectedWidth));
        // The release must clear isResizing, and the handle must have moved with the new width so
        // that it stays flush right.
        EXPECT_FALSE (editor->isResizing);
        EXPECT_EQ (editor->cornerHandle.getRight(), c.expectedWidth);
        // The 777 marker written before the drag must have been replaced by the final width, which
        // shows that the release wrote the settings file.
        EXPECT_EQ ((int) readSettingsFile()["PluginWidth"], c.expectedWidth);
        close();
    }
}

TEST_F (LayoutTest, ADragThatDidNotStartOnTheCornerNeitherResizesNorSaves)
{
    open (1000);
    ASSERT_TRUE (settingsFile().replaceWithText ("{ \"PluginWidth\": 777 }"));

    {
        DesktopMouse mouse (*editor);
        // getBoundsInParent gives the plot's scaled position, so the press lands on the plot in
        // window pixels. A 200-pixel diagonal drag from there must change neither the width nor
        // the 777 marker.
        const auto onPlot = editor->frequencyPlot.getBoundsInParent().getCentre();
        mouse.press (onPlot, juce::ModifierKeys::leftButtonModifier);
        mouse.drag (onPlot + juce::Point<int> (200, 200), juce::ModifierKeys::leftButtonModifier);
        mouse.release (onPlot + juce::Point<int> (200, 200));
    }

    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ ((int) readSettingsFile()["PluginWidth"], 777);
}

TEST_F (LayoutTest, TheCornerHandleLightsUpOnOrBelowItsDiagonal)
{
    open (1400);
    DesktopMouse mouse (*editor);
    auto& handle = editor->cornerHandle;
    const auto origin = handle.getPosition();

    struct Case
    {
        juce::Point<int> position;
        bool hovered;
    };

    // Offsets are relative to the 24-pixel handle at 1400. The results fit the half where x + y
    // reaches 24: (12, 12) sums to 24 and lights up, while (11, 12), (23, 0) and (0, 23) sum to 23
    // and do not.
    const Case cases[] = { { { 12, 12 }, true }, { { 11, 12 }, false }, { { 23, 0 }, false },
                           { { 0, 23 }, false }, { { 23, 23 }, true } };

    for (const auto& c : cases)
    {
        mouse.move (origin + c.position);
        EXPECT_EQ (handle.isHovered, c.hovered) << c.position.toString();
        EXPECT_EQ (handle.getMouseCursor() == juce::MouseCursor::BottomRightCornerResizeCursor, c.hovered)
            << c.position.toString();
    }

    // Plain white at alpha 64, hovered at alpha 96, over black.
    mouse.move (origin + juce::Point<int> (20, 20));
    // Over the black cleared image, white at alpha 96 gives a red channel near 96, so the pixel
    // reads the alpha directly.
    EXPECT_NEAR (render (handle).getPixelAt (20, 20).getRed(), 96, 1);

    mouse.move ({ 700, 400 });
    EXPECT_FALSE (handle.isHovered);
    EXPECT_NEAR (render (handle).getPixelAt (20, 20).getRed(), 64, 1);
}

TEST_F (LayoutTest, TheTitleZoneShowsAHandAndALeftPressOpensTheProductPage)
{
    using Flags = juce::ModifierKeys::Flags;

    struct Case
    {
        const char* name;
        int width;
        juce::Point<int> position;
        Flags button;
        bool inZone;
        bool opens;
    };

    // The page opens only on a left press inside the zone. A right press inside still shows the
    // hand, and points just outside, at row 39 at 1400 or x 143 at 365, show neither.
    const Case cases[] = {
        { "left press at 1400", 1400, { 700, 20 }, juce::ModifierKeys::leftButtonModifier, true, true },
        { "left press at 365", 365, { 180, 5 }, juce::ModifierKeys::leftButtonModifier, true, true },
        { "right press", 1400, { 700, 20 }, juce::ModifierKeys::rightButtonModifier, true, false },
        { "below the zone", 1400, { 700, 39 }, juce::ModifierKeys::leftButtonModifier, false, false },
        { "left of the zone at 365", 365, { 143, 5 }, juce::ModifierKeys::leftButtonModifier, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (c.width);

        {
            DesktopMouse mouse (*editor);
            mouse.move (c.position);
            EXPECT_EQ (editor->getMouseCursor() == juce::MouseCursor::PointingHandCursor, c.inZone);

            mouse.press (c.position, c.button);
            mouse.release (c.position);

            // Still over the title strip, but below the zone.
            mouse.move ({ c.position.x, juce::roundToInt (50.0f * (float) c.width / 1400.0f) });
            EXPECT_TRUE (editor->getMouseCursor() == juce::MouseCursor::NormalCursor);
        }

        // Exactly one matching entry shows that the left press asked for the page once; every
        // other case must leave the list empty.
        if (c.opens)
            EXPECT_EQ (editor->openedPages, juce::StringArray ("https://www.velmora.audio/products/tonegraft"));
        else
            EXPECT_TRUE (editor->openedPages.isEmpty());

        close();
    }
}
