// *.spectrum files: the exact text written, loading back, the rate warning and the
// rule that only a file of exactly 4096 values loads.

#include "EditorTestSupport.h"

#include "processor/PluginSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

using namespace editorTest;

namespace
{
    // Tests the editor's spectrum text format: a sample-rate line, then 4096 bin values, each
    // printed with eight decimals, with CRLF between lines and none after the last. Each test
    // seeds the matcher's spectra under stateLock and calls writeSpectrumFile or readSpectrumFile
    // directly. It then inspects the bytes written, the loaded bins and their mirror,
    // blocksProcessed, redesignPending, any alert windows and the remembered folder. A load shows
    // as blocksProcessed becoming 1 and redesignPending turning true, while a refused file leaves
    // the seeded values. marker is settings text that reveals whether a later save rewrote the
    // settings file.
    const juce::String marker { "{ \"PluginWidth\": 777 }" };

    class SpectrumFileTest : public EditorFixture
    {
    protected:
        // Every test starts from an editor at 1400 with queued messages handled. The spectra
        // folder under the home directory is deleted and recreated, so files from earlier runs
        // cannot be read back.
        void SetUp() override
        {
            EditorFixture::SetUp();
            open (1400);
            runPendingMessages();

            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("spectra");
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());
        }

        // A spectrum with values of every kind the format has to write.
        static std::vector<float> sampleSpectrum()
        {
            std::vector<float> values (MatchEngine::spectrumSize, 99.0f);   // bins above 4095 are not written

            // The formula varies both size and digits from bin to bin, so a misplaced or
            // misformatted line shows up. The first five bins are then overwritten with edge
            // values.
            for (size_t k = 0; k < 4096; ++k)
                values[k] = 0.001f + (float) k * 0.37f / (1.0f + (float) (k % 13));

            // Each edge value tests the eight-decimal text. 1234.5678 is stored as 1234.56774902,
            // 1e-9 prints as 0.00000000, and 0.123456789 rounds to 0.12345679.
            values[0] = 0.0f;
            values[1] = 1234.5678f;
            values[2] = -0.25f;
            values[3] = 1.0e-9f;
            values[4] = 0.123456789f;
            return values;
        }

        // Builds the exact text expected for one bin with the same %.8f format, so expected lines
        // match digit for digit.
        static juce::String fixedEight (float value)
        {
            char text[64];
            std::snprintf (text, sizeof (text), "%.8f", (double) value);
            return text;
        }

        // Seeds the target with a known value and block count and clears redesignPending under the
        // engine lock. After a read, 1 and true can then only come from a load, and the seeded
        // values prove a refusal.
        void fillTarget (float value, int blocks)
        {
            const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
            processor.matcher.target.magnitudes.fill (value);
            processor.matcher.target.blocksProcessed = blocks;
            processor.matcher.redesignPending = false;
        }

        // Writes the string's UTF-8 bytes unchanged, so the reader sees exactly the separators
        // each case chose. The ASSERT ends only this helper, not the calling test.
        static void writeRaw (const juce::File& file, const juce::String& text)
        {
            ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }

        // Clicks OK on each open alert, then spins the message loop until all are gone, so the
        // next alert count starts from zero.
        void dismissAlerts()
        {
            for (auto* alert : openAlertWindows())
                alert->triggerButtonClick ("OK");

            EXPECT_TRUE (runMessageLoopUntil ([] { return openAlertWindows().isEmpty(); }));
        }

        juce::File folder;
    };
}

