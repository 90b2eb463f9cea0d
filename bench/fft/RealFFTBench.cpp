// Forward plus inverse real transform, ours beside FFTW's r2c/c2r in both precisions.

#include "BenchSignals.h"

#include "fft/RealFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <vector>

namespace
{

void realFftForwardInverse (benchmark::State& state)
{
    const auto n = static_cast<size_t> (state.range (0));
    const auto input = benchsignals::noise (n, 1, 1.0f);
    std::vector<float> re (realfft::RealFFT::complexSize (n)), im (re.size()), output (n);

    realfft::RealFFT fft;
    fft.init (n);

    for (auto _ : state)
    {
        fft.fft (input.data(), re.data(), im.data());
        fft.ifft (output.data(), re.data(), im.data());
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
}

void fftwFloatForwardInverse (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    auto* input = fftwf_alloc_real (static_cast<size_t> (n));
    auto* output = fftwf_alloc_real (static_cast<size_t> (n));
    auto* spectrum = fftwf_alloc_complex (static_cast<size_t> (n / 2 + 1));

    // Planning with FFTW_MEASURE overwrites the arrays, so the input comes after it.
    auto* forward = fftwf_plan_dft_r2c_1d (n, input, spectrum, FFTW_MEASURE);
    auto* backward = fftwf_plan_dft_c2r_1d (n, spectrum, output, FFTW_MEASURE);
    const auto noise = benchsignals::noise (static_cast<size_t> (n), 1, 1.0f);
    std::copy (noise.begin(), noise.end(), input);

    for (auto _ : state)
    {
        fftwf_execute (forward);
        fftwf_execute (backward);
        benchmark::DoNotOptimize (output);
        benchmark::ClobberMemory();
    }

    fftwf_destroy_plan (backward);
    fftwf_destroy_plan (forward);
    fftwf_free (spectrum);
    fftwf_free (output);
    fftwf_free (input);
}

void fftwDoubleForwardInverse (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    auto* input = fftw_alloc_real (static_cast<size_t> (n));
    auto* output = fftw_alloc_real (static_cast<size_t> (n));
    auto* spectrum = fftw_alloc_complex (static_cast<size_t> (n / 2 + 1));

    auto* forward = fftw_plan_dft_r2c_1d (n, input, spectrum, FFTW_MEASURE);
    auto* backward = fftw_plan_dft_c2r_1d (n, spectrum, output, FFTW_MEASURE);
    const auto noise = benchsignals::noise (static_cast<size_t> (n), 1, 1.0f);
    std::copy (noise.begin(), noise.end(), input);

    for (auto _ : state)
    {
        fftw_execute (forward);
        fftw_execute (backward);
        benchmark::DoNotOptimize (output);
        benchmark::ClobberMemory();
    }

    fftw_destroy_plan (backward);
    fftw_destroy_plan (forward);
    fftw_free (spectrum);
    fftw_free (output);
    fftw_free (input);
}

} // namespace

BENCHMARK (realFftForwardInverse)->Name ("RealFFT/forward+inverse")->Arg (128)->Arg (1024)->Arg (8192);
BENCHMARK (fftwFloatForwardInverse)->Name ("FFTW float/forward+inverse")->Arg (128)->Arg (1024)->Arg (8192);
BENCHMARK (fftwDoubleForwardInverse)->Name ("FFTW double/forward+inverse")->Arg (128)->Arg (1024)->Arg (8192);
