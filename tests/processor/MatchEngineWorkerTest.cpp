/*
 * Tests the worker side of MatchEngine by running its steps by hand on manual engines. process
 * publishes analysis windows. runAnalysisStep takes the newest window, gates it by level against a
 * tracker for each capture, and adds its magnitudes to TARGET, SOURCE or the live list.
 * runRedesignStep builds the impulse response and the installed filter pair, and runWorkerTick
 * reports whether it ran a design. The helpers feed windows, force the input power the gate reads,
 * record through the capture buttons, and replay the same raw parameters and spectra into a fresh
 * engine to compare designs. The last test lets the real thread do all of it.
 */
#include "common/EngineTestSupport.h"
#include "processor/AnalysisWindow.h"
#include "processor/MatchEngine.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace EngineTestSupport;

namespace
{
    constexpr double pi = 3.141592653589793;

    // The gate reads the smoothed power at analysis time; tests set it to the level they want.
    float powerOfDb (float db) { return std::pow (10.0f, db / 10.0f); }

    // The window is fed first because feeding sets inputPower from the samples (silence gives 0
    // below); overwriting it afterwards makes the gate see the requested level instead.
    void analyseWindowAt (MatchEngine& engine, float power)
    {
        feedWindow (engine, 0.25f);
        engine.inputPower = power;
        engine.runAnalysisStep();
    }

    int counter (const MatchEngine& engine) { return engine.updateCounter.load(); }

    // Captures one window of noise through the real path, as the buttons and the worker do.
    void recordInto (MatchEngine& engine, Capture capture)
    {
        // The button is pressed before the audio goes in: a window published before the press is
        // dropped by the analysis step, as a test below shows.
        pressCaptureButton (engine, capture);
        auto noise = noiseBuffer (1, MatchEngine::spectrumSize);
        // One spectrumSize of samples publishes exactly one window, which the following step
        // consumes.
        engine.process (noise);
        engine.runAnalysisStep();
        pressCaptureButton (engine, Capture::none);
    }

    void recordTarget (MatchEngine& engine) { recordInto (engine, Capture::target); }
    void recordSource (MatchEngine& engine) { recordInto (engine, Capture::source); }

    // What an engine that never failed a design makes of the same spectra and parameters.
    std::vector<float> freshDesignOf (MatchEngine& engine)
    {
        // A separate manual engine has none of the original's failed-design history, so its result
        // is what a design from scratch yields.
        MatchEngine fresh { MatchEngine::Worker::manual };
        // The host rate is copied before the raw parameters are replayed through setParameter
        // index by index.
        fresh.sampleRate = engine.sampleRate.load();

        for (int index = 0; index < ParameterIndex::count; ++index)
            fresh.setParameter (index, (double) engine.rawParameters[(size_t) index].load());

        {
            // The spectra are copied under stateLock, the lock the thread test also takes to read
            // engine state.
            const std::lock_guard<std::mutex> lock (engine.stateLock);
            fresh.target = engine.target;
            fresh.source = engine.source;
        }

        fresh.runRedesignStep();
        return fresh.impulseResponse;
    }

    // Amount and Highs at full, a SOURCE and no TARGET, and the failed design done.
    void startWithOnlyASource (MatchEngine& engine)
    {
        // Amount and Highs are raised first, so only the missing TARGET keeps the design from
        // producing a filter.
        engine.setParameter (ParameterIndex::amount, 1.0);
        engine.setParameter (ParameterIndex::highs, 1.0);
        recordSource (engine);
        // This tick takes the pending request and fails the design, leaving impulseResponse empty
        // for the tests that start here.
        engine.runWorkerTick();
    }
}

