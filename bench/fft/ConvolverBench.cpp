// The engine's convolution: block size 64, IRs of 8192 and 1024 taps, calls of 64 and 32
// samples; ours on each vector path beside juce::dsp::Convolution at zero latency with
// uniform 64-sample partitions. Every iteration convolves 64 samples. Also the stream
// hand-over, and the spectral multiply-add alone.

#include "BenchPath.h"
#include "BenchSignals.h"

#include "fft/PackedSpectra.h"
#include "fft/PartitionedConvolver.h"
#include "fft/SpectralKernels.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

constexpr size_t blockSize = 64;
constexpr size_t streamLength = 4096;   // input cycled through, a multiple of 64
constexpr double sampleRate = 48000.0;

// A complex multiply-add is 8 flops; bin 0, which packs the real DC and Nyquist values, 4.
constexpr double spectrumProductFlops = 8.0 * (blockSize - 1) + 4.0;

// The arithmetic in 64 samples, counted the same for every implementation: per call a forward
// and an inverse real transform of 128 points (2.5 N log2 N flops each, the usual count for a
// real FFT), the current block times the first partition and the overlap's sum; per block the
// older blocks times the other partitions.
double flopsPerIteration (size_t irLen, size_t callSize)
{
    const double n = 2.0 * blockSize;
    const double calls = static_cast<double> (blockSize / callSize);
    const double partitions = std::ceil (static_cast<double> (irLen) / blockSize);
    const double perCall = 2.0 * 2.5 * n * std::log2 (n) + spectrumProductFlops + static_cast<double> (callSize);
    return calls * perCall + (partitions - 1.0) * spectrumProductFlops;
}

void reportFlops (benchmark::State& state, size_t irLen, size_t callSize)
{
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (blockSize));
    state.counters["flops"] = benchmark::Counter (flopsPerIteration (irLen, callSize), benchmark::Counter::kIsIterationInvariantRate);
}

void partitionedConvolver (benchmark::State& state, convolution::VectorPath path)
{
    if (! benchpath::canRun (state, path))
        return;

    const auto irLen = static_cast<size_t> (state.range (0));
    const auto callSize = static_cast<size_t> (state.range (1));
    const auto ir = benchsignals::decayingIr (irLen);
    const auto input = benchsignals::noise (streamLength, 2, 0.5f);
    std::vector<float> output (blockSize);

    convolution::PartitionedConvolver convolver (path);
    convolver.init (blockSize, ir.data(), ir.size());

    const juce::ScopedNoDenormals noDenormals;   // as in the plug-in's audio callback
    size_t position = 0;

    for (auto _ : state)
    {
        for (size_t done = 0; done < blockSize; done += callSize)
            convolver.process (input.data() + position + done, output.data() + done, callSize);

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
        position = (position + blockSize) % streamLength;
    }

    reportFlops (state, irLen, callSize);
}

// The engine's hand-over to a new convolver: 8192 taps, 8192 samples of history, the running
// convolver stopped at a block boundary (0) or mid-block (32). One iteration is one hand-over.
void continueFrom (benchmark::State& state, convolution::VectorPath path)
{
    if (! benchpath::canRun (state, path))
        return;

    const auto fill = static_cast<size_t> (state.range (0));
    const size_t irLen = 8192;
    const auto ir = benchsignals::decayingIr (irLen);
    auto input = benchsignals::noise (streamLength + fill, 2, 0.5f);

    convolution::PartitionedConvolver previous (path), next (path);
    previous.init (blockSize, ir.data(), ir.size(), irLen);
    next.init (blockSize, ir.data(), ir.size(), irLen);
    previous.process (input.data(), input.data(), input.size());

    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        next.continueFrom (previous);
        benchmark::ClobberMemory();
    }
}

