/*
 * Builds the analysis and IR-design arrays from juce::dsp::FFT forward transforms and element-wise
 * conversions. makeMinimumPhase chains them: fftForward gives the spectrum, toMagnitudes and
 * naturalLog its log magnitude, analyticSignal and negatedImaginaryParts a phase from that, and
 * scaledTransform turns the rebuilt spectrum back into samples. No inverse transform is called; a
 * forward one scaled by 1/N is used instead and reverses time. A size that fftForward rejects
 * gives empty results, and analyticSignal and makeMinimumPhase return early on them.
 */
#include "processor/TransformOperations.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

float interpolate (const float* values, float x)
{
    jassert (x >= 0.0f && x < 8192.0f);

    // x is never negative, so the casts floor it: for x = 3.25, i0 = 3, i1 = 4 and w = 0.25,
    // giving 0.75 × v[3] + 0.25 × v[4].
    const auto i0 = (int) x;
    const auto i1 = (int) (x + 1.0f);
    const auto w = x - (float) i0;

    // The top entry has no right neighbour: it stands in for its own.
    const auto right = i1 >= 8192 ? values[i0] : values[i1];
    return (1.0f - w) * values[i0] + w * right;
}

std::vector<std::complex<float>> fftForward (std::vector<std::complex<float>> x)
{
    const auto size = x.size();
    int order = 6;

    // Looks for n with 2^n equal to the size: 8192 stops at 13, while 100 runs the loop out to 17
    // and is rejected.
    while (order <= 16 && ((size_t) 1 << order) != size)
        ++order;

    if (order > 16)
        return {};

    const juce::dsp::FFT fft (order);
    std::vector<std::complex<float>> result (size);
    fft.perform (x.data(), result.data(), false);
    return result;
}

std::vector<std::complex<float>> scaledTransform (std::vector<std::complex<float>> x)
{
    // The size is read before x is moved into fftForward.
    const auto scale = (float) (1.0 / (double) x.size());
    auto y = fftForward (std::move (x));

    for (auto& value : y)
        value = { value.real() * scale, value.imag() * scale };

    return y;
}

std::vector<std::complex<float>> analyticSignal (std::vector<float> x)
{
    const auto size = x.size();
    auto spectrum = fftForward (toComplex (std::move (x)));

    if (spectrum.empty())
        return spectrum;

    const auto half = size / 2;

    // For 8 points, half is 4: bins 5 to 7 become 0, bins 1 to 3 double, and DC and bin 4 keep
    // their values.
    for (size_t k = half + 1; k < size; ++k)
        spectrum[k] = {};

    for (size_t k = 1; k < half; ++k)
        spectrum[k] = { 2.0f * spectrum[k].real(), 2.0f * spectrum[k].imag() };

    return scaledTransform (std::move (spectrum));
}

std::vector<float> makeMinimumPhase (std::vector<float> h)
{
    const auto size = h.size();
    auto spectrum = fftForward (toComplex (std::move (h)));

    if (spectrum.empty())
        return {};

    const auto half = size / 2;
    // Since h is real, these log magnitudes are even; a zero bin gives -inf.
    auto logMagnitudes = naturalLog (toMagnitudes (spectrum));

    // An empty DC or Nyquist bin would otherwise spread -inf through the phase.
    for (auto k : { (size_t) 0, half })
        if (std::isinf (logMagnitudes[k]))
            logMagnitudes[k] = -10.0f;

    // Both transforms back are forward ones: the first gives the negated minimum phase
    // of the even log spectrum, the second reverses time, and together they cancel.
    const auto phase = negatedImaginaryParts (analyticSignal (std::move (logMagnitudes)));

    // Each bin keeps its magnitude and takes the new phase, and its conjugate goes into the
    // mirrored bin so that the result is real; bin 0 has no mirror, and for 8 points bins 1 to 3
    // fill bins 7 to 5.
    for (size_t k = 0; k < half; ++k)
    {
        const auto re = spectrum[k].real();
        const auto im = spectrum[k].imag();
        const auto magnitude = std::sqrt (im * im + re * re);
        const auto c = magnitude * std::cos (phase[k]);
        const auto s = magnitude * std::sin (phase[k]);

        spectrum[k] = { c, s };

        if (k >= 1)
            spectrum[size - k] = { c, -s };
    }

    return realParts (scaledTransform (std::move (spectrum)));
}

std::vector<std::complex<float>> toComplex (std::vector<float> x)
{
    return toComplex (x.data(), (int) x.size());
}

std::vector<std::complex<float>> toComplex (const float* values, int count)
{
    // A zero or negative count gives an empty vector, which fftForward then rejects.
    if (count <= 0)
        return {};

    return std::vector<std::complex<float>> (values, values + count);
}

std::vector<float> toMagnitudes (std::vector<std::complex<float>> x)
{
    std::vector<float> result (x.size());

    for (size_t i = 0; i < x.size(); ++i)
        result[i] = std::sqrt (x[i].imag() * x[i].imag() + x[i].real() * x[i].real());

    return result;
}

std::vector<float> naturalLog (std::vector<float> x)
{
    for (auto& value : x)
        value = std::log (value);

    return x;
}

std::vector<float> negatedImaginaryParts (std::vector<std::complex<float>> x)
{
    std::vector<float> result (x.size());

    for (size_t i = 0; i < x.size(); ++i)
        result[i] = -x[i].imag();

    return result;
}

std::vector<float> realParts (std::vector<std::complex<float>> x)
{
    std::vector<float> result (x.size());

    for (size_t i = 0; i < x.size(); ++i)
        result[i] = x[i].real();

    return result;
}

std::vector<float> resampleWithFade (const float* response, float step, int length)
{
    jassert (length > 0);

    // The fade starts at floor(0.9 × length): for 1000 samples it covers 900 to 999 in steps of
    // 1/100, so sample 950 gets cos(π/4) ≈ 0.71 and the gain never reaches 0.
    const auto fadeStart = (int) (length * 0.9);
    const auto fadeLength = (float) (length - fadeStart);
    std::vector<float> result ((size_t) length, 0.0f);
    auto position = 0.0f;

    for (int j = 0; j < length; ++j)
    {
        auto sample = interpolate (response, position);

        if (j >= fadeStart)
        {
            const auto t = (float) (j - fadeStart) / fadeLength;
            sample *= std::cos ((float) ((double) t * juce::MathConstants<double>::pi * 0.5));
        }

        result[(size_t) j] = sample;
        position += step;

        // Past the response's end the remaining positions keep their 0.
        if (! (position < 8192.0f))
            break;
    }

    return result;
}

float applyOutputLevel (std::vector<float>& ir, bool normalise)
{
    // The signed maximum, not the largest magnitude.
    const auto peak = ir.empty() ? 0.0f : *std::max_element (ir.begin(), ir.end());
    // An empty or all-zero IR divides by 1 instead of 0. With a maximum of 0.25, normalising
    // scales by 4 and reports 1; otherwise 0.25 is reported and the IR is left as it is.
    const auto divisor = peak == 0.0f ? 1.0f : peak;

    if (! normalise)
        return divisor;

    const auto scale = 1.0f / divisor;

    for (auto& sample : ir)
        sample *= scale;

    return 1.0f;
}
