#pragma once

#include <juce_core/juce_core.h>

// The names that a 64-bit ELF shared object exports: the defined global and weak symbols of
// its dynamic symbol table with default visibility, sorted. Empty for any other file.
juce::StringArray readElfExports (const juce::File& sharedObject);
