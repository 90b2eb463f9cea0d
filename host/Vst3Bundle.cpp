/*
 * Locates the module inside a bundle folder and passes the right path to JUCE's VST3 format for
 * scanning and instantiation.
 */
#include "host/Vst3Bundle.h"

Vst3Bundle::Vst3Bundle (const juce::File& bundleFolder)
    : folder (bundleFolder)
{
}

juce::File Vst3Bundle::getBinary() const
{
    const auto contents = folder.getChildFile ("Contents");

   #if JUCE_WINDOWS
    // On Windows the binary bears the bundle's full name, so Tonegraft.vst3 gives
    // Contents/x86_64-win/Tonegraft.vst3; elsewhere it becomes Contents/x86_64-linux/Tonegraft.so.
    return contents.getChildFile ("x86_64-win").getChildFile (folder.getFileName());
   #else
    return contents.getChildFile ("x86_64-linux").getChildFile (folder.getFileNameWithoutExtension() + ".so");
   #endif
}

juce::File Vst3Bundle::getHostPath() const
{
   #if JUCE_WINDOWS
    return getBinary();
   #else
    return folder;
   #endif
}

juce::OwnedArray<juce::PluginDescription> Vst3Bundle::scan()
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // Empty when the format finds no plug-in at that path.
    format.findAllTypesForFile (descriptions, getHostPath().getFullPathName());
    return descriptions;
}

std::unique_ptr<juce::AudioPluginInstance> Vst3Bundle::createInstance (const juce::PluginDescription& description,
                                                                       double sampleRate,
                                                                       int blockSize,
                                                                       juce::String& error)
{
    return format.createInstanceFromDescription (description, sampleRate, blockSize, error);
}
