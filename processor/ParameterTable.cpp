/*
 * Holds the fixed id, display name and normalised default of each parameter, indexed by
 * ParameterIndex, and turns a normalised value x into a working value and its display text.
 * parameterValueToText first maps x through mapParameterValue, then formats the result per index,
 * so the two switches must agree on what each index yields.
 */
#include "processor/ParameterTable.h"

#include <cmath>

const std::array<const char*, ParameterIndex::count> parameterIds {
    "Smooth", "Lows", "Highs", "Amount", "IrLength", "Samplerate",
    "OutputLevel", "StereoIn", "GainTarget", "GainSource", "Audition", "Live"
};

const std::array<const char*, ParameterIndex::count> parameterNames {
    "Smooth", "Lows", "Highs", "Amount", "IR Length", "Samplerate",
    "Output Level", "Stereo In", "Gain Target", "Gain Source", "Audition", "Live FFT"
};

const std::array<float, ParameterIndex::count> parameterDefaults {
    0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.35f, 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f
};

namespace
{
    // Both band-limit curves are evaluated in single precision so that the texts and
    // the engine agree with the values users have always seen.
    double lowsHz (double x) noexcept
    {
        // Example: x = 0 gives 0 Hz, x = 0.5 gives (10 - 1) * 0.0101 * 500, about 45 Hz, and x = 1
        // gives 99 * 0.0101 * 500, about 500 Hz.
        const float t = 2.0f * (float) x;
        return (double) (((std::pow (10.0f, t) - 1.0f) * 0.01010101f) * 500.0f);
    }

    double highsHz (double x) noexcept
    {
        // Example: x = 0 gives 2000 Hz, x = 0.5 gives 1 / 3 * 22000 + 2000, about 9333 Hz, and x =
        // 1 gives 3 / 3 * 22000 + 2000 = 24000 Hz.
        const float t = 2.0f * (float) x;
        return (double) ((((std::pow (2.0f, t) - 1.0f) * 0.33333334f) * 22000.0f) + 2000.0f);
    }

    // Each upper bound is exclusive, so x = 0.25 already gives b and x = 1 gives d.
    double fourSteps (double x, double a, double b, double c, double d) noexcept
    {
        if (x < 0.25) return a;
        if (x < 0.5)  return b;
        if (x < 0.75) return c;
        return d;
    }
}

double mapParameterValue (double x, int index) noexcept
{
    using namespace ParameterIndex;

    switch (index)
    {
        case lows:        return lowsHz (x);
        case highs:       return highsHz (x);
        case irLength:    return fourSteps (x, 1024.0, 2048.0, 4096.0, 8192.0);
        case sampleRate:  return fourSteps (x, 44100.0, 48000.0, 88200.0, 96000.0);
        case outputLevel:
        case stereoIn:
        // A switch: 0.5 and above is on (1), below is off (0).
        case audition:    return x >= 0.5 ? 1.0 : 0.0;
        case gainTarget:
        // Maps 0..1 to -60..+60 dB, so the 0.5 default is 0 dB.
        case gainSource:  return x * 120.0 - 60.0;
        case smooth:
        case amount:
        case live:
        default:          return x;
    }
}

juce::String parameterValueToText (float x, int index)
{
    using namespace ParameterIndex;

    const auto w = mapParameterValue ((double) x, index);

    switch (index)
    {
        case smooth:
        // Rounded, not truncated: 0.505 shows as 51%.
        case amount:      return juce::String ((int) std::round ((float) (w * 100.0))) + "%";
        case lows:
        // The frequency is truncated to whole hertz, so 45.45 shows as 45Hz.
        case highs:       return juce::String ((int) w) + "Hz";
        case irLength:
        case sampleRate:  return juce::String (w);
        case outputLevel: return w < 0.5 ? "Unity" : "Normalized";
        case stereoIn:    return w < 0.5 ? "Mono" : "Stereo";
        case gainTarget:
        // Always one decimal place, such as -60.0dB.
        case gainSource:  return juce::String (w, 1, false) + "dB";
        case audition:
        case live:
        default:          return w < 0.5 ? "Disabled" : "Active";
    }
}
