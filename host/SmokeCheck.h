#pragma once

#include "host/TonePlayer.h"
#include "host/Vst3Bundle.h"

#include <ostream>

// Loads the built bundle as a host does and checks it from the outside: the module's
// factory, the plug-in's identity, buses and parameters, a few seconds of noise at
// 44100 and 48000 Hz, and a round trip of its state into a fresh instance. Then it gives
// an instance a TARGET and a SOURCE through its state and auditions the filter they
// design with tones across the band, first and after each of a few filter changes made
// as a user makes them, until the tones' gains settle at the design's: so the module's
// own convolvers run too, on the path they choose at run time. Needs no display: the
// editor is never opened. Also runs the module's convolver code in this program on the
// vector path the processor offers, beside the portable path.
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
    void checkAudition (const juce::PluginDescription& description);

    void checkSettling (TonePlayer& player, const juce::String& change, const TonePlayer::Gains& expected);
    void setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float value);

    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description);

    void expect (bool passed, const juce::String& what);
    void expectEqual (const juce::String& what, const juce::String& actual, const juce::String& expected);

    Vst3Bundle bundle;
    std::ostream& log;
    int failures = 0;

    JUCE_DECLARE_NON_COPYABLE (SmokeCheck)
};