TEST_F (SpectrumFileTest, WritesTheRateThenBinsToEightDecimalsWithCrLfAndNoFinalBreak)
{
    // Two rates show that the first line is the matcher's current rate.
    for (const auto rate : { 48000, 44100 })
    {
        SCOPED_TRACE (rate);
        processor.matcher.sampleRate = rate;

        const auto values = sampleSpectrum();
        const auto file = folder.getChildFile ("saved.spectrum");
        editor->writeSpectrumFile (file, values);

        // Each bin is preceded by CRLF, so the text ends on the last digit. Splitting on LF
        // therefore gives the rate plus 4096 pieces.
        juce::String expected (rate);

        for (size_t k = 0; k < 4096; ++k)
            expected << "\r\n" << fixedEight (values[k]);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto text = bytes.toString();

        EXPECT_TRUE (text == expected);
        EXPECT_EQ (juce::StringArray::fromTokens (text, "\n", {}).size(), 4097);
        EXPECT_TRUE (text.startsWith (juce::String (rate) + "\r\n0.00000000\r\n1234.56774902\r\n-0.25000000\r\n0.00000000\r\n0.12345679\r\n"));
        EXPECT_FALSE (text.endsWithChar ('\n'));

        // The save remembers the folder, not the file, both in memory and in the settings file.
        EXPECT_EQ (pluginSettings.spectrumSavePath, folder.getFullPathName());
        EXPECT_EQ (readSettingsFile()["SpectrumSavePath"].toString(), folder.getFullPathName());
    }
}

TEST_F (SpectrumFileTest, LoadsBackAtTheSameRateIntoBinsAndMirrorsWithoutAWarning)
{
    // Loads into the target and then into the source. Each time the other spectrum must keep its
    // seeded 6.0 and 3 blocks.
    for (const auto isSource : { false, true })
    {
        SCOPED_TRACE (isSource ? "SOURCE" : "TARGET");
        auto& engine = processor.matcher;
        auto& loaded = isSource ? engine.source : engine.target;
        auto& other = isSource ? engine.target : engine.source;

        {
            const std::lock_guard<std::mutex> lock (engine.stateLock);
            loaded.magnitudes.fill (5.0f);
            loaded.blocksProcessed = 20;
            other.magnitudes.fill (6.0f);
            other.blocksProcessed = 3;
            engine.redesignPending = false;
        }

        // updateCounter must stay unchanged by the load, which sets redesignPending instead.
        const auto counterBefore = engine.updateCounter.load();
        const auto values = sampleSpectrum();
        const auto file = folder.getChildFile ("round-trip.spectrum");
        editor->writeSpectrumFile (file, values);
        editor->readSpectrumFile (file, isSource);

        EXPECT_TRUE (openAlertWindows().isEmpty());

        const std::lock_guard<std::mutex> lock (engine.stateLock);
        EXPECT_EQ (loaded.blocksProcessed, 1);
        EXPECT_TRUE (engine.redesignPending.load());
        EXPECT_EQ (engine.updateCounter.load(), counterBefore);

        // A value below 0 is no magnitude: it loads as 0.
        for (size_t k = 0; k < 4096; ++k)
        {
            const auto expected = std::max (values[k], 0.0f);
            // The tolerance allows for eight-decimal rounding: 1e-8 absolute for tiny bins, plus
            // 1e-7 of the value for large ones such as 1234.5678.
            ASSERT_NEAR (loaded.magnitudes[k], expected, 1.0e-8 + 1.0e-7 * expected) << "bin " << k;

            if (k > 0)
            {
                // Bins 1 to 4095 are copied to 8192 - k, so bin 1 lands in 8191. Bin 4096 is left
                // alone and keeps its seeded 5.0.
                ASSERT_EQ (loaded.magnitudes[8192 - k], loaded.magnitudes[k]) << "mirror of bin " << k;
            }
        }

        EXPECT_EQ (loaded.magnitudes[4096], 5.0f);
        EXPECT_EQ (other.blocksProcessed, 3);
        EXPECT_EQ (other.magnitudes[100], 6.0f);
    }
}

