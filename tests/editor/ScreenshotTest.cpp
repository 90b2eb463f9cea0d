// Pictures of the controls and the plot for a person to look at, written into the
// build tree (tests/screenshots next to this executable). Each test checks its picture
// where a drawing fault would show: states that must differ, pointers that follow the
// value, curves on the rows their levels give.

#include "RenderSupport.h"

#include "BinaryData.h"
#include "editor/CustomLookAndFeel.h"
#include "editor/FlatButton.h"
#include "editor/FlatToggleButton.h"
#include "editor/FrequencyPlot.h"
#include "editor/Palette.h"
#include "editor/RotaryKnobSmall.h"
#include "editor/RotaryKnobVl.h"
#include "editor/StereoButton.h"
#include "processor/MatchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <mutex>
#include <vector>

using renderSupport::brightness;

namespace
{
    constexpr auto pi = juce::MathConstants<float>::pi;

    // These classify colours by channel differences rather than exact values, so they still hold
    // for blended pixels: blue means blue exceeds red by more than 40, and orange the reverse.
    bool isBlue (juce::Colour c)   { return (int) c.getBlue() - (int) c.getRed() > 40; }
    bool isOrange (juce::Colour c) { return (int) c.getRed() - (int) c.getBlue() > 40; }
    bool isLight (juce::Colour c)  { return brightness (c) > 100; }   // a thin light line over the dark plot

    // Returns true if any row lies within tolerance of expected; for example, rows {100, 140} with
    // expected 102 and tolerance 3 pass.
    bool hasRowNear (const std::vector<float>& rows, float expected, float tolerance)
    {
        for (const auto row : rows)
            if (std::abs (row - expected) <= tolerance)
                return true;

        return false;
    }

    // A point at `radius` from a knob's centre, at `angle` clockwise from 12 o'clock.
    juce::Point<float> onDial (juce::Point<float> centre, float radius, float angle)
    {
        // Screen y grows downwards, so cos is negated: angle 0 gives a point straight above the
        // centre, and pi / 2 gives one to the right.
        return centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
    }

    // Where a knob's pointer points at value p with line thickness 2: a little inside
    // plus and minus 0.75 pi.
    float pointerAngle (float p)
    {
        // Value 0 maps to −(0.75 − 2/300)·pi, value 1 to +(0.75 − 2/300)·pi and 0.5 to 0. The full
        // sweep is (1.5 − 4/300)·pi.
        return ((1.5f - 4.0f / 300.0f) * p - (0.75f - 2.0f / 300.0f)) * pi;
    }

    juce::Image artwork()
    {
        // Decoded on every call, so each Canvas draws from its own copy.
        return juce::ImageFileFormat::loadFrom (BinaryData::bg100_png, (size_t) BinaryData::bg100_pngSize);
    }

    // Paints components at design positions over a part of the artwork, enlarged.
    class Canvas
    {
    public:
        // The image is sized from the area times the zoom; for example, a 660 × 240 area at zoom 2
        // gives 1320 × 480. Members initialise in declaration order, so area and zoom are set
        // before image, and image exists before g is bound to it.
        Canvas (juce::Rectangle<int> areaOfArtwork, float zoomFactor)
            : area (areaOfArtwork),
              zoom (zoomFactor),
              image (juce::Image::RGB, juce::roundToInt ((float) area.getWidth() * zoom),
                     juce::roundToInt ((float) area.getHeight() * zoom), true),
              g (image)
        {
            // Everything drawn after this, placed components included, is in design units scaled
            // by zoom.
            g.addTransform (juce::AffineTransform::scale (zoom));
            // Copies the chosen region of the artwork to the canvas origin, so design point
            // (area.x, area.y) lands on pixel 0, 0.
            g.drawImage (artwork(), 0, 0, area.getWidth(), area.getHeight(),
                         area.getX(), area.getY(), area.getWidth(), area.getHeight());
        }

