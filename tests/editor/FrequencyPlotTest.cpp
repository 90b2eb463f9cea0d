/*
 * Paints a FrequencyPlot fed by a MatchEngine constructed with Worker::manual, whose state the
 * fixture writes directly before each render. That state covers the captured target and source
 * magnitudes with their block counts, the match curve, the live spectra and the impulse response,
 * all under the engine's stateLock, with atomics for the rest. render paints over magenta so that
 * any pixel the plot leaves alone stands out. The checks find strokes by colour class along chosen
 * columns and compare their rows with positions worked out from the plot's decibel, logarithmic
 * frequency and impulse scales.
 */
#include "RenderSupport.h"

#include "editor/FrequencyPlot.h"
#include "processor/MatchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

using renderSupport::brightness;
using renderSupport::channelDistance;
using renderSupport::renderOver;

namespace
{
    // The editor's plot size: s = h / 6 = 99.
    constexpr int plotWidth = 954;
    // At 598 rows the impulse guides lie at 29.9 and 568.1, 5 and 95 percent of the height, around
    // the middle row 299.
    constexpr int plotHeight = 598;

    const juce::Colour plotBackground { 31, 31, 31 };
    // Magenta background for render, so that pixels the plot leaves unpainted can be told apart
    // from its dark background.
    const juce::Colour unpainted { 255, 0, 255 };

    using Level = std::function<float (float frequency)>;

    // Blue means blue exceeds red by more than 40. Grey also needs red and blue within 20 of each
    // other, so blue and orange strokes never count as grey.
    bool isBlue (juce::Colour c)   { return (int) c.getBlue() - (int) c.getRed() > 40; }
    bool isGrey (juce::Colour c)   { return brightness (c) > 90 && std::abs ((int) c.getRed() - (int) c.getBlue()) < 20; }
    bool isBright (juce::Colour c) { return brightness (c) > 100; }

    // Rows of one column whose pixel passes a test.
    std::vector<int> rowsWhere (const juce::Image& image, int column, const std::function<bool (juce::Colour)>& test)
    {
        // Rows are collected top to bottom, so front and back are the topmost and bottommost
        // matches.
        std::vector<int> rows;

        for (int y = 0; y < image.getHeight(); ++y)
            if (test (image.getPixelAt (column, y)))
                rows.push_back (y);

        return rows;
    }

    // Middle of the rows that a stroke covers, in the plot's continuous coordinates.
    float middleOf (const std::vector<int>& rows)
    {
        // Adds 0.5 because row y covers y to y + 1 in continuous coordinates: rows 98 to 100 give
        // 99.5. Every caller asserts that rows is not empty first.
        return (float) (rows.front() + rows.back()) * 0.5f + 0.5f;
    }

    class FrequencyPlotTest : public ::testing::Test
    {
    protected:
        FrequencyPlotTest()
        {
            // The plot reads the engine through this pointer; the engine member is declared first,
            // so it is built before the plot and destroyed after it.
            plot.analysis = &engine;
            plot.setBounds (0, 0, plotWidth, plotHeight);
            // No test here changes these gains.
            engine.gainTarget.store (1.0f);
            engine.gainSource.store (1.0f);
        }

        // A captured spectrum whose average is level(frequency of the bin).
        void setCapture (MagnitudeAccumulator& capture, const Level& level, int blocks)
        {
            // Bin i stands for frequency i * binWidth, so the level function is sampled at each
            // bin's frequency.
            const auto binWidth = (float) engine.sampleRate.load() / (float) MatchEngine::spectrumSize;
            // Written under the engine's stateLock, as are all non-atomic engine fields the
            // fixture sets.
            const std::lock_guard<std::mutex> lock (engine.stateLock);

            // Stored as a sum over the blocks, so the average over blocksProcessed is the level:
            // level 0.1 over 4 blocks stores 0.4.
            for (size_t i = 0; i < capture.magnitudes.size(); ++i)
                capture.magnitudes[i] = level ((float) i * binWidth) * (float) blocks;

            // With blocks 0 every magnitude and the count are 0; the plot is expected to draw no
            // curve for such a capture.
            capture.blocksProcessed = blocks;
        }

        void setTarget (const Level& level, int blocks = 4) { setCapture (engine.target, level, blocks); }
        void setSource (const Level& level, int blocks = 4) { setCapture (engine.source, level, blocks); }

        // Live FFT on with one live spectrum (no smoothing, so it is shown as it is).
        void setLiveSpectrum (float level)
        {
            engine.liveFft.store (true);
            const std::lock_guard<std::mutex> lock (engine.stateLock);
            // One spectrum of spectrumSize bins, all at the same level.
            engine.liveSpectra.assign (1, std::vector<float> (MatchEngine::spectrumSize, level));
        }

