#include "processor/MatchEngine.h"
#include "processor/TransformOperations.h"

#include <algorithm>
#include <cmath>

namespace
{
    // No IR, and no peak for the editor's "Clipping" label.
    std::vector<float> failedDesign (std::atomic<float>& irPeak)
    {
        // Relaxed: a lone value for the editor's label, published with nothing else.
        irPeak.store (0.0f, std::memory_order_relaxed);
        return {};
    }
}

std::vector<float> MatchEngine::designImpulseResponse()
{
    constexpr size_t size = spectrumSize;
    constexpr size_t half = size / 2;

    // Without a TARGET the curve is NaN between Lows/2 and 2 x Highs, and a NaN anywhere in
    // bins 1 to 4095 reaches every sample through the transforms: fail without them.
    if (std::any_of (matchCurve.begin() + 1, matchCurve.begin() + half, [] (float value) { return std::isnan (value); }))
        return failedDesign (irPeak);

    // The curve's magnitudes with zero phase. DC and Nyquist take their neighbours'
    // values: a bin far off its neighbour is a one-bin step in the log spectrum that no
    // IR of this length realises, and the response would swing between the bins far
    // into the bass. So DC gets the gain of the lowest bin.
    std::vector<std::complex<float>> spectrum (size);

    for (size_t k = 1; k < half; ++k)
        spectrum[k] = spectrum[size - k] = { matchCurve[k], 0.0f };

    spectrum[0] = spectrum[1];
    spectrum[half] = spectrum[half - 1];

    std::vector<std::complex<float>> timeResponse (size);
    designFft.perform (spectrum.data(), timeResponse.data(), true);

    std::vector<float> zeroPhase (size);

    for (size_t n = 0; n < size; ++n)
        zeroPhase[n] = timeResponse[(n + half) % size].real();

    auto response = makeMinimumPhase (std::move (zeroPhase));

    if (std::isnan (response[0]))
        return failedDesign (irPeak);

    for (auto& sample : response)
        if (! std::isfinite (sample))
            sample = 0.0f;

    const auto step = (float) sampleRate.load() / (float) irSampleRate.load();
    auto ir = resampleWithFade (response.data(), step, irLength.load());

    // Relaxed: a lone value for the editor's label, published with nothing else.
    irPeak.store (applyOutputLevel (ir, normalise.load()), std::memory_order_relaxed);
    return ir;
}
