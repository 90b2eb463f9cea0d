/*
 * Sets the editor-wide colours and default typeface once, in the constructor, and overrides only
 * the drawing of button backgrounds. Components that use this look and feel find the slider and
 * flat-button colours by their IDs.
 */
#include "editor/CustomLookAndFeel.h"

#include "editor/EmbeddedFonts.h"
#include "editor/Palette.h"

CustomLookAndFeel::CustomLookAndFeel()
{
    setColour (juce::Slider::trackColourId, paletteAccent);
    setColour (juce::Slider::backgroundColourId, paletteSliderBackground);
    setColour (juce::Slider::thumbColourId, juce::Colour::fromFloatRGBA (0.0f, 0.0f, 0.0f, 0.7f));
    setColour (flatButtonOnColourId, paletteDark.withAlpha (0.7f));
    setColour (flatButtonOffColourId, paletteDark.withAlpha (0.55f));
    setColour (flatButtonTextColourId, paletteLight);
    setDefaultSansSerifTypeface (EmbeddedFonts::createSemiBoldTypeface());
}

void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Inset by half a pixel so the rounded edge stays inside the button's bounds.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);

    // Focus on the button or any of its children raises saturation to 1.3, otherwise it drops to
    // 0.9; a disabled button is drawn at half alpha.
    auto colour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                  .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        colour = colour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    g.setColour (colour);
    g.fillRoundedRectangle (bounds, 2.0f);
}