        // Every curve at 0, below the bottom edge; no live view.
        void clearCurves()
        {
            setTarget ([] (float) { return 0.0f; });
            setSource ([] (float) { return 0.0f; });
            setMatchCurve ([] (float) { return 0.0f; });
            // liveFft is atomic and set outside the lock; the live spectra are emptied under it.
            engine.liveFft.store (false);
            const std::lock_guard<std::mutex> lock (engine.stateLock);
            engine.liveSpectra.clear();
        }

        void setMatchCurve (const Level& level)
        {
            // Unlike the captures, the match curve holds levels directly, without a block count.
            const auto binWidth = (float) engine.sampleRate.load() / (float) MatchEngine::spectrumSize;
            const std::lock_guard<std::mutex> lock (engine.stateLock);

            for (size_t i = 0; i < engine.matchCurve.size(); ++i)
                engine.matchCurve[i] = level ((float) i * binWidth);
        }

        // Taken by value and moved in, so any copy happens before the lock is taken.
        void setImpulseResponse (std::vector<float> samples)
        {
            const std::lock_guard<std::mutex> lock (engine.stateLock);
            engine.impulseResponse = std::move (samples);
        }

        juce::Image render() { return renderOver (plot, unpainted); }

        // Declared before plot, so the plot's pointer to it never outlives it.
        MatchEngine engine { MatchEngine::Worker::manual };
        FrequencyPlot plot;
    };
}

//==============================================================================
TEST_F (FrequencyPlotTest, OnlyAWholePaintRecordsTheEngineVersionItDrew)
{
    // -1 before any paint.
    EXPECT_EQ (plot.lastVersion, -1);

    const struct { const char* name; juce::Rectangle<int> clip; bool recorded; } cases[] = {
        { "the whole plot", { 0, 0, plotWidth, plotHeight }, true },
        { "more than the plot", { -10, -10, plotWidth + 20, plotHeight + 20 }, true },
        { "a small area", { 300, 200, 40, 30 }, false },
        { "all but the last column", { 0, 0, plotWidth - 1, plotHeight }, false },
        { "all but the first row", { 0, 1, plotWidth, plotHeight - 1 }, false },
    };

    // Bumped before each paint, so every paint sees a version that no earlier paint could have
    // recorded.
    int version = 7;

    for (const auto showImpulseResponse : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << (showImpulseResponse ? "IR view, " : "spectrum view, ") << c.name);

            // A partial paint must leave whatever the last whole paint recorded.
            const auto before = plot.lastVersion;
            engine.updateCounter.store (++version);
            plot.showImpulseResponse = showImpulseResponse;

            juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
            juce::Graphics g (image);
            // The clip decides the case: one covering the whole bounds, even with a margin, counts
            // as a whole paint, while one missing a single column or row does not.
            g.reduceClipRegion (c.clip);
            plot.paintEntireComponent (g, false);

            // Checked in both views, so the impulse response view records versions by the same
            // rule.
            EXPECT_EQ (plot.lastVersion, c.recorded ? version : before);
        }
    }
}

TEST_F (FrequencyPlotTest, SpectrumViewDrawsBackgroundGridAndZeroDecibelLine)
{
    const auto image = render();
    // The grid is white at 0.1 and the 0 dB line white at 0.2, over the background.
    const auto grid = plotBackground.overlaidWith (juce::Colours::white.withAlpha (0.1f));
    const auto zeroLine = plotBackground.overlaidWith (juce::Colours::white.withAlpha (0.2f));

    // The zero line at row 99 and grid lines every 99 rows below it; the remaining rows sit next
    // to or between them and must show bare background.
    const struct { int row; juce::Colour expected; } rows[] = {
        { 99, zeroLine },
        { 198, grid }, { 297, grid }, { 396, grid }, { 495, grid },
        { 0, plotBackground }, { 98, plotBackground }, { 100, plotBackground }, { 197, plotBackground },
        { 199, plotBackground }, { 350, plotBackground }, { 597, plotBackground },
    };

    // Columns 300 and 700 cross no vertical grid line.
    for (const auto column : { 300, 700 })
        for (const auto& r : rows)
            EXPECT_LE (channelDistance (image.getPixelAt (column, r.row), r.expected), 2)
                << "column " << column << ", row " << r.row << ": " << ::testing::PrintToString (image.getPixelAt (column, r.row));

    // Vertical lines at 100 Hz, 1 kHz and 10 kHz: x = 176.95, 508.68 and 840.41.
    for (const auto column : { 177, 509, 840 })
    {
        // Each frequency line must lighten its column, while pixels three columns away stay bare
        // background, so the line is at most a few pixels wide.
        EXPECT_GT (brightness (image.getPixelAt (column, 150)), brightness (plotBackground) + 5) << "column " << column;
        EXPECT_EQ (image.getPixelAt (column - 3, 150), plotBackground) << "column " << column - 3;
        EXPECT_EQ (image.getPixelAt (column + 3, 150), plotBackground) << "column " << column + 3;
    }

    // ASSERT stops at the first unpainted pixel instead of reporting every one.
    for (int y = 0; y < plotHeight; ++y)
        for (int x = 0; x < plotWidth; ++x)
            ASSERT_NE (image.getPixelAt (x, y), unpainted) << "unpainted at " << x << ", " << y;
}