        void place (juce::Component& component, int x, int y)
        {
            // The origin and clip changes are undone when state goes out of scope, so one
            // placement cannot shift or clip the next.
            const juce::Graphics::ScopedSaveState state (g);
            // Offsets by the design position minus the area's corner; for example, placing at (40,
            // 74) in an area starting at (20, 60) paints at (20, 14) before zooming.
            g.setOrigin (x - area.getX(), y - area.getY());
            // Clips to the component's own bounds so it cannot paint outside its rectangle.
            g.reduceClipRegion (component.getLocalBounds());
            component.paintEntireComponent (g, false);
        }

        // The picture's pixel at a point of the design space.
        juce::Colour at (juce::Point<float> design) const
        {
            // Truncates after scaling; for example, design x 64.3 in an area from x 20 at zoom 2
            // reads pixel 88.
            return image.getPixelAt ((int) ((design.x - (float) area.getX()) * zoom),
                                     (int) ((design.y - (float) area.getY()) * zoom));
        }

        // Rows of the design space, in one design column, whose pixel passes a test.
        std::vector<float> rowsWhere (float designX, const std::function<bool (juce::Colour)>& test) const
        {
            std::vector<float> rows;
            // Reads one pixel column over the full height and maps each matching row back to
            // design space; for example, pixel row 200 at zoom 2 in an area from y 130 gives 230.
            const auto x = (int) ((designX - (float) area.getX()) * zoom);

            for (int y = 0; y < image.getHeight(); ++y)
                if (test (image.getPixelAt (x, y)))
                    rows.push_back ((float) y / zoom + (float) area.getY());

            return rows;
        }

        void expectSaved (const juce::String& name) const
        {
            const auto file = renderSupport::saveScreenshot (image, name);
            // The ASSERT returns from this helper only, so a failed write skips the read-back
            // checks and the test carries on.
            ASSERT_TRUE (file.existsAsFile()) << name;

            // Reading the PNG back and comparing its size confirms that the file holds a decodable
            // image of the right dimensions.
            const auto readBack = juce::ImageFileFormat::loadFrom (file);
            EXPECT_EQ (readBack.getWidth(), image.getWidth());
            EXPECT_EQ (readBack.getHeight(), image.getHeight());
            std::cout << "screenshot: " << file.getFullPathName() << "\n";
        }

    private:
        const juce::Rectangle<int> area;
        const float zoom;
        juce::Image image;
        juce::Graphics g;
    };

    template <typename Control>
    void prepare (Control& control, CustomLookAndFeel& lookAndFeel, int width, int height)
    {
        // Each test declares its look-and-feel before its controls, so the look-and-feel is
        // destroyed after them.
        control.setLookAndFeel (&lookAndFeel);
        control.setSize (width, height);
        control.setVisible (true);
    }

    void hover (juce::Component& component)
    {
        // Calls mouseEnter directly with a synthetic event, with no real mouse involved, so that
        // the control paints its hover state.
        component.mouseEnter (renderSupport::mouseEventOn (component));
    }

    // Spectra with some shape: a tilted TARGET, a wavy SOURCE and their ratio.
    void fillSampleSpectra (MatchEngine& engine)
    {
        // The engine's state lock is held while the spectra, the match curve and the impulse
        // response are written.
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        // The frequency step between bins is the sample rate divided by the spectrum size.
        const auto binWidth = (float) engine.sampleRate.load() / (float) MatchEngine::spectrumSize;

        for (size_t i = 0; i < engine.target.magnitudes.size(); ++i)
        {
            // Bin 0 is clamped to 1 Hz so that the division, power and log below stay finite.
            const auto f = juce::jmax (1.0f, (float) i * binWidth);
            const auto target = 0.3f * std::pow (1000.0f / f, 0.4f) * (1.0f + 0.3f * std::sin (std::log (f) * 2.0f));
            const auto source = 0.05f * (1.0f + 0.8f * std::sin (std::log (f) * 3.0f + 1.0f)) / (1.0f + f / 8000.0f);
            // The stored values are ten times target and source, yet the plot test looks for the
            // curves at the unscaled levels, which pairs with the block count of 10 set below.
            engine.target.magnitudes[i] = target * 10.0f;
            engine.source.magnitudes[i] = source * 10.0f;
            // The ratio is limited to 0.1 to 8; for example, a ratio of 12 is stored as 8.
            engine.matchCurve[i] = juce::jlimit (0.1f, 8.0f, target / source);
        }

        engine.target.blocksProcessed = 10;
        engine.source.blocksProcessed = 10;
        // Builds 4096 taps of a decaying cosine whose first sample is exactly 1.0, with every
        // later sample scaled by 0.8.
        engine.impulseResponse.resize (4096);

        for (size_t i = 0; i < engine.impulseResponse.size(); ++i)
            engine.impulseResponse[i] = std::exp (-(float) i / 150.0f) * std::cos ((float) i * 0.21f) * (i == 0 ? 1.0f : 0.8f);
    }
}

