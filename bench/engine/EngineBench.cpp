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
    juce::Thread::sleep (200);   // past the first design

    measureAtRest (state);
}
BENCHMARK (atRestWithoutTarget)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

static void atRestWithADesignedFilter (benchmark::State& state)
{
    AuditioningProcessor auditioning;

    if (! auditioning.ready)
        return state.SkipWithError ("no 8192-tap design");

    measureAtRest (state);
}
BENCHMARK (atRestWithADesignedFilter)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
