// TonegraftMatchCheck: records 20 s of pink noise as TARGET and 20 s of white noise as
// SOURCE through the processor, auditions white noise through the designed filter and
// prints how far each third-octave band from 100 Hz to 10 kHz lies from the TARGET's
// shape. Exits non-zero when a band is off by more than 1.5 dB.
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

    const auto input = whiteStereo (31);
    const auto output = session.audition (input);
    const auto centres = bandCentres();
    auto worst = 0.0;

    std::printf ("Matching white noise to a pink TARGET at 48 kHz (output minus TARGET, level removed):\n");

    for (const auto& bands : measureChannels (pink, input, output))
    {
        const auto errors = difference (bands.output, bands.target, true);

        for (size_t i = 0; i < errors.size(); ++i)
        {
            std::printf ("  %6.0f Hz  %+5.2f dB\n", centres[i], errors[i]);
            worst = std::max (worst, std::abs (errors[i]));
        }

        std::printf ("\n");
    }

    std::printf ("Largest band error: %.2f dB (limit %.1f dB)\n", worst, toleranceDb);
    return worst <= toleranceDb ? 0 : 1;
}