TEST (Screenshots, FlatButtons)
{
    CustomLookAndFeel lookAndFeel;
    // Shows artwork x 20 to 680 and y 60 to 300 at double size.
    Canvas canvas ({ 20, 60, 660, 240 }, 2.0f);

    FlatButton swap, clear, swapHovered;
    FlatToggleButton targetOff, targetOn, targetHovered, audition, auditionOn;

    // Swap and swapHovered are set up identically and differ only by the hover sent below, so any
    // difference in their fill comes from hovering alone.
    for (auto* button : { &swap, &swapHovered })
    {
        prepare (*button, lookAndFeel, 140, 38);
        button->setButtonText ("< Swap >");
        button->setColour (flatButtonOnColourId, juce::Colour (240, 240, 240).withAlpha (0.7f));
        button->setColour (flatButtonTextColourId, juce::Colour (54, 125, 147));
    }

    prepare (clear, lookAndFeel, 38, 38);
    clear.setButtonText ("x");
    clear.setColour (flatButtonOnColourId, juce::Colour (198, 64, 66).withAlpha (0.7f));

    for (auto* button : { &targetOff, &targetOn, &targetHovered })
    {
        prepare (*button, lookAndFeel, 140, 38);
        button->offText = "TARGET";
        button->onText = "<REC>";
        button->setColour (flatButtonOnColourId, juce::Colour (53, 126, 194).brighter (0.1f));
        button->setColour (flatButtonOffColourId, juce::Colour (53, 126, 194));
    }

    for (auto* button : { &audition, &auditionOn })
    {
        prepare (*button, lookAndFeel, 200, 54);
        // Using the same text on and off means the two audition pictures differ only in their
        // fill.
        button->offText = button->onText = "AUDITION IR";
        button->cornerSize = 27;
        button->setColour (flatButtonOnColourId, juce::Colour (198, 64, 66));
        button->setColour (flatButtonOffColourId, juce::Colour (198, 64, 66).withAlpha (0.3f));
    }

    // Using dontSendNotification sets the state without running click or state listeners.
    targetOn.setToggleState (true, juce::dontSendNotification);
    auditionOn.setToggleState (true, juce::dontSendNotification);
    hover (swapHovered);
    hover (targetHovered);

    canvas.place (swap, 40, 74);
    canvas.place (swapHovered, 200, 74);
    canvas.place (clear, 360, 74);
    canvas.place (targetOff, 40, 140);
    canvas.place (targetOn, 200, 140);
    canvas.place (targetHovered, 360, 140);
    canvas.place (audition, 40, 210);
    canvas.place (auditionOn, 260, 210);
    canvas.expectSaved ("flat-buttons");

    // The fill, away from the text, near each button's left end.
    const auto fill = [&canvas] (int x, int y) { return canvas.at ({ (float) x + 24.0f, (float) y + 8.0f }); };
    const auto redness = [] (juce::Colour c) { return (int) c.getRed() - (int) c.getGreen(); };

    // fill samples a point 24 units right of and 8 down from each button's top-left corner, away
    // from the centred text.
    EXPECT_TRUE (isBlue (fill (40, 140))) << "TARGET off";
    EXPECT_TRUE (isBlue (fill (200, 140))) << "TARGET on";
    EXPECT_GT (brightness (fill (200, 140)), brightness (fill (40, 140))) << "on is the brighter blue";
    EXPECT_GT (brightness (fill (360, 140)), brightness (fill (40, 140))) << "hover brightens";
    EXPECT_GT (brightness (fill (200, 74)), brightness (fill (40, 74))) << "hover brightens";
    // Red minus green is the measure here: the off fill has alpha 0.3 over the artwork, so the
    // opaque on fill must be more than 60 redder.
    EXPECT_GT (redness (fill (260, 210)), redness (fill (40, 210)) + 60) << "AUDITION IR on is a full red";
    EXPECT_GT (redness (fill (360, 74)), 60) << "X";

    // Each text is drawn in the middle of its button, in its own colour.
    const auto textPixels = [&canvas] (int x, int y, int w, int h, const std::function<bool (juce::Colour)>& isText)
    {
        int count = 0;

        // Samples the middle 40% of each side on a half-unit grid; at zoom 2 each step is one
        // pixel.
        for (auto dx = (float) w * 0.3f; dx < (float) w * 0.7f; dx += 0.5f)
            for (auto dy = (float) h * 0.3f; dy < (float) h * 0.7f; dy += 0.5f)
                count += isText (canvas.at ({ (float) x + dx, (float) y + dy })) ? 1 : 0;

        return count;
    };

    const auto light = [] (juce::Colour c) { return brightness (c) > 200; };
    // The Swap text is drawn teal over a light fill, so it must be bluer than it is red and darker
    // than the fill.
    const auto teal = [] (juce::Colour c) { return (int) c.getBlue() - (int) c.getRed() > 50 && brightness (c) < 160; };

    // More than 20 matching samples means text was drawn in the middle of the button in the
    // expected colour.
    EXPECT_GT (textPixels (40, 140, 140, 38, light), 20) << "TARGET";
    EXPECT_GT (textPixels (200, 140, 140, 38, light), 20) << "<REC>";
    EXPECT_GT (textPixels (40, 74, 140, 38, teal), 20) << "< SWAP >";
    EXPECT_GT (textPixels (40, 210, 200, 54, light), 20) << "AUDITION IR";
}