//==============================================================================
TEST (AnalysisWindow, HasItsValuesAtTheEndsTheMiddleAndTheQuarters)
{
    struct Case { int index; double expected; };

    // The expected values follow 0.54 − 0.46·cos(2πn/8191) + 0.08·cos(4πn/8191): at n = 0 and 8191
    // this is 0.54 − 0.46 + 0.08 = 0.16, and at the two middle samples it is close to 0.54 + 0.46
    // + 0.08 = 1.08.
    const Case cases[] = {
        { 0,    0.16 },
        { 8191, 0.16 },
        { 4095, 1.08 },
        { 4096, 1.08 },
        // 0.54 − 0.46·cos θ + 0.08·cos 2θ at θ = π/2 and 3π/2 is 0.46
        { 2048, 0.54 - 0.46 * std::cos (2.0 * pi * 2048 / 8191) + 0.08 * std::cos (4.0 * pi * 2048 / 8191) },
        { 6143, 0.54 - 0.46 * std::cos (2.0 * pi * 6143 / 8191) + 0.08 * std::cos (4.0 * pi * 6143 / 8191) },
        { 1,    0.54 - 0.46 * std::cos (2.0 * pi / 8191) + 0.08 * std::cos (4.0 * pi / 8191) },
    };

    const auto& window = analysisWindow();

    for (const auto& c : cases)
        EXPECT_NEAR (window[(size_t) c.index], c.expected, 2.0e-6) << "index " << c.index;

    // 2048/8191 is only close to a quarter, so the rounder value 0.46 gets a looser tolerance.
    EXPECT_NEAR (window[2048], 0.46, 0.001);

    // Sample i must equal sample 8191 − i across the whole length, so the window is symmetric
    // about its centre.
    for (size_t i = 0; i < 4096; ++i)
        ASSERT_NEAR (window[i], window[8191 - i], 2.0e-6) << "index " << i;
}

//==============================================================================
TEST (LevelGate, TracksAndGatesAsTheWindowsArrive)
{
    struct Step { float levelDb; bool accepted; float trackerAfter; };
    struct Case { const char* name; float startTracker; std::vector<Step> steps; };

    // A rejected window leaves the tracker where it was, as the "further below", "far below" and
    // "below -90" cases show. After its first step, the rising case closes a fifth of the gap each
    // time: -70 to -62 covers 8 of the 40 dB to -30, and -62 to -55.6 covers 6.4 of 32. The last
    // two cases show that the -90 dB floor gates on its own, apart from the 20 dB bound.
    const Case cases[] = {
        { "rising from -90 at -30 dB", -90.0f, { { -30.0f, true, -70.0f }, { -30.0f, true, -62.0f },
                                                 { -30.0f, true, -55.6f }, { -30.0f, true, -50.48f } } },
        { "falling from -30 at -40 dB", -30.0f, { { -40.0f, true, -30.1f }, { -40.0f, true, -30.199f } } },
        // 0 and -20 dB come out of the level formula exactly, so the bound itself is tested.
        { "exactly 20 dB below", 20.0f, { { 0.0f, true, 19.8f } } },
        { "exactly 20 dB below, lower", 0.0f, { { -20.0f, true, -0.2f } } },
        { "further below", 20.001f, { { 0.0f, false, 20.001f } } },
        { "far below", -30.0f, { { -60.0f, false, -30.0f }, { -45.0f, true, -30.15f } } },
        { "at the floor any level above -90 passes", -70.0f, { { -89.9f, true, -70.0f } } },
        { "below -90 is rejected though within range", -90.0f, { { -95.0f, false, -90.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        MatchEngine engine { MatchEngine::Worker::manual };
        // Only TARGET records, so every step must leave the SOURCE count and its tracker at their
        // starting values.
        engine.recordTarget = true;
        engine.targetLevelDb = c.startTracker;

        auto expectedCount = 0;

        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            const auto& step = c.steps[s];
            // The same powerOfDb level sets each window's power, so the tracker value in the table
            // is the only thing that differs between cases.
            analyseWindowAt (engine, powerOfDb (step.levelDb));
            expectedCount += step.accepted ? 1 : 0;

            EXPECT_NEAR (engine.targetLevelDb, step.trackerAfter, 1.0e-3f) << "window " << s + 1;
            EXPECT_EQ (engine.target.blocksProcessed, expectedCount) << "window " << s + 1;
            EXPECT_EQ (engine.source.blocksProcessed, 0);
            EXPECT_EQ (engine.sourceLevelDb, -90.0f);
        }
    }
}

TEST (LevelGate, EachCaptureHasItsOwnTrackerAndBothGetTheSameWindow)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.recordTarget = true;
    engine.recordSource = true;
    // The trackers start 60 dB apart, so one window can pass one capture's gate and fail the
    // other's.
    engine.targetLevelDb = -70.0f;
    engine.sourceLevelDb = -10.0f;

    analyseWindowAt (engine, powerOfDb (-40.0f));

    EXPECT_EQ (engine.target.blocksProcessed, 1);
    EXPECT_EQ (engine.source.blocksProcessed, 0);   // 30 dB below its tracker
    // The TARGET tracker closes a fifth of its 30 dB gap: -70 becomes -64.
    EXPECT_NEAR (engine.targetLevelDb, -64.0f, 1.0e-3f);
    EXPECT_EQ (engine.sourceLevelDb, -10.0f);

    // With the SOURCE tracker moved to within 10 dB, the next identical window passes both gates.
    engine.sourceLevelDb = -50.0f;
    analyseWindowAt (engine, powerOfDb (-40.0f));

    EXPECT_EQ (engine.target.blocksProcessed, 2);
    EXPECT_EQ (engine.source.blocksProcessed, 1);

    // The window accepted by both was added to both; the TARGET also holds the first one.
    for (size_t bin = 0; bin < 8192; bin += 511)
        EXPECT_FLOAT_EQ (engine.target.magnitudes[bin], 2.0f * engine.source.magnitudes[bin]) << "bin " << bin;

    // Makes sure the doubling check above is not met by zeros on both sides.
    EXPECT_GT (engine.source.magnitudes[0], 0.0f);
}

// A rejected window changes nothing the editor draws, so the plot is not asked to redraw.
TEST (LevelGate, SilenceWhileRecordingAddsNothingAndDrawsNothingNewButRequestsARedesign)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.recordTarget = true;

    for (int window = 1; window <= 3; ++window)
    {
        // Cleared each round so the check below sees only the request this window made.
        engine.redesignPending = false;
        const auto before = counter (engine);

        // Silence gives inputPower 0, which the gate rejects without moving the tracker or the
        // counter.
        feedWindow (engine, 0.0f);
        ASSERT_EQ (engine.inputPower.load(), 0.0f);
        engine.runAnalysisStep();

        EXPECT_EQ (engine.target.blocksProcessed, 0) << "window " << window;
        EXPECT_EQ (engine.target.magnitudes[0], 0.0f);
        EXPECT_EQ (engine.targetLevelDb, -90.0f);
        EXPECT_EQ (counter (engine), before) << "window " << window;
        EXPECT_TRUE (engine.redesignPending.load()) << "window " << window;
    }

    // An accepted one does.
    const auto before = counter (engine);
    analyseWindowAt (engine, powerOfDb (-20.0f));
    EXPECT_EQ (engine.target.blocksProcessed, 1);
    EXPECT_EQ (counter (engine), before + 1);
}

