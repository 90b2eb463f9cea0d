#include "processor/MatchEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int size = MatchEngine::spectrumSize;
    constexpr int half = size / 2;
    constexpr int maxTaps = 100;

    // Position on the plot's logarithmic axis, 30 Hz to 22 kHz mapped to 0 to 1.
    struct LogAxis
    {
        float operator() (float hz) const noexcept
        {
            return (std::log10 (hz) / log22000 - bottom) / (1.0f - bottom);
        }

        float log22000 = std::log10 (22000.0f);
        float bottom = std::log10 (30.0f) / log22000;
    };

    // A correction of `gain`, taken in dB and scaled by `fraction`.
    float partialGain (float gain, float fraction) noexcept
    {
        return std::pow (10.0f, (fraction * (20.0f * std::log10 (gain))) * 0.05f);
    }

    void mirrorUpperHalf (float* values) noexcept
    {
        for (int k = 1; k < half; ++k)
            values[size - k] = values[k];
    }

    bool holdsSomething (float magnitude) noexcept { return magnitude > 0.0f; }

    // Bins that hold nothing take the value of their nearest neighbours that hold something,
    // linearly between the two; before the first and after the last such bin, the value of
    // that bin. Symmetric spectra give symmetric results. At least one bin holds something.
    void bridgeEmptyBins (float* values, const float* magnitudes) noexcept
    {
        auto previous = -1;

        for (int next = 0; next <= size; ++next)
        {
            if (next < size && ! holdsSomething (magnitudes[next]))
                continue;

            for (int k = previous + 1; k < next; ++k)
            {
                if (previous < 0)
                    values[k] = values[next];
                else if (next == size)
                    values[k] = values[previous];
                else
                    values[k] = values[previous] + (values[next] - values[previous]) * (float) (k - previous) / (float) (next - previous);
            }

            previous = next;
        }
    }
}

void addScaled (float* dst, const float* src, float gain, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dst[i] = dst[i] + gain * src[i];
}

void MatchEngine::smoothMagnitudes (float smoothingAmount, const float* in, float* out)
{
    const auto scale = 4.0f * smoothingAmount;
    std::array<float, maxTaps> taps;

    for (int i = 0; i < half; ++i)
    {
        const auto width = scale * std::log2 ((float) (i + 1));
        int numTaps = 1;
        taps[0] = 1.0f;

        if (width > 1.0f)
        {
            for (; numTaps < maxTaps; ++numTaps)
            {
                const auto theta = (float) (numTaps * juce::MathConstants<double>::pi / (double) width);

                if ((double) theta > juce::MathConstants<double>::pi)
                    break;

                taps[(size_t) numTaps] = (std::cos (theta) + 1.0f) * 0.5f;
            }
        }

        // Indices below 0 read bin 0 again; above 4095 they read the Nyquist bin and
        // the mirror half, which reflects the spectrum there.
        auto sum = in[i];
        auto weight = 1.0f;

        for (int j = 1; j < numTaps; ++j)
        {
            const auto tap = taps[(size_t) j];
            sum += tap * (in[std::max (i - j, 0)] + in[i + j]);
            weight += 2.0f * tap;
        }

        out[i] = sum / weight;
    }

    mirrorUpperHalf (out);
}