TEST (Screenshots, StereoButton)
{
    // A reference canvas holding only the artwork, so every pixel can be compared with what lies
    // underneath.
    const Canvas bare ({ 0, 0, 60, 40 }, 4.0f);
    const auto wash = juce::Colour (240, 240, 240).withAlpha (0.6f);
    juce::Colour darkestOn, darkestOff;

    for (const auto on : { false, true })
    {
        StereoButton button;
        button.setSize (60, 40);
        button.setToggleState (on, juce::dontSendNotification);

        // A fresh canvas for each state. The button is given no look-and-feel, unlike the other
        // controls.
        Canvas canvas ({ 0, 0, 60, 40 }, 4.0f);
        canvas.place (button, 0, 0);
        canvas.expectSaved (on ? "stereo-button-on" : "stereo-button-off");

        // On shows the icon as painted; off washes every pixel towards the title strip.
        auto& darkest = on ? darkestOn : darkestOff;
        darkest = juce::Colours::white;

        // Quarter-unit steps at zoom 4 visit each of the 240 × 160 pixels exactly once.
        for (float y = 0.0f; y < 40.0f; y += 0.25f)
        {
            for (float x = 0.0f; x < 60.0f; x += 0.25f)
            {
                const auto pixel = canvas.at ({ x, y });
                const auto underneath = bare.at ({ x, y });

                // Off must equal the bare artwork overlaid with the 60% alpha wash, and on must
                // equal the bare artwork unchanged, each within 2 per channel.
                const auto expected = on ? underneath : underneath.overlaidWith (wash);
                ASSERT_LE (renderSupport::channelDistance (pixel, expected), 2) << "at " << x << ", " << y;

                if (brightness (pixel) < brightness (darkest))
                    darkest = pixel;
            }
        }
    }

    EXPECT_LT (brightness (darkestOn), 120) << "the icon is drawn in the artwork";
    EXPECT_GT (brightness (darkestOff), brightness (darkestOn) + 60) << "and washed out while off";
}

