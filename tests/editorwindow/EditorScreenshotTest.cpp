// Pictures of the window for a person to look at and for the README, written into the
// build tree (tests/screenshots); scripts/make-docs-pictures.sh copies them to docs/.
// Each test checks its picture where a drawing fault would show.

#include "EditorTestSupport.h"

#include "editor/EditorGeometry.h"
#include "editor/EmbeddedFonts.h"
#include "processor/ParameterTable.h"

#include <cmath>
#include <iostream>
#include <mutex>

using namespace editorTest;

namespace
{
    using EditorScreenshot = EditorFixture;

    // A TARGET tilted down towards the highs and a SOURCE with a hump in the mids.
    void captureSampleSpectra (MatchEngine& engine)
    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        // The spacing between bins in Hz, from the engine's sample rate and spectrum size.
        const auto binHz = (float) engine.sampleRate.load() / (float) MatchEngine::spectrumSize;

        for (int k = 0; k <= MatchEngine::spectrumSize / 2; ++k)
        {
            // Bin 0 would otherwise give f = 0, so log2 would be minus infinity and 1000 / f would
            // divide by zero; it is clamped to 20 Hz.
            const auto f = juce::jmax (20.0f, (float) k * binHz);
            const auto octave = std::log2 (f / 1000.0f);
            // Falls by a factor of the square root with frequency: 0.008 at 1 kHz, 0.004 at 4 kHz.
            const auto target = 0.008f * std::pow (1000.0f / f, 0.5f);
            // A bell over octaves around 1 kHz: 0.025 at 1 kHz, and about 0.0155 one octave away,
            // where exp(-1) is 0.368.
            const auto source = 0.01f * (1.0f + 1.5f * std::exp (-octave * octave));

            // Each value is written to bin k and to its mirror spectrumSize - k, as in the
            // spectrum of a real signal; the modulo maps k = 0 to bin 0 rather than past the end.
            for (const auto bin : { k, (MatchEngine::spectrumSize - k) % MatchEngine::spectrumSize })
            {
                // The values are scaled by 8 and the block count below is 8, so the averaged
                // spectrum equals the curve itself.
                engine.target.magnitudes[(size_t) bin] = 8.0f * target;
                engine.source.magnitudes[(size_t) bin] = 8.0f * source;
            }
        }

        engine.target.blocksProcessed = 8;
        engine.source.blocksProcessed = 8;
    }

    juce::Image render (juce::Component& component)
    {
        // An RGB image the size of the component, cleared before the component and its children
        // are painted into it.
        juce::Image image (juce::Image::RGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    void save (const juce::Image& image, const juce::String& name)
    {
        // The folder sits next to the test executable, in the build tree.
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots");
        const auto file = folder.getChildFile (name + ".png");
        juce::MemoryOutputStream png;
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
        ASSERT_TRUE (file.replaceWithData (png.getData(), png.getDataSize()));
        // The file is read back and its width compared, to show that the written PNG decodes.
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), image.getWidth());
        std::cout << "screenshot: " << file.getFullPathName() << "\n";
    }

    int brightness (juce::Colour c)
    {
        // The mean of the three channels, from 0 to 255.
        return ((int) c.getRed() + (int) c.getGreen() + (int) c.getBlue()) / 3;
    }

    // Counts the pixels in area (right and bottom edges excluded) for which matches returns true.
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> matches)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += matches (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    }
}

TEST_F (EditorScreenshot, WholeWindowAt1400WithCapturedSpectra)
{
    open (1400);
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.setParameterValue (ParameterIndex::sampleRate, 0.48f);
    captureSampleSpectra (processor.matcher);
    // A redesign step runs, and the labels are refreshed through the queue, before the picture is
    // taken.
    processor.matcher.runRedesignStep();
    editor->refreshLabelsAsync();
    runPendingMessages();

    const auto image = render (*editor);

    // The TARGET (blue) and SOURCE (orange) curves are drawn in the plot.
    const auto plot = editor->frequencyPlot.getBoundsInParent();
    // More than 500 plot pixels must be clearly blue (blue over red by more than 60), and more
    // than 500 clearly orange (red over blue by more than 80).
    EXPECT_GT (countPixels (image, plot, [] (juce::Colour c) { return c.getBlue() > c.getRed() + 60; }), 500);
    EXPECT_GT (countPixels (image, plot, [] (juce::Colour c) { return c.getRed() > c.getBlue() + 80; }), 500);

    save (image, "editor-1400");
}

