/*
 * Checks a custom look-and-feel against fixed expectations. It covers the colours registered for
 * its palette ids, the typeface chosen for a default font, the shared embedded regular typeface,
 * and the pixels that the button background paints in each enabled, hover and pressed state. The
 * last test draws into an offscreen image over black, so each translucent or lightened fill can be
 * read back as a single red-channel value.
 */
#include "RenderSupport.h"

#include "editor/CustomLookAndFeel.h"
#include "editor/EmbeddedFonts.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

TEST (CustomLookAndFeel, SetsTheColoursOfThePalette)
{
    const CustomLookAndFeel lookAndFeel;

    // Each row pairs a colour id with the exact colour the look-and-feel must return; the name is
    // streamed into the failure message so that a failing row can be identified.
    const struct { const char* name; int id; juce::Colour expected; } cases[] = {
        { "flat button on",    flatButtonOnColourId,              juce::Colour (23, 29, 31).withAlpha (0.7f) },
        { "flat button off",   flatButtonOffColourId,             juce::Colour (23, 29, 31).withAlpha (0.55f) },
        { "flat button text",  flatButtonTextColourId,            juce::Colour (240, 240, 240) },
        { "slider track",      juce::Slider::trackColourId,       juce::Colour (103, 163, 206) },
        { "slider background", juce::Slider::backgroundColourId,  juce::Colour (46, 73, 92).withAlpha (0.66f) },
        { "slider thumb",      juce::Slider::thumbColourId,       juce::Colour::fromFloatRGBA (0.0f, 0.0f, 0.0f, 0.7f) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.id), c.expected) << c.name;

    // The flat button ids are pinned to fixed numbers, so renumbering any of them fails here.
    EXPECT_EQ (flatButtonOnColourId, 0x200001);
    EXPECT_EQ (flatButtonOffColourId, 0x200002);
    EXPECT_EQ (flatButtonTextColourId, 0x200003);
}

TEST (CustomLookAndFeel, DefaultSansSerifIsTheEmbeddedSemiBold)
{
    CustomLookAndFeel lookAndFeel;
    // A plain font with no typeface name is passed, so this checks what the look-and-feel picks
    // for the default sans-serif.
    const auto typeface = lookAndFeel.getTypefaceForFont (juce::Font (20.0f));

    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Open Sans");
    EXPECT_TRUE (typeface->getStyle().containsIgnoreCase ("semibold")) << typeface->getStyle();
}

TEST (EmbeddedFonts, RegularTypefaceIsMadeOnceAndShared)
{
    const auto first = EmbeddedFonts::regularTypeface();

    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "Open Sans");
    EXPECT_EQ (first->getStyle(), "Regular");
    // These compare pointers, not names: a second call and the font made by regular must reuse the
    // very same typeface object.
    EXPECT_EQ (EmbeddedFonts::regularTypeface(), first);
    EXPECT_EQ (EmbeddedFonts::regular (22.0f).getTypefacePtr(), first);
    EXPECT_EQ (EmbeddedFonts::regular (22.0f).getHeight(), 22.0f);
}

TEST (CustomLookAndFeel, ButtonBackgroundShowsEnabledHoverAndDownStates)
{
    // A grey has no saturation to change; over black, with a 0.5-pixel inset.
    const juce::Colour grey (100, 100, 100);

    // expectedCentre is the red channel at the button's middle. Grey 100 over black keeps all
    // three channels equal, so red alone gives the level. For disabled, half alpha over black
    // gives 100 × 0.5 = 50.
    const struct { const char* name; bool enabled, highlighted, down; int expectedCentre; } cases[] = {
        { "normal",           true,  false, false, 100 },
        { "highlighted",      true,  true,  false, 107 },   // towards white by 0.05
        { "down",             true,  false, true,  131 },   // towards white by 0.2
        { "down over",        true,  true,  true,  131 },
        { "disabled",         false, false, false, 50 },    // half the alpha
    };

    CustomLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        juce::TextButton button;
        button.setBounds (0, 0, 80, 30);
        button.setEnabled (c.enabled);

        // The image starts cleared, and the Graphics is scoped so that it is gone before any pixel
        // is read back.
        juce::Image image (juce::Image::RGB, 80, 30, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            lookAndFeel.drawButtonBackground (g, button, grey, c.highlighted, c.down);
        }

        const auto centre = image.getPixelAt (40, 15);
        // A tolerance of 1 absorbs rounding in the blend and the lightening.
        EXPECT_NEAR (centre.getRed(), c.expectedCentre, 1);

        // The left column is half covered: the fill starts at x = 0.5.
        EXPECT_NEAR (image.getPixelAt (0, 15).getRed(), c.expectedCentre / 2, 3);
    }
}
