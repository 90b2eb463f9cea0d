// The capture and edit commands: TARGET and SOURCE, the two X buttons, SWAP, the view
// switch and the right-click menus of TARGET and SOURCE.

#include "editor/HushwardenAudioProcessorEditor.h"
#include "processor/ParameterTable.h"

#include <mutex>

void HushwardenAudioProcessorEditor::setParameterNotifyingHost (int parameterIndex, float value)
{
    audioProcessor.parameters.getParameter (parameterIds[(size_t) parameterIndex])->setValueNotifyingHost (value);
}

void HushwardenAudioProcessorEditor::onTargetButtonClick()
{
    onCaptureButtonClick (false);
}

void HushwardenAudioProcessorEditor::onSourceButtonClick()
{
    onCaptureButtonClick (true);
}

void HushwardenAudioProcessorEditor::onCaptureButtonClick (bool isSource)
{
    auto& own = isSource ? sourceButton : targetButton;
    auto& other = isSource ? targetButton : sourceButton;
    const auto on = own.getToggleState();

    // Sent on every click, also when already 0: a capture must hear the input as it is,
    // and the Live change empties the live spectra.
    setParameterNotifyingHost (ParameterIndex::audition, 0.0f);
    auditionButton.setEnabled (! on);
    setParameterNotifyingHost (ParameterIndex::live, 0.0f);
    liveFftButton.setEnabled (! on);

    // Independent flags; the window restart publishes its own ordering.
    auto& engine = audioProcessor.matcher;
    engine.restartAnalysisWindow();
    engine.recordTarget.store (on && ! isSource, std::memory_order_relaxed);
    engine.recordSource.store (on && isSource, std::memory_order_relaxed);

    frequencyPlot.showImpulseResponse = false;
    frequencyPlot.lastVersion -= 100;

    other.setToggleState (false, juce::dontSendNotification);
    viewModeButton.setToggleState (false, juce::dontSendNotification);
}

void HushwardenAudioProcessorEditor::onClearTargetClick()
{
    audioProcessor.matcher.clearSpectrum (false);
}

void HushwardenAudioProcessorEditor::onClearSourceClick()
{
    audioProcessor.matcher.clearSpectrum (true);
}

void HushwardenAudioProcessorEditor::onViewModeClick()
{
    frequencyPlot.showImpulseResponse = viewModeButton.getToggleState();
    frequencyPlot.lastVersion -= 100;
}

void HushwardenAudioProcessorEditor::onSwapClick()
{
    audioProcessor.matcher.swapTargetAndSource();

    const auto gainTarget = audioProcessor.parameters.getParameter (parameterIds[ParameterIndex::gainTarget])->getValue();
    const auto gainSource = audioProcessor.parameters.getParameter (parameterIds[ParameterIndex::gainSource])->getValue();

    // The attachments carry the new values to the parameters on a later pass of the
    // message loop; a knob that keeps its value sends nothing.
    targetGainKnob.setValue (gainSource, juce::sendNotificationAsync);
    sourceGainKnob.setValue (gainTarget, juce::sendNotificationAsync);
}

//==============================================================================
juce::PopupMenu HushwardenAudioProcessorEditor::makeSpectrumMenu (bool isSource)
{
    bool hasBlocks = false;
    {
        auto& engine = audioProcessor.matcher;
        const std::lock_guard<std::mutex> lock (engine.stateLock);
        hasBlocks = (isSource ? engine.source : engine.target).blocksProcessed > 0;
    }

    juce::PopupMenu menu;
    menu.addItem (1, "Load Spectrum");
    menu.addItem (2, "Save Spectrum", hasBlocks);
    return menu;
}

void HushwardenAudioProcessorEditor::showSpectrumMenu (bool isSource)
{
    makeSpectrumMenu (isSource).showMenuAsync (juce::PopupMenu::Options(), makeMenuResultCallback (isSource));
}

std::function<void (int)> HushwardenAudioProcessorEditor::makeMenuResultCallback (bool isSource)
{
    // The menu has no target component and may outlive the editor.
    juce::Component::SafePointer<HushwardenAudioProcessorEditor> editor (this);

    if (isSource)
        return [editor] (int result) { if (editor != nullptr) editor->handleSourceMenuResult (result); };

    return [editor] (int result) { if (editor != nullptr) editor->handleTargetMenuResult (result); };
}

void HushwardenAudioProcessorEditor::handleTargetMenuResult (int result)
{
    handleMenuResult (false, result);
}

void HushwardenAudioProcessorEditor::handleSourceMenuResult (int result)
{
    handleMenuResult (true, result);
}

void HushwardenAudioProcessorEditor::handleMenuResult (bool isSource, int result)
{
    if (result == 1)
    {
        launchSpectrumLoadChooser (isSource);
    }
    else if (result == 2)
    {
        // Cleared while the menu was open: there is no average to save.
        const auto values = scaledAverage (isSource);

        if (! values.empty())
            launchSpectrumSaveChooser (values.data());
    }
}

std::vector<float> HushwardenAudioProcessorEditor::scaledAverage (bool isSource)
{
    std::vector<float> values (MatchEngine::spectrumSize, 0.0f);

    auto& engine = audioProcessor.matcher;
    const std::lock_guard<std::mutex> lock (engine.stateLock);
    const auto& spectrum = isSource ? engine.source : engine.target;

    if (spectrum.blocksProcessed <= 0)
        return {};

    const auto gain = (isSource ? engine.gainSource : engine.gainTarget).load();
    addScaled (values.data(), spectrum.magnitudes.data(), gain / (float) spectrum.blocksProcessed, MatchEngine::spectrumSize);
    return values;
}
