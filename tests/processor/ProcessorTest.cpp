/*
 * Checks the processor's host-facing surface: which bus layouts it accepts, its fixed identity and
 * single program, and the engine's starting values. It covers how prepareToPlay carries the host
 * rate into the engine and into the Samplerate parameter, and the clearing of the unused channel
 * for mono in with stereo out. It also checks parameter texts and names, parameter changes
 * reaching the engine, and repeated construction and destruction.
 */
#include "common/EngineTestSupport.h"
#include "processor/HushwardenAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // A negative input count leaves the layout with no input bus at all, while zero adds a bus
    // with a zero-channel set.
    Layout makeLayout (int inputs, int outputs)
    {
        Layout layout;

        if (inputs >= 0)
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));

        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        return layout;
    }

    float parameterValue (HushwardenAudioProcessor& processor, int index)
    {
        // Reads through the tree by id, which gives the normalised value the host sees.
        return processor.parameters.getParameter (parameterIds[(size_t) index])->getValue();
    }
}

TEST (Processor, AcceptsExactlyMonoToMonoMonoToStereoAndStereoToStereo)
{
    HushwardenAudioProcessor processor;

    // Only 1→1, 1→2 and 2→2 pass. Fewer outputs than inputs, more than two channels, a
    // zero-channel input and a missing input bus all fail.
    const struct { int in, out; bool supported; } cases[] = {
        { 1, 1, true }, { 1, 2, true }, { 2, 2, true },
        { 2, 1, false }, { 1, 3, false }, { 3, 3, false }, { 0, 2, false }, { -1, 2, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (c.in, c.out)), c.supported)
            << c.in << " in, " << c.out << " out";
}

TEST (Processor, DeclaresItsIdentityAndSingleProgram)
{
    HushwardenAudioProcessor processor;

    EXPECT_EQ (processor.getName(), juce::String ("Tonegraft"));
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Any program index is named "Default", and setCurrentProgram is ignored, so the current
    // program stays 0.
    EXPECT_EQ (processor.getProgramName (5), juce::String ("Default"));

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    EXPECT_EQ (processor.getParameters().size(), ParameterIndex::count);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
}

TEST (Processor, EngineHoldsTheParameterDefaultsAfterConstruction)
{
    HushwardenAudioProcessor processor;
    const auto& engine = processor.matcher;

    EXPECT_EQ (engine.smoothing.load(), 0.0f);
    EXPECT_EQ (engine.lowsHz.load(), 0.0f);
    EXPECT_EQ (engine.highsHz.load(), 24000.0f);
    EXPECT_EQ (engine.amount.load(), 1.0f);
    EXPECT_EQ (engine.irLength.load(), 4096);
    EXPECT_EQ (engine.irSampleRate.load(), 48000);
    EXPECT_FALSE (engine.normalise.load());
    EXPECT_TRUE (engine.stereoIn.load());
    EXPECT_EQ (engine.gainTarget.load(), 1.0f);
    EXPECT_EQ (engine.gainSource.load(), 1.0f);
    EXPECT_FALSE (engine.audition.load());
    EXPECT_FALSE (engine.liveFft.load());
    EXPECT_EQ (engine.sampleRate.load(), 48000);

    // rawParameters keeps the normalised values as given, compared exactly with parameterDefaults.
    // The mapped fields above follow from them; for example, the gain default 0.5 is 0.0 dB, a
    // linear factor of 1.0.
    for (int index = 0; index < ParameterIndex::count; ++index)
        EXPECT_EQ (engine.rawParameters[(size_t) index].load(), parameterDefaults[(size_t) index]) << index;
}

TEST (Processor, PrepareToPlaySetsTheEngineRateAndTheMatchingIrRate)
{
    // Host rates 44100, 88200 and 96000 select their own IR rate and move Samplerate to 0.0, 0.73
    // and 1.0. The fractional 44100.5 lands on 44100. 192000 has no step of its own, so Samplerate
    // goes to 0.0 and the IR rate to 44100, while the engine rate still follows the host.
    const struct { double hostRate; int engineRate; float samplerateValue; int irRate; } cases[] = {
        { 44100.0,  44100,  0.0f,  44100 },
        { 44100.5,  44100,  0.0f,  44100 },
        { 88200.0,  88200,  0.73f, 88200 },
        { 96000.0,  96000,  1.0f,  96000 },
        { 192000.0, 192000, 0.0f,  44100 },
    };

    for (const auto& c : cases)
    {
        HushwardenAudioProcessor processor;
        processor.prepareToPlay (c.hostRate, 512);

        EXPECT_EQ (processor.matcher.sampleRate.load(), c.engineRate) << c.hostRate;
        EXPECT_NEAR (parameterValue (processor, ParameterIndex::sampleRate), c.samplerateValue, 1.0e-4f) << c.hostRate;
        EXPECT_EQ (processor.matcher.irSampleRate.load(), c.irRate) << c.hostRate;
    }
}