void MatchEngine::updateMatchCurve()
{
    std::array<float, size> ratio {}, smoothed {}, curve {};

    const auto targetFactor = gainTarget.load() / (float) target.blocksProcessed;
    const auto sourceFactor = gainSource.load() / (float) source.blocksProcessed;

    // A SOURCE bin that holds nothing (a sum of 0, as a quiet band saved to a file reads
    // back) says nothing about the ratio there: it takes its neighbours' ratio, where the
    // division would make it infinite and leave no filter at all. A SOURCE that holds
    // nothing anywhere counts as no SOURCE.
    const auto& sourceSums = source.magnitudes;
    const auto withSource = source.blocksProcessed != 0 && std::any_of (sourceSums.begin(), sourceSums.end(), holdsSomething);

    // A TARGET count of 0 makes its factor infinite: NaN throughout while no TARGET exists.
    // Without a SOURCE its average counts as 1 in every bin.
    for (int k = 0; k < size; ++k)
    {
        const auto scaledTarget = targetFactor * target.magnitudes[(size_t) k];
        ratio[(size_t) k] = withSource ? scaledTarget / (sourceFactor * sourceSums[(size_t) k]) : scaledTarget;
    }

    if (withSource)
        bridgeEmptyBins (ratio.data(), sourceSums.data());

    smoothMagnitudes (smoothing.load(), ratio.data(), smoothed.data());

    const LogAxis axis;
    const auto binHz = (float) sampleRate.load() * (1.0f / (float) size);
    const auto lows = lowsHz.load();
    const auto highs = highsHz.load();
    const auto mix = amount.load();

    for (int k = 0; k < half; ++k)
    {
        const auto f = (float) k * binHz;
        auto c = smoothed[(size_t) k];

        // The correction grows from nothing at L/2 to full at L and shrinks from
        // full at H to nothing at 2H, linearly in log frequency.
        if (f <= lows * 0.5f)
            c = 1.0f;
        else if (f < lows)
            c = partialGain (c, (axis (f) - axis (lows * 0.5f)) / (axis (lows) - axis (lows * 0.5f)));

        if (f >= 2.0f * highs)
            c = 1.0f;
        else if (f > highs)
            c = partialGain (c, 1.0f - (axis (f) - axis (highs)) / (axis (2.0f * highs) - axis (highs)));

        curve[(size_t) k] = mix * c + (1.0f - mix);
    }

    mirrorUpperHalf (curve.data());
    curve[half] = 1.0f;
    matchCurve = curve;
}

void MatchEngine::averageLiveFrames (float* out)
{
    std::array<float, size> mean {};
    const std::lock_guard<std::mutex> lock (stateLock);
    const auto count = (float) liveSpectra.size();

    for (const auto& spectrum : liveSpectra)
    {
        jassert (spectrum.size() == (size_t) size);

        for (int k = 0; k < size; ++k)
            mean[(size_t) k] += spectrum[(size_t) k];
    }

    // An empty list divides 0 by 0: NaN, which the plot keeps out of view.
    for (auto& value : mean)
        value /= count;

    smoothMagnitudes (smoothing.load(), mean.data(), out);
}

void MatchEngine::copyScaledSource (float* out)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    std::fill (out, out + size, 0.0f);
    addScaled (out, source.magnitudes.data(), gainSource.load() / (float) source.blocksProcessed, size);
}

void MatchEngine::swapTargetAndSource()
{
    const std::lock_guard<std::mutex> lock (stateLock);
    std::swap (target, source);
    noteSpectraChanged();
    updateMatchCurve();
    updateCounter.fetch_add (1);
}

void MatchEngine::clearSpectrum (bool isSource)
{
    const std::lock_guard<std::mutex> lock (stateLock);

    auto& spectrum = isSource ? source : target;
    spectrum.magnitudes.fill (0.0f);
    spectrum.blocksProcessed = 0;
    (isSource ? sourceLevelDb : targetLevelDb) = -90.0f;
    noteSpectraChanged();

    updateMatchCurve();
    updateCounter.fetch_add (1);
}

void MatchEngine::loadSpectrum (bool isSource, const float* lowerHalf)
{
    const std::lock_guard<std::mutex> lock (stateLock);

    // The file holds the lower half; the upper half mirrors it. The Nyquist bin is not in
    // the file and keeps its value.
    auto& spectrum = isSource ? source : target;
    spectrum.magnitudes[0] = lowerHalf[0];

    for (int k = 1; k < half; ++k)
        spectrum.magnitudes[(size_t) k] = spectrum.magnitudes[(size_t) (size - k)] = lowerHalf[k];

    spectrum.blocksProcessed = 1;
    noteSpectraChanged();

    // release: the worker that takes the request sees the spectrum stored above.
    redesignPending.store (true, std::memory_order_release);
}
