#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The twelve parameters, in the fixed order whose index every other part uses.
namespace ParameterIndex
{
    enum : int
    {
        smooth = 0,
        lows,
        highs,
        amount,
        irLength,
        sampleRate,
        outputLevel,
        stereoIn,
        gainTarget,
        gainSource,
        audition,
        live,
        count
    };
}

extern const std::array<const char*, ParameterIndex::count> parameterIds;
extern const std::array<const char*, ParameterIndex::count> parameterNames;
extern const std::array<float, ParameterIndex::count> parameterDefaults;

// Working value of the normalised value x for parameter index.
double mapParameterValue (double x, int index) noexcept;

// Display text of the normalised value x for parameter index.
juce::String parameterValueToText (float x, int index);