TEST (AnalysisStep, RequestsARedesignOnlyWhileRecordingAndNeverWithdrawsOne)
{
    struct Case { bool recordTarget; bool recordSource; bool pendingBefore; bool pendingAfter; };

    // Recording either capture raises a request whether or not the gate accepts. With only Live
    // on, the flag keeps whatever it held, so a pending request is never withdrawn.
    const Case cases[] = {
        { false, false, false, false },   // live only
        { false, false, true,  true  },
        { true,  false, false, true  },
        { false, true,  false, true  },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "target " << c.recordTarget << ", source " << c.recordSource << ", pending " << c.pendingBefore);

        MatchEngine engine { MatchEngine::Worker::manual };
        engine.liveFft = true;
        feedWindow (engine, 0.5f);

        engine.recordTarget = c.recordTarget;
        engine.recordSource = c.recordSource;
        engine.redesignPending = c.pendingBefore;
        engine.runAnalysisStep();

        EXPECT_EQ (engine.redesignPending.load(), c.pendingAfter);
    }
}

TEST (AnalysisStep, WithNoNewWindowDoesNothing)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.recordTarget = true;
    analyseWindowAt (engine, powerOfDb (-20.0f));

    const auto before = counter (engine);
    // No window has been published since the last step, so this call adds nothing and does not
    // move the counter.
    engine.runAnalysisStep();

    EXPECT_EQ (counter (engine), before);
    EXPECT_EQ (engine.target.blocksProcessed, 1);
}

