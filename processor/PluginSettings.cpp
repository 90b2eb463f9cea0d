/*
 * Keeps the process-wide per-user settings as JSON under the user's application-data folder,
 * inside a maker folder and a product folder that also holds a Presets folder. load creates the
 * folders, writes the current values out when the file is absent, and otherwise reads only the
 * three known keys through SettingsFileReader; a key that is missing leaves its field unchanged.
 * save always writes all three fields back.
 */
#include "processor/PluginSettings.h"

#include "processor/SettingsFileReader.h"

#include <cmath>
#include <limits>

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

    // A text is read as an integer: blanks, an optional minus, digits up to the first
    // other character; none gives 0.
    double leadingInteger (const juce::String& text)
    {
        // Only a minus sign is recognised, so "+5" and "abc" give 0 while "  -42px" gives -42.
        // Digits accumulate in a double, so a long run cannot overflow an int here;
        // widthFromSetting clamps it later.
        auto p = text.getCharPointer().findEndOfWhitespace();
        const auto negative = *p == '-';

        if (negative)
            ++p;

        double value = 0.0;

        for (; p.isDigit(); ++p)
            value = value * 10.0 + (double) (*p - '0');

        return negative ? -value : value;
    }

    // A number is truncated, true and false give 1 and 0, anything else 0. The value is
    // limited to what an int holds before it becomes one, whatever the file says.
    int widthFromSetting (const juce::var& value)
    {
        auto width = 0.0;

        // A double is truncated toward zero by the final cast: 365.9 becomes 365 and -3.7 becomes
        // -3.
        if (value.isInt() || value.isInt64() || value.isDouble())
            width = (double) value;
        else if (value.isBool())
            width = (bool) value ? 1.0 : 0.0;
        else if (value.isString())
            width = leadingInteger (value.toString());

        // NaN passes unchanged through jlimit's comparisons, so it becomes 0 first; infinities are
        // clamped to the int range below.
        if (std::isnan (width))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), width);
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

    // Parents come before children, and folders that already exist are left as they are.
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

    // With no file, the current values (the defaults on first run) are written out and nothing is
    // read.
    if (! file.existsAsFile())
    {
        save();
        return;
    }

    ensureSettingsFolders();
    // Only these keys are kept; any other member is checked for syntax and dropped.
    const auto parsed = SettingsFileReader::read (file, { "PluginWidth", "IrSavePath", "SpectrumSavePath" });

    if (parsed.hasProperty ("PluginWidth"))
        pluginWidth = widthFromSetting (parsed["PluginWidth"]);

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

    // Multi-line JSON with up to 15 decimal places for any double values.
    const auto text = juce::JSON::toString (juce::var (object.release()), false, 15);

    ensureSettingsFolders();
    // Written as 8-bit text with no byte-order mark and CRLF line ends.
    getSettingsFile().replaceWithText (text, false, false, "\r\n");
}
