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

    // More bytes than this cannot be a spectrum file (a UTF-8 byte-order mark allowed).
    static constexpr size_t maximumBytes = 3 + longestRateLine + (size_t) binsInFile * (2 + longestValueLine);

    struct Contents
    {
        int sampleRate = -1;        // -1: no first line, or no rate an int can hold
        std::vector<float> bins;    // exactly binsInFile values, or empty when the file has another count
    };

    // The file's text for bins 0 to 4095; a value that is not finite is written as 0.
    static juce::String format (int sampleRate, const float* bins);

    // Lines end at CR LF, LF or CR; a break after the last line makes one more, empty,
    // line. Reading stops once the file has more lines or bytes than the format allows.
    static Contents read (const juce::File& file);
    static Contents parse (std::string_view text);

    // A value line: leading blanks, an optional sign, a number up to the first other
    // character; anything that is not a finite float gives 0.
    static float parseValue (std::string_view line) noexcept;

    // The rate line: leading blanks, an optional minus, digits up to the first other
    // character (none gives 0); a number beyond an int gives -1.
    static int parseRate (std::string_view line) noexcept;
};