TEST_F (FrequencyPlotTest, AxisLabelsSitInTheirBoxes)
{
    const auto image = render();

    struct Label
    {
        const char* text;
        int x, y;
        bool rightAligned;
    };

    // x and y are the top left of each label's box, 100 wide and 20 high; 22KHz is right-aligned
    // in a box ending at x = 949.
    const Label labels[] = {
        { "30Hz", 5, 573, false },   { "100Hz", 181, 573, false }, { "1KHz", 513, 573, false },
        { "10KHz", 845, 573, false }, { "22KHz", 849, 573, true },
        { "0dB", 5, 74, false },     { "-20dB", 5, 174, false },   { "-40dB", 5, 274, false },
        { "-60dB", 5, 373, false },  { "-80dB", 5, 473, false },
    };

    // Column 300 crosses no label and no vertical grid line: it is what a row looks like
    // without a label.
    for (const auto& label : labels)
    {
        SCOPED_TRACE (label.text);

        int top = std::numeric_limits<int>::max(), bottom = -1;
        int left = std::numeric_limits<int>::max(), right = -1;

        // The scan reaches 4 rows above and 4 rows below the box, so text that spills out of it is
        // caught.
        for (int y = label.y - 4; y < label.y + 24; ++y)
        {
            for (int x = label.x; x < label.x + 100; ++x)
            {
                if (image.getPixelAt (x, y) != image.getPixelAt (300, y))
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
            }
        }

        // ASSERT, because the bounds checks below mean nothing when no differing pixel was found.
        ASSERT_GE (bottom, 0) << "no text";
        EXPECT_GE (top, label.y);
        EXPECT_LT (bottom, label.y + 20);

        // Right-aligned text must end within 4 pixels of the box's right edge; left-aligned text
        // must start within 3 pixels of its left edge.
        if (label.rightAligned)
            EXPECT_GE (right, label.x + 96);
        else
            EXPECT_LE (left, label.x + 3);
    }
}

TEST_F (FrequencyPlotTest, CurvesLieAtTheirLevelTwentyDecibelsPerSixthOfTheHeight)
{
    enum class Curve { target, source, match, live };

    struct Case
    {
        const char* name;
        Curve curve;
        float level;
        float expectedY;
    };

    // Expected rows follow 99 + 99.67 × (-dB / 20): 0.316228 is -10 dB, giving 148.83, and 0.001
    // is -60 dB, giving 398.
    const Case cases[] = {
        { "target at 0 dB",    Curve::target, 1.0f,      99.0f },
        { "target at -20 dB",  Curve::target, 0.1f,      198.67f },
        { "target at -60 dB",  Curve::target, 0.001f,    398.0f },
        { "source at 0 dB",    Curve::source, 1.0f,      99.0f },
        { "source at -40 dB",  Curve::source, 0.01f,     298.33f },
        { "match at 0 dB",     Curve::match,  1.0f,      99.0f },
        { "match at -10 dB",   Curve::match,  0.316228f, 148.83f },
        { "match at -40 dB",   Curve::match,  0.01f,     298.33f },
        { "live at 0 dB",      Curve::live,   1.0f,      99.0f },
        { "live at -60 dB",    Curve::live,   0.001f,    398.0f },
    };

    // Orange means red exceeds blue by more than 40.
    const auto isOrange = [] (juce::Colour c) { return (int) c.getRed() - (int) c.getBlue() > 40; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Every other curve is pushed below the bottom edge, so only the curve under test lies in
        // the plot.
        clearCurves();
        const auto level = [&c] (float) { return c.level; };

        switch (c.curve)
        {
            case Curve::target: setTarget (level); break;
            case Curve::source: setSource (level); break;
            case Curve::match:  setMatchCurve (level); break;
            case Curve::live:   setLiveSpectrum (c.level); break;
        }

        const auto image = render();
        // Match and live curves are both found as grey; each case draws only one of them.
        const auto test = c.curve == Curve::target ? std::function<bool (juce::Colour)> (isBlue)
                        : c.curve == Curve::source ? std::function<bool (juce::Colour)> (isOrange)
                                                   : std::function<bool (juce::Colour)> (isGrey);

        // A flat level must give the same row at the left, middle and right.
        for (const auto column : { 100, 400, 900 })
        {
            const auto rows = rowsWhere (image, column, test);
            ASSERT_FALSE (rows.empty()) << "column " << column;
            EXPECT_NEAR (middleOf (rows), c.expectedY, 1.0f) << "column " << column;
            // At most three rows from the first match to the last: one thin stroke, not two.
            EXPECT_LE (rows.back() - rows.front(), 2) << "column " << column;
        }
    }
}

