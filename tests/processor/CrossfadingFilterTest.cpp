#include "processor/CrossfadingFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using Pair = CrossfadingFilter::ConvolverPair;

    constexpr int sampleRate = 48000;
    constexpr int fadeLength = 960;     // 20 ms at 48 kHz
    constexpr int blockSize = 64;

    // A pair whose IR is a gain after a delay, both channels alike.
    Pair makePair (float gain, int delay = 0)
    {
        std::vector<float> ir ((size_t) delay + 1, 0.0f);
        ir.back() = gain;

        const auto make = [&ir]
        {
            auto convolver = std::make_shared<convolution::PartitionedConvolver>();
            convolver->init ((size_t) blockSize, ir.data(), ir.size(), 8192);
            return convolver;
        };

        return { make(), make() };
    }

    // Runs blocks of a constant 1 (or of the given value) and returns the left output.
    struct Runner
    {
        std::vector<float> run (int numBlocks, bool wet, float input = 1.0f)
        {
            std::vector<float> output;

            for (int block = 0; block < numBlocks; ++block)
            {
                juce::AudioBuffer<float> buffer (2, blockSize);

                for (int channel = 0; channel < 2; ++channel)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), input, blockSize);

                filter.beginBlock (wet, hostRate);
                filter.process (buffer, 0, blockSize);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            }

            return output;
        }

        // Blocks until the running fade has ended.
        void finishFade (bool wet, float input = 1.0f)
        {
            while (filter.isFading())
                run (1, wet, input);
        }

        CrossfadingFilter filter;
        int hostRate = sampleRate;
    };
}

// A pair that arrives during a fade waits for its end; of two that arrive, the newer one
// is taken and the other is never heard.
TEST (CrossfadingFilter, NeverInterruptsAFadeAndTakesTheNewestWaitingPair)
{
    Runner runner;
    runner.filter.publish (makePair (1.0f));
    const auto fadeIn = runner.run (5, true);
    ASSERT_TRUE (runner.filter.isFading());

    runner.filter.publish (makePair (2.0f));
    runner.filter.publish (makePair (3.0f));
    const auto rest = runner.run (2 * fadeLength / blockSize + 10, true);

    auto output = fadeIn;
    output.insert (output.end(), rest.begin(), rest.end());

    // Dry is 1 and the first pair's gain is 1: nothing moves until that fade has ended.
    for (int i = 0; i < fadeLength; ++i)
        ASSERT_FLOAT_EQ (output[(size_t) i], 1.0f) << "sample " << i;

    // Then one fade from 1 to 3 that never stops at 2.
    for (size_t i = fadeLength + 1; i < output.size(); ++i)
        ASSERT_GE (output[i], output[i - 1]) << "sample " << i;

    EXPECT_NEAR (output[fadeLength + fadeLength / 2 - 1], 2.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (output[2 * fadeLength - 1], 3.0f);

    EXPECT_FLOAT_EQ (output.back(), 3.0f);
    EXPECT_FALSE (runner.filter.isFading());
}

// Replaced pairs go back to the worker and are freed there. While the worker has not taken
// the last one back, the filter keeps the next one it replaced and switches nothing more.
TEST (CrossfadingFilter, HandsReplacedPairsBackAndWaitsWhileTheWorkerHasNotTakenThem)
{
    Runner runner;
    auto& filter = runner.filter;

    auto first = makePair (1.0f);
    const std::weak_ptr<convolution::PartitionedConvolver> firstAlive = first.left;
    filter.publish (std::move (first));
    runner.run (1, true);
    runner.finishFade (true);

    auto second = makePair (2.0f);
    const std::weak_ptr<convolution::PartitionedConvolver> secondAlive = second.left;
    filter.publish (std::move (second));
    runner.run (1, true);
    filter.publish (makePair (0.5f));   // waits for the end of the fade to 2
    runner.finishFade (true);

    EXPECT_TRUE (filter.hasReturnedPair());
    EXPECT_FALSE (firstAlive.expired());    // the audio side only handed it back

    runner.run (1, true);                   // from 2 to 0.5
    runner.finishFade (true);
    EXPECT_FLOAT_EQ (runner.run (1, true).back(), 0.5f);

    // The slot still holds the first pair: the second stays with the filter, and a switch
    // to dry waits.
    EXPECT_FALSE (secondAlive.expired());
    EXPECT_FLOAT_EQ (runner.run (3, false).back(), 0.5f);
    EXPECT_FALSE (filter.isFading());

    filter.releaseReturnedPair();
    EXPECT_TRUE (firstAlive.expired());

    runner.run (1, false);                  // hands the second one back and fades to dry
    EXPECT_TRUE (filter.isFading());
    EXPECT_TRUE (filter.hasReturnedPair());
    filter.releaseReturnedPair();
    EXPECT_TRUE (secondAlive.expired());

    runner.finishFade (false);
    EXPECT_FLOAT_EQ (runner.run (1, false).back(), 1.0f);
}

// Switching the filter back on starts its stream afresh: the echo of audio played while
// it was last on must not come back.
TEST (CrossfadingFilter, SwitchedBackOnPlaysNoTailOfAudioHeardBefore)
{
    constexpr int delay = 4000;

    Runner runner;
    runner.filter.publish (makePair (1.0f, delay));
    runner.run (1, true, 0.0f);
    runner.finishFade (true);

    runner.run (10, true, 1.0f);            // a burst, still inside the delay line
    runner.run (1, false, 0.0f);
    runner.finishFade (false);
    runner.run (5, false, 0.0f);

    const auto output = runner.run ((2 * delay) / blockSize, true, 0.0f);

    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], 0.0f) << "sample " << i;
}

// A new pair continues the running pair's stream, unless the host's rate has changed since
// that stream started: input recorded at the old rate must not sound through the new pair.
TEST (CrossfadingFilter, APairTakenAfterTheHostsRateChangedStartsItsStreamAfresh)
{
    constexpr int delay = 4000;

    const struct { int newRate; float echo; } cases[] = {
        { sampleRate, 1.0f },   // the burst's echo comes through the new pair
        { 44100,      0.0f },
        { 96000,      0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.newRate);

        Runner runner;
        runner.filter.publish (makePair (1.0f, delay));
        runner.run (1, true, 0.0f);
        runner.finishFade (true, 0.0f);
        runner.run (10, true, 1.0f);        // a burst, still inside the delay line

        runner.hostRate = c.newRate;
        runner.filter.publish (makePair (1.0f, delay));
        runner.run (1, true, 0.0f);
        ASSERT_TRUE (runner.filter.isFading());
        runner.finishFade (true, 0.0f);

        // The echo is due long after the fade, when only the new pair sounds.
        const auto output = runner.run (delay / blockSize, true, 0.0f);
        EXPECT_NEAR (*std::max_element (output.begin(), output.end()), c.echo, 1.0e-5f);
    }
}

// Before any pair exists the output is dry whatever is asked; the first pair fades in.
TEST (CrossfadingFilter, PassesTheAudioUntilTheFirstPairAndFadesThatIn)
{
    Runner runner;
    EXPECT_FLOAT_EQ (runner.run (4, true).back(), 1.0f);
    EXPECT_FALSE (runner.filter.isWet());

    runner.filter.publish (makePair (0.25f));
    const auto output = runner.run (fadeLength / blockSize + 1, true);

    EXPECT_NEAR (output.front(), 1.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (output[fadeLength - 1], 0.25f);
    EXPECT_TRUE (runner.filter.isWet());
}
