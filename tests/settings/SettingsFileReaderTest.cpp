// The settings file's reader: what it takes from valid JSON, what it refuses, and that it
// reads what the framework's JSON parser reads wherever that parser is safe to run.

#include "processor/SettingsFileReader.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
    // The only keys the reader is asked for; any other key in a text, such as Other, must be
    // absent from what parse returns.
    const juce::StringArray keys { "PluginWidth", "IrSavePath", "SpectrumSavePath" };

    enum class Kind { absent, voidValue, integer, integer64, number, text, boolean };

    // Maps a member to one of the scalar kinds; a member that is present but passes none of the
    // five checks, such as null, falls through to voidValue.
    Kind kindOf (const juce::var& object, const char* key)
    {
        if (! object.hasProperty (key))
            return Kind::absent;

        const auto value = object[key];

        if (value.isInt())    return Kind::integer;
        if (value.isInt64())  return Kind::integer64;
        if (value.isDouble()) return Kind::number;
        if (value.isString()) return Kind::text;
        if (value.isBool())   return Kind::boolean;

        return Kind::voidValue;
    }

    // Equal type and value; infinities are equal to themselves.
    bool isSameValue (const juce::var& a, const juce::var& b)
    {
        // Doubles compare by value. Any other pair must also share the var type, so int 1000 and
        // int64 1000 differ, which lets one check cover both the kind and the value.
        if (a.isDouble() && b.isDouble())
            return (double) a == (double) b;

        return a.equalsWithSameType (b);
    }

    // depth opening brackets followed by as many closing ones: nested (2) is [[]]. Used to probe
    // maximumDepth from both sides.
    std::string nested (int depth)
    {
        return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']');
    }
}

