// Changing the filter while auditioning, through the engine's own operations: the output
// passes from the old sound to the new one without a click.
#include "common/EngineTestSupport.h"
#include "processor/MatchEngine.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace EngineTestSupport;

namespace
{
    constexpr int blockSize = 64;
    constexpr int steadyBlocks = 32;    // 2048 samples: many periods of 440 Hz
    constexpr double pi = 3.141592653589793;

    // An engine at 48 kHz with the plug-in's default parameters, a white-noise SOURCE and
    // a TARGET of noise through a low-pass, recorded as the buttons record, auditioning
    // the filter its worker designed.
    struct AuditioningEngine
    {
        AuditioningEngine()
        {
            for (int index = 0; index < ParameterIndex::count; ++index)
                engine.setParameter (index, (double) parameterDefaults[(size_t) index]);

            record (Capture::source, 0.0f);
            record (Capture::target, 0.9f);
            engine.setParameter (ParameterIndex::audition, 1.0);
            engine.runWorkerTick();
        }

        void record (Capture capture, float lowPass)
        {
            pressCaptureButton (engine, capture);
            auto noise = noiseBuffer (1, 4 * MatchEngine::spectrumSize, capture == Capture::source ? 1 : 2);
            auto* samples = noise.getWritePointer (0);

            for (int i = 1; i < noise.getNumSamples(); ++i)
                samples[i] = lowPass * samples[i - 1] + (1.0f - lowPass) * samples[i];

            for (int start = 0; start < noise.getNumSamples(); start += MatchEngine::hopSize)
            {
                juce::AudioBuffer<float> hop (noise.getArrayOfWritePointers(), 1, start, MatchEngine::hopSize);
                engine.process (hop);
                engine.runWorkerTick();
            }

            pressCaptureButton (engine, Capture::none);
            engine.runWorkerTick();
        }

        // Whatever the parameter's current value is, sent again: a redesign of the same IR.
        void redesignUnchanged()
        {
            engine.setParameter (ParameterIndex::smooth, (double) engine.rawParameters[ParameterIndex::smooth].load());
            engine.runWorkerTick();
        }

        // Plays numBlocks of the signal from sample start through the engine, stereo, and
        // appends the left output.
        void play (const std::function<float (int)>& signal, int start, int numBlocks, std::vector<float>& output)
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                const auto first = start + block * blockSize;
                auto buffer = makeBuffer (2, blockSize, [&] (int, int i) { return signal (first + i); });
                engine.process (buffer);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            }
        }

        MatchEngine engine { MatchEngine::Worker::manual };
    };

    float largestStep (const std::vector<float>& x, size_t from, size_t to)
    {
        auto largest = 0.0f;

        for (auto i = std::max (from, (size_t) 1); i < to; ++i)
            largest = std::max (largest, std::abs (x[i] - x[i - 1]));

        return largest;
    }

    float sine440 (int i) { return 0.5f * (float) std::sin (2.0 * pi * 440.0 * i / 48000.0); }
}

// Each phase starts with a change; its first blocks are the transition and its last
// blocks the steady sound after it. The transition's largest step between neighbouring
// samples stays within 1.5 times the larger steady step around it.
TEST (FilterChange, NeverStepsFurtherThanTheSteadySoundsAroundIt)
{
    using Action = std::function<void (AuditioningEngine&, int)>;   // at every block of the phase

    const auto once = [] (std::function<void (AuditioningEngine&)> change) -> Action
    {
        return [change] (AuditioningEngine& e, int block) { if (block == 0) change (e); };
    };

    const auto setParameter = [once] (int index, double value)
    {
        return once ([index, value] (AuditioningEngine& e) { e.engine.setParameter (index, value); e.engine.runWorkerTick(); });
    };

    struct Phase { Action action; int blocks; };
    struct Case { const char* name; std::function<void (AuditioningEngine&)> setUp; std::vector<Phase> phases; };

    const Case cases[] = {
        { "the same IR redesigned every second block", {},
          { { [] (AuditioningEngine& e, int block) { if (block < 200 && block % 2 == 0) e.redesignUnchanged(); }, 400 } } },
        { "a different IR shape", {},
          { { setParameter (ParameterIndex::amount, 0.3), 250 } } },
        { "IR Length from shortest to longest and back",
          [] (AuditioningEngine& e) { e.engine.setParameter (ParameterIndex::irLength, 0.0); e.engine.runWorkerTick(); },
          { { setParameter (ParameterIndex::irLength, 1.0), 250 },
            { setParameter (ParameterIndex::irLength, 0.0), 250 } } },
        { "Audition off, on and off",
          [] (AuditioningEngine& e) { e.engine.setParameter (ParameterIndex::audition, 0.0); },
          { { setParameter (ParameterIndex::audition, 1.0), 250 },
            { setParameter (ParameterIndex::audition, 0.0), 250 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        AuditioningEngine auditioning;

        if (c.setUp)
            c.setUp (auditioning);

        std::vector<float> output;
        auto position = 0;
        const auto advance = [&] (int blocks) { auditioning.play (sine440, position, blocks, output); position += blocks * blockSize; };

        advance (250);   // settled: the filter faded in and its history filled

        for (size_t p = 0; p < c.phases.size(); ++p)
        {
            const auto& phase = c.phases[p];
            const auto start = output.size();

            for (int block = 0; block < phase.blocks; ++block)
            {
                phase.action (auditioning, block);
                advance (1);
            }

            const auto steadyLength = (size_t) (steadyBlocks * blockSize);
            const auto before = largestStep (output, start - steadyLength, start);
            const auto after = largestStep (output, output.size() - steadyLength, output.size());
            const auto transition = largestStep (output, start, output.size() - steadyLength);

            EXPECT_GT (std::min (before, after), 0.0f) << "phase " << p + 1;
            EXPECT_LE (transition, 1.5f * std::max (before, after))
                << "phase " << p + 1 << ": steady " << before << " before, " << after << " after";
        }
    }
}

// A redesign that gives the very same IR hands over to a new convolver pair that
// continues the stream, and the output stays what it would have been.
TEST (FilterChange, WithAnIdenticalImpulseResponseLeavesTheOutputAsItWas)
{
    AuditioningEngine uninterrupted, redesigned;
    juce::Random random (5);
    std::vector<float> noise (400 * blockSize);

    for (auto& sample : noise)
        sample = random.nextFloat() - 0.5f;

    const auto signal = [&noise] (int i) { return noise[(size_t) i]; };
    std::vector<float> expected, output;

    uninterrupted.play (signal, 0, 400, expected);
    redesigned.play (signal, 0, 150, output);

    const auto before = redesigned.engine.filter.runningPair().left;
    redesigned.redesignUnchanged();
    redesigned.play (signal, 150 * blockSize, 250, output);
    ASSERT_NE (redesigned.engine.filter.runningPair().left, before);

    auto difference = 0.0;
    auto energy = 0.0;

    for (size_t i = 150 * blockSize; i < output.size(); ++i)
    {
        difference += std::pow ((double) output[i] - (double) expected[i], 2.0);
        energy += std::pow ((double) expected[i], 2.0);
    }

    ASSERT_GT (energy, 0.0);
    EXPECT_LT (10.0 * std::log10 (difference / energy + 1.0e-30), -80.0);
}