TEST (Processor, PrepareToPlayAtTheCurrentRateChangesNothing)
{
    HushwardenAudioProcessor processor;

    // 48000 is the engine's rate from construction on: the Samplerate default stays.
    processor.prepareToPlay (48000.0, 512);
    // 0.35 is the default and already reads as 48000. After a move to 44100 and back,
    // prepareToPlay writes 0.48, another value inside the 48000 step.
    EXPECT_NEAR (parameterValue (processor, ParameterIndex::sampleRate), 0.35f, 1.0e-4f);

    processor.prepareToPlay (44100.0, 512);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_NEAR (parameterValue (processor, ParameterIndex::sampleRate), 0.48f, 1.0e-4f);
    EXPECT_EQ (processor.matcher.irSampleRate.load(), 48000);

    // A repeat at the same rate neither requests a redesign nor empties the live list.
    processor.matcher.liveSpectra.assign (3, std::vector<float> (8192, 1.0f));
    // The three live spectra and the cleared flag act as markers: a prepare that reset anything
    // would empty the list or set the flag.
    processor.matcher.redesignPending = false;
    processor.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (processor.matcher.redesignPending.load());
    EXPECT_EQ (processor.matcher.liveSpectra.size(), 3u);
}

TEST (Processor, MonoInStereoOutClearsTheChannelWithoutInput)
{
    HushwardenAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (makeLayout (1, 2)));
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, std::sin ((float) i * 0.1f));
        buffer.setSample (1, i, 0.75f);    // what a host may leave in an unused channel
    }

    juce::AudioBuffer<float> input (buffer);
    processor.processBlock (buffer, midi);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // With nothing recorded, channel 0 must come back bit-identical. Channel 1 must be zero,
        // neither the 0.75 left in the buffer nor a copy of channel 0.
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;
        ASSERT_EQ (buffer.getSample (1, i), 0.0f) << i;
    }
}

TEST (Processor, ParameterTextsComeFromTheTable)
{
    HushwardenAudioProcessor processor;

    const char* const defaults[] = { "0%", "0Hz", "24000Hz", "100%", "4096", "48000",
                                     "Unity", "Stereo", "0.0dB", "0.0dB", "Disabled", "Disabled" };

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        // Checks three routes for each index: the processor's getParameterText, the parameter's
        // own getText at its default, and its name against parameterNames.
        EXPECT_EQ (processor.getParameterText (index), juce::String (defaults[index])) << index;
        EXPECT_EQ (processor.getParameters()[index]->getText (parameterDefaults[(size_t) index], 1024),
                   juce::String (defaults[index])) << index;
        EXPECT_EQ (processor.getParameters()[index]->getName (100), juce::String (parameterNames[(size_t) index])) << index;
    }

    // The host's length limit cuts the text.
    EXPECT_EQ (processor.getParameters()[ParameterIndex::highs]->getText (1.0f, 3), juce::String ("240"));
    // Text longer than the limit keeps its first characters: "24000Hz" with a limit of 3 is "240",
    // and a limit of 0 gives an empty string.
    EXPECT_EQ (processor.getParameters()[ParameterIndex::highs]->getText (1.0f, 0), juce::String());
}

TEST (Processor, ParameterChangesReachTheEngine)
{
    HushwardenAudioProcessor processor;

    processor.parameters.getParameter ("Audition")->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("GainTarget")->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("IrLength")->setValueNotifyingHost (0.9f);

    EXPECT_TRUE (processor.matcher.audition.load());
    // GainTarget 1.0 is +60 dB, which the engine holds as the linear factor 10^(60/20) = 1000.
    // IrLength 0.9 falls in the 8192 step.
    EXPECT_FLOAT_EQ (processor.matcher.gainTarget.load(), 1000.0f);
    EXPECT_EQ (processor.matcher.irLength.load(), 8192);
}

// Each destruction stops and joins the engine's worker; none of them may hang.
TEST (Processor, ManyProcessorsConstructAndDestructInARow)
{
    // The check fails if the 25 constructions and destructions have not finished within 60
    // seconds.
    EXPECT_TRUE (EngineTestSupport::returnsWithin (60.0, []
    {
        for (int i = 0; i < 25; ++i)
            HushwardenAudioProcessor processor;
    }));
}