// The multiply-add of the older blocks alone, with the engine's 64 bins: over 15 partitions
// (in the 32 KB L1 cache) and over 127 (8192 taps, streamed from L2).
void multiplyAdd (benchmark::State& state, convolution::VectorPath path)
{
    if (! benchpath::canRun (state, path))
        return;

    const auto count = static_cast<size_t> (state.range (0));
    convolution::PackedSpectra ir, input, sum;
    ir.resize (count, blockSize);
    input.resize (count, blockSize);
    sum.resize (1, blockSize);

    const auto values = benchsignals::noise (2 * count * ir.stride(), 5, 1.0f);
    std::copy_n (values.begin(), count * ir.stride(), ir.re (0));
    std::copy_n (values.begin() + static_cast<std::ptrdiff_t> (count * ir.stride()), count * ir.stride(), input.re (0));

    const auto& kernels = convolution::detail::kernelsFor (path);

    for (auto _ : state)
    {
        kernels.complexMultiplyAdd (sum.re (0), nullptr, ir.re (0), input.re (0), count, ir.stride(), ir.bins());
        benchmark::ClobberMemory();
    }

    const auto partitions = static_cast<double> (count);
    state.counters["flops"] = benchmark::Counter (partitions * spectrumProductFlops, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = benchmark::Counter (partitions * 2.0 * static_cast<double> (ir.stride() * sizeof (float)),
                                                  benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1024);
}

// JUCE loads an IR on a background thread; prepare() installs a pending one, and an impulse
// shows whether it is in use: the first 64 output samples must be the IR's first 64.
bool juceIrInUse (juce::dsp::Convolution& convolution, const std::vector<float>& ir)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        convolution.reset();

        juce::AudioBuffer<float> impulse (1, static_cast<int> (blockSize));
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (impulse);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));

        float worst = 0.0f;

        for (size_t i = 0; i < blockSize; ++i)
            worst = std::max (worst, std::abs (impulse.getSample (0, static_cast<int> (i)) - ir[i]));

        if (worst < 1e-4f)
        {
            convolution.reset();
            return true;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return false;
}

void juceConvolution (benchmark::State& state)
{
    const auto irLen = static_cast<size_t> (state.range (0));
    const auto callSize = static_cast<size_t> (state.range (1));
    const auto ir = benchsignals::decayingIr (irLen);
    const auto input = benchsignals::noise (streamLength, 2, 0.5f);

    juce::AudioBuffer<float> irBuffer (1, static_cast<int> (irLen));
    irBuffer.copyFrom (0, 0, ir.data(), static_cast<int> (irLen));

    // Default construction: zero latency, uniform partitions of the processing block size.
    juce::dsp::Convolution convolution;
    convolution.loadImpulseResponse (std::move (irBuffer), sampleRate, juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 1 });

    if (! juceIrInUse (convolution, ir))
    {
        state.SkipWithError ("the IR did not come into use");
        return;
    }

    std::vector<float> output (blockSize);
    const juce::ScopedNoDenormals noDenormals;
    size_t position = 0;

    for (auto _ : state)
    {
        for (size_t done = 0; done < blockSize; done += callSize)
        {
            const float* in = input.data() + position + done;
            float* out = output.data() + done;
            const juce::dsp::AudioBlock<const float> inBlock (&in, 1, callSize);
            juce::dsp::AudioBlock<float> outBlock (&out, 1, callSize);
            convolution.process (juce::dsp::ProcessContextNonReplacing<float> (inBlock, outBlock));
        }

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
        position = (position + blockSize) % streamLength;
    }

    reportFlops (state, irLen, callSize);
}

void convolverCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "taps", "call" });

    for (const int taps : { 8192, 1024 })
        for (const int call : { 64, 32 })
            b->Args ({ taps, call });
}

} // namespace

using convolution::VectorPath;

BENCHMARK_CAPTURE (partitionedConvolver, portable, VectorPath::portable)->Name ("PartitionedConvolver/portable")->Apply (convolverCases);
BENCHMARK_CAPTURE (partitionedConvolver, avx2, VectorPath::avx2)->Name ("PartitionedConvolver/avx2")->Apply (convolverCases);
BENCHMARK (juceConvolution)->Name ("juce::dsp::Convolution")->Apply (convolverCases);
BENCHMARK_CAPTURE (continueFrom, portable, VectorPath::portable)->Name ("continueFrom/portable/taps:8192")->ArgName ("fill")->Arg (0)->Arg (32);
BENCHMARK_CAPTURE (continueFrom, avx2, VectorPath::avx2)->Name ("continueFrom/avx2/taps:8192")->ArgName ("fill")->Arg (0)->Arg (32);
BENCHMARK_CAPTURE (multiplyAdd, portable, VectorPath::portable)->Name ("multiplyAdd/portable")->ArgName ("partitions")->Arg (15)->Arg (127);
BENCHMARK_CAPTURE (multiplyAdd, avx2, VectorPath::avx2)->Name ("multiplyAdd/avx2")->ArgName ("partitions")->Arg (15)->Arg (127);