TEST_F (SpectrumFileTest, AFileFromAnotherRateShowsTheBoxAndStillLoads)
{
    processor.matcher.sampleRate = 44100;
    const auto file = folder.getChildFile ("other-rate.spectrum");
    editor->writeSpectrumFile (file, sampleSpectrum());

    // The file says 44100 while the matcher now runs at 48000, so the rates differ on reading.
    processor.matcher.sampleRate = 48000;
    fillTarget (3.0f, 9);
    editor->readSpectrumFile (file, false);

    const auto alerts = openAlertWindows();
    ASSERT_EQ (alerts.size(), 1);
    auto* alert = alerts.getFirst();

    EXPECT_EQ (alert->getName(), "Samplerate Difference");
    EXPECT_EQ (alert->getDescription(),
               "Samplerate Difference. The samplerate of this spectrum does not match your currently selected samplerate");
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    ASSERT_EQ (alert->getNumButtons(), 1);

    juce::StringArray buttonTexts;

    // Collects the button texts from the alert's children, to show that OK is the only button.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            buttonTexts.add (button->getButtonText());

    EXPECT_EQ (buttonTexts, juce::StringArray ("OK"));

    {
        const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
        // The warning does not stop the load. Bin 1 equals 1234.5678f exactly, because eight
        // decimals are enough to parse back to the same float.
        EXPECT_EQ (processor.matcher.target.blocksProcessed, 1);
        EXPECT_EQ (processor.matcher.target.magnitudes[1], 1234.5678f);
    }

    dismissAlerts();
}

