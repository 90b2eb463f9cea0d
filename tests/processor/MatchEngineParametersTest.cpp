/*
 * Checks how MatchEngine turns raw parameter values into working fields and redesign requests, on
 * an engine with no worker thread, so nothing consumes its state between calls. Each test calls
 * setParameter or reapplyParameters and then reads the atomics directly. takeRequest reads and
 * clears the redesign flag in one step, so each check sees only what the latest call asked for.
 */
#include "common/EngineTestSupport.h"
#include "processor/MatchEngine.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
    struct EngineWithoutWorker : public ::testing::Test
    {
        // Manual mode leaves the redesign flag, counters and windows for the tests to read and
        // clear themselves.
        MatchEngine engine { MatchEngine::Worker::manual };

        // exchange returns the old flag and clears it, so a request raised by an earlier call is
        // never counted twice.
        bool takeRequest() { return engine.redesignPending.exchange (false); }
    };
}

TEST_F (EngineWithoutWorker, StartsWithTheWorkingValuesOfRawZero)
{
    EXPECT_EQ (engine.smoothing.load(), 0.0f);
    EXPECT_EQ (engine.lowsHz.load(), 0.0f);
    EXPECT_EQ (engine.highsHz.load(), 2000.0f);
    EXPECT_EQ (engine.amount.load(), 0.0f);
    EXPECT_EQ (engine.irLength.load(), 1024);
    EXPECT_EQ (engine.irSampleRate.load(), 44100);
    EXPECT_FALSE (engine.normalise.load());
    EXPECT_FALSE (engine.stereoIn.load());
    EXPECT_FLOAT_EQ (engine.gainTarget.load(), 0.001f);
    EXPECT_FLOAT_EQ (engine.gainSource.load(), 0.001f);
    EXPECT_FALSE (engine.audition.load());
    EXPECT_FALSE (engine.liveFft.load());
    // A new engine already has a redesign pending and its counter at 2, so later tests take a
    // before value instead of assuming zero.
    EXPECT_TRUE (engine.redesignPending.load());
    EXPECT_EQ (engine.updateCounter.load(), 2);
    EXPECT_EQ (engine.sampleRate.load(), 48000);
    EXPECT_EQ (engine.fifoWritePos.load(), 0);
    EXPECT_EQ (engine.irPeak.load(), 0.0f);
    EXPECT_EQ (engine.target.blocksProcessed, 0);
    EXPECT_EQ (engine.source.blocksProcessed, 0);
    EXPECT_TRUE (engine.impulseResponse.empty());
}

TEST_F (EngineWithoutWorker, RequestsARedesignExactlyWhenTheFilterCanChange)
{
    using namespace ParameterIndex;

    // Each step starts from the state the previous ones left.
    const struct { int index; double value; bool request; } steps[] = {
        { smooth, 0.3, true }, { smooth, 0.3, true },           // always, even unchanged
        { lows, 0.0, true }, { highs, 1.0, true }, { amount, 1.0, true },
        { gainTarget, 0.5, true }, { gainSource, 0.5, true },
        { irLength, 0.1, false },                               // still 1024
        { irLength, 0.3, true }, { irLength, 0.49, false },     // 2048, then 2048 again
        { sampleRate, 0.0, false },                             // still 44100
        { sampleRate, 0.35, true }, { sampleRate, 0.26, false },
        { outputLevel, 0.5, true }, { outputLevel, 0.7, false }, { outputLevel, 0.2, true },
        { stereoIn, 1.0, false }, { stereoIn, 0.0, false },
        { audition, 1.0, false }, { audition, 0.0, false },
        { live, 1.0, false }, { live, 0.0, false },
    };

    // Drops the request left by construction, so the first step's expectation is about its own
    // call.
    takeRequest();

    // Continuous parameters always request. Discrete ones request only when the working value
    // moves: outputLevel 0.5 turns normalise on, 0.7 leaves it on and 0.2 turns it off. stereoIn,
    // audition and live never request.
    for (const auto& step : steps)
    {
        engine.setParameter (step.index, step.value);
        EXPECT_EQ (takeRequest(), step.request) << "index " << step.index << " value " << step.value;
        EXPECT_EQ (engine.rawParameters[(size_t) step.index].load(), (float) step.value) << step.index;
    }
}

