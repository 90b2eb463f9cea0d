/*
 * Checks the parameter table's mapping from normalised values to engine values and display texts
 * at each default, at each step and switch boundary, and at both ends of the band limits and
 * gains.
 */
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // One expected display text: the normalised value at this parameter index must print exactly
    // as this text.
    struct TextCase
    {
        int index;
        float value;
        const char* text;
    };

    // IrLength moves in quarters: below 0.25 gives 1024, 0.25 up to 0.5 gives 2048, 0.5 gives 4096
    // and 0.75 gives 8192. Samplerate steps the same way through 44100, 48000, 88200 and 96000, so
    // 0.35 and 0.48 both read 48000.
    const TextCase textCases[] = {
        // defaults
        { ParameterIndex::smooth,      0.0f,    "0%" },
        { ParameterIndex::lows,        0.0f,    "0Hz" },
        { ParameterIndex::highs,       1.0f,    "24000Hz" },
        { ParameterIndex::amount,      1.0f,    "100%" },
        { ParameterIndex::irLength,    0.5f,    "4096" },
        { ParameterIndex::sampleRate,  0.35f,   "48000" },
        { ParameterIndex::outputLevel, 0.0f,    "Unity" },
        { ParameterIndex::stereoIn,    1.0f,    "Stereo" },
        { ParameterIndex::gainTarget,  0.5f,    "0.0dB" },
        { ParameterIndex::gainSource,  0.5f,    "0.0dB" },
        { ParameterIndex::audition,    0.0f,    "Disabled" },
        { ParameterIndex::live,        0.0f,    "Disabled" },
        // steps: a value on a bound belongs to the upper step
        { ParameterIndex::irLength,    0.2499f, "1024" },
        { ParameterIndex::irLength,    0.25f,   "2048" },
        { ParameterIndex::irLength,    0.75f,   "8192" },
        { ParameterIndex::sampleRate,  0.2499f, "44100" },
        { ParameterIndex::sampleRate,  0.25f,   "48000" },
        { ParameterIndex::sampleRate,  0.5f,    "88200" },
        { ParameterIndex::sampleRate,  0.75f,   "96000" },
        { ParameterIndex::sampleRate,  0.48f,   "48000" },
        { ParameterIndex::sampleRate,  0.73f,   "88200" },
        // switches at exactly 0.5
        { ParameterIndex::outputLevel, 0.5f,    "Normalized" },
        { ParameterIndex::stereoIn,    0.4999f, "Mono" },
        { ParameterIndex::audition,    0.5f,    "Active" },
        { ParameterIndex::live,        0.5f,    "Active" },
        // band limits
        { ParameterIndex::lows,        0.5f,    "45Hz" },
        { ParameterIndex::lows,        0.9999f, "499Hz" },
        { ParameterIndex::lows,        1.0f,    "500Hz" },
        { ParameterIndex::highs,       0.5f,    "9333Hz" },
        { ParameterIndex::highs,       0.9999f, "23995Hz" },
        { ParameterIndex::highs,       0.0f,    "2000Hz" },
        // percent rounding: 0.005f * 100 is exactly 0.5 in single precision
        { ParameterIndex::smooth,      0.005f,  "1%" },
        { ParameterIndex::smooth,      0.0049f, "0%" },
        // gains
        { ParameterIndex::gainTarget,  0.0f,    "-60.0dB" },
        { ParameterIndex::gainSource,  1.0f,    "60.0dB" },
    };
}

TEST (ParameterTable, TextsMatchTheTable)
{
    // Comparing juce::String values prints both texts on a mismatch, and the streamed index and
    // value name the failing row.
    for (const auto& c : textCases)
        EXPECT_EQ (parameterValueToText (c.value, c.index), juce::String (c.text))
            << "index " << c.index << " value " << c.value;
}

TEST (ParameterTable, BandLimitsHitTheirEndsExactly)
{
    // Exact equality, not near: each end of the band ranges must come out with no rounding error,
    // because 0 Hz and 24000 Hz are the starting values the engine must hold exactly.
    EXPECT_EQ (mapParameterValue (0.0, ParameterIndex::lows), 0.0);
    EXPECT_EQ (mapParameterValue (1.0, ParameterIndex::lows), 500.0);
    EXPECT_EQ (mapParameterValue (0.0, ParameterIndex::highs), 2000.0);
    EXPECT_EQ (mapParameterValue (1.0, ParameterIndex::highs), 24000.0);
    // The Lows mapping is not linear: the midpoint 0.5 lands near 45.45 Hz rather than 250 Hz, and
    // it prints as "45Hz".
    EXPECT_NEAR (mapParameterValue (0.5, ParameterIndex::lows), 45.4545, 1e-3);
}

TEST (ParameterTable, SwitchesAreOnFromOneHalfButLiveStaysRaw)
{
    // These three switches map to exactly 0 or 1, with 0.5 counting as on. Live is passed through
    // unmapped, so 0.5 stays 0.5 even though its text reads "Active".
    for (auto index : { ParameterIndex::outputLevel, ParameterIndex::stereoIn, ParameterIndex::audition })
    {
        EXPECT_EQ (mapParameterValue (0.5, index), 1.0) << index;
        EXPECT_EQ (mapParameterValue (0.4999, index), 0.0) << index;
    }

    EXPECT_EQ (mapParameterValue (0.5, ParameterIndex::live), 0.5);
}

TEST (ParameterTable, DefaultOfSamplerateIsTheSinglePrecisionValue)
{
    // Compares the stored float's exact bit pattern with a fixed constant, so the default must be
    // that single-precision value itself and not a nearby value computed another way.
    uint32_t bits = 0;
    std::memcpy (&bits, &parameterDefaults[ParameterIndex::sampleRate], sizeof (bits));
    EXPECT_EQ (bits, 0x3EB33333u);
}