TEST (SettingsFileReader, TakesTheWantedTopLevelMembersAsTheFrameworksParserTypesThem)
{
    struct Case
    {
        const char* name;
        std::string json;
        Kind kind;
        juce::var expected;
    };

    const auto largest64 = std::numeric_limits<juce::int64>::max();

    // Numbers are typed by size, as the framework's parser types them. Values that fit in 31 bits
    // become int, values up to the 64-bit maximum become int64, and anything larger becomes
    // double. Fractions and exponents give doubles, an overflowing exponent gives infinity and an
    // underflowing one gives 0. Lenient forms are accepted: blanks after a minus, leading zeros,
    // trailing commas, a repeated key where the last wins, text after the object, and a byte-order
    // mark. One bracket level fewer than maximumDepth is still read.
    const Case cases[] = {
        { "an int", R"({ "PluginWidth": 1000 })", Kind::integer, 1000 },
        { "a negative int", R"({"PluginWidth":-365})", Kind::integer, -365 },
        { "minus, blanks, digits", R"({ "PluginWidth": - 12 })", Kind::integer, -12 },
        { "leading zeros", R"({ "PluginWidth": 007 })", Kind::integer, 7 },
        { "beyond 31 bits", R"({ "PluginWidth": 4294967296 })", Kind::integer64, (juce::int64) 4294967296 },
        { "the largest 64-bit int", R"({ "PluginWidth": 9223372036854775807 })", Kind::integer64, largest64 },
        { "beyond 64 bits", R"({ "PluginWidth": 9223372036854775808 })", Kind::number, 9223372036854775808.0 },
        { "a 20-digit integer", R"({ "PluginWidth": 99999999999999999999 })", Kind::number, 1.0e20 },
        { "a fraction", R"({ "PluginWidth": 365.9 })", Kind::number, 365.9 },
        { "an exponent", R"({ "PluginWidth": 1.5E+3 })", Kind::number, 1500.0 },
        { "1e300", R"({ "PluginWidth": 1e300 })", Kind::number, 1.0e300 },
        { "-1e300", R"({ "PluginWidth": -1e300 })", Kind::number, -1.0e300 },
        { "beyond a double", R"({ "PluginWidth": 1e99999999999 })", Kind::number, std::numeric_limits<double>::infinity() },
        { "below a double", R"({ "PluginWidth": 1e-99999999999 })", Kind::number, 0.0 },
        { "true", R"({ "PluginWidth": true })", Kind::boolean, true },
        { "null", R"({ "PluginWidth": null })", Kind::voidValue, {} },
        { "an array", R"({ "PluginWidth": [1, [2, {"a": 3}]] })", Kind::voidValue, {} },
        { "a string where a number belongs", R"({ "PluginWidth": "wide" })", Kind::text, "wide" },
        { "the last of equal names", R"({ "PluginWidth": 900, "PluginWidth": 1000 })", Kind::integer, 1000 },
        { "other keys and a trailing comma", R"({ "Other": {"x": [1, 2]}, "PluginWidth": 5, })", Kind::integer, 5 },
        { "text after the object", R"({ "PluginWidth": 5 } and more)", Kind::integer, 5 },
        { "a byte-order mark and CR LF", "\xEF\xBB\xBF{\r\n  \"PluginWidth\": 6\r\n}", Kind::integer, 6 },
        { "nesting at the bound", R"({ "Other": )" + nested (SettingsFileReader::maximumDepth - 1) + R"(, "PluginWidth": 8 })",
          Kind::integer, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The text goes in as raw bytes through createStringFromData, as a file's contents would.
        const auto parsed = SettingsFileReader::parse (juce::String::createStringFromData (c.json.data(), (int) c.json.size()), keys);

        ASSERT_EQ (kindOf (parsed, "PluginWidth"), c.kind);
        EXPECT_TRUE (isSameValue (parsed["PluginWidth"], c.expected)) << parsed["PluginWidth"].toString();
        // Members of other keys are never copied into the result, even when they parse.
        EXPECT_FALSE (parsed.hasProperty ("Other"));
    }
}

TEST (SettingsFileReader, ReadsStringsWithEveryEscapeTheWriterUses)
{
    struct Case
    {
        const char* name;
        const char* json;
        juce::String expected;
    };

    // Beyond JSON's own escapes, the reader takes single-quoted strings and \a. An unknown escape
    // stands for its bare character. A high surrogate without its pair becomes a fixed substitute
    // between the neighbouring characters.
    const Case cases[] = {
        { "backslashes and quotes", R"({ "IrSavePath": "C:\\Users\\\"me\"\/x" })", "C:\\Users\\\"me\"/x" },
        { "control characters", R"({ "IrSavePath": "\a\b\f\n\r\t" })", "\a\b\f\n\r\t" },
        { "a single-quoted value", R"({ "IrSavePath": 'a "b"' })", "a \"b\"" },
        { "an unknown escape stands for itself", R"({ "IrSavePath": "\q\'" })", "q'" },
        { "a 16-bit escape", R"({ "IrSavePath": "j\u00f6rg" })", juce::String (juce::CharPointer_UTF8 ("j\xc3\xb6rg")) },
        { "a surrogate pair", R"({ "IrSavePath": "\ud83c\udfb5" })", juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5")) },
        { "a lone surrogate", R"({ "IrSavePath": "a\ud83cb" })", juce::String (juce::CharPointer_UTF8 ("a\xef\xbf\xbd" "b")) },
        { "UTF-8 as it is", "{ \"IrSavePath\": \"/home/j\xc3\xb6rg\" }", juce::String (juce::CharPointer_UTF8 ("/home/j\xc3\xb6rg")) },
        { "an empty string", R"({ "IrSavePath": "" })", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Decoded from UTF-8 first, so raw UTF-8 in a path reaches the reader as characters.
        const auto parsed = SettingsFileReader::parse (juce::String (juce::CharPointer_UTF8 (c.json)), keys);
        ASSERT_EQ (kindOf (parsed, "IrSavePath"), Kind::text);
        EXPECT_EQ (parsed["IrSavePath"].toString(), c.expected);
    }
}

TEST (SettingsFileReader, RefusesWhatIsNoObjectOrBreaksItsBounds)
{
    const std::string cases[] = {
        "",
        "   ",
        "[1, 2, 3]",
        "42",
        "\"PluginWidth\"",
        R"({ "PluginWidth": 1000)",
        R"({ "PluginWidth": 1000,)",
        R"({ "PluginWidth" 1000 })",
        R"({ "PluginWidth": 10 00 })",
        R"({ "PluginWidth": 1.5.5 })",
        R"({ "PluginWidth": 1x })",
        R"({ "PluginWidth": 2e })",
        R"({ "PluginWidth": 2e+ })",
        R"({ "PluginWidth": .5 })",
        R"({ "PluginWidth": -x })",
        R"({ "PluginWidth": tru })",
        R"({ PluginWidth: 1000 })",
        R"({ 'PluginWidth': 1000 })",
        R"({ "IrSavePath": 'it''s' })",
        R"({ "": 1000 })",
        R"({ "Other": { "": 1 }, "PluginWidth": 1000 })",
        R"({ "IrSavePath": "unterminated })",
        R"({ "IrSavePath": "\u12" })",
        R"({ "IrSavePath": "\u0000" })",
        R"({ "PluginWidth": 1000, "Other": )" + nested (SettingsFileReader::maximumDepth) + " }",
        R"({ "PluginWidth": 1000, "Other": )" + nested (10000) + " }",
        R"({ "PluginWidth": 1000, "Other": )" + std::string (10000, '[') + " }",
        R"({ "PluginWidth": )" + std::string ((size_t) SettingsFileReader::longestNumber + 1, '1') + " }",
        R"({ "PluginWidth": 1e)" + std::string ((size_t) SettingsFileReader::longestNumber, '1') + " }",
    };

    for (const auto& json : cases)
    {
        const auto parsed = SettingsFileReader::parse (juce::String::createStringFromData (json.data(), (int) json.size()), keys);
        EXPECT_TRUE (parsed.isVoid()) << json.substr (0, 80);
    }
}

