/*
 * Checks what a host sees after scanning the built bundle: the description's identity fields
 * against ExpectedPlugin, each parameter's name and default text, the bypass as the last
 * parameter, one stereo bus each way, and which input and output channel counts
 * checkBusesLayoutSupported accepts.
 */
#include "host/HostFixture.h"

#include "host/ExpectedPlugin.h"

namespace
{
    using HostScan = HostFixture;

    struct BusLayoutCase
    {
        int inputs;
        int outputs;
        bool supported;
    };

    // Each row gives input and output channel counts and whether the plug-in must accept them;
    // only 1 to 1, 1 to 2 and 2 to 2 are accepted.
    const BusLayoutCase busLayoutCases[] = {
        { 1, 1, true },
        { 1, 2, true },
        { 2, 2, true },
        { 2, 1, false },
        { 1, 3, false },
        { 3, 3, false },
    };
}

TEST_F (HostScan, FindsOneStereoEffectWithTheProductsIdentity)
{
    const std::pair<juce::String, juce::String> fields[] = {
        { description.name,             ExpectedPlugin::name },
        { description.descriptiveName,  ExpectedPlugin::name },
        { description.manufacturerName, ExpectedPlugin::vendor },
        { description.version,          ExpectedPlugin::version },
        { description.category,         ExpectedPlugin::category },
        { description.pluginFormatName, "VST3" },
    };

    // EXPECT_EQ keeps going after a mismatch, so one wrong field does not hide the others.
    for (const auto& [actual, expected] : fields)
        EXPECT_EQ (actual, expected) << "expected " << expected;

    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostScan, ShowsTheTwelveParametersAndTheBypassWithTheirDefaultTexts)
{
    const auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    // Checked with ASSERT so the loop below can index both lists up to the expected count.
    ASSERT_EQ ((size_t) parameters.size(), ExpectedPlugin::parameters.size());

    for (size_t i = 0; i < ExpectedPlugin::parameters.size(); ++i)
    {
        const auto* parameter = parameters[(int) i];
        const auto& expected = ExpectedPlugin::parameters[i];

        EXPECT_EQ (parameter->getName (64), juce::String (expected.name)) << "parameter " << i;
        // Comparing the current text and the text of getDefaultValue separately checks that the
        // instance starts at the default it declares to the host.
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (expected.defaultText)) << expected.name;
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), juce::String (expected.defaultText))
            << expected.name << ": the default declared to the host";
    }

    // The bypass must be the final entry of getParameters.
    EXPECT_EQ (plugin->getBypassParameter(), parameters.getLast());
}

TEST_F (HostScan, HasOneStereoInputAndOutputBus)
{
    const auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    for (const auto isInput : { true, false })
    {
        // ASSERT so that getBus (isInput, 0) below has a bus to return.
        ASSERT_EQ (plugin->getBusCount (isInput), 1) << (isInput ? "inputs" : "outputs");
        const auto* bus = plugin->getBus (isInput, 0);

        EXPECT_EQ (bus->getName(), juce::String (isInput ? ExpectedPlugin::inputBus : ExpectedPlugin::outputBus));
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo()) << bus->getName();
        EXPECT_TRUE (bus->isEnabled()) << bus->getName();
    }
}

TEST_F (HostScan, AcceptsMonoToMonoMonoToStereoAndStereoToStereoOnly)
{
    const auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    for (const auto& c : busLayoutCases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutOf (c.inputs, c.outputs)), c.supported)
            << c.inputs << " in, " << c.outputs << " out";
}