TEST (AnalysisStep, AnalysesOnlyTheNewestOfSeveralPublishedWindows)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.liveFft = true;

    // Four windows are published before any analysis step: three of zeros, then one of ones.
    auto ramp = makeBuffer (1, 4 * MatchEngine::spectrumSize, [] (int, int i) { return i < 3 * MatchEngine::spectrumSize ? 0.0f : 1.0f; });
    engine.process (ramp);
    engine.runAnalysisStep();
    // The second step finds nothing fresh: the three older windows were skipped, not queued, so
    // the list holds one entry.
    engine.runAnalysisStep();

    ASSERT_EQ (engine.liveSpectra.size(), 1u);
    EXPECT_GT (engine.liveSpectra[0][0], 1.0f);   // the newest window is all ones: DC ≈ 1.08
}

// A window published before a capture starts holds audio from before it: the worker
// drops it, whatever the capture it was published in, and the next window is the first
// that counts.
TEST (AnalysisStep, DropsAWindowPublishedBeforeTheCaptureButtonWasPressed)
{
    constexpr int beforeBin = 64;
    constexpr int afterBin = 1024;

    const auto sineWindow = [] (int bin)
    {
        return makeBuffer (1, MatchEngine::spectrumSize, [bin] (int, int i)
                           { return 0.5f * (float) std::sin (2.0 * pi * bin * i / MatchEngine::spectrumSize); });
    };

    enum class Before { source, live };

    for (const auto before : { Before::source, Before::live })
    {
        SCOPED_TRACE (before == Before::source ? "SOURCE to TARGET" : "Live to TARGET");

        MatchEngine engine { MatchEngine::Worker::manual };

        if (before == Before::source)
            pressCaptureButton (engine, Capture::source);
        else
            engine.setParameter (ParameterIndex::live, 1.0);

        auto old = sineWindow (beforeBin);
        engine.process (old);
        // A window is waiting before the TARGET button is pressed, so the step after the press
        // finds it stale.
        ASSERT_TRUE (engine.analysisBlock.hasFresh());

        pressCaptureButton (engine, Capture::target);
        const auto counterAfterPress = counter (engine);
        // Pressing the button may itself request a redesign; clearing the flag here shows that the
        // dropped window adds no request of its own.
        engine.redesignPending = false;
        engine.runAnalysisStep();

        EXPECT_FALSE (engine.analysisBlock.hasFresh());     // taken, and dropped
        EXPECT_EQ (engine.target.blocksProcessed, 0);
        EXPECT_EQ (engine.source.blocksProcessed, 0);
        EXPECT_TRUE (engine.liveSpectra.empty());
        EXPECT_EQ (counter (engine), counterAfterPress);
        EXPECT_FALSE (engine.redesignPending.load());

        auto fresh = sineWindow (afterBin);
        engine.process (fresh);
        engine.runAnalysisStep();

        ASSERT_EQ (engine.target.blocksProcessed, 1);
        // The old sine sits at bin 64 and the fresh one at bin 1024. A TARGET with almost nothing
        // at bin 64 proves the dropped window was never added.
        EXPECT_LT (engine.target.magnitudes[(size_t) beforeBin], 1.0e-3f * engine.target.magnitudes[(size_t) afterBin]);
    }
}

//==============================================================================
TEST (LiveList, KeepsTheLast32SpectraOldestFirst)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.setParameter (ParameterIndex::live, 1.0);

    // Window n is a constant n / 100, so its DC bin is proportional to n.
    for (int n = 1; n <= 33; ++n)
    {
        // Restarting before each feed lets every published window hold only the constant n/100.
        engine.restartAnalysisWindow();
        feedWindow (engine, (float) n / 100.0f);
        engine.runAnalysisStep();
    }

    // Thirty-three windows go in and 32 stay, so window 1 has been discarded. Entry j holds window
    // j + 2, and its DC ratio to entry 0 (window 2) is (j + 2) / 2.
    ASSERT_EQ (engine.liveSpectra.size(), 32u);

    for (size_t j = 0; j < 32; ++j)
    {
        ASSERT_EQ (engine.liveSpectra[j].size(), 8192u);
        EXPECT_NEAR (engine.liveSpectra[j][0] / engine.liveSpectra[0][0], (double) (j + 2) / 2.0, 1.0e-4) << "entry " << j;
    }

    // The live list is separate from the captures: neither count moves while only Live is on.
    EXPECT_EQ (engine.target.blocksProcessed, 0);
    EXPECT_EQ (engine.source.blocksProcessed, 0);
}

