#include "editor/FrequencyPlot.h"

#include "processor/MatchEngine.h"

#include <cmath>
#include <mutex>

namespace
{
    const juce::Colour white { 255, 255, 255 };

    // Where a frequency lies on the axis: 0 at 29.28 Hz, 1 at 22 kHz.
    float axisPosition (float frequency)
    {
        const auto top = std::log10 (22000.0f);
        const auto bottom = std::log10 (29.28f) / top;
        return (std::log10 (frequency) / top - bottom) / (1.0f - bottom);
    }

    // A point that cannot be drawn goes far below the visible area.
    constexpr float offscreenY = 999999.0f;
}

FrequencyPlot::FrequencyPlot()
{
    setOpaque (true);
}

void FrequencyPlot::resized()
{
    repaint();
}

void FrequencyPlot::paint (juce::Graphics& g)
{
    jassert (analysis != nullptr);

    // A version stamp only: what it stands for is read under stateLock, so no ordering.
    const auto version = analysis->updateCounter.load (std::memory_order_relaxed);

    // A paint clipped to part of the plot (an exposed strip, the area under a closed box)
    // leaves the rest showing an older state: only a whole paint brings the plot up to
    // date, so until one happens the editor's timer keeps asking for it.
    if (g.getClipBounds().contains (getLocalBounds()))
        lastVersion = version;

    g.setColour (juce::Colour (31, 31, 31));
    g.fillRect (getLocalBounds());

    if (showImpulseResponse)
    {
        paintImpulseResponse (g);
    }
    else
    {
        paintSpectrumAxes (g);
        paintSpectra (g);
    }
}

void FrequencyPlot::paintImpulseResponse (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto wf = (float) w;
    const auto hf = (float) h;

    // +1 and -1, as the samples are drawn unscaled.
    g.setColour (white.withAlpha (0.2f));
    g.fillRect (juce::Rectangle<float> (0.0f, hf * 0.05f, wf, 1.0f));
    g.fillRect (juce::Rectangle<float> (0.0f, hf * 0.95f, wf, 1.0f));

    std::vector<float> samples;
    {
        const std::lock_guard<std::mutex> lock (analysis->stateLock);
        samples = analysis->impulseResponse;
    }

    const auto n = samples.size();
    juce::Path path;
    int lastColumn = -1;
    bool started = false;

    for (size_t i = 0; i < n; ++i)
    {
        // Only the first sample of each pixel column enters the path.
        const auto x = (float) i / (float) n * (float) (w - 10) + 5.0f;

        if ((int) x == lastColumn)
            continue;

        auto y = (float) ((double) (h / 2) - (double) (hf * samples[i]) * 0.45);

        if (! std::isfinite (y))
            y = 0.0f;

        if (started)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);

        started = true;
        lastColumn = (int) x;
    }

    g.setColour (juce::Colour (240, 240, 240).withAlpha (0.85f));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void FrequencyPlot::paintSpectrumAxes (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto wf = (float) w;
    const auto hf = (float) h;
    const auto s = h / 6;

    g.setColour (white.withAlpha (0.1f));

    for (const auto frequency : { 100.0f, 1000.0f, 10000.0f })
        g.fillRect (juce::Rectangle<float> (axisPosition (frequency) * wf, 0.0f, 1.0f, hf));

    for (int k = 2; k <= 5; ++k)
        g.fillRect (0, k * s, w, 1);

    const auto labelX = [wf] (float frequency) { return (int) (axisPosition (frequency) * wf + 5.0f); };
    const auto labelY = [h] (int k) { return (int) ((float) (k * h) / 6.0f - 25.0f); };

    struct AxisLabel { const char* text; int x; int y; juce::Justification justification; };

    const AxisLabel labels[] = {
        { "30Hz",   5,                h - 25,     juce::Justification::bottomLeft },
        { "100Hz",  labelX (100.0f),   h - 25,     juce::Justification::bottomLeft },
        { "1KHz",   labelX (1000.0f),  h - 25,     juce::Justification::bottomLeft },
        { "10KHz",  labelX (10000.0f), h - 25,     juce::Justification::bottomLeft },
        { "22KHz",  w - 105,           h - 25,     juce::Justification::bottomRight },
        { "0dB",    5,                 labelY (1), juce::Justification::bottomLeft },
        { "-20dB",  5,                 labelY (2), juce::Justification::bottomLeft },
        { "-40dB",  5,                 labelY (3), juce::Justification::bottomLeft },
        { "-60dB",  5,                 labelY (4), juce::Justification::bottomLeft },
        { "-80dB",  5,                 labelY (5), juce::Justification::bottomLeft },
    };

    for (const auto& label : labels)
        g.drawText (label.text, label.x, label.y, 100, 20, label.justification, false);

    g.setColour (white.withAlpha (0.2f));
    g.fillRect (0, s, w, 1);
}

void FrequencyPlot::paintSpectra (juce::Graphics& g)
{
    constexpr int size = MatchEngine::spectrumSize;

    const auto w = getWidth();
    const auto hf = (float) getHeight();
    const auto s = getHeight() / 6;
    // Single values that other threads write; nothing else is read in step with them.
    const auto sampleRate = (float) analysis->sampleRate.load (std::memory_order_relaxed);

    // Copied under the engine's lock, one hold each; drawn with no lock held.
    MatchEngine::Spectrum target {}, source {}, curve {}, live {};
    {
        const std::lock_guard<std::mutex> lock (analysis->stateLock);
        const auto gain = analysis->gainTarget.load (std::memory_order_relaxed) / (float) analysis->target.blocksProcessed;
        addScaled (target.data(), analysis->target.magnitudes.data(), gain, size);
    }

    analysis->copyScaledSource (source.data());

    {
        const std::lock_guard<std::mutex> lock (analysis->stateLock);
        curve = analysis->matchCurve;
    }

    analysis->averageLiveFrames (live.data());

    const MatchEngine::Spectrum* const arrays[] = { &target, &source, &curve, &live };
    juce::Path paths[4];
    bool started = false;

    for (int i = 0; i < size; ++i)
    {
        const auto frequency = (float) i * std::ldexp (1.0f, -13) * sampleRate;

        if (frequency < 10.0f || frequency > 22000.0f)
            continue;

        const auto x = axisPosition (frequency) * (float) (w - 2) + 1.0f;

        for (size_t k = 0; k < 4; ++k)
        {
            const auto decibels = (float) (20.0 * std::log10 ((double) (*arrays[k])[(size_t) i] + 1e-8));
            auto y = (float) s - decibels / 120.0f * hf;

            if (! std::isfinite (y))
                y = offscreenY;

            if (started)
                paths[k].lineTo (x, y);
            else
                paths[k].startNewSubPath (x, y);
        }

        started = true;
    }

    const auto draw = [&g] (const juce::Path& path, juce::Colour colour, float width)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width));
    };

    if (analysis->liveFft.load (std::memory_order_relaxed))
    {
        draw (paths[3], juce::Colour (240, 240, 240).withAlpha (0.8f), 2.0f);
        return;
    }

    draw (paths[1], juce::Colour (229, 143, 45).withAlpha (0.7f), 2.0f);
    draw (paths[0], juce::Colour (53, 126, 194).withAlpha (0.7f), 2.0f);
    draw (paths[2], juce::Colour (240, 240, 240).withAlpha (0.8f), 1.1f);
}
