#include "processor/PluginSettings.h"

PluginSettings pluginSettings;

namespace
{
    juce::String childPath (const juce::String& folder, const char* name)
    {
        return folder + juce::File::getSeparatorChar() + name;
    }

    juce::String getMakerFolder()
    {
        return childPath (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName(),
                          "Velmora");
    }

    juce::File getSettingsFile()
    {
        return juce::File (childPath (getProductDataFolder(), "Settings.json"));
    }

    juce::String documentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
    }
}

PluginSettings::PluginSettings()
    : irSavePath (documentsFolder()),
      spectrumSavePath (documentsFolder())
{
}

juce::String getProductDataFolder()
{
    return childPath (getMakerFolder(), "Tonegraft");
}

void ensureSettingsFolders()
{
    const auto product = getProductDataFolder();

    for (const auto& path : { getMakerFolder(), product, childPath (product, "Presets") })
    {
        const juce::File folder (path);

        if (! folder.exists())
            folder.createDirectory();
    }
}

void PluginSettings::load()
{
    ensureSettingsFolders();

    const auto file = getSettingsFile();

    if (! file.existsAsFile())
    {
        save();
        return;
    }

    ensureSettingsFolders();
    const auto parsed = juce::JSON::parse (file);

    if (parsed.hasProperty ("PluginWidth"))
        pluginWidth = (int) parsed["PluginWidth"];

    if (parsed.hasProperty ("IrSavePath"))
        irSavePath = parsed["IrSavePath"].toString();

    if (parsed.hasProperty ("SpectrumSavePath"))
        spectrumSavePath = parsed["SpectrumSavePath"].toString();
}

void PluginSettings::save() const
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("PluginWidth", pluginWidth);
    object->setProperty ("IrSavePath", irSavePath);
    object->setProperty ("SpectrumSavePath", spectrumSavePath);

    const auto text = juce::JSON::toString (juce::var (object.release()), false, 15);

    ensureSettingsFolders();
    getSettingsFile().replaceWithText (text, false, false, "\r\n");
}
