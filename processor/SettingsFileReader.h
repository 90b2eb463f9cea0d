#pragma once

#include <juce_core/juce_core.h>

// Reads the members of the settings file's top-level object. The file may hold anything,
// so the reader is bounded (file size, nesting depth, number length), never throws and
// never recurses deeper than the bound. It takes the JSON that the framework's parser
// takes, within those bounds.
class SettingsFileReader
{
public:
    static constexpr juce::int64 maximumBytes = 512 * 1024;   // two paths of the longest Windows allows, escaped
    static constexpr int maximumDepth = 64;
    static constexpr int longestNumber = 64;

    // An object holding those top-level members whose names are in `keys` (the last of
    // equal names wins). Numbers are ints, 64-bit ints or doubles as the framework's
    // parser makes them, and arrays and objects inside the top level are void. Void
    // when the text is not a top-level object within the bounds.
    static juce::var parse (const juce::String& text, const juce::StringArray& keys);

    // The same for a file, decoded as the framework decodes text files; a file larger
    // than maximumBytes is not read.
    static juce::var read (const juce::File& file, const juce::StringArray& keys);
};