TEST (Screenshots, Knobs)
{
    CustomLookAndFeel lookAndFeel;
    // The controls are painted on canvas only; bare keeps the plain artwork so that the darkening
    // at any spot can be measured.
    Canvas canvas ({ 1000, 130, 380, 230 }, 3.0f);
    const Canvas bare ({ 1000, 130, 380, 230 }, 3.0f);

    RotaryKnobVl large[4];
    RotaryKnobSmall small[4];
    // The fourth value, 0.3, belongs to the knobs that are hovered below.
    const float positions[] = { 0.0f, 0.5f, 1.0f, 0.3f };

    for (int i = 0; i < 4; ++i)
    {
        prepare (large[i], lookAndFeel, 60, 70);
        prepare (small[i], lookAndFeel, 38, 38);
        large[i].lineThickness = 2.0;
        small[i].lineThickness = 2.0;
        large[i].setValue (positions[i], juce::dontSendNotification);
        small[i].setValue (positions[i], juce::dontSendNotification);
    }

    hover (large[3]);
    hover (small[3]);

    // The first row at its place over the captions; the small knobs in the second.
    for (int i = 0; i < 4; ++i)
    {
        // Large knobs are 60 × 70 at x 1020, 1110, 1200 and 1290, y 139; small knobs are 38 × 38
        // at x 1031, 1121, 1211 and 1301, y 260.
        canvas.place (large[i], 1020 + 90 * i, 139);
        canvas.place (small[i], 1031 + 90 * i, 260);
    }

    canvas.expectSaved ("knobs");

    // How much darker than the artwork a spot is drawn.
    const auto darkening = [&canvas, &bare] (juce::Point<float> spot)
    {
        return brightness (bare.at (spot)) - brightness (canvas.at (spot));
    };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (::testing::Message() << "value " << positions[i]);

        // The large centre lies 30 right of and 30 down from the knob's corner; the small centre
        // lies at half its 38-unit size.
        const juce::Point<float> largeCentre ((float) (1020 + 90 * i) + 30.0f, 139.0f + 30.0f);
        const juce::Point<float> smallCentre ((float) (1031 + 90 * i) + 19.0f, 260.0f + 19.0f);

        // The pointer lies along its own value's direction and along no other's.
        for (int j = 0; j < 4; ++j)
        {
            // Tests the spots 10 units (large) and 11 units (small) from the centre along each of
            // the four values' angles; only the knob's own value may be darkened.
            const auto angle = pointerAngle (positions[j]);
            const auto largeDarkening = darkening (onDial (largeCentre, 10.0f, angle));
            const auto smallDarkening = darkening (onDial (smallCentre, 11.0f, angle));

            if (i == j)
            {
                EXPECT_GT (largeDarkening, 60) << "large pointer";
                EXPECT_GT (smallDarkening, 40) << "small pointer";
            }
            else
            {
                EXPECT_LT (largeDarkening, 15) << "large pointer towards value " << positions[j];
                EXPECT_LT (smallDarkening, 15) << "small pointer towards value " << positions[j];
            }
        }

        // The value arc runs from the start stop to the value, the faint track on from there.
        const auto valueAngle = (1.5f * positions[i] - 0.75f) * pi;

        // Samples radius 28 halfway between the start stop at −0.75 pi and the value angle; for
        // value 0.5 that is −0.375 pi. The check is skipped at 0, where there is no arc.
        if (positions[i] > 0.0f)
        {
            EXPECT_TRUE (isBlue (canvas.at (onDial (largeCentre, 28.0f, (valueAngle - 0.75f * pi) * 0.5f)))) << "value arc";
        }

        if (positions[i] < 1.0f)
        {
            // Samples halfway from the value angle to the end stop at +0.75 pi. The check is
            // skipped at value 1, where no track remains.
            EXPECT_FALSE (isBlue (canvas.at (onDial (largeCentre, 28.0f, (valueAngle + 0.75f * pi) * 0.5f)))) << "track";
        }
    }

    // The hovered knobs draw their rings lighter: at 6 o'clock no pointer passes.
    const auto ringBottom = [&canvas] (float x, float y, float radius)
    {
        // Samples straight below the centre at the given radius; the pointer sweep stops at ±0.75
        // pi, so it never reaches this spot.
        return brightness (canvas.at ({ x, y + radius }));
    };

    // Knob 3, offset by 270, is the hovered one; its ring must be more than 15 brighter than that
    // of knob 0.
    EXPECT_GT (ringBottom (1020 + 270 + 30, 169, 20), ringBottom (1020 + 30, 169, 20) + 15) << "large ring";
    EXPECT_GT (ringBottom (1031 + 270 + 19, 279, 17), ringBottom (1031 + 19, 279, 17) + 15) << "small ring";
}

