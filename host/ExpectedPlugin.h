#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// What the built module must show a host: its identity, its factory's classes and its
// parameters with the texts of their defaults.
namespace ExpectedPlugin
{
    constexpr const char* name = "Tonegraft";
    constexpr const char* vendor = "Velmora";
    constexpr const char* version = TONEGRAFT_VERSION_STRING;
    constexpr const char* category = "Fx|Analyzer|EQ";
    constexpr const char* inputBus = "Input";
    constexpr const char* outputBus = "Output";

    // The VST3 SDK that JUCE 7.0.5 carries; its wrapper registers no compatibility class.
    constexpr const char* sdkVersion = "VST 3.7.2";

    struct FactoryClass
    {
        const char* category;
        std::array<std::uint8_t, 16> classId;
    };

    // Each ID is the words 0xABCDEF01, 0x9182FAEB (audio module) or 0x1234ABCD
    // (controller), "Velm" and "Vtgf". The SDK lays the first two words out in COM
    // order on Windows (the first little-endian, the second as its high and then its
    // low 16-bit half, each little-endian) and big-endian elsewhere.
   #if JUCE_WINDOWS
    inline const std::array<FactoryClass, 2> factoryClasses { {
        { "Audio Module Class",         { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA, 'V', 'e', 'l', 'm', 'V', 't', 'g', 'f' } },
        { "Component Controller Class", { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB, 'V', 'e', 'l', 'm', 'V', 't', 'g', 'f' } },
    } };
   #else
    inline const std::array<FactoryClass, 2> factoryClasses { {
        { "Audio Module Class",         { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'V', 'e', 'l', 'm', 'V', 't', 'g', 'f' } },
        { "Component Controller Class", { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'V', 'e', 'l', 'm', 'V', 't', 'g', 'f' } },
    } };
   #endif

    struct Parameter
    {
        const char* name;
        const char* defaultText;
    };

    // The twelve in their fixed order, then the bypass parameter that the wrapper adds.
    inline const std::array<Parameter, 13> parameters { {
        { "Smooth",       "0%" },
        { "Lows",         "0Hz" },
        { "Highs",        "24000Hz" },
        { "Amount",       "100%" },
        { "IR Length",    "4096" },
        { "Samplerate",   "48000" },
        { "Output Level", "Unity" },
        { "Stereo In",    "Stereo" },
        { "Gain Target",  "0.0dB" },
        { "Gain Source",  "0.0dB" },
        { "Audition",     "Disabled" },
        { "Live FFT",     "Disabled" },
        { "Bypass",       "Off" },
    } };
}