TEST_F (SpectrumFileTest, OnlyExactly4096ValuesLoadAndTheFolderIsRememberedEitherWay)
{
    // Joins count lines of 0.5 with the separator, with none after the last.
    const auto valueLines = [] (int count, const char* separator)
    {
        juce::StringArray lines;

        for (int i = 0; i < count; ++i)
            lines.add ("0.5");

        return lines.joinIntoString (separator);
    };

    struct Case
    {
        const char* name;
        juce::String text;
        bool warns;
        bool loads;
    };

    // Only a rate line and exactly 4096 values load. A trailing CRLF adds an empty 4097th value,
    // so that file is refused. An empty file and a non-numeric rate both warn, but only the latter
    // loads. Text and empty lines count as 0, so 2 + 4094 still make 4096.
    const Case cases[] = {
        { "4096 values", "48000\r\n" + valueLines (4096, "\r\n"), false, true },
        { "4096 values and a final line break", "48000\r\n" + valueLines (4096, "\r\n") + "\r\n", false, false },
        { "4095 values", "48000\r\n" + valueLines (4095, "\r\n"), false, false },
        { "4097 values", "48000\r\n" + valueLines (4097, "\r\n"), false, false },
        { "empty file", "", true, false },
        { "rate line only", "48000", false, false },
        { "LF line ends", "48000\n" + valueLines (4096, "\n"), false, true },
        { "first line no number", "rate\r\n" + valueLines (4096, "\r\n"), true, true },
        { "text and empty lines load as 0", "48000\r\nabc\r\n\r\n" + valueLines (4094, "\r\n"), false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each case gets its own folder named by its index, so the remembered path proves that
        // this read stored its folder, whether it loaded or not.
        const auto caseFolder = folder.getChildFile (juce::String (&c - cases));
        ASSERT_TRUE (caseFolder.createDirectory());
        const auto file = caseFolder.getChildFile ("input.spectrum");
        writeRaw (file, c.text);

        fillTarget (3.0f, 9);
        // The marker is rewritten before each read, so the check below sees this read's save.
        ASSERT_TRUE (settingsFile().replaceWithText (marker));

        editor->readSpectrumFile (file, false);

        EXPECT_EQ (openAlertWindows().size(), c.warns ? 1 : 0);
        dismissAlerts();

        {
            const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
            const auto& target = processor.matcher.target;
            EXPECT_EQ (target.blocksProcessed, c.loads ? 1 : 9);
            // Bin 5 and slot 8186 in the mirrored half show whether the 0.5 values replaced the
            // seeded 3.0 in both halves.
            EXPECT_EQ (target.magnitudes[5], c.loads ? 0.5f : 3.0f);
            EXPECT_EQ (target.magnitudes[8191 - 5], c.loads ? 0.5f : 3.0f);
            EXPECT_EQ (processor.matcher.redesignPending.load(), c.loads);

            if (c.loads && juce::String (c.name).startsWith ("text"))
            {
                // In the text case bin 0 held abc and bin 1 an empty line. Both load as 0, and bin
                // 1's mirror at 8191 matches.
                EXPECT_EQ (target.magnitudes[0], 0.0f);
                EXPECT_EQ (target.magnitudes[1], 0.0f);
                EXPECT_EQ (target.magnitudes[8191], 0.0f);
            }
        }

        EXPECT_EQ (pluginSettings.spectrumSavePath, caseFolder.getFullPathName());
        EXPECT_EQ (readSettingsFile()["SpectrumSavePath"].toString(), caseFolder.getFullPathName());
    }
}

TEST_F (SpectrumFileTest, ACancelledDialogChangesNothing)
{
    const auto pathBefore = pluginSettings.spectrumSavePath;
    ASSERT_TRUE (settingsFile().replaceWithText (marker));
    fillTarget (3.0f, 9);

    // With a default juce::File, as after a cancelled dialog, neither call may touch the folder,
    // the settings file, alerts or the target.
    editor->writeSpectrumFile (juce::File(), sampleSpectrum());
    editor->readSpectrumFile (juce::File(), false);

    EXPECT_EQ (pluginSettings.spectrumSavePath, pathBefore);
    // The settings file must still hold the marker byte for byte.
    EXPECT_EQ (settingsFile().loadFileAsString(), marker);
    EXPECT_TRUE (openAlertWindows().isEmpty());

    const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
    EXPECT_EQ (processor.matcher.target.blocksProcessed, 9);
    EXPECT_FALSE (processor.matcher.redesignPending.load());
}

TEST_F (SpectrumFileTest, AnyContentLoadsOnlyFiniteValuesAndFilesTooLongForTheFormatAreRefused)
{
    // The rate, bin 0, the line under test as bin 1, then 0.5 up to the given value count.
    const auto fileWith = [] (const std::string& rateLine, const std::string& bin1, int values = 4096)
    {
        // Bin 0 is always 0.5, so a load can be confirmed apart from the line under test. values
        // counts bins 0 and 1 as well.
        std::string text = rateLine + "\r\n0.5\r\n" + bin1;

        for (int k = 2; k < values; ++k)
            text += "\r\n0.5";

        return text;
    };

    const auto junk = [] (size_t size, bool withBreaks)
    {
        // A fixed seed makes the junk the same on every run, so a failure reproduces.
        juce::Random random (12345);
        std::string bytes (size, '\0');

        for (auto& byte : bytes)
        {
            byte = (char) random.nextInt (256);

            // Without breaks, CR and LF become 'x', so each junk chunk stays on one line.
            if (! withBreaks && (byte == '\r' || byte == '\n'))
                byte = 'x';
        }

        return bytes;
    };

    // The text as a Windows editor saves "Unicode": UTF-16 after its byte-order mark.
    const auto utf16 = [] (const std::string& text, bool bigEndian)
    {
        // Each byte gets a zero partner byte, which encodes UTF-16 only for ASCII text. Every text
        // passed here is ASCII.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";

        for (const auto c : text)
            bytes += bigEndian ? std::string { '\0', c } : std::string { c, '\0' };

        return bytes;
    };

    // A valid rate and then count lines of 40 junk bytes each, so the line count is right while
    // every value is garbage.
    const auto junkLines = [&junk] (int count)
    {
        std::string text = "48000";

        for (int k = 0; k < count; ++k)
            text += "\r\n" + junk (40, false);

        return text;
    };

    struct Case
    {
        const char* name;
        std::string text;
        bool warns;
        bool loads;
        std::optional<float> bin1;   // what bin 1 and its mirror hold after a load
    };

    const auto largest = std::numeric_limits<float>::max();

    // Values that are not finite, or that overflow or underflow a float, load as 0, while the
    // exact largest float loads unchanged. A 150 kB line is tolerated, but a 1 MB line, more than
    // 4096 values or 5000000 values refuse the whole file. Rates other than 48000 warn, including
    // one whose low 32 bits give 48000. Files with a UTF-8 or UTF-16 mark read like plain text.
    const Case cases[] = {
        { "long exponent", fileWith ("48000", "1e9999999999"), false, true, 0.0f },
        { "nan", fileWith ("48000", "nan"), false, true, 0.0f },
        { "NaN with a payload", fileWith ("48000", "NaN(123)"), false, true, 0.0f },
        { "inf", fileWith ("48000", "inf"), false, true, 0.0f },
        { "-inf", fileWith ("48000", "-inf"), false, true, 0.0f },
        { "infinity", fileWith ("48000", "Infinity"), false, true, 0.0f },
        { "1e39, beyond a float", fileWith ("48000", "1e39"), false, true, 0.0f },
        { "-1e300", fileWith ("48000", "-1e300"), false, true, 0.0f },
        { "1e-50, below a float", fileWith ("48000", "1e-50"), false, true, 0.0f },
        { "the largest float", fileWith ("48000", "340282346638528859811704183484516925440.00000000"), false, true, largest },
        { "sign, blanks and a unit", fileWith ("48000", "  +2.5 dB"), false, true, 2.5f },
        { "a 150 kB line of digits", fileWith ("48000", std::string (150000, '7')), false, true, 0.0f },
        { "long exponent in a file of 4097 values", fileWith ("48000", "1e9999999999", 4097), false, false, {} },
        { "a 1 MB line", fileWith ("48000", std::string (1 << 20, '7')), false, false, {} },
        { "4096 values, then a 1 MB line", fileWith ("48000", "0.5") + "\r\n" + std::string (1 << 20, 'x'), false, false, {} },
        { "a 20 MB file of values", fileWith ("48000", "0.5", 5000000), false, false, {} },
        { "binary junk", junk (100000, true), true, false, {} },
        { "4096 lines of binary junk", junkLines (4096), false, true, {} },
        { "a rate of -2147483648", fileWith ("-2147483648", "0.5"), true, true, 0.5f },
        { "a rate beyond an int", fileWith ("99999999999999999999", "0.5"), true, true, 0.5f },
        { "a rate that wraps to 48000 in 32 bits", fileWith ("4295015296", "0.5"), true, true, 0.5f },
        { "a value below 0", fileWith ("48000", "-0.25"), false, true, 0.0f },
        { "a tiny value below 0", fileWith ("48000", "-1e-30"), false, true, 0.0f },
        { "UTF-8 with its mark", "\xEF\xBB\xBF" + fileWith ("48000", "0.75"), false, true, 0.75f },
        { "UTF-16 LE with its mark", utf16 (fileWith ("48000", "0.75"), false), false, true, 0.75f },
        { "UTF-16 BE with its mark", utf16 (fileWith ("48000", "0.75"), true), false, true, 0.75f },
        { "UTF-16 BE at another rate", utf16 (fileWith ("44100", "0.75"), true), true, true, 0.75f },
        { "UTF-16 LE with a 150 kB line of digits", utf16 (fileWith ("48000", std::string (150000, '7')), false), false, true, 0.0f },
        { "UTF-16 LE with 4097 values", utf16 (fileWith ("48000", "0.75", 4097), false), false, false, {} },
        { "UTF-16 BE with a 1 MB line", utf16 (fileWith ("48000", std::string (1 << 20, '7')), true), false, false, {} },
        { "a UTF-16 LE mark, then binary junk", "\xFF\xFE" + junk (100001, true), true, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Folders are numbered per case here too, with a prefix, so each remembered path is
        // unique.
        const auto caseFolder = folder.getChildFile ("untrusted-" + juce::String (&c - cases));
        ASSERT_TRUE (caseFolder.createDirectory());
        const auto file = caseFolder.getChildFile ("input.spectrum");
        // The std::string's bytes are written as they are, embedded zero bytes and marks included.
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));

        fillTarget (3.0f, 9);
        editor->readSpectrumFile (file, false);

        EXPECT_EQ (openAlertWindows().size(), c.warns ? 1 : 0);
        dismissAlerts();
        EXPECT_EQ (pluginSettings.spectrumSavePath, caseFolder.getFullPathName());

        const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
        const auto& target = processor.matcher.target;
        EXPECT_EQ (target.blocksProcessed, c.loads ? 1 : 9);
        EXPECT_EQ (processor.matcher.redesignPending.load(), c.loads);

        // Whatever the content, no bin may hold NaN or infinity afterwards, whether the file
        // loaded or not.
        for (size_t k = 0; k < target.magnitudes.size(); ++k)
            ASSERT_TRUE (std::isfinite (target.magnitudes[k])) << "bin " << k;

        // A refused file leaves bin 1 at 3.0. Cases with no expected bin 1, such as the junk
        // lines, are checked only by the finite rule above.
        if (! c.loads)
        {
            EXPECT_EQ (target.magnitudes[1], 3.0f);
        }
        else if (c.bin1.has_value())
        {
            EXPECT_EQ (target.magnitudes[0], 0.5f);
            EXPECT_EQ (target.magnitudes[1], *c.bin1);
            EXPECT_EQ (target.magnitudes[8191], *c.bin1);
        }
    }
}

