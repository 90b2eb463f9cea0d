// File dialogs, the *.spectrum files and the IR export.

#include "editor/HushwardenAudioProcessorEditor.h"
#include "editor/SpectrumFile.h"
#include "processor/PluginSettings.h"

#include <mutex>

namespace
{
    // Where the framework falls back to its own browser, it needs to be told that files
    // are what is chosen; the native dialogs ignore the flag.
    constexpr int spectrumSaveFlags = juce::FileBrowserComponent::saveMode
                                    | juce::FileBrowserComponent::warnAboutOverwriting
                                    | juce::FileBrowserComponent::canSelectFiles;
    constexpr int spectrumLoadFlags = juce::FileBrowserComponent::openMode
                                    | juce::FileBrowserComponent::canSelectFiles;
    constexpr int exportFlags = spectrumSaveFlags;
}

std::unique_ptr<juce::FileChooser> HushwardenAudioProcessorEditor::makeFileChooser (const juce::String& title,
                                                                                    const juce::String& startFolderPath,
                                                                                    const juce::String& pattern)
{
    // A folder from the settings file that is no absolute path leaves the choice to the dialog.
    const auto startFolder = juce::File::isAbsolutePath (startFolderPath) ? juce::File (startFolderPath) : juce::File();
    return std::make_unique<juce::FileChooser> (title, startFolder, pattern, true, false, nullptr);
}

void HushwardenAudioProcessorEditor::launchSpectrumSaveChooser (const float* spectrum)
{
    // The dialog saves what was captured when it opened, whatever the capture does meanwhile.
    std::vector<float> copy (spectrum, spectrum + MatchEngine::spectrumSize);

    fileChooser = makeFileChooser ("Save Spectrum", pluginSettings.spectrumSavePath, "*.spectrum");
    fileChooser->launchAsync (spectrumSaveFlags, [this, copy = std::move (copy)] (const juce::FileChooser& chooser)
    {
        writeSpectrumFile (chooser.getResult(), copy);
    });
}

void HushwardenAudioProcessorEditor::launchSpectrumLoadChooser (bool isSource)
{
    fileChooser = makeFileChooser ("Load Spectrum", pluginSettings.spectrumSavePath, "*.spectrum");
    fileChooser->launchAsync (spectrumLoadFlags, [this, isSource] (const juce::FileChooser& chooser)
    {
        readSpectrumFile (chooser.getResult(), isSource);
    });
}

void HushwardenAudioProcessorEditor::launchImpulseResponseExportChooser()
{
    fileChooser = makeFileChooser ("Save Impulse Response", pluginSettings.irSavePath, "*.wav");
    fileChooser->launchAsync (exportFlags, [this] (const juce::FileChooser& chooser)
    {
        writeImpulseResponseFile (chooser.getResult());
    });
}

void HushwardenAudioProcessorEditor::onExportClick()
{
    launchImpulseResponseExportChooser();
}

//==============================================================================
void HushwardenAudioProcessorEditor::writeSpectrumFile (const juce::File& file, const std::vector<float>& spectrum)
{
    if (file.getFileName().isEmpty())
        return;

    jassert (spectrum.size() >= (size_t) SpectrumFile::binsInFile);
    pluginSettings.spectrumSavePath = file.getParentDirectory().getFullPathName();

    const auto rate = audioProcessor.matcher.sampleRate.load (std::memory_order_relaxed);
    file.replaceWithText (SpectrumFile::format (rate, spectrum.data()), false, false, "\r\n");
    pluginSettings.save();
}

void HushwardenAudioProcessorEditor::readSpectrumFile (const juce::File& file, bool isSource)
{
    if (file.getFileName().isEmpty())
        return;

    pluginSettings.spectrumSavePath = file.getParentDirectory().getFullPathName();

    const auto contents = SpectrumFile::read (file);
    auto& engine = audioProcessor.matcher;

    if (contents.sampleRate != engine.sampleRate.load (std::memory_order_relaxed))
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Samplerate Difference",
                                                "The samplerate of this spectrum does not match your currently selected samplerate",
                                                "OK", this);

    if (contents.bins.size() == (size_t) SpectrumFile::binsInFile)
        engine.loadSpectrum (isSource, contents.bins.data());

    pluginSettings.save();
}

//==============================================================================
void HushwardenAudioProcessorEditor::writeImpulseResponseFile (const juce::File& file)
{
    if (file.getFileName().isEmpty())
        return;

    pluginSettings.irSavePath = file.getParentDirectory().getFullPathName();

    // The stream opens an existing file at its end: start at 0 and cut the old contents,
    // so that the file ends where the new WAV ends.
    auto stream = file.createOutputStream (32768);
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (stream != nullptr && stream->setPosition (0) && stream->truncate().wasOk())
        writer.reset (wavFormat.createWriterFor (stream.get(), (double) audioProcessor.matcher.irSampleRate.load(),
                                                 1, 24, {}, 0));

    // A file that cannot be opened or written gets nothing; the chosen folder is still
    // remembered, as after any other export.
    if (writer != nullptr)
    {
        stream.release();   // the writer owns it now

        std::vector<float> impulseResponse;
        {
            const std::lock_guard<std::mutex> lock (audioProcessor.matcher.stateLock);
            impulseResponse = audioProcessor.matcher.impulseResponse;
        }

        if (! impulseResponse.empty())
        {
            float* const channels[] = { impulseResponse.data() };
            const juce::AudioBuffer<float> buffer (channels, 1, (int) impulseResponse.size());
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        writer->flush();
    }

    pluginSettings.save();
}
