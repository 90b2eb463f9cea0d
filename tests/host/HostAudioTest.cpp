/*
 * Plays about a second of seeded noise through a fresh instance of the built plug-in at each bus
 * layout, sample rate and block size in audioCases. Every block must be played, the output must
 * stay finite and the largest difference NoiseRun reports must be exactly zero.
 */
#include "host/HostFixture.h"

#include "host/NoiseRun.h"

namespace
{
    using HostAudio = HostFixture;

    struct AudioCase
    {
        int inputs;
        int outputs;
        double sampleRate;
        int blockSize;
    };

    const AudioCase audioCases[] = {
        { 2, 2, 44100.0, 512 },
        { 2, 2, 48000.0, 480 },
        { 2, 2, 96000.0, 64 },
        { 1, 1, 48000.0, 256 },
        { 1, 2, 44100.0, 1024 },    // the second output carries no input and must be silent
    };
}

TEST_F (HostAudio, PassesNoiseUnchangedWhileAuditionIsOff)
{
    for (const auto& c : audioCases)
    {
        SCOPED_TRACE (testing::Message() << c.inputs << " in, " << c.outputs << " out, "
                                         << c.sampleRate << " Hz, blocks of " << c.blockSize);
        const auto plugin = createInstance();
        ASSERT_NE (plugin, nullptr);

        ASSERT_TRUE (plugin->setBusesLayout (layoutOf (c.inputs, c.outputs)));

        plugin->prepareToPlay (c.sampleRate, c.blockSize);
        // Truncated: 44100 / 512 = 86.1 gives 86 blocks, 48000 / 480 gives 100.
        const auto numBlocks = (int) (c.sampleRate / c.blockSize);     // about a second
        const auto run = NoiseRun::play (*plugin, c.blockSize, numBlocks, 42);
        plugin->releaseResources();

        EXPECT_EQ (run.blocks, numBlocks);
        EXPECT_TRUE (run.finite);
        EXPECT_EQ (run.maxDifference, 0.0f);
    }
}