TEST (Magnitudes, OfAFullScaleSineAtABinCentreAreAboutPointFiveFour)
{
    for (const auto bin : { 16, 1000, 3000, 4000 })
    {
        SCOPED_TRACE ("bin " + std::to_string (bin));

        MatchEngine engine { MatchEngine::Worker::manual };
        engine.liveFft = true;

        // A whole number of cycles per window puts the sine exactly on a bin centre. The expected
        // 0.54 matches the window's mean, since its cosine terms average out over the length.
        auto sine = makeBuffer (1, MatchEngine::spectrumSize, [bin] (int, int i)
                                { return (float) std::sin (2.0 * pi * bin * i / MatchEngine::spectrumSize); });
        engine.process (sine);
        engine.runAnalysisStep();

        ASSERT_EQ (engine.liveSpectra.size(), 1u);
        const auto& magnitudes = engine.liveSpectra[0];
        EXPECT_NEAR (magnitudes[(size_t) bin], 0.54f, 0.002f);
        // All 8192 bins are stored, so the mirror of bin k at 8192 − k carries the same magnitude.
        EXPECT_NEAR (magnitudes[(size_t) (8192 - bin)], 0.54f, 0.002f);   // the mirror bin
        // Five bins away the magnitude must already be below 0.01, which bounds how far the
        // windowed sine spreads.
        EXPECT_LT (magnitudes[(size_t) bin + 5], 0.01f);
    }
}

TEST (Magnitudes, OfAWindowWithANonFiniteSampleStayFiniteAndAreAccepted)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.recordTarget = true;

    auto buffer = constantBuffer (1, MatchEngine::spectrumSize, 0.5f);
    // One NaN sample goes into an otherwise constant window; the window must still be accepted and
    // give only finite magnitudes.
    buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    engine.process (buffer);
    engine.runAnalysisStep();

    ASSERT_EQ (engine.target.blocksProcessed, 1);

    for (const auto magnitude : engine.target.magnitudes)
        ASSERT_TRUE (std::isfinite (magnitude));
}

//==============================================================================
// The fallback pair is built once; failed designs after it neither rebuild it nor tell
// the editor anything, since nothing it draws has changed.
TEST (RedesignStep, WithoutATargetInstallsTheOneSamplePairOnceAndItPassesTheAudio)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    auto updates = 0;
    engine.onUpdate = [&updates] { ++updates; };
    // A non-zero peak is planted so the reset to 0 without a filter can be seen.
    engine.irPeak = 1.5f;

    const auto before = counter (engine);
    engine.runRedesignStep();

    EXPECT_EQ (counter (engine), before + 1);   // the curve went from zeros to "no TARGET"
    EXPECT_EQ (updates, 1);
    EXPECT_EQ (engine.irPeak.load(), 0.0f);     // no "Clipping" without a filter
    EXPECT_TRUE (engine.impulseResponse.empty());
    EXPECT_FALSE (engine.redesignPending.load());
    ASSERT_NE (engine.installed.left, nullptr);
    ASSERT_NE (engine.installed.right, nullptr);
    // Two distinct pair objects are installed, one for each channel.
    EXPECT_NE (engine.installed.left, engine.installed.right);

    const auto fallback = engine.installed.left;

    for (int round = 2; round <= 3; ++round)
    {
        SCOPED_TRACE ("redesign " + std::to_string (round));
        // Smooth always requests, so each round is a real redesign attempt that fails again for
        // want of a TARGET.
        engine.setParameter (ParameterIndex::smooth, 0.5);   // a request that cannot succeed
        engine.runRedesignStep();

        EXPECT_EQ (counter (engine), before + 1);
        EXPECT_EQ (updates, 1);
        // The fallback pair is not rebuilt: the installed pointer stays the one from the first
        // failure.
        EXPECT_EQ (engine.installed.left, fallback);
        EXPECT_FALSE (engine.redesignPending.load());
    }

    engine.setParameter (ParameterIndex::audition, 1.0);
    // The channels differ in sign and scale, so swapping or sharing them would show in the
    // comparison.
    auto buffer = makeBuffer (2, 1000, [] (int channel, int i) { return std::sin (0.02f * (float) i) * (channel == 0 ? 1.0f : -0.5f); });
    const auto original = buffer;
    engine.process (buffer);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), original.getSample (channel, i), 1.0e-5f) << "channel " << channel << ", sample " << i;
}

