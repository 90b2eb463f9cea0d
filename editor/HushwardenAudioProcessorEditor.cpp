/*
 * Builds the window's parts, binds knobs and toggles to parameters by index, and keeps the display
 * current in two ways: a 30 Hz timer asks for a plot repaint only when the engine's counter has
 * moved, and label refreshes are posted to the message thread. Posted refreshes reach an editor
 * only through the LiveEditors registry, which the constructor joins first and the destructor
 * leaves first, so a refresh that arrives after destruction is dropped. The constructor ends by
 * resizing to a width chosen from the stored settings and the primary display.
 */
#include "editor/HushwardenAudioProcessorEditor.h"

#include "BinaryData.h"
#include "editor/EditorGeometry.h"
#include "editor/EmbeddedFonts.h"
#include "editor/Palette.h"
#include "processor/ParameterTable.h"
#include "processor/PluginSettings.h"

namespace
{
    // The editors that exist right now. A refresh is requested from any thread with an
    // editor that may be closing at that moment, so the request carries only the
    // address; the posted call looks it up here on the message thread, where editors
    // are created and destroyed, before it touches anything of the editor.
    class LiveEditors
    {
    public:
        // Adding the same editor twice leaves one entry, so the single remove in the destructor
        // clears it.
        static void add (const juce::AudioProcessorEditor* editor)
        {
            auto& live = get();
            const juce::ScopedLock lock (live.lock);
            live.editors.addIfNotAlreadyThere (editor);
        }

        static void remove (const juce::AudioProcessorEditor* editor)
        {
            auto& live = get();
            const juce::ScopedLock lock (live.lock);
            live.editors.removeFirstMatchingValue (editor);
        }

        static bool contains (const juce::AudioProcessorEditor* editor)
        {
            auto& live = get();
            const juce::ScopedLock lock (live.lock);
            return live.editors.contains (editor);
        }

    private:
        static LiveEditors& get()
        {
            static LiveEditors live;
            return live;
        }

        juce::CriticalSection lock;
        juce::Array<const juce::AudioProcessorEditor*> editors;
    };

    const juce::Colour labelGrey { 134, 134, 134 };
    const juce::Colour statusRed { 224, 64, 64 };
}

