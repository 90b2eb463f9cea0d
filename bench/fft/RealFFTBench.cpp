// Forward plus inverse real transform, ours beside FFTW's r2c/c2r in both precisions; and
// the convolver's packed transform on each vector path.

#include "BenchPath.h"
#include "BenchSignals.h"

#include "fft/PackedTransform.h"
#include "fft/RealFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <vector>

namespace
{

// Times one forward and one inverse transform of n real samples per iteration. The output is never
// compared with the input, so whatever scaling the inverse applies does not affect the figure.
void realFftForwardInverse (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    const auto input = benchsignals::noise (n, 1, 1.0f);
    // The spectrum halves are sized by RealFFT::complexSize (n), unlike the packed transform
    // below, which takes exactly n / 2 of each.
    std::vector<float> re (realfft::RealFFT::complexSize (n)), im (re.size()), output (n);

    realfft::RealFFT fft;
    // Initialised before the loop, so only the transforms are timed and not the setup.
    fft.init (n);

    for (auto _ : state)
    {
        fft.fft (input.data(), re.data(), im.data());
        fft.ifft (output.data(), re.data(), im.data());
        // DoNotOptimize and ClobberMemory keep the compiler from dropping transforms whose results
        // are otherwise unused.
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
}

// The convolver's transform pair: the real FFT on the portable path, the single-precision
// vector transform on the AVX2 path (from N = 128 on).
void packedTransformForwardInverse (benchmark::State& state, convolution::VectorPath path)
{
    // Returns before allocating anything when the processor lacks the path, so the AVX2 row is
    // reported as skipped rather than failing.
    if (! benchpath::canRun (state, path))
        return;

    const auto n = static_cast<size_t> (state.range (0));
    const auto input = benchsignals::noise (n, 1, 1.0f);
    std::vector<float> re (n / 2), im (n / 2), output (n);

    convolution::PackedTransform transform (convolution::detail::kernelsFor (path));
    // The transform is set up in complex points: for n = 8192 it gets init (4096), matching the n
    // / 2 sizes of re and im.
    transform.init (n / 2);

    for (auto _ : state)
    {
        transform.forward (input.data(), re.data(), im.data());
        transform.inverse (output.data(), re.data(), im.data());
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
}

// FFTW's float and double interfaces differ only in their prefix.
template <typename Real>
struct Fftw;

// Each member holds a pointer to the fftwf_ function, so the shared template below calls the
// single-precision library without naming it.
template <>
struct Fftw<float>
{
    static constexpr auto allocReal = fftwf_alloc_real;
    static constexpr auto allocComplex = fftwf_alloc_complex;
    static constexpr auto planForward = fftwf_plan_dft_r2c_1d;
    static constexpr auto planBackward = fftwf_plan_dft_c2r_1d;
    static constexpr auto execute = fftwf_execute;
    static constexpr auto destroyPlan = fftwf_destroy_plan;
    static constexpr auto release = fftwf_free;
};

template <>
struct Fftw<double>
{
    static constexpr auto allocReal = fftw_alloc_real;
    static constexpr auto allocComplex = fftw_alloc_complex;
    static constexpr auto planForward = fftw_plan_dft_r2c_1d;
    static constexpr auto planBackward = fftw_plan_dft_c2r_1d;
    static constexpr auto execute = fftw_execute;
    static constexpr auto destroyPlan = fftw_destroy_plan;
    static constexpr auto release = fftw_free;
};

template <typename Real>
void fftwForwardInverse (benchmark::State& state)
{
    using Api = Fftw<Real>;
    // An int, because FFTW's one-dimensional planners take int sizes.
    const auto n = static_cast<int> (state.range (0));
    auto* input = Api::allocReal (static_cast<size_t> (n));
    auto* output = Api::allocReal (static_cast<size_t> (n));
    // FFTW's r2c output holds n / 2 + 1 complex bins: for n = 1024 that is 513.
    auto* spectrum = Api::allocComplex (static_cast<size_t> (n / 2 + 1));

    // Planning with FFTW_MEASURE overwrites the arrays, so the input comes after it.
    auto* forward = Api::planForward (n, input, spectrum, FFTW_MEASURE);
    // c2r execution may overwrite its input spectrum, which is harmless here because the forward
    // plan rewrites the spectrum on every iteration.
    auto* backward = Api::planBackward (n, spectrum, output, FFTW_MEASURE);
    const auto noise = benchsignals::noise (static_cast<size_t> (n), 1, 1.0f);
    // The noise is copied in only after both plans exist, because FFTW_MEASURE planning scribbles
    // over the arrays.
    std::copy (noise.begin(), noise.end(), input);

    for (auto _ : state)
    {
        // The same plans are run on the same arrays each time, with no normalisation step, just as
        // in the other two benchmarks.
        Api::execute (forward);
        Api::execute (backward);
        benchmark::DoNotOptimize (output);
        benchmark::ClobberMemory();
    }

    // Plans are destroyed before the arrays they refer to are freed.
    Api::destroyPlan (backward);
    Api::destroyPlan (forward);
    Api::release (spectrum);
    Api::release (output);
    Api::release (input);
}

} // namespace

// All five benchmarks share the sizes 128, 1024 and 8192, so their rows can be compared size for
// size.
BENCHMARK (realFftForwardInverse)->Name ("RealFFT/forward+inverse")->Arg (128)->Arg (1024)->Arg (8192);
BENCHMARK_CAPTURE (packedTransformForwardInverse, portable, convolution::VectorPath::portable)
    ->Name ("PackedTransform/portable/forward+inverse")->Arg (128)->Arg (1024)->Arg (8192);
BENCHMARK_CAPTURE (packedTransformForwardInverse, avx2, convolution::VectorPath::avx2)
    ->Name ("PackedTransform/avx2/forward+inverse")->Arg (128)->Arg (1024)->Arg (8192);
// One instantiation per precision, each picking its function table from the matching Fftw
// specialisation.
BENCHMARK (fftwForwardInverse<float>)->Name ("FFTW float/forward+inverse")->Arg (128)->Arg (1024)->Arg (8192);
BENCHMARK (fftwForwardInverse<double>)->Name ("FFTW double/forward+inverse")->Arg (128)->Arg (1024)->Arg (8192);
