// A picture of the whole window with captured spectra, for a person to look at, written
// into the build tree (tests/screenshots/editor-1400.png).

#include "EditorTestSupport.h"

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
        const auto binHz = (float) engine.sampleRate.load() / (float) MatchEngine::spectrumSize;

        for (int k = 0; k <= MatchEngine::spectrumSize / 2; ++k)
        {
            const auto f = juce::jmax (20.0f, (float) k * binHz);
            const auto octave = std::log2 (f / 1000.0f);
            const auto target = 0.008f * std::pow (1000.0f / f, 0.5f);
            const auto source = 0.01f * (1.0f + 1.5f * std::exp (-octave * octave));

            for (const auto bin : { k, (MatchEngine::spectrumSize - k) % MatchEngine::spectrumSize })
            {
                engine.target.magnitudes[(size_t) bin] = 8.0f * target;
                engine.source.magnitudes[(size_t) bin] = 8.0f * source;
            }
        }

        engine.target.blocksProcessed = 8;
        engine.source.blocksProcessed = 8;
    }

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
    processor.matcher.runRedesignStep();
    editor->refreshLabelsAsync();
    runPendingMessages();

    juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    // The TARGET (blue) and SOURCE (orange) curves are drawn in the plot.
    const auto plot = editor->frequencyPlot.getBoundsInParent();
    EXPECT_GT (countPixels (image, plot, [] (juce::Colour c) { return c.getBlue() > c.getRed() + 60; }), 500);
    EXPECT_GT (countPixels (image, plot, [] (juce::Colour c) { return c.getRed() > c.getBlue() + 80; }), 500);

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots");
    const auto file = folder.getChildFile ("editor-1400.png");
    juce::MemoryOutputStream png;
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
    ASSERT_TRUE (file.replaceWithData (png.getData(), png.getDataSize()));
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), 1400);
    std::cout << "screenshot: " << file.getFullPathName() << "\n";
}