TEST (RedesignStep, TakesTheRequest)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    recordTarget (engine);

    engine.setParameter (ParameterIndex::amount, 1.0);
    // Raw 0 maps irLength to 1024, which sets the expected size of the designed response.
    engine.setParameter (ParameterIndex::irLength, 0.0);
    ASSERT_TRUE (engine.redesignPending.load());

    engine.runRedesignStep();

    EXPECT_FALSE (engine.redesignPending.load());
    EXPECT_EQ (engine.impulseResponse.size(), 1024u);

    // The audio thread takes the new pair at its next block.
    auto block = constantBuffer (2, 64, 0.0f);
    // A silent block is enough; the point is that process swaps in the installed pair before
    // filtering.
    engine.process (block);
    ASSERT_NE (engine.installed.left, nullptr);
    EXPECT_EQ (engine.filter.runningPair().left, engine.installed.left);
    EXPECT_EQ (engine.filter.runningPair().right, engine.installed.right);
}

//==============================================================================
// At rest nothing changes, so ticks do no design, build no pair and never ask the editor
// to redraw, with or without a TARGET.
TEST (WorkerTick, AtRestDoesNothingAndAnnouncesNothing)
{
    for (const auto withTarget : { false, true })
    {
        SCOPED_TRACE (withTarget ? "designed filter" : "no TARGET");

        MatchEngine engine { MatchEngine::Worker::manual };
        auto updates = 0;
        engine.onUpdate = [&updates] { ++updates; };

        if (withTarget)
            recordTarget (engine);

        engine.setParameter (ParameterIndex::audition, 1.0);
        // This tick takes the request left by construction and, with a TARGET, the one the
        // recording raised, so it runs a design.
        ASSERT_TRUE (engine.runWorkerTick());
        ASSERT_EQ (engine.impulseResponse.empty(), ! withTarget);

        const auto counterAtRest = counter (engine);
        const auto updatesAtRest = updates;
        const auto pair = engine.installed.left;

        for (int tick = 0; tick < 20; ++tick)
        {
            // Audio keeps arriving but no capture or parameter changes, so no tick may find a
            // reason to design.
            auto block = constantBuffer (2, 512, 0.25f);   // audio keeps coming; nothing else changes
            engine.process (block);
            EXPECT_FALSE (engine.runWorkerTick()) << "tick " << tick;
        }

        EXPECT_EQ (counter (engine), counterAtRest);
        EXPECT_EQ (updates, updatesAtRest);
        EXPECT_EQ (engine.installed.left, pair);
    }
}