TEST_F (FrequencyPlotTest, TargetIsDrawnOverTheSource)
{
    // Both at 0 dB: the rows that both strokes cover fully show the target's blue.
    setTarget ([] (float) { return 1.0f; });
    setSource ([] (float) { return 1.0f; });
    const auto image = render();

    // Row 98 lies inside both strokes centred on row 99.
    for (const auto column : { 100, 400, 900 })
        EXPECT_TRUE (isBlue (image.getPixelAt (column, 98))) << "column " << column << ": "
                                                              << ::testing::PrintToString (image.getPixelAt (column, 98));
}

TEST_F (FrequencyPlotTest, FrequencyAxisIsLogarithmicFrom29HzTo22kHz)
{
    // 0 dB below 1 kHz, -40 dB from there on: the step lies at x = 508.6.
    setTarget ([] (float frequency) { return frequency < 1000.0f ? 1.0f : 0.01f; });
    const auto image = render();

    // From the grid lines a decade spans 331.73 pixels, so 300 Hz lies at 176.95 + 331.73 × log10
    // 3 = 335.2 and 5 kHz at 508.68 + 331.73 × log10 5 = 740.6. Columns 505 and 512 straddle the
    // step at 1 kHz.
    const struct { int column; float expectedY; } cases[] = {
        { 335, 99.0f },     // 300 Hz
        { 505, 99.0f },
        { 512, 298.33f },
        { 740, 298.33f },   // 5 kHz
    };

    for (const auto& c : cases)
    {
        const auto rows = rowsWhere (image, c.column, isBlue);
        ASSERT_FALSE (rows.empty()) << "column " << c.column;
        EXPECT_NEAR (middleOf (rows), c.expectedY, 1.0f) << "column " << c.column;
    }
}

