// Draws the editor's background artwork, bg-100.png: 1400 by 760 pixels, one pixel
// per design unit. The controls draw themselves over it, so everything here must
// stay clear of their rectangles; the plot rectangle has to be exact.
//
// Usage: TonegraftArtwork <resources folder>   (reads the fonts, writes bg-100.png)

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    constexpr int imageWidth = 1400;
    constexpr int imageHeight = 760;
    // The title strip fills rows 0 to 41 across the full width, and the panel starts below it at
    // row 58.
    constexpr int titleStripHeight = 42;

    // Spans x 32 to 986 and y 130 to 728, inside the panel, which spans 16 to 1385 across and 58
    // to 745 down.
    const juce::Rectangle<int> plotArea { 32, 130, 954, 598 };
    const juce::Rectangle<float> panelArea { 16.0f, 58.0f, 1369.0f, 687.0f };

    const juce::Colour stripColour { 240, 240, 240 };
    const juce::Colour plotColour { 31, 31, 31 };
    const juce::Colour inkColour { 52, 57, 60 };
    const juce::Colour captionColour { 78, 83, 86 };

    juce::Typeface::Ptr loadTypeface (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return nullptr;

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    // A font whose capital letters are capHeight pixels tall.
    juce::Font fontWithCapHeight (const juce::Typeface::Ptr& typeface, float capHeight)
    {
        const juce::Font probe = juce::Font (typeface).withHeight (100.0f);
        juce::GlyphArrangement glyphs;
        // The H sits on baseline 0, so the top of its ink is negative and -getY() is the cap
        // height at 100 px; if that came to 70, a cap height of 13 asks for 100 × 13 / 70 ≈ 18.6.
        glyphs.addLineOfText (probe, "H", 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return probe.withHeight (100.0f * capHeight / -path.getBounds().getY());
    }

    // The outline of a line of text, baseline at y = 0, with extra space between letters.
    juce::Path spacedText (const juce::Font& font, const juce::String& text, float tracking)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);

        // Glyph i moves right by i × tracking, so every gap widens by the same amount and the
        // first glyph stays put; at 1.2, the second glyph moves 1.2 and the third 2.4.
        for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
            glyphs.moveRangeOfGlyphs (i, 1, tracking * (float) i, 0.0f);

        juce::Path path;
        glyphs.createPath (path);
        return path;
    }

    // Spaced text whose ink spans exactly `width` pixels from `left`.
    juce::Path justifiedText (const juce::Font& font, const juce::String& text, float left, float width)
    {
        const auto plainWidth = spacedText (font, text, 0.0f).getBounds().getWidth();
        // The spare width is shared among length − 1 gaps, and jmax keeps one-letter text from
        // dividing by 0; nine letters with 200 px of plain ink in 232 px get 4 px per gap.
        const auto tracking = (width - plainWidth) / (float) juce::jmax (1, text.length() - 1);
        auto path = spacedText (font, text, tracking);
        path.applyTransform (juce::AffineTransform::translation (left - path.getBounds().getX(), 0.0f));
        return path;
    }

    void placeInk (juce::Path& path, float centreX, float top)
    {
        const auto bounds = path.getBounds();
        // Positions by the ink, not the baseline: the ink's centre goes to centreX and its top
        // edge to top.
        path.applyTransform (juce::AffineTransform::translation (centreX - bounds.getCentreX(), top - bounds.getY()));
    }

    // Dark brushed metal: faint horizontal streaks plus fine grain, from a fixed seed
    // so that every run writes the same picture.
    void drawBorderTexture (juce::Image& image)
    {
        juce::Random random (0x70ae9af7);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        float streak = 0.0f;

        for (int y = 0; y < imageHeight; ++y)
        {
            // Each row's streak mixes 0.8 of the previous one with 0.2 of a new draw in [-5, 5),
            // so it stays within ±5 and drifts slowly from row to row; being constant along a row,
            // it shows as a horizontal streak.
            streak = 0.8f * streak + 0.2f * (random.nextFloat() * 10.0f - 5.0f);

            for (int x = 0; x < imageWidth; ++x)
            {
                const auto grain = random.nextFloat() * 6.0f - 3.0f;
                // The level stays within 38 ± 8, that is 30 to 46, so adding 3 and 5 reaches at
                // most 51 and never wraps the uint8.
                const auto level = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (38.0f + streak + grain));
                pixels.setPixelColour (x, y, juce::Colour (level, (juce::uint8) (level + 3), (juce::uint8) (level + 5)));
            }
        }
    }

    void drawTitleStrip (juce::Graphics& g, const juce::Typeface::Ptr& semiBold)
    {
        g.setColour (stripColour);
        g.fillRect (0, 0, imageWidth, titleStripHeight);

        // Stereo icon: one outlined and one filled circle, overlapping.
        g.setColour (inkColour);
        // The circles have radius 12 and centres at (25, 21) and (39, 20.5), 14 apart, so they
        // overlap by 10 px inside the strip.
        g.drawEllipse (13.0f, 9.0f, 24.0f, 24.0f, 2.0f);
        g.fillEllipse (27.0f, 8.5f, 24.0f, 24.0f);

        // Justified from 583.5 to 815.5, whose centre is 699.5, so placeInk only moves it down;
        // the 13-pixel capitals then fill rows 15.2 to 28.2.
        auto title = justifiedText (fontWithCapHeight (semiBold, 13.0f), "TONEGRAFT", 583.5f, 232.0f);
        placeInk (title, 699.5f, 15.2f);
        g.fillPath (title);
    }

    void drawPanel (juce::Graphics& g)
    {
        juce::Path panel;
        panel.addRoundedRectangle (panelArea, 12.0f);

        // The shadow is painted first, so the panel's fill covers it and it shows only around the
        // outside.
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 10, { 0, 3 }).drawForPath (g, panel);

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (229, 231, 232), panelArea.getY(),
                                                           juce::Colour (214, 217, 219), panelArea.getBottom()));
        g.fillPath (panel);

        g.setColour (juce::Colours::white.withAlpha (0.5f));
        // A one-pixel highlight along the top edge, inset by the 12-pixel corner radius so that it
        // stays on the straight part.
        g.drawLine (panelArea.getX() + 12.0f, panelArea.getY() + 0.5f, panelArea.getRight() - 12.0f, panelArea.getY() + 0.5f, 1.0f);
    }

    void drawPlotArea (juce::Graphics& g)
    {
        g.setColour (plotColour);
        g.fillRect (plotArea);
    }

    // Captions under the knobs and the output-level button: capitals 8.5 pixels tall
    // whose ink starts at the top of their band.
    void drawCaptions (juce::Graphics& g, const juce::Typeface::Ptr& semiBold)
    {
        struct Caption { const char* text; float centreX; float top; };

        // Captions in two rows whose ink tops are at 204.2 and 314.2; each is centred on its own
        // centreX, whatever its length.
        const Caption captions[] = {
            { "SMOOTH",       1048.0f, 204.2f },
            { "LOW",          1138.0f, 204.2f },
            { "HIGHS",        1229.0f, 204.2f },
            { "AMOUNT",       1319.0f, 204.2f },
            { "IR LENGTH",    1048.0f, 314.2f },
            { "S.RATE",       1140.0f, 314.2f },
            { "OUTPUT LEVEL", 1273.0f, 314.2f },
        };

        const auto font = fontWithCapHeight (semiBold, 8.5f);
        g.setColour (captionColour);

        for (const auto& caption : captions)
        {
            auto path = spacedText (font, caption.text, 1.2f);
            placeInk (path, caption.centreX, caption.top);
            g.fillPath (path);
        }
    }

    // The maker's emblem: a ring around a V whose arms end in two nodes, then the
    // name and a second line in spaced capitals.
    void drawMakersMark (juce::Graphics& g, const juce::Typeface::Ptr& semiBold, const juce::Typeface::Ptr& regular)
    {
        const juce::Point<float> centre { 1059.0f, 680.0f };
        g.setColour (inkColour);
        // The 76-pixel ring, with a 3-pixel stroke, spans about 1021 to 1097 across and 642 to 718
        // down.
        g.drawEllipse (juce::Rectangle<float> (76.0f, 76.0f).withCentre (centre), 3.0f);

        juce::Path mark;
        // The V runs from (1040, 663) down to (1059, 700) and back up to (1078, 663), with rounded
        // joins and caps; the two 11-pixel nodes sit on the ends of its arms.
        mark.startNewSubPath (centre.translated (-19.0f, -17.0f));
        mark.lineTo (centre.translated (0.0f, 20.0f));
        mark.lineTo (centre.translated (19.0f, -17.0f));
        g.strokePath (mark, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (centre.translated (-19.0f, -17.0f)));
        g.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (centre.translated (19.0f, -17.0f)));

        constexpr float textLeft = 1118.0f;
        constexpr float textWidth = 232.0f;

        // Both lines fill 1118 to 1350 exactly, so their ink edges line up; the name's capitals
        // span about rows 650 to 672, and the second line's 689 to 698.
        auto name = justifiedText (fontWithCapHeight (semiBold, 22.0f), "VELMORA", textLeft, textWidth);
        placeInk (name, textLeft + textWidth * 0.5f, 650.0f);
        g.fillPath (name);

        g.setColour (captionColour);
        auto line = justifiedText (fontWithCapHeight (regular, 9.0f), "AUDIO INSTRUMENTS", textLeft, textWidth);
        placeInk (line, textLeft + textWidth * 0.5f, 689.0f);
        g.fillPath (line);
    }

    juce::Image drawArtwork (const juce::Typeface::Ptr& regular, const juce::Typeface::Ptr& semiBold)
    {
        juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true);
        // The texture's BitmapData ends before the Graphics context is made; the layers then paint
        // over the texture in this order, each later one covering the earlier ones.
        drawBorderTexture (image);

        juce::Graphics g (image);
        drawTitleStrip (g, semiBold);
        drawPanel (g);
        drawPlotArea (g);
        drawCaptions (g, semiBold);
        drawMakersMark (g, semiBold, regular);
        return image;
    }

    int run (const juce::File& folder)
    {
        const auto regular = loadTypeface (folder.getChildFile ("OpenSans-Regular.ttf"));
        const auto semiBold = loadTypeface (folder.getChildFile ("OpenSans-SemiBold.ttf"));

        // Both fonts are needed, so if either is missing the run ends with 1 before anything is
        // drawn.
        if (regular == nullptr || semiBold == nullptr)
        {
            std::cerr << "cannot read the Open Sans fonts in " << folder.getFullPathName() << "\n";
            return 1;
        }

        const auto image = drawArtwork (regular, semiBold);

        const auto target = folder.getChildFile ("bg-100.png");
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);

        if (! target.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::cerr << "cannot write " << target.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "wrote " << target.getFullPathName() << " (" << png.getDataSize() << " bytes)\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    // Exit codes: 2 for a wrong argument count, 1 when a font or the output file fails, and 0 on
    // success.
    if (argc != 2)
    {
        std::cerr << "usage: TonegraftArtwork <resources folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    // A relative folder argument is resolved from the current working directory.
    return run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
}