// A failed design is tried again exactly when the spectra it depends on change, also by
// the operations that request no redesign (clear and swap), and then installs what a
// design at every tick would have installed.
TEST (WorkerTick, RetriesAFailedDesignWhenTheSpectraChange)
{
    enum class Change { swapBringsTarget, clearSource, captureTarget };

    const struct { const char* name; Change change; bool designs; } cases[] = {
        { "SWAP brings a TARGET",       Change::swapBringsTarget, true },
        { "clearing SOURCE",            Change::clearSource,      false },
        { "a TARGET window arrives",    Change::captureTarget,    true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        MatchEngine engine { MatchEngine::Worker::manual };
        // The engine starts with a failed design and nothing pending, so the first tick below has
        // nothing to do.
        startWithOnlyASource (engine);
        ASSERT_TRUE (engine.impulseResponse.empty());
        ASSERT_FALSE (engine.runWorkerTick());

        switch (c.change)
        {
            case Change::swapBringsTarget: engine.swapTargetAndSource(); break;
            // Passing true selects SOURCE, as the case names pair it here and with loadSpectrum
            // below; clearing the only spectrum still triggers a retry, which finds nothing to
            // design from.
            case Change::clearSource:      engine.clearSpectrum (true); break;
            case Change::captureTarget:    recordTarget (engine); break;
        }

        EXPECT_TRUE (engine.runWorkerTick());
        EXPECT_EQ (engine.impulseResponse.empty(), ! c.designs);
        // The retry runs once: the tick after it has nothing new and returns false.
        EXPECT_FALSE (engine.runWorkerTick());

        // The same as a fresh engine designs from these spectra and parameters.
        EXPECT_EQ (freshDesignOf (engine), engine.impulseResponse);
    }
}

// Without a TARGET every design fails, yet the plot shows the SOURCE scaled by its gain at
// the host's rate: a redesign announces exactly the changes the editor would draw.
TEST (WorkerTick, AnnouncesWhatChangesTheDrawingEvenWhenTheDesignFails)
{
    const struct { const char* name; std::function<void (MatchEngine&)> change; bool drawn; } cases[] = {
        { "Gain Source",              [] (MatchEngine& e) { e.setParameter (ParameterIndex::gainSource, 0.7); }, true },
        { "the host's rate",          [] (MatchEngine& e) { e.sampleRate = 44100; e.reapplyParameters(); },    true },
        { "a SOURCE file loaded",     [] (MatchEngine& e)
                                      {
                                          // The file holds half the spectrum's length, the size
                                          // loadSpectrum is given here.
                                          const std::vector<float> file (MatchEngine::spectrumSize / 2, 0.5f);
                                          e.loadSpectrum (true, file.data());
                                      }, true },
        { "Smooth, which shapes only the missing curve", [] (MatchEngine& e) { e.setParameter (ParameterIndex::smooth, 0.8); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        MatchEngine engine { MatchEngine::Worker::manual };
        startWithOnlyASource (engine);
        ASSERT_TRUE (engine.impulseResponse.empty());

        auto updates = 0;
        engine.onUpdate = [&updates] { ++updates; };

        c.change (engine);
        // Taken after the change, so only the tick's own announcement is counted.
        const auto before = counter (engine);
        EXPECT_TRUE (engine.runWorkerTick());
        EXPECT_EQ (counter (engine), before + (c.drawn ? 1 : 0));
        EXPECT_EQ (updates, c.drawn ? 1 : 0);
        EXPECT_FALSE (engine.runWorkerTick());
    }
}

// With a working filter, clear and swap keep the installed IR until the next request.
TEST (WorkerTick, KeepsAWorkingFilterThroughClearAndSwap)
{
    MatchEngine engine { MatchEngine::Worker::manual };
    engine.setParameter (ParameterIndex::amount, 1.0);
    recordTarget (engine);
    engine.runWorkerTick();

    const auto designed = engine.impulseResponse;
    ASSERT_FALSE (designed.empty());

    // With a working filter, neither swap nor clear triggers a tick, unlike the failed-design case
    // above.
    engine.swapTargetAndSource();
    EXPECT_FALSE (engine.runWorkerTick());
    engine.clearSpectrum (false);
    EXPECT_FALSE (engine.runWorkerTick());
    EXPECT_EQ (engine.impulseResponse, designed);

    // The next request designs from what is there now: no TARGET, no filter.
    engine.setParameter (ParameterIndex::smooth, 0.1);
    EXPECT_TRUE (engine.runWorkerTick());
    EXPECT_TRUE (engine.impulseResponse.empty());
}

//==============================================================================
TEST (WorkerThread, AnalysesPublishedWindowsAndRedesignsOnItsOwn)
{
    // A default engine runs its own worker thread, so every check polls under stateLock instead of
    // calling the steps.
    MatchEngine engine;   // the thread runs

    // The first thing the thread does is take the construction request and install a pair.
    ASSERT_TRUE (waitUntil ([&] { const std::lock_guard<std::mutex> lock (engine.stateLock); return engine.installed.left != nullptr; }));

    engine.setParameter (ParameterIndex::live, 1.0);
    feedWindow (engine, 0.5f);

    ASSERT_TRUE (waitUntil ([&] { const std::lock_guard<std::mutex> lock (engine.stateLock); return engine.liveSpectra.size() == 1; }));

    // A TARGET window is accumulated and designed from at a following tick.
    engine.setParameter (ParameterIndex::amount, 1.0);
    pressCaptureButton (engine, Capture::target);
    auto noise = noiseBuffer (1, MatchEngine::spectrumSize);
    engine.process (noise);

    // Amount was raised and a TARGET window recorded, so a following tick must produce a non-empty
    // response.
    EXPECT_TRUE (waitUntil ([&] { const std::lock_guard<std::mutex> lock (engine.stateLock); return ! engine.impulseResponse.empty(); }));
}
