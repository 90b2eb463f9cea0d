#include "editor/SpectrumFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
    bool isBlank (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\v' || c == '\f';
    }

    std::string_view withoutLeadingBlanks (std::string_view text) noexcept
    {
        size_t start = 0;

        while (start < text.size() && isBlank (text[start]))
            ++start;

        return text.substr (start);
    }

    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    // Fixed-point with eight decimals and no exponent, whatever the process's locale.
    juce::String fixedEightDecimals (float value)
    {
        char text[64];
        const auto result = std::to_chars (std::begin (text), std::end (text), (double) value,
                                           std::chars_format::fixed, 8);
        return juce::String (text, (size_t) (result.ptr - text));
    }
}

juce::String SpectrumFile::format (int sampleRate, const float* bins)
{
    juce::StringArray lines;
    lines.ensureStorageAllocated (linesInFile);
    lines.add (juce::String (sampleRate));

    // "nan" or "inf" would break the format for every reader.
    for (int k = 0; k < binsInFile; ++k)
        lines.add (fixedEightDecimals (std::isfinite (bins[k]) ? bins[k] : 0.0f));

    return lines.joinIntoString ("\r\n");
}

SpectrumFile::Contents SpectrumFile::read (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    // One byte more than the format allows, in UTF-16 the larger bound, is enough to know
    // that it is not one.
    std::vector<char> bytes (maximumUtf16Bytes + 1);
    size_t filled = 0;

    while (filled < bytes.size())
    {
        const auto got = stream.read (bytes.data() + filled, (int) (bytes.size() - filled));

        if (got <= 0)
            break;

        filled += (size_t) got;
    }

    return parse ({ bytes.data(), filled });
}

SpectrumFile::Contents SpectrumFile::parse (std::string_view bytes)
{
    // A text editor's "Unicode" is UTF-16 with its mark; the framework decodes that, so a
    // file re-saved that way still loads.
    if (bytes.size() >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes.data())
                               || juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes.data())))
    {
        const auto text = juce::String::createStringFromData (bytes.data(), (int) bytes.size()).toStdString();
        return parseLines (text, bytes.size() > maximumUtf16Bytes);
    }

    const auto tooLong = bytes.size() > maximumBytes;
    constexpr std::string_view byteOrderMark { "\xEF\xBB\xBF" };

    if (bytes.substr (0, byteOrderMark.size()) == byteOrderMark)
        bytes.remove_prefix (byteOrderMark.size());

    return parseLines (bytes, tooLong);
}

SpectrumFile::Contents SpectrumFile::parseLines (std::string_view text, bool tooLong)
{
    Contents contents;

    if (text.empty())
        return contents;

    std::vector<float> values;
    values.reserve (binsInFile);
    size_t lines = 0;
    size_t position = 0;

    for (;;)
    {
        const auto end = text.find_first_of ("\r\n", position);
        const auto line = text.substr (position, end == std::string_view::npos ? std::string_view::npos : end - position);

        if (lines++ == 0)
            contents.sampleRate = parseRate (line);
        else if (lines > (size_t) linesInFile)
            return contents;
        else
            values.push_back (parseValue (line));

        if (end == std::string_view::npos)
            break;

        position = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }

    // The rate line of a file cut off at the bound still counts; its values do not.
    if (! tooLong && values.size() == (size_t) binsInFile)
        contents.bins = std::move (values);

    return contents;
}

float SpectrumFile::parseValue (std::string_view line) noexcept
{
    auto number = withoutLeadingBlanks (line);

    if (! number.empty() && number.front() == '+')
    {
        number.remove_prefix (1);

        if (number.empty() || ! (isDigit (number.front()) || number.front() == '.'))
            return 0.0f;
    }

    float value = 0.0f;
    const auto result = std::from_chars (number.data(), number.data() + number.size(), value);

    // Out of range leaves nothing usable; NaN and infinities parse, but are no level, and
    // no magnitude is below 0.
    if (result.ec != std::errc() || ! std::isfinite (value) || value < 0.0f)
        return 0.0f;

    return value;
}

int SpectrumFile::parseRate (std::string_view line) noexcept
{
    auto digits = withoutLeadingBlanks (line);
    const auto negative = ! digits.empty() && digits.front() == '-';

    if (negative)
        digits.remove_prefix (1);

    // Beyond this magnitude no int is left to compare, so counting stops there.
    constexpr auto limit = (long long) std::numeric_limits<int>::max() + 1;
    long long magnitude = 0;

    for (const auto c : digits)
    {
        if (! isDigit (c))
            break;

        magnitude = std::min (limit, magnitude * 10 + (c - '0'));
    }

    const auto value = negative ? -magnitude : magnitude;

    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return -1;

    return (int) value;
}
