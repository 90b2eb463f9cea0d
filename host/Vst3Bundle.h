#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A .vst3 bundle on disk, opened the way a host opens it: through JUCE's VST3 host.
class Vst3Bundle
{
public:
    explicit Vst3Bundle (const juce::File& bundleFolder);

    const juce::File& getFolder() const noexcept { return folder; }

    // The module binary inside the bundle, for this platform's x86_64 build.
    juce::File getBinary() const;

    // What JUCE's VST3 host opens: the module binary on Windows, the bundle elsewhere.
    juce::File getHostPath() const;

    // Every plug-in description the module offers.
    juce::OwnedArray<juce::PluginDescription> scan();

    // A new instance, or nullptr with the host's reason in error.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                               double sampleRate,
                                                               int blockSize,
                                                               juce::String& error);

private:
    juce::File folder;
    juce::VST3PluginFormat format;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vst3Bundle)
};
