/*
 * Reads a small JSON settings file and returns an object var that holds only the requested
 * top-level keys, or a void var when the text is not accepted. read bounds the file size, turns
 * the bytes into a string and hands it to a Parser, which walks the text once with a single
 * character pointer. Top-level members are fully parsed, while nested objects and arrays are only
 * checked and skipped, with nesting capped at maximumDepth. Strings are rebuilt through a UTF-8
 * stream and numbers through from_chars, yielding the int, 64-bit int or double kinds the
 * framework's own parser would give.
 */
#include "processor/SettingsFileReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{
    // Surrogate code units are only halves of a pair; parseString turns any that remain alone into
    // U+FFFD.
    bool isHighSurrogate (juce::juce_wchar c) noexcept { return c >= 0xd800 && c <= 0xdbff; }
    bool isLowSurrogate (juce::juce_wchar c) noexcept  { return c >= 0xdc00 && c <= 0xdfff; }
    bool isDigit (juce::juce_wchar c) noexcept         { return c >= '0' && c <= '9'; }

    // A recursive descent over the text that gives up, rather than failing further, at the
    // first thing that is not JSON as the framework's parser reads it.
    class Parser
    {
    public:
        // A failing step may leave position anywhere, because every failure abandons the whole
        // parse.
        explicit Parser (juce::String::CharPointerType text) : position (text) {}

        juce::var parseTopLevelObject (const juce::StringArray& keys)
        {
            skipWhitespace();

            // The framework's parser stops after the top-level value and ignores the rest.
            if (! matchIf ('{'))
                return {};

            juce::DynamicObject::Ptr result (new juce::DynamicObject());

            for (;;)
            {
                skipWhitespace();
                // The character is consumed, so an empty "{}" ends here and gives an empty object.
                const auto c = position.getAndAdvance();

                if (c == '}')
                    break;

                juce::String key;

                // A name must be a double-quoted, non-empty string; single quotes are accepted
                // only for values.
                if (c != '"' || ! parseString ('"', &key) || key.isEmpty())
                    return {};

                skipWhitespace();

                if (! matchIf (':'))
                    return {};

                // For a duplicate wanted key, setProperty overwrites the earlier value, so the
                // last occurrence wins.
                const auto wanted = keys.contains (key);
                juce::var value;

                // Top-level values sit at depth 1; an unwanted value gets a null out and is only
                // validated.
                if (! parseValue (1, wanted ? &value : nullptr))
                    return {};

                if (wanted)
                    result->setProperty (key, value);

                skipWhitespace();

                // After a comma the loop checks for '}' first, so a trailing comma such as
                // {"a":1,} is accepted.
                if (matchIf (','))
                    continue;

                if (! matchIf ('}'))
                    return {};

                break;
            }

            // Nothing after the closing brace is looked at.
            return juce::var (result.get());
        }

    private:
        void skipWhitespace() noexcept { position = position.findEndOfWhitespace(); }

        bool matchIf (char c) noexcept
        {
            // At the end of the text *position is 0, which matches none of the characters passed
            // here.
            if (*position != (juce::juce_wchar) c)
                return false;

            ++position;
            return true;
        }

        bool matchString (const char* text) noexcept
        {
            // Stops at the first mismatch, having already consumed the matching prefix; a false
            // return ends the parse anyway.
            while (*text != 0)
                if (! matchIf (*text++))
                    return false;

            return true;
        }

        // A value at the given depth of nesting; kept in `out` unless that is null.
        bool parseValue (int depth, juce::var* out)
        {
            skipWhitespace();

            // The first character of the value is consumed by the switch itself.
            switch (position.getAndAdvance())
            {
                // A container at depth d is accepted only while d is below maximumDepth, and its
                // members are read at d + 1, which bounds the recursion.
                case '{':  return depth < SettingsFileReader::maximumDepth && skipObject (depth + 1);
                case '[':  return depth < SettingsFileReader::maximumDepth && skipArray (depth + 1);
                case '"':  return parseStringValue ('"', out);
                case '\'': return parseStringValue ('\'', out);
                // Whitespace may follow the minus, so "- 5" reads as -5.
                case '-':  skipWhitespace(); return parseNumber (true, out);
                case 't':  return matchString ("rue") && assign (out, true);
                case 'f':  return matchString ("alse") && assign (out, false);
                case 'n':  return matchString ("ull") && assign (out, {});

                default:
                    // Steps back so that parseNumber sees the first digit; any other start,
                    // including the end of the text, fails.
                    --position;
                    return isDigit (*position) && parseNumber (false, out);
            }
        }

        // Always true, so that it can end a chain of && checks.
        static bool assign (juce::var* out, juce::var value)
        {
            if (out != nullptr)
                *out = std::move (value);

            return true;
        }

        bool skipObject (int depth)
        {
            for (;;)
            {
                skipWhitespace();
                const auto c = position.getAndAdvance();

                if (c == '}')
                    return true;

                // Names are never empty, at any depth.
                if (c != '"' || *position == '"' || ! parseString ('"', nullptr))
                    return false;

                skipWhitespace();

                if (! matchIf (':') || ! parseValue (depth, nullptr))
                    return false;

                skipWhitespace();

                if (matchIf (','))
                    continue;

                // Anything other than a comma or '}' after a member fails.
                return matchIf ('}');
            }
        }

        bool skipArray (int depth)
        {
            for (;;)
            {
                skipWhitespace();

                // Checked before each element, so [] and a trailing comma as in [1,] are both
                // accepted.
                if (matchIf (']'))
                    return true;

                if (! parseValue (depth, nullptr))
                    return false;

                skipWhitespace();

                if (matchIf (','))
                    continue;

                return matchIf (']');
            }
        }

        bool parseStringValue (juce::juce_wchar quote, juce::var* out)
        {
            juce::String text;

            // Text is collected only when the caller keeps the value.
            if (! parseString (quote, out != nullptr ? &text : nullptr))
                return false;

            return assign (out, text);
        }

        // The escapes the framework's writer and parser know; any other escaped character
        // stands for itself.
        bool parseString (juce::juce_wchar quote, juce::String* out)
        {
            juce::MemoryOutputStream utf8;

            for (;;)
            {
                auto c = position.getAndAdvance();

                if (c == quote)
                    break;

                if (c == '\\')
                {
                    // A backslash at the end of the text gives 0 here, which fails below.
                    c = position.getAndAdvance();

                    switch (c)
                    {
                        case 'a': c = '\a'; break;
                        case 'b': c = '\b'; break;
                        case 'f': c = '\f'; break;
                        case 'n': c = '\n'; break;
                        case 'r': c = '\r'; break;
                        case 't': c = '\t'; break;
                        case 'u': if (! parseUnicodeEscape (c)) return false; break;
                        // For example \/ gives '/' and \q gives 'q'.
                        default:  break;
                    }
                }

                if (c == 0)
                    return false;

                if (out != nullptr)
                    utf8.appendUTF8Char (isHighSurrogate (c) || isLowSurrogate (c) || c > 0x10ffff ? 0xfffd : c);
            }

            if (out != nullptr)
                *out = utf8.toUTF8();

            return true;
        }

        bool parseHexDigits (juce::juce_wchar& c) noexcept
        {
            c = 0;

            for (int i = 0; i < 4; ++i)
            {
                // Exactly four hex digits are required; the end of the text gives -1 and fails.
                const auto digit = juce::CharacterFunctions::getHexDigitValue (position.getAndAdvance());

                if (digit < 0)
                    return false;

                c = (c << 4) + (juce::juce_wchar) digit;
            }

            return true;
        }

        // A character beyond 16 bits is written as two escapes, its surrogate pair.
        bool parseUnicodeEscape (juce::juce_wchar& c) noexcept
        {
            if (! parseHexDigits (c))
                return false;

            // Looks two characters ahead without moving, for the low half's escape.
            if (isHighSurrogate (c) && position[0] == '\\' && position[1] == 'u')
            {
                const auto afterHigh = position;
                position += 2;
                juce::juce_wchar low = 0;

                if (parseHexDigits (low) && isLowSurrogate (low))
                {
                    c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                    return true;
                }

                // Without a valid low half, the position is rewound so that the second escape is
                // read on its own, and the high half alone becomes U+FFFD.
                position = afterHigh;
            }

            return true;
        }

        // Digits, an optional fraction and an optional exponent with digits, as the
        // framework's parser reads them.
        bool parseNumber (bool negative, juce::var* out)
        {
            // A leading digit is required, so ".5" is rejected.
            if (! isDigit (*position))
                return false;

            std::string token;
            auto exponentAt = std::string::npos;
            bool hasPoint = false;

            for (;;)
            {
                const auto next = *position;
                // A sign is taken only directly after the exponent mark.
                const auto isExponentSign = exponentAt != std::string::npos && token.size() == exponentAt + 1
                                            && (next == '+' || next == '-');
                // At most one point, and none inside the exponent: in "1.2.3" the token stops at
                // the second point and the check below then fails.
                const auto isPoint = next == '.' && ! hasPoint && exponentAt == std::string::npos;
                const auto isExponentMark = (next == 'e' || next == 'E') && exponentAt == std::string::npos;

                if (! (isDigit (next) || isPoint || isExponentMark || isExponentSign))
                    break;

                // One character too many beyond longestNumber rejects the value rather than
                // cutting it short.
                if ((int) token.size() == SettingsFileReader::longestNumber)
                    return false;

                hasPoint = hasPoint || isPoint;
                exponentAt = isExponentMark ? token.size() : exponentAt;
                token += (char) position.getAndAdvance();
            }

            // The exponent needs at least one digit, so "1e" and "1e+" fail.
            if (exponentAt != std::string::npos && token.find_first_of ("0123456789", exponentAt) == std::string::npos)
                return false;

            const auto c = *position;

            // A number must end the text or be followed by a separator or whitespace, so "12abc"
            // fails.
            if (! (c == 0 || c == ',' || c == '}' || c == ']' || juce::CharacterFunctions::isWhitespace (c)))
                return false;

            // The framework keeps an integer as an int when it fits 31 bits and as a 64-bit
            // int otherwise; beyond 64 bits, where it overflows, this keeps a double.
            if (token.find_first_not_of ("0123456789") == std::string::npos)
            {
                juce::int64 magnitude = 0;

                // Digits beyond the int64 range fail here and fall through to the double path.
                if (std::from_chars (token.data(), token.data() + token.size(), magnitude).ec == std::errc())
                {
                    const auto value = negative ? -magnitude : magnitude;
                    // Example: 2147483647 stays an int and 2147483648 becomes a 64-bit int.
                    return assign (out, (magnitude >> 31) != 0 ? juce::var (value) : juce::var ((int) value));
                }
            }

            // Reached for a fraction, an exponent or an integer too large for 64 bits; the
            // mantissa's sign is applied here.
            const auto value = toDouble (token, exponentAt);
            return assign (out, negative ? -value : value);
        }

        static double toDouble (const std::string& token, size_t exponentAt)
        {
            double value = 0.0;
            const auto result = std::from_chars (token.data(), token.data() + token.size(), value);

            // Out of range: a bounded mantissa cannot outweigh the exponent, whose sign
            // tells an overflow from an underflow.
            if (result.ec == std::errc::result_out_of_range)
                return token.find ('-', exponentAt == std::string::npos ? token.size() : exponentAt) != std::string::npos
                           ? 0.0 : std::numeric_limits<double>::infinity();

            // Any other conversion failure gives 0.
            return result.ec == std::errc() ? value : 0.0;
        }

        // The only state: the read point, which every step moves forward and only parseValue's
        // default case and an unpaired surrogate move back.
        juce::String::CharPointerType position;
    };
}

juce::var SettingsFileReader::parse (const juce::String& text, const juce::StringArray& keys)
{
    // The pointer refers into text, which must stay alive for the whole call.
    return Parser (text.getCharPointer()).parseTopLevelObject (keys);
}

juce::var SettingsFileReader::read (const juce::File& file, const juce::StringArray& keys)
{
    juce::FileInputStream stream (file);

    // An unopenable or oversized file gives a void var without being read.
    if (! stream.openedOk() || stream.getTotalLength() > maximumBytes)
        return {};

    // The length is checked again on what was read: the file may be growing.
    juce::MemoryBlock bytes;

    // Asks for one byte more than the limit, so a file that grew past it is noticed.
    const auto size = stream.readIntoMemoryBlock (bytes, maximumBytes + 1);

    if (size > (size_t) maximumBytes)
        return {};

    // The decoder reads one byte past the data it is given, which must be a terminator.
    bytes.ensureSize (size + 1, true);
    // The bytes are decoded into a string, which also takes care of byte-order marks, before
    // parsing.
    return parse (juce::String::createStringFromData (bytes.getData(), (int) size), keys);
}
