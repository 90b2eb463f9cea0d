// Pictures of the controls and the plot for a person to look at, written into the
// build tree (tests/screenshots next to this executable). Each test checks that its
// picture was written and reads back at its size.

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
#include <iostream>
#include <mutex>

namespace
{
    juce::Image artwork()
    {
        return juce::ImageFileFormat::loadFrom (BinaryData::bg100_png, (size_t) BinaryData::bg100_pngSize);
    }

    // Paints components at design positions over a part of the artwork, enlarged.
    class Canvas
    {
    public:
        Canvas (juce::Rectangle<int> areaOfArtwork, float zoom)
            : area (areaOfArtwork),
              image (juce::Image::RGB, juce::roundToInt ((float) area.getWidth() * zoom),
                     juce::roundToInt ((float) area.getHeight() * zoom), true),
              g (image)
        {
            g.addTransform (juce::AffineTransform::scale (zoom));
            g.drawImage (artwork(), 0, 0, area.getWidth(), area.getHeight(),
                         area.getX(), area.getY(), area.getWidth(), area.getHeight());
        }

        void place (juce::Component& component, int x, int y)
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x - area.getX(), y - area.getY());
            g.reduceClipRegion (component.getLocalBounds());
            component.paintEntireComponent (g, false);
        }

        void expectSaved (const juce::String& name) const
        {
            const auto file = renderSupport::saveScreenshot (image, name);
            ASSERT_TRUE (file.existsAsFile()) << name;

            const auto readBack = juce::ImageFileFormat::loadFrom (file);
            EXPECT_EQ (readBack.getWidth(), image.getWidth());
            EXPECT_EQ (readBack.getHeight(), image.getHeight());
            std::cout << "screenshot: " << file.getFullPathName() << "\n";
        }

    private:
        const juce::Rectangle<int> area;
        juce::Image image;
        juce::Graphics g;
    };

    template <typename Control>
    void prepare (Control& control, CustomLookAndFeel& lookAndFeel, int width, int height)
    {
        control.setLookAndFeel (&lookAndFeel);
        control.setSize (width, height);
        control.setVisible (true);
    }

    void hover (juce::Component& component)
    {
        component.mouseEnter (renderSupport::mouseEventOn (component));
    }

    // Spectra with some shape: a tilted TARGET, a wavy SOURCE and their ratio.
    void fillSampleSpectra (MatchEngine& engine)
    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        const auto binWidth = (float) engine.sampleRate.load() / (float) MatchEngine::spectrumSize;

        for (size_t i = 0; i < engine.target.magnitudes.size(); ++i)
        {
            const auto f = juce::jmax (1.0f, (float) i * binWidth);
            const auto target = 0.3f * std::pow (1000.0f / f, 0.4f) * (1.0f + 0.3f * std::sin (std::log (f) * 2.0f));
            const auto source = 0.05f * (1.0f + 0.8f * std::sin (std::log (f) * 3.0f + 1.0f)) / (1.0f + f / 8000.0f);
            engine.target.magnitudes[i] = target * 10.0f;
            engine.source.magnitudes[i] = source * 10.0f;
            engine.matchCurve[i] = juce::jlimit (0.1f, 8.0f, target / source);
        }

        engine.target.blocksProcessed = 10;
        engine.source.blocksProcessed = 10;
        engine.impulseResponse.resize (4096);

        for (size_t i = 0; i < engine.impulseResponse.size(); ++i)
            engine.impulseResponse[i] = std::exp (-(float) i / 150.0f) * std::cos ((float) i * 0.21f) * (i == 0 ? 1.0f : 0.8f);
    }
}

TEST (Screenshots, FlatButtons)
{
    CustomLookAndFeel lookAndFeel;
    Canvas canvas ({ 20, 60, 660, 240 }, 2.0f);

    FlatButton swap, clear, swapHovered;
    FlatToggleButton targetOff, targetOn, targetHovered, audition, auditionOn;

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
        button->offText = button->onText = "AUDITION IR";
        button->cornerSize = 27;
        button->setColour (flatButtonOnColourId, juce::Colour (198, 64, 66));
        button->setColour (flatButtonOffColourId, juce::Colour (198, 64, 66).withAlpha (0.3f));
    }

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
}

TEST (Screenshots, StereoButton)
{
    for (const auto on : { false, true })
    {
        StereoButton button;
        button.setSize (60, 40);
        button.setToggleState (on, juce::dontSendNotification);

        Canvas canvas ({ 0, 0, 60, 40 }, 4.0f);
        canvas.place (button, 0, 0);
        canvas.expectSaved (on ? "stereo-button-on" : "stereo-button-off");
    }
}

TEST (Screenshots, Knobs)
{
    CustomLookAndFeel lookAndFeel;
    Canvas canvas ({ 1000, 130, 380, 230 }, 3.0f);

    RotaryKnobVl large[4];
    RotaryKnobSmall small[4];
    const double positions[] = { 0.0, 0.5, 1.0, 0.3 };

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
        canvas.place (large[i], 1020 + 90 * i, 139);
        canvas.place (small[i], 1031 + 90 * i, 260);
    }

    canvas.expectSaved ("knobs");
}

TEST (Screenshots, FrequencyPlot)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.gainTarget.store (1.0f);
    engine.gainSource.store (1.0f);
    fillSampleSpectra (engine);

    FrequencyPlot plot;
    plot.analysis = &engine;
    plot.setSize (954, 598);

    Canvas spectrum ({ 0, 0, 1400, 760 }, 1.0f);
    spectrum.place (plot, 32, 130);
    spectrum.expectSaved ("plot-spectrum");

    plot.showImpulseResponse = true;
    Canvas impulseResponse ({ 32, 130, 954, 598 }, 1.0f);
    impulseResponse.place (plot, 32, 130);
    impulseResponse.expectSaved ("plot-impulse-response");
}
