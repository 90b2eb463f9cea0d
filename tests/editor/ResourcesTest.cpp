/*
 * Checks the embedded background PNG and the two fonts as raw resources. For the PNG it checks the
 * header fields and pixel size, the exact extent of the dark plot area and the light title strip,
 * and that the caption text sits centred in given bands. The font blobs must load as Open Sans in
 * the expected styles. The pixel tests decode the image afresh and classify pixels by the mean of
 * their channels.
 */
#include "RenderSupport.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstdint>

using renderSupport::brightness;

namespace
{
    juce::Image background()
    {
        // Decodes the embedded bytes on each call; an undecodable resource is caught by the
        // isValid check in the first test.
        return juce::ImageFileFormat::loadFrom (BinaryData::bg100_png, (size_t) BinaryData::bg100_pngSize);
    }

    std::uint8_t pngHeaderByte (int offset)
    {
        // Reads one raw byte of the embedded file, cast so it compares as 0 to 255 rather than as
        // a possibly signed char.
        return (std::uint8_t) BinaryData::bg100_png[offset];
    }
}

TEST (EmbeddedResources, BackgroundIsA1400By760RgbaPng)
{
    // Guards the header reads below, which reach offset 28.
    ASSERT_GT (BinaryData::bg100_pngSize, 33);

    // IHDR: bit depth 8, colour type 6 (RGBA), not interlaced.
    EXPECT_EQ (pngHeaderByte (24), 8);
    EXPECT_EQ (pngHeaderByte (25), 6);
    EXPECT_EQ (pngHeaderByte (28), 0);

    const auto image = background();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1400);
    EXPECT_EQ (image.getHeight(), 760);
}

TEST (EmbeddedResources, PlotAreaOfTheBackgroundIsExactlyWhereThePlotGoes)
{
    const auto image = background();

    // The plot covers (32, 130) to (985, 727) inclusive.
    const struct { int x, y; bool inside; } points[] = {
        { 32, 130, true },   { 985, 130, true },  { 32, 727, true },  { 985, 727, true }, { 500, 400, true },
        { 31, 130, false },  { 32, 129, false },  { 986, 130, false }, { 985, 129, false },
        { 31, 727, false },  { 32, 728, false },  { 986, 727, false }, { 985, 728, false },
        { 500, 129, false }, { 500, 728, false }, { 31, 400, false },  { 986, 400, false },
    };

    // Each corner is tested with the pixel itself inside and its outer neighbours in x and in y
    // outside, so a one-pixel shift of any edge fails.
    for (const auto& p : points)
    {
        const auto pixel = image.getPixelAt (p.x, p.y);

        // Inside must be dark, with a mean of at most 40, and outside light, at least 150. A
        // blurred edge pixel in between fails whichever side it is expected on.
        if (p.inside)
            EXPECT_LE (brightness (pixel), 40) << "inside at " << p.x << ", " << p.y;
        else
            EXPECT_GE (brightness (pixel), 150) << "outside at " << p.x << ", " << p.y;
    }
}

TEST (EmbeddedResources, TitleStripIsPlainLightGreyDownToRow41)
{
    const auto image = background();
    const juce::Colour strip (240, 240, 240);

    for (const auto x : { 0, 100, 400, 900, 1399 })
    {
        // Rows 0 and 41 must match the strip exactly, and row 42 must already be dark, so the
        // strip ends right after row 41.
        EXPECT_EQ (image.getPixelAt (x, 0), strip) << "x " << x;
        EXPECT_EQ (image.getPixelAt (x, 41), strip) << "x " << x;
        EXPECT_LT (brightness (image.getPixelAt (x, 42)), 100) << "x " << x;
    }
}

TEST (EmbeddedResources, CaptionsLieCentredInTheirBandsUnderTheControls)
{
    const auto image = background();

    const struct { const char* text; int centreX; int top; int halfWidth; } captions[] = {
        { "SMOOTH", 1048, 204, 28 }, { "LOW", 1138, 204, 14 }, { "HIGHS", 1229, 204, 20 }, { "AMOUNT", 1319, 204, 30 },
        { "IR LENGTH", 1048, 314, 34 }, { "S.RATE", 1140, 314, 22 }, { "OUTPUT LEVEL", 1273, 314, 48 },
    };

    // Ink is any pixel with a mean brightness under 160, meaning dark text over the lighter band.
    const auto isInk = [&image] (int x, int y) { return brightness (image.getPixelAt (x, y)) < 160; };

    for (const auto& c : captions)
    {
        SCOPED_TRACE (c.text);

        int inkLeft = 9999, inkRight = -1;

        // The scan covers 6 rows above and 6 below the 9-row band from top to top + 8, so stray
        // ink just outside the band is reported; horizontally it spans 55 pixels on each side of
        // the centre.
        for (int y = c.top - 6; y <= c.top + 14; ++y)
        {
            for (int x = c.centreX - 55; x <= c.centreX + 55; ++x)
            {
                if (! isInk (x, y))
                    continue;

                EXPECT_GE (y, c.top) << "ink above the band at x " << x;
                EXPECT_LE (y, c.top + 8) << "ink below the band at x " << x;
                inkLeft = juce::jmin (inkLeft, x);
                inkRight = juce::jmax (inkRight, x);
            }
        }

        ASSERT_GE (inkRight, 0) << "no caption";
        // Uses the midpoint of the ink's horizontal extent; for example, SMOOTH inked from 1020 to
        // 1076 gives 1048, which must be within 2 of centreX.
        EXPECT_NEAR ((inkLeft + inkRight) * 0.5, c.centreX, 2.0);
        // Half the inked width must be within 8 of halfWidth, which roughly pins the caption's
        // length.
        EXPECT_NEAR ((inkRight - inkLeft) * 0.5, c.halfWidth, 8.0);
    }
}

TEST (EmbeddedResources, FontsAreOpenSansRegularAndSemiBold)
{
    const struct { const char* data; int size; const char* style; } fonts[] = {
        { BinaryData::OpenSansRegular_ttf,  BinaryData::OpenSansRegular_ttfSize,  "Regular" },
        { BinaryData::OpenSansSemiBold_ttf, BinaryData::OpenSansSemiBold_ttfSize, "Semibold" },
    };

    for (const auto& font : fonts)
    {
        // Loading each blob from memory checks that it parses as a font and reports its family and
        // style; the style is compared ignoring case.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size);
        ASSERT_NE (typeface, nullptr) << font.style;
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_TRUE (typeface->getStyle().equalsIgnoreCase (font.style)) << typeface->getStyle();
    }
}