// Mutations of valid settings, each read by this reader and by the framework's parser;
// only inputs on which that parser is known to be safe are compared (it overflows on
// long digit runs, asserts on an empty key and on a minus before no digit, and keeps
// lone surrogates).
TEST (SettingsFileReader, AgreesWithTheFrameworksParserOnMutatedSettings)
{
    // Valid starting points: the writer's own layout, a negative exponent with a nested Other, and
    // a string and a boolean where a number and a string belong.
    const std::string seeds[] = {
        "{\r\n  \"PluginWidth\": 1000,\r\n  \"IrSavePath\": \"C:\\\\IRs\",\r\n  \"SpectrumSavePath\": \"/home/me\"\r\n}",
        R"({"PluginWidth": -2.5e2, "Other": [1, {"a": null}, true], "IrSavePath": 'x'})",
        R"({ "SpectrumSavePath": "j\u00f6rg\n", "PluginWidth": "900", "IrSavePath": false })",
    };

    // Structural characters, digits, exponent letters and the letters of true, false and null, so
    // edits often stay close to valid JSON.
    const std::string alphabet = "{}[]\",:'\\ -+.0123456789eEtrufalsn\r\nu";

    const auto isSafeForTheFramework = [] (const std::string& text)
    {
        int digitRun = 0;

        for (size_t i = 0; i < text.size(); ++i)
        {
            digitRun = (text[i] >= '0' && text[i] <= '9') ? digitRun + 1 : 0;

            if (digitRun > 8)
                return false;

            if (text[i] == '-')
            {
                const auto next = text.find_first_not_of (" \t\r\n", i + 1);

                if (next == std::string::npos || text[next] < '0' || text[next] > '9')
                    return false;
            }
        }

        for (auto at = text.find ("\\u"); at != std::string::npos; at = text.find ("\\u", at + 1))
            if (at + 3 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D')
                && std::string ("89abcdefABCDEF").find (text[at + 3]) != std::string::npos)
                return false;

        return text.find ("\"\"") == std::string::npos;
    };

    // A fixed seed makes every mutation reproducible from a failure message.
    juce::Random random (20240611);
    int compared = 0, withValues = 0;

    for (int round = 0; round < 20000; ++round)
    {
        auto text = seeds[(size_t) random.nextInt ((int) std::size (seeds))];

        // One to three edits per round; the count runs down through --edits >= 0.
        for (int edits = 1 + random.nextInt (3); --edits >= 0;)
        {
            // Positions run up to text.size() inclusive, so an insert can append; erase and
            // replace skip that end position.
            const auto at = (size_t) random.nextInt ((int) text.size() + 1);
            const auto c = alphabet[(size_t) random.nextInt ((int) alphabet.size())];

            switch (random.nextInt (3))
            {
                case 0:  text.insert (at, 1, c); break;
                case 1:  if (at < text.size()) text.erase (at, 1); break;
                default: if (at < text.size()) text[at] = c; break;
            }
        }

        if (! isSafeForTheFramework (text))
            continue;

        ++compared;
        const juce::String decoded (juce::CharPointer_UTF8 (text.c_str()));
        const auto ours = SettingsFileReader::parse (decoded, keys);
        const auto theirs = juce::JSON::parse (decoded);
        // Counts rounds where the framework kept a PluginWidth, so that value comparisons actually
        // happened.
        withValues += theirs.hasProperty ("PluginWidth") ? 1 : 0;

        for (const auto& key : keys)
        {
            const auto k = key.toRawUTF8();
            auto expectedKind = kindOf (theirs, k);

            // The reader reports arrays and objects as void members, so a framework result of
            // either kind is expected as voidValue.
            if (theirs[k].isArray() || theirs[k].isObject())
                expectedKind = Kind::voidValue;

            ASSERT_EQ (kindOf (ours, k), expectedKind) << key << " in " << text;

            // Values are compared only for scalars; absent and void members have none to compare.
            if (expectedKind != Kind::voidValue && expectedKind != Kind::absent)
            {
                ASSERT_TRUE (isSameValue (ours[k], theirs[k])) << key << " in " << text;
            }
        }
    }

    // Floors that fail the test if the filter or the edits left too few rounds to make the
    // comparison mean anything.
    EXPECT_GT (compared, 5000) << "too few mutations were safe to compare";
    EXPECT_GT (withValues, 2000) << "too few mutations kept a width to compare";
}