TEST_F (EditorScreenshot, TheRightHandControlsWithBothStatusTexts)
{
    open (1400);

    // The host runs at 44.1 kHz while S.RATE asks for 48 kHz, and the IR peaks above 1.
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    processor.setParameterValue (ParameterIndex::sampleRate, 0.48f);
    processor.matcher.irPeak.store (1.5f);
    editor->refreshLabelsAsync();
    runPendingMessages();

    // The right-hand controls are cut out at fixed coordinates within the whole window.
    const juce::Rectangle<int> panel { 996, 60, 390, 570 };
    const auto image = render (*editor).getClippedImage (panel);
    save (image, "controls");

    // Both status texts are drawn in red inside their labels.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > c.getGreen() + 80 && c.getRed() > c.getBlue() + 80; };

    for (auto* label : { &editor->clippingLabel, &editor->sampleRateMismatchLabel })
    {
        SCOPED_TRACE (label->getText());
        // The label bounds are shifted by the panel's origin into the clipped image's coordinates;
        // more than 30 red pixels must fall inside each label.
        EXPECT_GT (countPixels (image, label->getBoundsInParent() - panel.getPosition(), isRed), 30);
    }

    EXPECT_EQ (editor->clippingLabel.getText(), "Clipping");
    EXPECT_EQ (editor->sampleRateMismatchLabel.getText(), "Samplerate Mismatch");
}

TEST_F (EditorScreenshot, TheFirstStartWindowAndTheCornerThatEnlargesIt)
{
    open (365);
    const auto window = render (*editor);

    // The handle lights the lower right triangle of the corner square, nothing above it.
    const auto side = EditorGeometry::cornerHandleSide (365);
    const auto corner = juce::Point<int> (window.getWidth() - 1, window.getHeight() - 1);
    // A second render with the handle hidden gives the pixels to compare against; the handle is
    // shown again at once.
    editor->cornerHandle.setVisible (false);
    const auto withoutHandle = render (*editor);
    editor->cornerHandle.setVisible (true);

    // The pixel one step in from the corner must be brighter by more than 20 with the handle than
    // without it.
    EXPECT_GT (brightness (window.getPixelAt (corner.x - 1, corner.y - 1)),
               brightness (withoutHandle.getPixelAt (corner.x - 1, corner.y - 1)) + 20);
    // The pixel just outside the handle's square, diagonally above and to its left, must be
    // unchanged.
    EXPECT_EQ (window.getPixelAt (corner.x - side - 1, corner.y - side - 1),
               withoutHandle.getPixelAt (corner.x - side - 1, corner.y - side - 1));

    // The window as it opens, over the outline of the size the handle brings it to.
    const auto large = juce::Rectangle<int> (20, 20, 900, EditorGeometry::heightForWidth (900));
    juce::Image picture (juce::Image::RGB, large.getRight() + 20, large.getBottom() + 20, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (60, 64, 70));

        g.setColour (juce::Colours::white.withAlpha (0.5f));
        // A dash pattern of 8 pixels drawn and 6 left empty along the outline.
        const float dashes[] = { 8.0f, 6.0f };
        juce::Path outline;
        outline.addRectangle (large.toFloat());
        juce::Path dashed;
        juce::PathStrokeType (2.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.fillPath (dashed);

        g.drawImageAt (window, large.getX(), large.getY());

        // The handle's marker is placed 4 pixels in from the bottom right corner of the small
        // window drawn at large's origin.
        const auto handleCentre = large.getPosition().toFloat()
                                + juce::Point<float> ((float) window.getWidth(), (float) window.getHeight()) - juce::Point<float> (4.0f, 4.0f);
        g.setColour (juce::Colour (255, 196, 0));
        g.drawEllipse (juce::Rectangle<float> (28.0f, 28.0f).withCentre (handleCentre), 3.0f);

        juce::Path arrow;
        // The arrow runs from just beside the marker towards the bottom right corner of the larger
        // outline.
        arrow.addArrow ({ handleCentre + juce::Point<float> (14.0f, 8.0f),
                          large.getBottomRight().toFloat() - juce::Point<float> (30.0f, 20.0f) }, 3.0f, 16.0f, 16.0f);
        g.fillPath (arrow);

        g.setFont (EmbeddedFonts::regular (24.0f));
        // At most two lines of text, fitted into a box near the bottom of the large outline.
        g.drawFittedText ("Drag the lower right corner to make the window 900 to 1400 pixels wide",
                          juce::Rectangle<int> (large.getX() + 30, large.getBottom() - 100, 560, 70),
                          juce::Justification::centredLeft, 2);
    }

    save (picture, "first-start");
}
