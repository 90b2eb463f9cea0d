#pragma once

#include "editor/CornerHandleVl.h"
#include "editor/CustomLookAndFeel.h"
#include "editor/FlatButton.h"
#include "editor/FlatToggleButton.h"
#include "editor/FrequencyPlot.h"
#include "editor/RotaryKnobSmall.h"
#include "editor/RotaryKnobVl.h"
#include "editor/StereoButton.h"
#include "processor/HushwardenAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The plug-in's window: a 1400 by 760 design layout scaled to the window's width, the
// knobs and buttons bound to the parameters, the frequency plot, the capture and edit
// commands, the spectrum files and the IR export.
class HushwardenAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer
{
public:
    explicit HushwardenAudioProcessorEditor (HushwardenAudioProcessor& processor);
    ~HushwardenAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setScaleFactor (float newScale) override;
    void timerCallback() override;

    //==============================================================================
    // Label refresh. Any thread may ask for one; it runs later on the message thread,
    // and not at all if the editor has closed by then.
    void refreshLabelsAsync();
    static void postLabelRefresh (juce::AudioProcessorEditor* editor);
    void updateLabels();

    void attachSlider (juce::Slider& slider, int parameterIndex);
    void attachButton (juce::Button& button, int parameterIndex);

    //==============================================================================
    // Commands, message thread.
    void onTargetButtonClick();
    void onSourceButtonClick();
    void onClearTargetClick();
    void onClearSourceClick();
    void onViewModeClick();
    void onSwapClick();
    void onExportClick();

    // The right-click menu of TARGET (false) or SOURCE (true). "Save Spectrum" is
    // offered only for a spectrum with at least one captured block.
    juce::PopupMenu makeSpectrumMenu (bool isSource);
    void showSpectrumMenu (bool isSource);

    // What the menus' callbacks run; they do nothing once the editor is gone.
    std::function<void (int)> makeMenuResultCallback (bool isSource);
    void handleTargetMenuResult (int result);
    void handleSourceMenuResult (int result);

    // A spectrum's average times its gain, as saved; empty while it has no block.
    std::vector<float> scaledAverage (bool isSource);

    //==============================================================================
    // File dialogs and the file work they do. The file work takes the chosen file, so
    // that it runs the same without a dialog; an empty file name means cancelled.
    static std::unique_ptr<juce::FileChooser> makeFileChooser (const juce::String& title,
                                                               const juce::String& startFolderPath,
                                                               const juce::String& pattern);
    void launchSpectrumSaveChooser (const float* spectrum);
    void launchSpectrumLoadChooser (bool isSource);
    void launchImpulseResponseExportChooser();

    void writeSpectrumFile (const juce::File& file, const std::vector<float>& spectrum);
    void readSpectrumFile (const juce::File& file, bool isSource);
    void writeImpulseResponseFile (const juce::File& file);

    static const juce::String productPageAddress;

    //==============================================================================
    // The window's parts, in the order that fixes construction and destruction. Public:
    // the commands work on them directly, and the tests drive them as a user would.
    std::unique_ptr<juce::FileChooser> fileChooser;
    HushwardenAudioProcessor& audioProcessor;
    juce::CriticalSection editorLock;
    CustomLookAndFeel customLookAndFeel;
    juce::WavAudioFormat wavFormat;
    FrequencyPlot frequencyPlot;
    FlatToggleButton targetButton;
    FlatToggleButton sourceButton;
    FlatButton clearTargetButton;
    FlatButton clearSourceButton;
    FlatButton swapButton;
    FlatToggleButton liveFftButton;
    FlatToggleButton viewModeButton;
    FlatButton exportButton;
    StereoButton stereoButton;
    FlatToggleButton outputLevelButton;
    FlatToggleButton auditionButton;
    std::array<RotaryKnobVl, 6> knobs;
    RotaryKnobSmall targetGainKnob;
    RotaryKnobSmall sourceGainKnob;
    std::array<juce::Label, 8> valueLabels;
    juce::Label clippingLabel;
    juce::Label sampleRateMismatchLabel;
    juce::Label sampleRateLabel;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 12> sliderAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 12> buttonAttachments;
    bool isClosing = false;
    bool isResizing = false;
    int resizeStartWidth = 0;
    juce::Image backgroundImage;
    CornerHandleVl cornerHandle;

protected:
    // Opens the product page; the one place that starts a browser.
    virtual void openProductPage (const juce::URL& address);

private:
    float getScale() const;
    void applyScale (juce::Component& child);
    static std::optional<juce::Rectangle<int>> primaryUserArea();

    void onCaptureButtonClick (bool isSource);
    void handleMenuResult (bool isSource, int result);
    void setParameterNotifyingHost (int parameterIndex, float value);
    void configureButtons();
    void configureLabels();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HushwardenAudioProcessorEditor)
};