TEST (SettingsFileReader, ReadsFilesFromEmptyUpToItsBoundAndNoLarger)
{
    // A fresh name in the temp directory, so no earlier file is read.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("settings", ".json");
    const std::string prefix = R"({ "PluginWidth": 3, "IrSavePath": ")";
    const std::string suffix = "\" }";
    // Pads the IrSavePath string with x to build a valid object of exactly size bytes; every
    // character is ASCII, so characters and bytes agree.
    const auto ofSize = [&] (juce::int64 size) { return prefix + std::string ((size_t) size - prefix.size() - suffix.size(), 'x') + suffix; };

    // The reader refuses an empty file and a byte-order mark alone, accepts exactly maximumBytes,
    // and refuses one byte more.
    const struct { const char* name; std::string text; bool readable; } cases[] = {
        { "empty", "", false },
        { "a byte-order mark alone", "\xEF\xBB\xBF", false },
        { "a byte-order mark and an object", "\xEF\xBB\xBF{\"PluginWidth\":3}", true },
        { "at the bound", ofSize (SettingsFileReader::maximumBytes), true },
        { "one byte beyond", ofSize (SettingsFileReader::maximumBytes + 1), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));
        // A file counts as read only when PluginWidth comes back.
        EXPECT_EQ (SettingsFileReader::read (file, keys).hasProperty ("PluginWidth"), c.readable);
    }

    file.deleteFile();
}
