/*
 * Exercises the settings record against a real settings file. Each test deletes the folder tree,
 * resets the global record, writes JSON text, calls load or save, and then compares the record's
 * fields and the file's exact text. The tests pin down several behaviours: first-start folder
 * creation and default values, the conversion and clamping of each loaded key, unreadable files
 * leaving both record and file untouched, and the exact CRLF layout and escaping that save writes.
 * Because SetUp deletes folders under the user data directory, it refuses to run unless HOME lies
 * inside the build tree.
 */
#include "processor/PluginSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
    // The top folder that SetUp deletes, under the user application data directory.
    juce::File makerFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velmora");
    }

    // The file that load reads and save writes, inside the folder getProductDataFolder returns.
    juce::File settingsFile()
    {
        return juce::File (getProductDataFolder()).getChildFile ("Settings.json");
    }

    // The initial value of both save paths, as a full path.
    juce::String documents()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
    }

    // The exact text save must produce: two-space indents, CRLF line ends, no final newline, and
    // keys in this fixed order. Backslashes are doubled before quotes are escaped, because the
    // other order would double the backslash just added before each quote.
    juce::String expectedText (int width, const juce::String& irPath, const juce::String& spectrumPath)
    {
        const auto quoted = [] (const juce::String& s) { return "\"" + s.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\""; };

        return "{\r\n"
               "  \"PluginWidth\": " + juce::String (width) + ",\r\n"
               "  \"IrSavePath\": " + quoted (irPath) + ",\r\n"
               "  \"SpectrumSavePath\": " + quoted (spectrumPath) + "\r\n"
               "}";
    }

    // Each case starts from a first start: no folders, and the record at its initial values.
    struct Settings : public ::testing::Test
    {
        void SetUp() override
        {
            // Guards the deletion below from ever reaching a real user's folders.
            ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()
                             .contains ("tests/home"))
                << "tests must run with HOME in the build tree";

            // Removing the tree makes every case a first start with no folders and no file.
            makerFolder().deleteRecursively();
            pluginSettings = PluginSettings();
        }

        // Resetting here keeps one test's values from leaking through the global record into the
        // next.
        void TearDown() override { pluginSettings = PluginSettings(); }

        // Creates the folders first, since SetUp removed them; a failed ASSERT inside this void
        // helper returns only from the helper, not from the test.
        static void writeSettings (const juce::String& text)
        {
            ensureSettingsFolders();
            ASSERT_TRUE (settingsFile().replaceWithText (text));
        }
    };
}

TEST_F (Settings, FirstStartCreatesTheFoldersAndWritesTheInitialValues)
{
    EXPECT_EQ (pluginSettings.pluginWidth, 365);
    EXPECT_EQ (pluginSettings.irSavePath, documents());
    EXPECT_EQ (pluginSettings.spectrumSavePath, documents());

    // With no file present, load creates the folders and writes the initial values out.
    pluginSettings.load();

    EXPECT_TRUE (makerFolder().getChildFile ("Tonegraft").getChildFile ("Presets").isDirectory());
    EXPECT_EQ (settingsFile().loadFileAsString(), expectedText (365, documents(), documents()));
}

TEST_F (Settings, LoadTakesEachKeyThatIsPresent)
{
    // Strings are read as numbers from their leading digits, even after a blank and before
    // letters. Fractions truncate toward zero (365.9 gives 365, -0.5 gives 0), true gives 1, and
    // arrays or non-numeric text give 0. Values beyond an int clamp to its limits. A null irPath
    // means the path keeps its initial value.
    const struct { const char* json; int width; const char* irPath; } cases[] = {
        { "{ \"PluginWidth\": 1000 }", 1000, nullptr },
        { "{ \"PluginWidth\": \"900\" }", 900, nullptr },
        { "{ \"PluginWidth\": 5000, \"Other\": 1 }", 5000, nullptr },
        { "{ \"PluginWidth\": 365.9 }", 365, nullptr },
        { "{ \"PluginWidth\": true }", 1, nullptr },
        { "{ \"PluginWidth\": [1, 2] }", 0, nullptr },
        // Limited to what an int holds before it becomes one; the editor decides what to
        // open at for a width that cannot work.
        { "{ \"PluginWidth\": 1e300 }", std::numeric_limits<int>::max(), nullptr },
        { "{ \"PluginWidth\": -1e300 }", std::numeric_limits<int>::min(), nullptr },
        { "{ \"PluginWidth\": 99999999999999999999 }", std::numeric_limits<int>::max(), nullptr },
        { "{ \"PluginWidth\": 9223372036854775808 }", std::numeric_limits<int>::max(), nullptr },
        { "{ \"PluginWidth\": 4294967296 }", std::numeric_limits<int>::max(), nullptr },
        { "{ \"PluginWidth\": -0.5 }", 0, nullptr },
        { "{ \"PluginWidth\": \"wide\" }", 0, nullptr },
        { "{ \"PluginWidth\": \"99999999999999999999\" }", std::numeric_limits<int>::max(), nullptr },
        { "{ \"PluginWidth\": \" -2147483648px\" }", std::numeric_limits<int>::min(), nullptr },
        { "{ \"IrSavePath\": \"/tmp/irs\" }", 365, "/tmp/irs" },
        { "{ \"IrSavePath\": 12 }", 365, "12" },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the initial record, so a width left by the previous case cannot
        // pass for a loaded one.
        pluginSettings = PluginSettings();
        writeSettings (c.json);

        pluginSettings.load();

        EXPECT_EQ (pluginSettings.pluginWidth, c.width) << c.json;
        EXPECT_EQ (pluginSettings.irSavePath, c.irPath != nullptr ? juce::String (c.irPath) : documents()) << c.json;
        EXPECT_EQ (pluginSettings.spectrumSavePath, documents()) << c.json;
        // Load never rewrites an existing file, even when keys are missing or hold the wrong type.
        EXPECT_EQ (settingsFile().loadFileAsString(), juce::String (c.json)) << "load must not rewrite the file";
    }
}