HushwardenAudioProcessorEditor::HushwardenAudioProcessorEditor (HushwardenAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      audioProcessor (processor)
{
    // Registered first, so a refresh posted at any point after this can find the editor.
    LiveEditors::add (this);

    // Held until the constructor returns; timerCallback, updateLabels and the destructor's
    // teardown take the same lock.
    const juce::ScopedLock lock (editorLock);

    backgroundImage = juce::ImageFileFormat::loadFrom (BinaryData::bg100_png, (size_t) BinaryData::bg100_pngSize);
    // Starts at the design size; the corner handle below is placed from it, and the stored width
    // is applied only at the end.
    setSize (EditorGeometry::designWidth, EditorGeometry::designHeight);
    setLookAndFeel (&customLookAndFeel);
    setOpaque (true);
    setPaintingIsUnclipped (true);

    pluginSettings.load();

    configureButtons();

    for (auto* knob : { &knobs[0], &knobs[1], &knobs[2], &knobs[3], &knobs[4], &knobs[5] })
        knob->lineThickness = 2.0;

    targetGainKnob.lineThickness = 2.0;
    sourceGainKnob.lineThickness = 2.0;

    // Added before the labels and the corner handle, which are added later and so sit above these
    // children.
    for (auto* child : std::initializer_list<juce::Component*> {
             &frequencyPlot, &targetButton, &sourceButton, &clearTargetButton, &clearSourceButton, &swapButton,
             &viewModeButton, &exportButton, &stereoButton, &outputLevelButton, &auditionButton, &liveFftButton,
             &knobs[0], &knobs[1], &knobs[2], &knobs[3], &knobs[4], &knobs[5], &targetGainKnob, &sourceGainKnob })
        addAndMakeVisible (child);

    // Each attachment lives in the slot of its parameter index, so every index passed must be
    // below 12, the size of both attachment arrays.
    attachButton (outputLevelButton, ParameterIndex::outputLevel);
    attachButton (auditionButton, ParameterIndex::audition);
    attachButton (liveFftButton, ParameterIndex::live);
    attachButton (stereoButton, ParameterIndex::stereoIn);

    // The six large knobs map by position to parameters 0 to 5; their labels follow the same order
    // in updateLabels.
    for (int index = 0; index < 6; ++index)
        attachSlider (knobs[(size_t) index], index);

    attachSlider (targetGainKnob, ParameterIndex::gainTarget);
    attachSlider (sourceGainKnob, ParameterIndex::gainSource);

    // After the first layout, whose resize of the large knobs set their own sensitivity;
    // later layouts keep the knobs' design size, so this holds for good.
    for (auto* knob : std::initializer_list<juce::Slider*> { &knobs[0], &knobs[1], &knobs[2], &knobs[3], &knobs[4],
                                                             &knobs[5], &targetGainKnob, &sourceGainKnob })
        knob->setMouseDragSensitivity (500);

    configureLabels();

    // Placed from the design size set above: 24 pixels square at (1376, 736), the bottom-right
    // corner.
    cornerHandle.setBounds (getWidth() - 24, getHeight() - 24, 24, 24);
    cornerHandle.addMouseListener (this, false);
    addAndMakeVisible (cornerHandle);

    targetButton.onClick = [this] { onTargetButtonClick(); };
    sourceButton.onClick = [this] { onSourceButtonClick(); };
    clearTargetButton.onClick = [this] { onClearTargetClick(); };
    clearSourceButton.onClick = [this] { onClearSourceClick(); };
    viewModeButton.onClick = [this] { onViewModeClick(); };
    exportButton.onClick = [this] { onExportClick(); };
    swapButton.onClick = [this] { onSwapClick(); };

    // Their right clicks open the spectrum menus.
    targetButton.addMouseListener (this, false);
    sourceButton.addMouseListener (this, false);

    // Queued, not run: the labels fill in on a later message-loop pass, after the constructor has
    // returned.
    refreshLabelsAsync();
    startTimerHz (30);
    // timerCallback and FrequencyPlot::paint both read through this pointer, so it must be set
    // before the first tick or paint reaches the editor.
    frequencyPlot.analysis = &audioProcessor.matcher;

    // A default-constructed PluginSettings supplies the fallback width, and the height follows
    // from the chosen width.
    const auto width = EditorGeometry::openingWidth (pluginSettings.pluginWidth, PluginSettings().pluginWidth,
                                                     primaryUserArea());
    setSize (width, EditorGeometry::heightForWidth (width));
    repaint();
}

HushwardenAudioProcessorEditor::~HushwardenAudioProcessorEditor()
{
    // Removed first, so a refresh already queued, or posted from now on, finds no entry and does
    // nothing.
    LiveEditors::remove (this);
    isClosing = true;
    stopTimer();
    juce::Thread::sleep (300);

    const juce::ScopedLock lock (editorLock);
    // The look-and-feel is detached under editorLock before the customLookAndFeel member is
    // destroyed, so nothing still uses it then.
    setLookAndFeel (nullptr);
}

void HushwardenAudioProcessorEditor::configureButtons()
{
    const juce::Colour blue { 53, 126, 194 };
    const juce::Colour orange { 229, 143, 45 };
    const auto clearRed = juce::Colour (198, 64, 66).withAlpha (0.7f);
    const auto paleFill = juce::Colour (240, 240, 240).withAlpha (0.7f);
    const juce::Colour teal { 54, 125, 147 };
    const juce::Colour red { 198, 64, 66 };

    const auto setToggleTexts = [] (FlatToggleButton& button, const char* offText, const char* onText)
    {
        button.offText = offText;
        button.onText = onText;
    };

    setToggleTexts (targetButton, "TARGET", "<REC>");
    targetButton.setColour (flatButtonOnColourId, blue.brighter (0.1f));
    targetButton.setColour (flatButtonOffColourId, blue);

    setToggleTexts (sourceButton, "SOURCE", "<REC>");
    sourceButton.setColour (flatButtonOnColourId, orange.brighter (0.1f));
    sourceButton.setColour (flatButtonOffColourId, orange);

    // FlatButton paints only with flatButtonOnColourId, so plain push buttons get no off colour.
    for (auto* clear : { &clearTargetButton, &clearSourceButton })
    {
        clear->setButtonText ("X");
        clear->setColour (flatButtonOnColourId, clearRed);
    }

    swapButton.setButtonText ("< SWAP >");
    swapButton.setColour (flatButtonOnColourId, paleFill);
    swapButton.setColour (flatButtonTextColourId, teal);

    setToggleTexts (viewModeButton, "SPECTRUM", "IR");
    viewModeButton.setColour (flatButtonOnColourId, paleFill);
    viewModeButton.setColour (flatButtonOffColourId, paleFill);
    viewModeButton.setColour (flatButtonTextColourId, teal);

    exportButton.setButtonText ("EXPORT");
    exportButton.setColour (flatButtonOnColourId, teal.withAlpha (0.7f));

    setToggleTexts (outputLevelButton, "UNITY", "NORMALIZE");
    outputLevelButton.setColour (flatButtonOnColourId, teal.withAlpha (0.7f));
    outputLevelButton.setColour (flatButtonOffColourId, teal.withAlpha (0.7f));

    // The same text in both states, so only the fill shows the state: full red when on, red at 30
    // % opacity when off.
    setToggleTexts (auditionButton, "AUDITION IR", "AUDITION IR");
    setToggleTexts (liveFftButton, "LIVE FFT", "LIVE FFT");

    for (auto* pill : { &auditionButton, &liveFftButton })
    {
        pill->setColour (flatButtonOnColourId, red);
        pill->setColour (flatButtonOffColourId, red.withAlpha (0.3f));
        pill->cornerSize = 27;
    }
}

void HushwardenAudioProcessorEditor::configureLabels()
{
    // Also adds the label as a visible child, so each label goes through this once.
    const auto setUp = [this] (juce::Label& label, float height, juce::Colour colour, juce::Justification justification)
    {
        label.setFont (EmbeddedFonts::regular (height));
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
        addAndMakeVisible (label);
    };

    setUp (clippingLabel, 22.0f, statusRed, juce::Justification::centred);
    setUp (sampleRateMismatchLabel, 22.0f, statusRed, juce::Justification::centred);
    setUp (sampleRateLabel, 26.0f, juce::Colours::black.withAlpha (0.4f), juce::Justification::centredLeft);

    for (auto& label : valueLabels)
    {
        label.setText ("----", juce::sendNotificationAsync);
        setUp (label, 22.0f, labelGrey, juce::Justification::centred);
    }

    // The two gain texts sit beside their knobs, towards the knob.
    valueLabels[6].setJustificationType (juce::Justification::centredLeft);
    valueLabels[7].setJustificationType (juce::Justification::centredRight);

    // Set after setUp, so it overrides the grey that setUp gave all eight.
    for (auto* gainText : { &valueLabels[6], &valueLabels[7] })
        gainText->setColour (juce::Label::textColourId, juce::Colours::black.withAlpha (0.45f));
}

void HushwardenAudioProcessorEditor::attachSlider (juce::Slider& slider, int parameterIndex)
{
    auto& slot = sliderAttachments[(size_t) parameterIndex];
    // The old attachment is destroyed before the new one is made, so a slot never holds two
    // bindings.
    slot.reset();
    slot = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        audioProcessor.parameters, parameterIds[(size_t) parameterIndex], slider);
    slider.addMouseListener (this, false);
}

