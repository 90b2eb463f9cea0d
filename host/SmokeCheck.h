#pragma once

#include "host/Vst3Bundle.h"

#include <ostream>

// Loads the built bundle as a host does and checks it from the outside: the module's
// factory, the plug-in's identity, buses and parameters, a few seconds of noise at
// 44100 and 48000 Hz, and a round trip of its state into a fresh instance. Needs no
// display: the editor is never opened. Also runs the module's convolver code in this
// program on the vector path the processor offers, beside the portable path.
class SmokeCheck
{
public:
    SmokeCheck (const juce::File& bundleFolder, std::ostream& log);

    // Runs every check, printing what it sees; true when all of them passed.
    bool run();

private:
    void checkModule();
    void checkConvolver();
    void checkIdentity (const juce::PluginDescription& description);
    void checkBuses (juce::AudioPluginInstance& plugin);
    void checkParameters (juce::AudioPluginInstance& plugin);
    void checkAudio (juce::AudioPluginInstance& plugin);
    void checkState (juce::AudioPluginInstance& plugin, const juce::PluginDescription& description);

    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description);

    void expect (bool passed, const juce::String& what);
    void expectEqual (const juce::String& what, const juce::String& actual, const juce::String& expected);

    Vst3Bundle bundle;
    std::ostream& log;
    int failures = 0;

    JUCE_DECLARE_NON_COPYABLE (SmokeCheck)
};
