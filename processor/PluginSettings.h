#pragma once

#include <juce_core/juce_core.h>

// Per-user settings shared by every instance in the process, kept in
// "Settings.json" in the product's application-data folder.
struct PluginSettings
{
    int pluginWidth = 365;
    juce::String irSavePath;
    juce::String spectrumSavePath;

    PluginSettings();

    void load();
    void save() const;
};

extern PluginSettings pluginSettings;

void ensureSettingsFolders();
juce::String getProductDataFolder();
