// The IR export: a mono 24-bit WAV at the IR rate that replaces any file of its name.

#include "EditorTestSupport.h"

#include "processor/PluginSettings.h"

#include <cmath>
#include <mutex>

using namespace editorTest;

namespace
{
    // The fixture opens an editor at width 1400 over a fresh settings file, then gives each test
    // an empty "exports" folder in the home directory to write into.
    class ImpulseResponseExportTest : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            open (1400);

            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("exports");
            // Deleting the folder first keeps files from an earlier run out of each test; the
            // zero-count check after a cancelled dialog depends on this.
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());
        }

        void setImpulseResponse (std::vector<float> samples, int irRate)
        {
            // The IR and its rate are set together under the engine's state lock, the same lock
            // the resting-engine test takes before it reads the IR.
            const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
            processor.matcher.impulseResponse = std::move (samples);
            processor.matcher.irSampleRate = irRate;
        }

        static std::vector<float> decayingResponse (size_t length)
        {
            std::vector<float> samples (length);

            // Sample 0 is 0.9 (exp and cos are both 1), and the envelope shrinks by exp(-1/60) per
            // sample, so every value stays within full scale; for example, sample 60 is 0.9 ×
            // 0.368 × cos 18 ≈ 0.219.
            for (size_t i = 0; i < length; ++i)
                samples[i] = 0.9f * std::exp (-(float) i / 60.0f) * std::cos ((float) i * 0.3f);

            return samples;
        }

        static std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
        {
            juce::WavAudioFormat wav;
            // The reader takes ownership of the released stream because of the true flag; a null
            // reader means the file is not a readable WAV.
            return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
        }

        juce::File folder;
    };
}

TEST_F (ImpulseResponseExportTest, WritesEverySampleAsMono24BitAtTheIrRate)
{
    auto peaky = decayingResponse (1024);
    // These two values lie outside the 24-bit range, so the check below can show how the writer
    // limits them.
    peaky[0] = 1.5f;    // beyond full scale, as with "Unity" and a peak above 1
    peaky[1] = -2.0f;

    struct Case
    {
        const char* name;
        int irRate;
        std::vector<float> samples;
    };

    const Case cases[] = {
        { "96000 Hz, 1024 samples", 96000, peaky },
        { "44100 Hz, 8192 samples", 44100, decayingResponse (8192) },
        { "before any TARGET: no IR", 48000, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setImpulseResponse (c.samples, c.irRate);

        const auto file = folder.getChildFile (juce::String (c.irRate) + ".wav");
        editor->writeImpulseResponseFile (file);

        const auto reader = readWav (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, (double) c.irRate);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) c.samples.size());

        const auto n = (int) c.samples.size();
        // jmax keeps the buffer at least one sample long for the empty-IR case, where n is 0 and
        // nothing is read.
        juce::AudioBuffer<float> readBack (1, juce::jmax (1, n));
        ASSERT_TRUE (reader->read (&readBack, 0, n, 0, true, false));

        for (int i = 0; i < n; ++i)
        {
            // A 24-bit sample spans -1 to 8388607/8388608, so 1.5 is expected back as about
            // 0.99999988 and -2.0 as -1. The tolerance is one 24-bit step.
            const auto expected = juce::jlimit (-1.0f, 8388607.0f / 8388608.0f, c.samples[(size_t) i]);
            ASSERT_NEAR (readBack.getSample (0, i), expected, 1.0 / 8388608.0) << "sample " << i;
        }

        // After each export, the chosen file's folder is stored as the IR save path both in memory
        // and in the settings file.
        EXPECT_EQ (pluginSettings.irSavePath, folder.getFullPathName());
        EXPECT_EQ (readSettingsFile()["IrSavePath"].toString(), folder.getFullPathName());
    }
}

TEST_F (ImpulseResponseExportTest, ExportingOverALongerFileLeavesOnlyTheNewWav)
{
    setImpulseResponse (decayingResponse (100), 48000);

    const auto fresh = folder.getChildFile ("fresh.wav");
    editor->writeImpulseResponseFile (fresh);

    const auto existing = folder.getChildFile ("existing.wav");
    // One MiB of junk is far longer than the new WAV (100 samples of 3 bytes plus a header, well
    // under 1000 bytes). Equal sizes afterwards therefore show that the old file was cut to the
    // new length, not only overwritten at its start.
    juce::MemoryBlock junk (1 << 20);
    junk.fillWith (0x5a);
    ASSERT_TRUE (existing.replaceWithData (junk.getData(), junk.getSize()));

    editor->writeImpulseResponseFile (existing);

    juce::MemoryBlock freshBytes, existingBytes;
    ASSERT_TRUE (fresh.loadFileAsData (freshBytes));
    ASSERT_TRUE (existing.loadFileAsData (existingBytes));

    EXPECT_LT (freshBytes.getSize(), (size_t) 1000);
    EXPECT_EQ (existing.getSize(), (juce::int64) freshBytes.getSize());
    EXPECT_TRUE (existingBytes == freshBytes);
}

TEST_F (ImpulseResponseExportTest, AFileThatCannotBeOpenedGetsNothingWritten)
{
    setImpulseResponse (decayingResponse (100), 48000);

    // A folder of that name is a plain file, so nothing can be created inside it.
    const auto notAFolder = folder.getChildFile ("not-a-folder");
    // A plain file in place of the folder makes creating ir.wav fail; its text staying "x" shows
    // that nothing was written over it.
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    const auto target = notAFolder.getChildFile ("ir.wav");

    editor->writeImpulseResponseFile (target);

    EXPECT_FALSE (target.exists());
    EXPECT_EQ (notAFolder.loadFileAsString(), "x");

    // The chosen folder is remembered as after any export.
    EXPECT_EQ (readSettingsFile()["IrSavePath"].toString(), notAFolder.getFullPathName());
}

TEST_F (ImpulseResponseExportTest, ACancelledDialogChangesNothing)
{
    const auto pathBefore = pluginSettings.irSavePath;
    ASSERT_TRUE (settingsFile().replaceWithText ("{ \"PluginWidth\": 777 }"));

    // An empty File stands for a cancelled chooser. The settings file was written by hand just
    // before, so any save would change its text.
    editor->writeImpulseResponseFile (juce::File());

    EXPECT_EQ (pluginSettings.irSavePath, pathBefore);
    EXPECT_EQ (settingsFile().loadFileAsString(), "{ \"PluginWidth\": 777 }");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