TEST_F (Settings, UnreadableFilesChangeNothingUntilTheNextSave)
{
    // Each text must be refused as a whole: no object, an array, a bare number, empty text,
    // nesting 10000 deep, a million-character string, a 101-digit number, or an empty key. The
    // last four carry a valid PluginWidth of 1000 that must not be taken.
    const std::string texts[] = {
        "this is { not json", "[1, 2, 3]", "42", "",
        "{ \"PluginWidth\": 1000, \"Other\": " + std::string (10000, '[') + std::string (10000, ']') + " }",
        "{ \"PluginWidth\": 1000, \"IrSavePath\": \"" + std::string (1000000, 'x') + "\" }",
        "{ \"PluginWidth\": 1000, \"Other\": 1" + std::string (100, '0') + " }",
        "{ \"\": 1, \"PluginWidth\": 1000 }",
    };

    for (const auto& text : texts)
    {
        // Trimmed to 60 characters, since some texts are a megabyte long.
        SCOPED_TRACE (text.substr (0, 60));
        pluginSettings = PluginSettings();
        // 777 is not the initial width, so it shows whether load touched the record.
        pluginSettings.pluginWidth = 777;
        writeSettings (text);

        pluginSettings.load();

        EXPECT_EQ (pluginSettings.pluginWidth, 777);
        EXPECT_EQ (pluginSettings.irSavePath, documents());
        EXPECT_TRUE (settingsFile().loadFileAsString() == juce::String (text)) << "load must not rewrite the file";

        // The next save replaces the unreadable text with the record's values.
        pluginSettings.save();
        EXPECT_EQ (settingsFile().loadFileAsString(), expectedText (777, documents(), documents()));
    }
}

TEST_F (Settings, SaveWritesFiveCrLfLinesWithEscapedPathsAndDropsOtherKeys)
{
    // A key the record does not know is read past on load and is not written back.
    writeSettings ("{ \"PluginWidth\": 800, \"Unknown\": \"x\" }");
    pluginSettings.load();

    pluginSettings.irSavePath = "C:\\Users\\someone\\IRs";
    pluginSettings.spectrumSavePath = "/home/\"quoted\"/spectra";
    pluginSettings.save();

    const auto text = settingsFile().loadFileAsString();
    EXPECT_EQ (text, expectedText (800, "C:\\Users\\someone\\IRs", "/home/\"quoted\"/spectra"));
    // Every backslash in the path appears doubled in the file.
    EXPECT_TRUE (text.contains ("C:\\\\Users\\\\someone\\\\IRs"));
    EXPECT_FALSE (text.contains ("Unknown"));
    // Splitting on LF gives five lines: the opening brace, three keys and the closing brace.
    EXPECT_EQ (juce::StringArray::fromTokens (text, "\n", "").size(), 5);
    EXPECT_FALSE (text.endsWithChar ('\n'));

    // What was saved loads back unchanged.
    pluginSettings = PluginSettings();
    pluginSettings.load();
    EXPECT_EQ (pluginSettings.pluginWidth, 800);
    EXPECT_EQ (pluginSettings.irSavePath, juce::String ("C:\\Users\\someone\\IRs"));
    EXPECT_EQ (pluginSettings.spectrumSavePath, juce::String ("/home/\"quoted\"/spectra"));
}

TEST_F (Settings, NonAsciiPathsAreWrittenAsUnicodeEscapesAndReadBack)
{
    const struct { const char* path; const char* escaped; } cases[] = {
        { "/home/j\xc3\xb6rg", "/home/j\\u00f6rg" },
        { "/music/\xf0\x9f\x8e\xb5", "/music/\\ud83c\\udfb5" },   // beyond 16 bits: a surrogate pair
    };

    for (const auto& c : cases)
    {
        // Decoded from UTF-8, so the String holds characters rather than bytes.
        const juce::String path (juce::CharPointer_UTF8 (c.path));
        pluginSettings = PluginSettings();
        pluginSettings.irSavePath = path;
        pluginSettings.save();

        const auto bytes = settingsFile().loadFileAsString();
        EXPECT_TRUE (bytes.contains (c.escaped)) << bytes;

        pluginSettings = PluginSettings();
        pluginSettings.load();
        // Load turns the escapes back into the same characters.
        EXPECT_EQ (pluginSettings.irSavePath, path) << c.escaped;
    }
}
