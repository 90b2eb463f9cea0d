/*
 * Paints both flat button kinds from colours looked up on the button itself, so each instance's
 * setColour calls decide its look, and lets their mouseUp handlers spot right-button releases.
 */
#include "editor/FlatButtonStyle.h"

#include "editor/EmbeddedFonts.h"
#include "editor/Palette.h"

void FlatButtonStyle::paint (juce::Graphics& g, juce::Button& button, int fillColourId, const juce::String& text,
                             int cornerSize, int fontHeight, bool isHovered)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();

    auto fill = button.findColour (fillColourId, false);
    auto textColour = button.findColour (flatButtonTextColourId, false);

    if (isHovered)
    {
        fill = fill.brighter (0.15f);
        textColour = textColour.brighter (0.3f);
    }

    g.setColour (fill);
    // Inset one pixel all round: a 100 by 40 button fills 98 by 38 from (1, 1).
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), (float) cornerSize);

    g.setColour (textColour);
    g.setFont (EmbeddedFonts::regular ((float) fontHeight));
    g.drawText (text.toUpperCase(), 0, 0, w, h, juce::Justification::centred, true);
}

bool FlatButtonStyle::isRightButtonRelease (const juce::MouseEvent& event) noexcept
{
    return event.mods.isRightButtonDown();
}