TEST (Screenshots, FrequencyPlot)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.gainTarget.store (1.0f);
    engine.gainSource.store (1.0f);
    // The spectra and impulse response are written directly instead of being produced from audio.
    fillSampleSpectra (engine);

    FrequencyPlot plot;
    // The plot reads the engine through this pointer; the engine is declared first, so it outlives
    // the plot.
    plot.analysis = &engine;
    plot.setSize (954, 598);

    // The whole artwork at zoom 1, so design and pixel coordinates coincide.
    Canvas spectrum ({ 0, 0, 1400, 760 }, 1.0f);
    spectrum.place (plot, 32, 130);
    spectrum.expectSaved ("plot-spectrum");

    // The curves of fillSampleSpectra's averages lie on the rows their levels give: 0 dB
    // on row 99 of the plot, 20 dB to a sixth of its height.
    const auto target = [] (float f) { return 0.3f * std::pow (1000.0f / f, 0.4f) * (1.0f + 0.3f * std::sin (std::log (f) * 2.0f)); };
    const auto source = [] (float f) { return 0.05f * (1.0f + 0.8f * std::sin (std::log (f) * 3.0f + 1.0f)) / (1.0f + f / 8000.0f); };
    // 120 dB spans the plot's 598 rows, with 0 dB at row 99. Level 0.1 is −20 dB, which is 99.67
    // rows lower, at row 130 + 99 + 99.67 ≈ 328.7.
    const auto rowOf = [] (float level) { return 130.0f + 99.0f - 20.0f * std::log10 (level) / 120.0f * 598.0f; };
    // The frequency axis is logarithmic, from 29.28 Hz to 22 kHz over 952 pixels, starting one
    // pixel right of the plot's left edge; 22000 Hz maps to 32 + 952 + 1 = 985, the plot's last
    // column.
    const auto columnOf = [] (float f)
    {
        const auto top = std::log10 (22000.0f);
        const auto bottom = std::log10 (29.28f) / top;
        return 32.0f + (std::log10 (f) / top - bottom) / (1.0f - bottom) * 952.0f + 1.0f;
    };

    for (const auto f : { 100.0f, 1000.0f, 5000.0f })
    {
        SCOPED_TRACE (::testing::Message() << f << " Hz");
        const auto column = columnOf (f);
        const auto match = juce::jlimit (0.1f, 8.0f, target (f) / source (f));

        // Each curve, found by its colour class, must cross that column within 3 rows of its
        // computed level.
        EXPECT_TRUE (hasRowNear (spectrum.rowsWhere (column, isBlue), rowOf (target (f)), 3.0f)) << "TARGET";
        EXPECT_TRUE (hasRowNear (spectrum.rowsWhere (column, isOrange), rowOf (source (f)), 3.0f)) << "SOURCE";
        EXPECT_TRUE (hasRowNear (spectrum.rowsWhere (column, isLight), rowOf (match), 3.0f)) << "matching curve";
    }

    plot.showImpulseResponse = true;
    // This canvas covers only the plot's own area.
    Canvas impulseResponse ({ 32, 130, 954, 598 }, 1.0f);
    impulseResponse.place (plot, 32, 130);
    impulseResponse.expectSaved ("plot-impulse-response");

    // The first sample, 1.0, on the upper guide line; the decayed tail in the middle.
    EXPECT_TRUE (hasRowNear (impulseResponse.rowsWhere (32.0f + 5.0f, isLight), 130.0f + 29.9f, 2.0f));
    // 940 units into the plot, the response has decayed, so its first and last light rows must
    // both lie within 2 of row 299, the middle of the 598 rows.
    const auto tail = impulseResponse.rowsWhere (32.0f + 940.0f, isLight);
    ASSERT_FALSE (tail.empty());
    EXPECT_NEAR (tail.front(), 130.0f + 299.0f, 2.0f);
    EXPECT_NEAR (tail.back(), 130.0f + 299.0f, 2.0f);
}
