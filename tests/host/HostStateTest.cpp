/*
 * Round-trips plug-in state through a host's save and load. One instance gets a changed value for
 * every entry of changedCases, or every default, plays a block and is saved with
 * getStateInformation; another receives that state with setStateInformation. The tests then
 * compare each parameter's text and value, and the re-saved state byte for byte with the first.
 */
#include "host/HostFixture.h"

#include "host/ExpectedPlugin.h"
#include "host/NoiseRun.h"

namespace
{
    struct ParameterCase
    {
        int index;
        float value;
        const char* text;
    };

    // A value off the default for every parameter, the wrapper's bypass included.
    const ParameterCase changedCases[] = {
        { 0,  0.25f, "25%" },
        { 1,  1.0f,  "500Hz" },
        { 2,  0.5f,  "9333Hz" },
        { 3,  0.5f,  "50%" },
        { 4,  0.75f, "8192" },
        { 5,  0.0f,  "44100" },
        { 6,  1.0f,  "Normalized" },
        { 7,  0.0f,  "Mono" },
        { 8,  0.25f, "-30.0dB" },
        { 9,  1.0f,  "60.0dB" },
        { 10, 1.0f,  "Active" },
        { 11, 1.0f,  "Active" },
        { 12, 1.0f,  "On" },
    };

    class HostState : public HostFixture
    {
    protected:
        // Sets the values as a host's automation does, after prepareToPlay (which may
        // set the IR rate itself), and plays a block as a host would before it saves.
        void applyAndPlay (juce::AudioPluginInstance& plugin, bool changed)
        {
            const auto& parameters = plugin.getParameters();
            // prepareToPlay comes first so the values set below are the ones that stay, whatever
            // preparation sets.
            plugin.prepareToPlay (48000.0, blockSize);

            for (const auto& c : changedCases)
                parameters[c.index]->setValue (changed ? c.value : parameters[c.index]->getDefaultValue());

            // One block of seeded noise at 48 kHz, blockSize samples long.
            NoiseRun::play (plugin, blockSize, 1, 7);
            plugin.releaseResources();
        }

        static juce::MemoryBlock save (juce::AudioPluginInstance& plugin)
        {
            juce::MemoryBlock state;
            plugin.getStateInformation (state);
            return state;
        }

        static void load (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
        {
            // getSize is narrowed to int for setStateInformation.
            plugin.setStateInformation (state.getData(), (int) state.getSize());
        }
    };
}

TEST_F (HostState, SurvivesASaveAndAReloadIntoAFreshInstance)
{
    const auto original = createInstance();
    ASSERT_NE (original, nullptr);
    // The count must match before changedCases indexes into the parameter list.
    ASSERT_EQ ((size_t) original->getParameters().size(), ExpectedPlugin::parameters.size());
    applyAndPlay (*original, true);
    const auto state = save (*original);

    const auto fresh = createInstance();
    ASSERT_NE (fresh, nullptr);
    load (*fresh, state);

    const auto& parameters = fresh->getParameters();

    for (const auto& c : changedCases)
    {
        SCOPED_TRACE (ExpectedPlugin::parameters[(size_t) c.index].name);
        EXPECT_EQ (parameters[c.index]->getCurrentValueAsText(), juce::String (c.text));
        // Both the text and the normalised value must come back, the value within 1e-6.
        EXPECT_NEAR (parameters[c.index]->getValue(), c.value, 1.0e-6f);
    }

    // Everything the host keeps comes back as it was saved, both spectra included.
    EXPECT_EQ (save (*fresh), state);
}

TEST_F (HostState, ReloadingDefaultsUndoesEveryChange)
{
    const auto withDefaults = createInstance();
    ASSERT_NE (withDefaults, nullptr);
    applyAndPlay (*withDefaults, false);
    // defaults is the state of an instance that played with every parameter at its default.
    const auto defaults = save (*withDefaults);

    const auto changed = createInstance();
    ASSERT_NE (changed, nullptr);
    applyAndPlay (*changed, true);
    // Loading that state over a changed instance must put every parameter back and leave nothing
    // of the change in what it saves next.
    load (*changed, defaults);

    const auto& parameters = changed->getParameters();

    for (size_t i = 0; i < ExpectedPlugin::parameters.size(); ++i)
    {
        const auto& expected = ExpectedPlugin::parameters[i];
        EXPECT_EQ (parameters[(int) i]->getCurrentValueAsText(), juce::String (expected.defaultText)) << expected.name;
    }

    EXPECT_EQ (save (*changed), defaults);
}