TEST_F (EngineWithoutWorker, MapsValuesOntoWorkingFields)
{
    using namespace ParameterIndex;

    // Gains span -60 to +60 dB: raw 0, 0.5 and 1 give 0.001, 1 and 1000, and 0.75 gives 10^1.5 in
    // the reapply test below.
    engine.setParameter (gainTarget, 0.5);
    EXPECT_EQ (engine.gainTarget.load(), 1.0f);
    engine.setParameter (gainTarget, 0.0);
    EXPECT_FLOAT_EQ (engine.gainTarget.load(), 0.001f);
    engine.setParameter (gainSource, 1.0);
    EXPECT_FLOAT_EQ (engine.gainSource.load(), 1000.0f);

    // Compared with the raw-zero values above, lows goes from 0 to 500 Hz and highs from 2000 to
    // 24000 Hz at full scale.
    engine.setParameter (lows, 1.0);
    EXPECT_EQ (engine.lowsHz.load(), 500.0f);
    engine.setParameter (highs, 1.0);
    EXPECT_EQ (engine.highsHz.load(), 24000.0f);
    engine.setParameter (irLength, 0.75);
    EXPECT_EQ (engine.irLength.load(), 8192);
    engine.setParameter (sampleRate, 0.73f);
    EXPECT_EQ (engine.irSampleRate.load(), 88200);

    // The switches are on from 0.5, Live only above it.
    engine.setParameter (outputLevel, 0.5);
    engine.setParameter (stereoIn, 0.5);
    engine.setParameter (audition, 0.5);
    engine.setParameter (live, 0.5);
    EXPECT_TRUE (engine.normalise.load());
    EXPECT_TRUE (engine.stereoIn.load());
    EXPECT_TRUE (engine.audition.load());
    EXPECT_FALSE (engine.liveFft.load());

    engine.setParameter (live, 0.51);
    EXPECT_TRUE (engine.liveFft.load());
}

TEST_F (EngineWithoutWorker, EveryLiveStepEmptiesTheListRestartsTheWindowAndCounts)
{
    // Repeating 0.51 and turning Live off count too: every call resets the list, the write
    // position and the window generation.
    for (const double value : { 0.5, 0.51, 0.51, 0.0 })
    {
        // Stale spectra and a non-zero write position are planted so that each reset can be seen.
        engine.liveSpectra.assign (5, std::vector<float> (8192, 1.0f));
        engine.fifoWritePos = 1234;
        const auto before = engine.updateCounter.load();
        const auto generation = engine.windowGeneration.load();

        engine.setParameter (ParameterIndex::live, value);

        EXPECT_TRUE (engine.liveSpectra.empty()) << value;
        EXPECT_EQ (engine.fifoWritePos.load(), 0) << value;
        EXPECT_EQ (engine.windowGeneration.load(), generation + 1) << value;
        EXPECT_EQ (engine.updateCounter.load(), before + 1) << value;
    }
}

TEST_F (EngineWithoutWorker, ReapplyRecomputesFromTheStoredValuesAndAlwaysRequests)
{
    engine.setParameter (ParameterIndex::irLength, 0.9);
    engine.setParameter (ParameterIndex::gainSource, 0.75);
    // Moved away from what raw 0.9 maps to, so only a recomputation from the stored raw value
    // brings 8192 back.
    engine.irLength = 1024;                 // a working value out of step with its raw value
    takeRequest();

    engine.reapplyParameters();

    EXPECT_TRUE (takeRequest());
    EXPECT_EQ (engine.irLength.load(), 8192);
    EXPECT_FLOAT_EQ (engine.gainSource.load(), std::pow (10.0f, 30.0f * 0.05f));
}

TEST (MatchEngine, DestroyingRightAfterConstructionJoinsTheWorker)
{
    // Each default engine starts its worker and is destroyed at once; if the destructor did not
    // end and join the thread, this would overrun the time limit.
    EXPECT_TRUE (EngineTestSupport::returnsWithin (30.0, []
    {
        for (int i = 0; i < 10; ++i)
            MatchEngine engine;
    }));
}
