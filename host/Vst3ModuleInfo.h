#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// What a VST3 module's own factory says about it, read through the module's exported
// entry points the way a host's scanner reads it, without JUCE's VST3 host in between.
struct Vst3ModuleInfo
{
    struct FactoryClass
    {
        std::array<std::uint8_t, 16> classId {};
        juce::String category, name, subCategories, vendor, version, sdkVersion;
    };

    juce::String error;                 // empty when the module was read
    juce::StringArray entryPoints;      // the platform's entry points that the module exports
    juce::String vendor;                // the factory's vendor
    std::vector<FactoryClass> classes;

    // Opens the module binary, enters it, reads its factory, and leaves and closes it again.
    static Vst3ModuleInfo read (const juce::File& binary);

    // The entry points a VST3 module exports on this platform.
    static juce::StringArray platformEntryPoints();
};