TEST_F (SpectrumFileTest, AnEndlessFileIsReadOnlyAsFarAsTheFormatAllows)
{
    // Nothing but zero bytes, without end: one line that holds no rate.
    fillTarget (3.0f, 9);
    // The read must stop on its own for this call to return. The single warning and the untouched
    // target show the endless line was rejected, not loaded.
    editor->readSpectrumFile (juce::File ("/dev/zero"), false);

    EXPECT_EQ (openAlertWindows().size(), 1);
    dismissAlerts();

    const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
    EXPECT_EQ (processor.matcher.target.blocksProcessed, 9);
    EXPECT_FALSE (processor.matcher.redesignPending.load());
}

TEST_F (SpectrumFileTest, ValuesThatAreNotFiniteAreSavedAsZeroAndEveryLineStaysFixedPoint)
{
    auto values = sampleSpectrum();
    const auto largest = std::numeric_limits<float>::max();
    // Placed in bins 10 to 15, these values must not be printed in exponent or word form.
    const float unusual[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), largest, -largest,
                              std::numeric_limits<float>::denorm_min() };

    for (size_t k = 0; k < std::size (unusual); ++k)
        values[10 + k] = unusual[k];

    const auto file = folder.getChildFile ("unusual.spectrum");
    editor->writeSpectrumFile (file, values);

    juce::StringArray lines;
    // addTokens breaks on CR and LF separately, so each CRLF leaves an empty token that
    // removeEmptyStrings drops.
    lines.addTokens (file.loadFileAsString(), "\r\n", {});
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 4097);

    // NaN and both infinities become zeros, the largest floats print all 39 integer digits, and
    // the smallest denormal rounds to 0.00000000.
    const char* const expected[] = { "0.00000000", "0.00000000", "0.00000000",
                                     "340282346638528859811704183484516925440.00000000",
                                     "-340282346638528859811704183484516925440.00000000", "0.00000000" };

    for (size_t k = 0; k < std::size (expected); ++k)
        EXPECT_EQ (lines[11 + (int) k], juce::String (expected[k])) << "bin " << 10 + k;

    for (int i = 1; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto point = line.indexOfChar ('.');
        // The point sits exactly nine characters from the end, leaving eight decimals. Apart from
        // it and a leading minus only digits remain, so no line uses exponent, nan or inf text.
        ASSERT_EQ (point, line.length() - 9) << "line " << i << ": " << line;
        ASSERT_TRUE (line.removeCharacters (".").trimCharactersAtStart ("-").containsOnly ("0123456789")) << "line " << i << ": " << line;
    }

    // What was saved loads back as it was written, but for values below 0: no magnitude.
    editor->readSpectrumFile (file, false);
    const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
    // Bin 10 held NaN and was saved as zero, and bin 13, the largest float, reads back exactly.
    EXPECT_EQ (processor.matcher.target.magnitudes[10], 0.0f);
    EXPECT_EQ (processor.matcher.target.magnitudes[13], largest);
    EXPECT_EQ (processor.matcher.target.magnitudes[14], 0.0f);
}
