// The engine's convolution: block size 64, IRs of 8192 and 1024 taps, calls of 64 and 32
// samples; ours beside juce::dsp::Convolution at zero latency with uniform 64-sample
// partitions. Every iteration convolves 64 samples.

#include "BenchSignals.h"

#include "fft/PartitionedConvolver.h"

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

void partitionedConvolver (benchmark::State& state)
{
    const auto irLen = static_cast<size_t> (state.range (0));
    const auto callSize = static_cast<size_t> (state.range (1));
    const auto ir = benchsignals::decayingIr (irLen);
    const auto input = benchsignals::noise (streamLength, 2, 0.5f);
    std::vector<float> output (blockSize);

    convolution::PartitionedConvolver convolver;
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

    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (blockSize));
}

// The engine's hand-over to a new convolver: 8192 taps, 8192 samples of history, the running
// convolver stopped at a block boundary (0) or mid-block (32). One iteration is one hand-over.
void continueFrom (benchmark::State& state)
{
    const auto fill = static_cast<size_t> (state.range (0));
    const size_t irLen = 8192;
    const auto ir = benchsignals::decayingIr (irLen);
    auto input = benchsignals::noise (streamLength + fill, 2, 0.5f);

    convolution::PartitionedConvolver previous, next;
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

    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (blockSize));
}

void convolverCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "taps", "call" });

    for (const int taps : { 8192, 1024 })
        for (const int call : { 64, 32 })
            b->Args ({ taps, call });
}

} // namespace

BENCHMARK (partitionedConvolver)->Name ("PartitionedConvolver")->Apply (convolverCases);
BENCHMARK (juceConvolution)->Name ("juce::dsp::Convolution")->Apply (convolverCases);
BENCHMARK (continueFrom)->Name ("PartitionedConvolver/continueFrom/taps:8192")->ArgName ("fill")->Arg (0)->Arg (32);
