#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

// The *.spectrum text: the host rate on the first line, then bins 0 to 4095 of a
// magnitude spectrum, one per line, CR LF between lines and none after the last. A file
// comes from anywhere, so reading is bounded and every value that is read is finite.
class SpectrumFile
{
public:
    static constexpr int binsInFile = 4096;
    static constexpr int linesInFile = binsInFile + 1;

    // The longest lines the writer makes: a rate of ten digits, and the largest float
    // with its sign, 39 digits, a point and 8 decimals.
    static constexpr size_t longestRateLine = 10;
    static constexpr size_t longestValueLine = 49;

    // More bytes than this cannot be a spectrum file (a UTF-8 byte-order mark allowed), nor
    // the same text in UTF-16: two bytes a character after a two-byte mark.
    static constexpr size_t maximumBytes = 3 + longestRateLine + (size_t) binsInFile * (2 + longestValueLine);
    static constexpr size_t maximumUtf16Bytes = 2 + 2 * (maximumBytes - 3);

    struct Contents
    {
        int sampleRate = -1;        // -1: no first line, or no rate an int can hold
        std::vector<float> bins;    // exactly binsInFile values, or empty when the file has another count
    };

    // The file's text for bins 0 to 4095; a value that is not finite is written as 0.
    static juce::String format (int sampleRate, const float* bins);

    // The bytes are text as the framework decodes text files: UTF-16 of either byte order
    // after its byte-order mark, otherwise UTF-8 with or without its mark. Lines end at
    // CR LF, LF or CR; a break after the last line makes one more, empty, line. Reading
    // stops once the file has more lines or bytes than the format allows.
    static Contents read (const juce::File& file);
    static Contents parse (std::string_view bytes);

    // A value line: leading blanks, an optional sign, a number up to the first other
    // character; anything that is not a finite float, or is below 0, gives 0.
    static float parseValue (std::string_view line) noexcept;

    // The rate line: leading blanks, an optional minus, digits up to the first other
    // character (none gives 0); a number beyond an int gives -1.
    static int parseRate (std::string_view line) noexcept;

private:
    static Contents parseLines (std::string_view text, bool tooLong);
};
