#include "host/SmokeCheck.h"

#include <iostream>

// TonegraftSmoke <path of Tonegraft.vst3>: exits 0 when every smoke check passed.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: TonegraftSmoke <Tonegraft.vst3 bundle folder>\n";
        return 2;
    }

    // JUCE's VST3 host needs the message manager; this thread becomes its message thread.
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    SmokeCheck check (bundle, std::cout);
    return check.run() ? 0 : 1;
}
