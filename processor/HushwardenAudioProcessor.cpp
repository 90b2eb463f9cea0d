/*
 * Puts the matcher behind JUCE's plug-in interface, with the plug-in's settings loaded at
 * construction. It builds one normalised float parameter per ParameterIndex entry and listens to
 * each one itself. Every change goes through parameterValueChanged into matcher.setParameter, and
 * the editor is then asked to refresh its labels. Construction pushes every current value,
 * installs the update callback under the matcher's lock and starts at 48 kHz. prepareToPlay moves
 * the matcher to the host's rate only when that rate differs, and processBlock lets the matcher
 * work on the buffer in place.
 */
#include "processor/HushwardenAudioProcessor.h"

#include "editor/HushwardenAudioProcessorEditor.h"
#include "processor/ParameterTable.h"
#include "processor/PluginSettings.h"

HushwardenAudioProcessor::HushwardenAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Tonegraft", createParameterLayout (this))
{
    // The listeners fire only on later changes, so the initial values are pushed by hand. No
    // editor exists yet, so the notifyEditor call inside does nothing.
    pushAllParametersToMatcher();

    {
        // The worker is already running and calls onUpdate under this lock.
        const std::lock_guard<std::mutex> lock (matcher.stateLock);
        matcher.onUpdate = [this] { notifyEditor(); };
    }

    pluginSettings.load();

    // The rate is stored before reapplyParameters re-runs every setParameter, and the analysis
    // restart then drops any window captured before this point.
    matcher.sampleRate = 48000;
    matcher.reapplyParameters();
    matcher.restartAnalysisWindow();
}

HushwardenAudioProcessor::~HushwardenAudioProcessor() = default;

//==============================================================================
const juce::String HushwardenAudioProcessor::getName() const { return "Tonegraft"; }

bool HushwardenAudioProcessor::acceptsMidi() const { return false; }
bool HushwardenAudioProcessor::producesMidi() const { return false; }
bool HushwardenAudioProcessor::isMidiEffect() const { return false; }
double HushwardenAudioProcessor::getTailLengthSeconds() const { return 0.0; }

int HushwardenAudioProcessor::getNumPrograms() { return 1; }
int HushwardenAudioProcessor::getCurrentProgram() { return 0; }
void HushwardenAudioProcessor::setCurrentProgram (int) {}
const juce::String HushwardenAudioProcessor::getProgramName (int) { return "Default"; }
void HushwardenAudioProcessor::changeProgramName (int, const juce::String&) {}

bool HushwardenAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* HushwardenAudioProcessor::createEditor()
{
    return new HushwardenAudioProcessorEditor (*this);
}

void HushwardenAudioProcessor::releaseResources() {}

//==============================================================================
bool HushwardenAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannels();
    const auto out = layouts.getMainOutputChannels();
    // Accepted layouts are mono to mono, mono to stereo and stereo to stereo. For example, stereo
    // in with mono out is refused.
    return (in == 1 && (out == 1 || out == 2)) || (in == 2 && out == 2);
}

void HushwardenAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // When the rate is unchanged (including a first call at 48000), the running analysis window
    // and the IR-rate parameter are left as they are.
    if (sampleRate == (double) matcher.sampleRate.load())
        return;

    matcher.sampleRate = (int) sampleRate;
    matcher.reapplyParameters();
    matcher.restartAnalysisWindow();

    // The IR rate follows the host where it is one of the four; 44100 otherwise.
    const float irRateValue = sampleRate == 48000.0 ? 0.48f
                            : sampleRate == 88200.0 ? 0.73f
                            : sampleRate == 96000.0 ? 1.0f
                                                    : 0.0f;

    // setValueNotifyingHost also reaches this processor's listener, so the matcher gets the new IR
    // rate and requests a redesign if the value changed.
    parameters.getParameter (parameterIds[ParameterIndex::sampleRate])->setValueNotifyingHost (irRateValue);
}

void HushwardenAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Output channels without an input (the right one when mono runs to stereo)
    // would otherwise carry whatever the host left in them.
    const auto lastChannel = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // The loop starts at the input count, so mono to stereo clears only channel 1, and stereo to
    // stereo clears nothing.
    for (auto channel = getMainBusNumInputChannels(); channel < lastChannel; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    matcher.process (buffer);
}

//==============================================================================
void HushwardenAudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    // This may run on any thread that changes a parameter, including the host's, so it must not
    // block.
    matcher.setParameter (parameterIndex, (double) newValue);
    notifyEditor();
}

void HushwardenAudioProcessor::parameterGestureChanged (int, bool) {}

void HushwardenAudioProcessor::pushAllParametersToMatcher()
{
    // Each value is read from the tree and sent through the same path a host change takes.
    for (int index = 0; index < ParameterIndex::count; ++index)
        parameterValueChanged (index, parameters.getParameter (parameterIds[(size_t) index])->getValue());
}

void HushwardenAudioProcessor::notifyEditor()
{
    // Only the editor's address is passed on: this may run on any thread while the
    // message thread is already destroying that editor, so it must not be touched here.
    if (auto* editor = getActiveEditor())
        HushwardenAudioProcessorEditor::postLabelRefresh (editor);
}

const juce::String HushwardenAudioProcessor::getParameterText (int index)
{
    return parameterValueToText (parameters.getParameter (parameterIds[(size_t) index])->getValue(), index);
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout
    HushwardenAudioProcessor::createParameterLayout (juce::AudioProcessorParameter::Listener* listener)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        const auto i = (size_t) index;

        auto parameter = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { parameterIds[i], 1 },
            parameterNames[i],
            juce::NormalisableRange<float> (0.0f, 1.0f, 0.0001f, 1.0f, false),
            parameterDefaults[i],
            juce::AudioParameterFloatAttributes()
                .withLabel ({})
                .withCategory (juce::AudioProcessorParameter::genericParameter)
                .withStringFromValueFunction ([index] (float value, int maximumLength)
                                              {
                                                  // The text is cut to the length the host allows.
                                                  return parameterValueToText (value, index).substring (0, maximumLength);
                                              }));

        // The listener is the processor whose constructor is still running. It is only called on
        // value changes, so the members it uses exist by then.
        parameter->addListener (listener);
        layout.add (std::move (parameter));
    }

    return layout;
}

//==============================================================================
// The framework's factory hook.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host takes ownership of the returned processor.
    return new HushwardenAudioProcessor();
}