TEST_F (FrequencyPlotTest, BinsAreChosenByFrequencyAlone)
{
    // At 48 kHz the last bin drawn is 3754 (21996 Hz, x = 953.0); at 16 kHz every bin
    // lies below 22 kHz, the mirrored upper half included, up to 15998 Hz at x = 907.2.
    const struct { int sampleRate; int column; bool expectCurve; } cases[] = {
        { 48000, 950, true },
        { 16000, 904, true },
        { 16000, 911, false },
        { 16000, 940, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz, column " << c.column);

        // The sample rate sets the bin width that setTarget uses, so the target is rewritten after
        // each change.
        engine.sampleRate.store (c.sampleRate);
        setTarget ([] (float) { return 1.0f; });
        // Whether a curve appears at the column depends only on the frequencies of the bins, not
        // on their index.
        EXPECT_EQ (rowsWhere (render(), c.column, isBlue).empty(), ! c.expectCurve);
    }
}

TEST_F (FrequencyPlotTest, SpectraThatCannotBeShownDrawNothing)
{
    // Reference render with every curve below the plot and no live view.
    clearCurves();
    const auto nothingDrawn = render();

    struct Case
    {
        const char* name;
        std::function<void()> setUp;
    };

    // The live case sets visible target, source and match curves yet expects the empty picture, so
    // live mode without spectra hides the captured curves too.
    const Case cases[] = {
        { "target without captured blocks", [this] { setTarget ([] (float) { return 1.0f; }, 0); } },
        { "source without captured blocks", [this] { setSource ([] (float) { return 1.0f; }, 0); } },
        { "a NaN matching curve",           [this] { setMatchCurve ([] (float) { return std::numeric_limits<float>::quiet_NaN(); }); } },
        { "live view without live spectra", [this] {
              setTarget ([] (float) { return 1.0f; });
              setSource ([] (float) { return 0.5f; });
              setMatchCurve ([] (float) { return 0.5f; });
              engine.liveFft.store (true);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Resetting first also turns live mode off again before each case.
        clearCurves();
        c.setUp();

        const auto image = render();

        // ASSERT stops at the first differing pixel.
        for (int y = 0; y < plotHeight; ++y)
            for (int x = 0; x < plotWidth; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), nothingDrawn.getPixelAt (x, y)) << "at " << x << ", " << y;
    }
}

//==============================================================================
TEST_F (FrequencyPlotTest, ImpulseResponseSamplesAreDrawnUnscaledBetweenTheGuideLines)
{
    // h = 598: +1 on the upper guide line at 29.9, -1 on the lower one at 568.1.
    const struct { const char* name; float sample; float expectedY; } cases[] = {
        { "+1",   1.0f,  29.9f },
        { "-1",   -1.0f, 568.1f },
        { "+0.5", 0.5f,  164.45f },
        { "0",    0.0f,  299.0f },
        { "NaN",  std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    // The guides sit 269.1 rows on either side of the middle row 299, so +0.5 lands at 299 - 0.5 ×
    // 269.1 = 164.45; the NaN case expects its stroke at the top edge.
    plot.showImpulseResponse = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // 500 samples run from x = 5 to x = 499 / 500 * 944 + 5 = 947.1.
        setImpulseResponse (std::vector<float> (500, c.sample));
        const auto image = render();

        // Columns 6, 300 and 945 lie inside the span of samples; rows within 1.5 of the expected
        // row allow for the stroke's width.
        for (const auto column : { 6, 300, 945 })
        {
            const auto rows = rowsWhere (image, column, isBright);
            ASSERT_FALSE (rows.empty()) << "column " << column;
            EXPECT_GE ((float) rows.front(), c.expectedY - 1.5f) << "column " << column;
            EXPECT_LE ((float) rows.back(), c.expectedY + 1.5f) << "column " << column;
        }

        // Columns 3 and 950 lie outside the span; the guide lines crossing them do not count as
        // bright.
        for (const auto column : { 3, 950 })
            EXPECT_TRUE (rowsWhere (image, column, isBright).empty()) << "column " << column;
    }
}

TEST_F (FrequencyPlotTest, ImpulseResponseViewUsesTheFirstSampleOfEachPixelColumn)
{
    // Samples in the pattern +1, +1, -1, -1. With four samples per column (x = i / 4 + 5)
    // each column starts with a +1 sample, whatever the rounding of x, so the line stays
    // on the upper guide; with one sample every two columns it zigzags through the middle.
    const struct { size_t length; bool expectZigzag; } cases[] = {
        { 4 * (plotWidth - 10), false },
        { (plotWidth - 10) / 2, true },
    };

    // 4 × 944 = 3776 samples give four per column; 472 give one sample every two columns, so the
    // +1 and -1 pairs alternate every four columns.
    plot.showImpulseResponse = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.length << " samples");

        std::vector<float> samples (c.length);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = i % 4 < 2 ? 1.0f : -1.0f;

        setImpulseResponse (samples);
        const auto image = render();

        int crossings = 0;

        // Row 299 is the middle, the level of a 0 sample; a line switching between the guides has
        // to cross it.
        for (int x = 0; x < plotWidth; ++x)
            crossings += isBright (image.getPixelAt (x, 299)) ? 1 : 0;

        EXPECT_EQ (crossings > 0, c.expectZigzag) << crossings << " bright pixels on the middle row";

        if (! c.expectZigzag)
        {
            // Row 30 lies on the upper guide at 29.9; the guide alone is not bright there, so a
            // bright pixel means the +1 samples were drawn.
            EXPECT_TRUE (isBright (image.getPixelAt (300, 30))) << "the +1 samples are missing";
        }
    }
}

TEST_F (FrequencyPlotTest, EmptyImpulseResponseShowsOnlyTheGuideLines)
{
    plot.showImpulseResponse = true;
    // An empty vector: no samples to draw.
    setImpulseResponse ({});
    const auto image = render();

    // Both edge columns and one in the middle, each checked down its full height.
    for (const auto column : { 0, 300, 953 })
    {
        for (int y = 0; y < plotHeight; ++y)
        {
            const auto pixel = image.getPixelAt (column, y);

            // Rows 29-30 and 568-569 hold the guides at 29.9 and 568.1; every other row must be
            // bare background.
            if (y == 29 || y == 30 || y == 568 || y == 569)
                EXPECT_GT (brightness (pixel), brightness (plotBackground)) << "guide at row " << y;
            else
                EXPECT_EQ (pixel, plotBackground) << "column " << column << ", row " << y;
        }
    }
}
