// The engine's costs: auditioning through an 8192-tap filter (beside a pair of
// juce::dsp::Convolution), one full redesign, one analysis step, and an engine at rest.
#include "processor/HushwardenAudioProcessor.h"
#include "processor/MatchEngine.h"
#include "processor/ParameterTable.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;

    // A TARGET and a SOURCE with some shape, so that the curve and the IR are not trivial.
    void fillCaptures (MatchEngine& engine)
    {
        const std::lock_guard<std::mutex> lock (engine.stateLock);

        for (size_t k = 0; k < (size_t) MatchEngine::spectrumSize; ++k)
        {
            const auto bin = (float) std::min (k, MatchEngine::spectrumSize - k) + 1.0f;
            engine.target.magnitudes[k] = 10.0f / std::sqrt (bin) * (1.0f + 0.3f * std::sin (0.01f * bin));
            engine.source.magnitudes[k] = 1.0f + 0.5f * std::cos (0.003f * bin);
        }

        engine.target.blocksProcessed = 10;
        engine.source.blocksProcessed = 10;
    }

    juce::AudioBuffer<float> noiseBlock()
    {
        juce::Random random (3);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.1f * (random.nextFloat() - 0.5f));

        return buffer;
    }

    // Reports the cost as a share of one core and as CPU time per second of audio.
    void reportAudioLoad (benchmark::State& state)
    {
        const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        state.counters["core_percent"] = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["ms_per_audio_s"] = benchmark::Counter (audioSeconds / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    std::vector<float> designedImpulseResponse (HushwardenAudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
        return processor.matcher.impulseResponse;
    }

    // A processor auditioning an 8192-tap filter, its design done by the running worker.
    struct AuditioningProcessor
    {
        AuditioningProcessor()
        {
            processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            fillCaptures (processor.matcher);

            setParameter (ParameterIndex::irLength, 1.0f);      // 8192 taps
            setParameter (ParameterIndex::sampleRate, 0.48f);   // IR at the host rate
            setParameter (ParameterIndex::audition, 1.0f);

            // Bounded: a design that never arrives leaves ready false.
            for (int poll = 0; poll < 2000 && ! ready; ++poll)
            {
                juce::Thread::sleep (5);
                ready = designedImpulseResponse (processor).size() == 8192 && ! processor.matcher.redesignPending.load();
            }
        }

        void setParameter (int index, float value)
        {
            processor.parameters.getParameter (parameterIds[(size_t) index])->setValueNotifyingHost (value);
        }

        juce::ScopedJuceInitialiser_GUI juce;
        HushwardenAudioProcessor processor;
        bool ready = false;
    };
}

//==============================================================================
static void processBlockAuditioning8192Taps (benchmark::State& state)
{
    AuditioningProcessor auditioning;

    if (! auditioning.ready)
        return state.SkipWithError ("no 8192-tap design");

    auto buffer = noiseBlock();
    const auto input = buffer;
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        auditioning.processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportAudioLoad (state);
}
BENCHMARK (processBlockAuditioning8192Taps);

// The same stream and filter through two juce::dsp::Convolution (uniform partitions,
// no latency), one per channel, the filter loaded before timing starts.
static void juceConvolutionPair8192Taps (benchmark::State& state)
{
    AuditioningProcessor auditioning;

    if (! auditioning.ready)
        return state.SkipWithError ("no 8192-tap design");

    const auto ir = designedImpulseResponse (auditioning.processor);

    std::array<juce::dsp::Convolution, 2> convolutions;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 1 };

    for (auto& convolution : convolutions)
    {
        juce::AudioBuffer<float> irBuffer (1, (int) ir.size());
        irBuffer.copyFrom (0, 0, ir.data(), (int) ir.size());
        convolution.loadImpulseResponse (std::move (irBuffer), sampleRate, juce::dsp::Convolution::Stereo::no,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        convolution.prepare (spec);   // makes the IR loaded above the active one

        if (convolution.getCurrentIRSize() != (int) ir.size() || convolution.getLatency() != 0)
        {
            state.SkipWithError ("the JUCE convolution did not take the filter");
            return;
        }
    }

    auto buffer = noiseBlock();
    const auto input = buffer;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            auto single = block.getSingleChannelBlock (channel);
            convolutions[channel].process (juce::dsp::ProcessContextReplacing<float> (single));
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportAudioLoad (state);
}
BENCHMARK (juceConvolutionPair8192Taps);

//==============================================================================
// The audio path while the filter keeps changing, as during a knob drag: MatchEngine::process
// on 64-sample stereo blocks, auditioning 8192 taps, with a new pair handed over after every
// 10 ms of audio. The pairs come from a pool built beforehand (two IR shapes, alternating),
// so only the audio thread's work is timed: taking a pair, continuing its stream, fading
// from the old pair and handing that back.
namespace
{
    struct SwitchingEngine
    {
        SwitchingEngine()
        {
            fillCaptures (engine);

            for (const auto& [index, value] : { std::pair { ParameterIndex::amount, 1.0 }, { ParameterIndex::highs, 1.0 },
                                                { ParameterIndex::irLength, 1.0 }, { ParameterIndex::sampleRate, 0.48 },
                                                { ParameterIndex::audition, 1.0 } })
                engine.setParameter (index, value);

            for (const auto amount : { 1.0, 0.5 })
            {
                engine.setParameter (ParameterIndex::amount, amount);
                engine.runRedesignStep();

                if (engine.impulseResponse.size() != 8192)
                    return;

                for (int copy = 0; copy < poolSize / 2; ++copy)
                    pool.push_back ({ makeConvolver (engine.impulseResponse), makeConvolver (engine.impulseResponse) });
            }

            for (int block = 0; block < 100; ++block)   // the last design faded in
                process();

            ready = ! engine.filter.isFading() && engine.filter.isWet();
        }

        static MatchEngine::ConvolverHandle makeConvolver (const std::vector<float>& ir)
        {
            auto convolver = std::make_shared<convolution::PartitionedConvolver>();
            convolver->init ((size_t) MatchEngine::convolverBlockSize, ir.data(), ir.size(), (size_t) MatchEngine::longestImpulseResponse);
            return convolver;
        }

        // As the worker: a pool pair that the filter no longer holds, the shapes taking turns.
        void handOver()
        {
            const std::lock_guard<std::mutex> lock (engine.stateLock);
            engine.filter.releaseReturnedPair();

            for (int attempt = 0; attempt < poolSize; ++attempt)
            {
                const auto& pair = pool[(size_t) (next++ % poolSize)];

                if (pair.left.use_count() == 1)
                {
                    engine.filter.publish (pair);
                    return;
                }
            }
        }

        void process()
        {
            buffer.makeCopyOf (input, true);
            engine.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        static constexpr int poolSize = 8;

        juce::ScopedNoDenormals noDenormals;     // as processBlock holds it
        MatchEngine engine { MatchEngine::Worker::manual };
        std::vector<MatchEngine::ConvolverPair> pool;
        juce::AudioBuffer<float> input = noiseBlock();
        juce::AudioBuffer<float> buffer = noiseBlock();
        int next = 0;
        bool ready = false;
    };
}

static void redesignEvery10msAuditioning8192Taps (benchmark::State& state)
{
    SwitchingEngine switching;

    if (! switching.ready)
        return state.SkipWithError ("no 8192-tap designs");

    constexpr int samplesPer10ms = (int) (sampleRate / 100.0);
    auto sinceHandOver = 0;

    for (auto _ : state)
    {
        if (sinceHandOver >= samplesPer10ms)
        {
            switching.handOver();
            sinceHandOver -= samplesPer10ms;
        }

        switching.process();
        sinceHandOver += blockSize;
    }

    reportAudioLoad (state);
}
BENCHMARK (redesignEvery10msAuditioning8192Taps);

// Single blocks, each timed alone: the block that takes a new pair (two continueFrom calls
// and the first fade step with both pairs), an ordinary block inside a fade, and a steady
// block with no fade.
static void singleBlocks8192Taps (benchmark::State& state)
{
    enum Kind { handOver, fading, steady };
    const auto kind = (Kind) state.range (0);

    SwitchingEngine switching;

    if (! switching.ready)
        return state.SkipWithError ("no 8192-tap designs");

    for (auto _ : state)
    {
        if (kind != steady)
        {
            while (switching.engine.filter.isFading())
                switching.process();

            switching.handOver();

            if (kind == fading)
                switching.process();
        }

        const auto start = std::chrono::steady_clock::now();
        switching.process();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (singleBlocks8192Taps)->ArgName ("handOver0_fading1_steady2")->DenseRange (0, 2)->UseManualTime()->Unit (benchmark::kMicrosecond);

//==============================================================================
// Curve, minimum-phase IR at 8192 taps and two convolver initialisations.
static void fullRedesign8192Taps (benchmark::State& state)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    fillCaptures (engine);
    engine.setParameter (ParameterIndex::amount, 1.0);
    engine.setParameter (ParameterIndex::highs, 1.0);
    engine.setParameter (ParameterIndex::smooth, 0.3);
    engine.setParameter (ParameterIndex::gainTarget, 0.5);
    engine.setParameter (ParameterIndex::gainSource, 0.5);
    engine.setParameter (ParameterIndex::irLength, 1.0);
    engine.setParameter (ParameterIndex::sampleRate, 0.48);

    for (auto _ : state)
        engine.runRedesignStep();

    if (engine.impulseResponse.size() != 8192)
        state.SkipWithError ("the design did not give 8192 taps");
}
BENCHMARK (fullRedesign8192Taps)->Unit (benchmark::kMillisecond);

// Window, 8192-point transform, magnitudes, both gates and the live list.
static void analysisStep (benchmark::State& state)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.recordTarget = true;
    engine.liveFft = true;
    engine.inputPower = 0.01f;

    MatchEngine::Spectrum window {};

    for (size_t i = 0; i < window.size(); ++i)
        window[i] = 0.3f * std::sin (0.05f * (float) i) + 0.1f * std::sin (0.77f * (float) i);

    for (auto _ : state)
    {
        state.PauseTiming();
        engine.analysisBlock.back().samples = window;
        engine.analysisBlock.back().generation = engine.windowGeneration.load();
        engine.analysisBlock.publish();
        state.ResumeTiming();

        engine.runAnalysisStep();
    }

    if (engine.target.blocksProcessed == 0)
        state.SkipWithError ("no window was analysed");
}
BENCHMARK (analysisStep)->Unit (benchmark::kMicrosecond);

//==============================================================================
// An engine at rest: its worker runs, no audio arrives and nothing changes. The figure is
// the whole process's CPU time over two seconds of wall time, as a share of one core.
namespace
{
    double processCpuSeconds()
    {
        timespec time {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &time);
        return (double) time.tv_sec + 1.0e-9 * (double) time.tv_nsec;
    }

    // At rest means some time after the last change: the worker's first idle ticks (200 ms
    // of 10 ms ticks before it rests) belong to that change, not to the rest.
    constexpr int restSettleMilliseconds = 300;

    void measureAtRest (benchmark::State& state)
    {
        for (auto _ : state)
        {
            const auto wallStart = std::chrono::steady_clock::now();
            const auto cpuStart = processCpuSeconds();

            std::this_thread::sleep_for (std::chrono::seconds (2));

            const auto cpu = processCpuSeconds() - cpuStart;
            const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();

            state.SetIterationTime (wall);
            state.counters["core_percent"] = 100.0 * cpu / wall;
        }
    }
}

static void atRestWithoutTarget (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    HushwardenAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::Thread::sleep (restSettleMilliseconds);   // past the first design

    measureAtRest (state);
}
BENCHMARK (atRestWithoutTarget)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

static void atRestWithADesignedFilter (benchmark::State& state)
{
    AuditioningProcessor auditioning;

    if (! auditioning.ready)
        return state.SkipWithError ("no 8192-tap design");

    juce::Thread::sleep (restSettleMilliseconds);   // past the design's last change

    measureAtRest (state);
}
BENCHMARK (atRestWithADesignedFilter)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
