// TonegraftMatchCheck: records 20 s of pink noise as TARGET and 20 s of white noise as
// SOURCE through the processor, auditions white noise through the designed filter and
// prints, for the left and the right channel, how far each third-octave band from 100 Hz
// to 10 kHz lies from the TARGET's shape, then how far the filter's response departs
// from its matching curve on a grid of an eighth of a bin. Exits non-zero when a band
// or the filter is off by more than 1.5 dB.
#include "common/MatchingMeasurement.h"

#include <cstdio>

using namespace MatchingMeasurement;

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr double toleranceDb = 1.5;

    MatchingSession session;
    const auto pink = pinkStereo (11);

    if (! session.record (session.engine().recordTarget, pink)
        || ! session.record (session.engine().recordSource, whiteStereo (21)))
    {
        std::printf ("FAILED: the worker did not finish the capture\n");
        return 1;
    }

    std::vector<float> impulseResponse;
    MatchEngine::Spectrum curve;
    {
        const std::lock_guard<std::mutex> lock (session.engine().stateLock);
        impulseResponse = session.engine().impulseResponse;
        curve = session.engine().matchCurve;
    }

    const auto input = whiteStereo (31);
    const auto output = session.audition (input);
    const auto centres = bandCentres();
    const auto channels = measureChannels (pink, input, output);
    const char* const channelNames[] = { "Left", "Right" };
    auto worst = 0.0;

    std::printf ("Matching white noise to a pink TARGET at 48 kHz (output minus TARGET, level removed):\n");

    for (size_t c = 0; c < channels.size(); ++c)
    {
        const auto errors = difference (channels[c].output, channels[c].target, true);
        std::printf ("%s channel:\n", channelNames[c]);

        for (size_t i = 0; i < errors.size(); ++i)
        {
            std::printf ("  %6.0f Hz  %+5.2f dB\n", centres[i], errors[i]);
            worst = std::max (worst, std::abs (errors[i]));
        }

        std::printf ("\n");
    }

    std::printf ("Largest band error: %.2f dB (limit %.1f dB)\n", worst, toleranceDb);

    if (impulseResponse.empty())
    {
        std::printf ("FAILED: no filter was designed\n");
        return 1;
    }

    const auto between = worstErrorAgainstCurve (impulseResponse, curve, sampleRate);
    std::printf ("Largest error of the filter against its curve, 30 Hz to %.1f kHz in eighths of a bin: "
                 "%+.2f dB at %.1f Hz (limit %.1f dB)\n", 0.4 * sampleRate / 1000.0, between.db, between.hz, toleranceDb);

    return worst <= toleranceDb && std::abs (between.db) <= toleranceDb ? 0 : 1;
}