void HushwardenAudioProcessorEditor::attachButton (juce::Button& button, int parameterIndex)
{
    auto& slot = buttonAttachments[(size_t) parameterIndex];
    slot.reset();
    slot = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.parameters, parameterIds[(size_t) parameterIndex], button);
    button.addMouseListener (this, false);
}

//==============================================================================
void HushwardenAudioProcessorEditor::refreshLabelsAsync()
{
    postLabelRefresh (this);
}

void HushwardenAudioProcessorEditor::postLabelRefresh (juce::AudioProcessorEditor* editor)
{
    // Only the address is captured; nothing of the editor is read until the registry check passes
    // on the message thread.
    juce::MessageManager::callAsync ([editor]
    {
        // An editor destroyed before this call runs is no longer registered, so the refresh is
        // dropped.
        if (LiveEditors::contains (editor))
            static_cast<HushwardenAudioProcessorEditor*> (editor)->updateLabels();
    });
}

void HushwardenAudioProcessorEditor::updateLabels()
{
    const juce::ScopedLock lock (editorLock);

    if (isClosing)
        return;

    // One entry per label, eight in all: labels 0 to 5 show the large knobs' parameters, and 6 and
    // 7 show the target and source gains.
    constexpr int parameterOfLabel[] = { 0, 1, 2, 3, 4, 5, ParameterIndex::gainTarget, ParameterIndex::gainSource };

    for (size_t k = 0; k < valueLabels.size(); ++k)
        valueLabels[k].setText (audioProcessor.getParameterText (parameterOfLabel[k]), juce::sendNotificationAsync);

    // Single values written by other threads; each is read whole, no ordering needed.
    const auto& engine = audioProcessor.matcher;
    const auto irPeak = (double) engine.irPeak.load (std::memory_order_relaxed);
    const auto irRate = (double) engine.irSampleRate.load (std::memory_order_relaxed);
    const auto hostRate = engine.sampleRate.load (std::memory_order_relaxed);

    // Above 1.001 counts as clipping: a peak of 1.0005 leaves the label empty, while 1.002 shows
    // it.
    clippingLabel.setText (irPeak > 1.001 ? "Clipping" : "", juce::sendNotificationAsync);
    // An exact comparison of the IR's rate with the processor's: 44100 against 48000 shows the
    // warning, and equal rates clear it.
    sampleRateMismatchLabel.setText (irRate != audioProcessor.getSampleRate() ? "Samplerate Mismatch" : "",
                                     juce::sendNotificationAsync);
    // Shown in kHz to one decimal place, so 44100 Hz reads 44.1KHz.
    sampleRateLabel.setText (juce::String ((float) hostRate / 1000.0f, 1) + "KHz", juce::sendNotificationAsync);
}

//==============================================================================
void HushwardenAudioProcessorEditor::timerCallback()
{
    // Runs at 30 ticks a second; while the engine's counter matches lastVersion, no repaint is
    // requested.
    const juce::ScopedLock lock (editorLock);

    // A version stamp only: the plot reads what it stands for under the engine's lock.
    if (frequencyPlot.lastVersion != frequencyPlot.analysis->updateCounter.load (std::memory_order_relaxed))
        frequencyPlot.repaint();
}

void HushwardenAudioProcessorEditor::setScaleFactor (float)
{
    // The window scales its content from its own width; a host's scale would apply twice.
    juce::AudioProcessorEditor::setScaleFactor (1.0f);
    repaint();
}

void HushwardenAudioProcessorEditor::visibilityChanged()
{
    // Goes through the override above, so showing or hiding the window resets the framework's
    // scale to 1 and repaints.
    setScaleFactor (1.0f);
}
