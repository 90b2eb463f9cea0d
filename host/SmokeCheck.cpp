#include "host/SmokeCheck.h"

#include "host/ExpectedPlugin.h"
#include "host/NoiseRun.h"
#include "host/Vst3ModuleInfo.h"

#include "fft/PartitionedConvolver.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr int blockSize = 512;
    constexpr double noiseSeconds = 3.0;

    // A value off the default for each of the twelve, for the state round trip.
    constexpr std::array<float, 12> changedValues { 0.25f, 0.5f, 0.5f, 0.75f, 0.25f, 0.75f,
                                                    1.0f, 0.0f, 0.25f, 0.75f, 1.0f, 1.0f };

    juce::String hexBytes (const std::array<std::uint8_t, 16>& bytes)
    {
        return juce::String::toHexString (bytes.data(), (int) bytes.size());
    }

    std::ostream& operator<< (std::ostream& stream, const juce::String& text)
    {
        return stream << text.toStdString();
    }
}

SmokeCheck::SmokeCheck (const juce::File& bundleFolder, std::ostream& logStream)
    : bundle (bundleFolder), log (logStream)
{
}

bool SmokeCheck::run()
{
    log << "Bundle: " << bundle.getFolder().getFullPathName() << "\n";
    checkModule();
    checkConvolver();

    const auto descriptions = bundle.scan();
    expect (descriptions.size() == 1, "the module should offer exactly one plug-in");

    if (const auto* description = descriptions.getFirst())
    {
        checkIdentity (*description);

        if (auto plugin = createInstance (*description))
        {
            checkBuses (*plugin);
            checkParameters (*plugin);
            checkAudio (*plugin);
            checkState (*plugin, *description);
        }
    }

    log << "\n" << (failures == 0 ? juce::String ("Smoke check passed")
                                  : "Smoke check FAILED: " + juce::String (failures) + " failure(s)") << "\n";
    return failures == 0;
}

void SmokeCheck::checkModule()
{
    log << "\nModule " << bundle.getBinary().getFullPathName() << "\n";

    const auto module = Vst3ModuleInfo::read (bundle.getBinary());
    expect (module.error.isEmpty(), "reading the module through its entry points: " + module.error);
    expectEqual ("entry points", module.entryPoints.joinIntoString (" "),
                 Vst3ModuleInfo::platformEntryPoints().joinIntoString (" "));
    expectEqual ("factory vendor", module.vendor, ExpectedPlugin::vendor);
    expect (module.classes.size() == ExpectedPlugin::factoryClasses.size(),
            "the factory should have " + juce::String ((int) ExpectedPlugin::factoryClasses.size()) + " classes");

    for (size_t i = 0; i < juce::jmin (module.classes.size(), ExpectedPlugin::factoryClasses.size()); ++i)
    {
        const auto& actual = module.classes[i];
        const auto& expected = ExpectedPlugin::factoryClasses[i];
        const auto prefix = "class " + juce::String ((int) i) + " ";

        expectEqual (prefix + "ID", hexBytes (actual.classId), hexBytes (expected.classId));
        expectEqual (prefix + "category", actual.category, expected.category);
        expectEqual (prefix + "name", actual.name, ExpectedPlugin::name);
        expectEqual (prefix + "sub-categories", actual.subCategories, ExpectedPlugin::category);
        expectEqual (prefix + "vendor", actual.vendor, ExpectedPlugin::vendor);
        expectEqual (prefix + "version", actual.version, ExpectedPlugin::version);
        expectEqual (prefix + "SDK", actual.sdkVersion, ExpectedPlugin::sdkVersion);
    }
}

// The path the plug-in's convolvers take on this processor, checked against the portable
// path on the engine's case: 8192 taps, 64-sample blocks, three seconds of noise.
void SmokeCheck::checkConvolver()
{
    using convolution::VectorPath;

    log << "\nConvolver (the module's code, run in this program)\n";

   #if defined (__GNUC__) && defined (__x86_64__)
    __builtin_cpu_init();
    const bool processorHasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    log << "  processor has AVX2 and FMA  " << (processorHasAvx2 ? "yes" : "no") << "\n";
    expect (! processorHasAvx2 || convolution::bestVectorPath() == VectorPath::avx2,
            "a processor with AVX2 and FMA should get the AVX2 path");
   #endif

    juce::Random random (77);
    std::vector<float> ir (8192);

    for (size_t i = 0; i < ir.size(); ++i)
        ir[i] = (random.nextFloat() - 0.5f) * std::exp (-3.0f * (float) i / (float) ir.size());

    convolution::PartitionedConvolver vector, portable (VectorPath::portable);
    vector.init (64, ir.data(), ir.size());
    portable.init (64, ir.data(), ir.size());
    log << "  path taken                  " << convolution::nameOf (vector.vectorPath()) << "\n";

    std::vector<float> input (64), vectorOut (64), portableOut (64);
    double largest = 0.0, sumOfSquares = 0.0;
    const int numBlocks = 3 * 48000 / 64;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (auto& x : input)
            x = random.nextFloat() - 0.5f;

        vector.process (input.data(), vectorOut.data(), input.size());
        portable.process (input.data(), portableOut.data(), input.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            largest = std::max (largest, (double) std::abs (vectorOut[i] - portableOut[i]));
            sumOfSquares += (double) portableOut[i] * portableOut[i];
        }
    }

    const auto relative = largest / std::sqrt (sumOfSquares / (numBlocks * 64.0));
    log << "  largest difference from the portable path: " << juce::String (relative, 10)
        << " of the output's RMS\n";
    expect (relative <= 1.0e-5, "the convolver's output should match the portable path's within rounding");
}

void SmokeCheck::checkIdentity (const juce::PluginDescription& description)
{
    log << "\nPlug-in as the host scans it\n";
    expectEqual ("name", description.name, ExpectedPlugin::name);
    expectEqual ("vendor", description.manufacturerName, ExpectedPlugin::vendor);
    expectEqual ("version", description.version, ExpectedPlugin::version);
    expectEqual ("category", description.category, ExpectedPlugin::category);
    expectEqual ("format", description.pluginFormatName, "VST3");
    expect (! description.isInstrument, "it should be an effect, not an instrument");
}

void SmokeCheck::checkBuses (juce::AudioPluginInstance& plugin)
{
    log << "\nBuses\n";

    for (const auto isInput : { true, false })
    {
        const juce::String direction (isInput ? "input" : "output");
        expect (plugin.getBusCount (isInput) == 1, "there should be one " + direction + " bus");

        if (const auto* bus = plugin.getBus (isInput, 0))
        {
            expectEqual (direction + " bus", bus->getName(),
                         isInput ? ExpectedPlugin::inputBus : ExpectedPlugin::outputBus);
            expectEqual (bus->getName() + " layout", bus->getCurrentLayout().getDescription(), "Stereo");
            expect (bus->isEnabled(), bus->getName() + " should be enabled");
        }
    }
}

void SmokeCheck::checkParameters (juce::AudioPluginInstance& plugin)
{
    log << "\nParameters\n";

    const auto& parameters = plugin.getParameters();
    expect ((size_t) parameters.size() == ExpectedPlugin::parameters.size(),
            "there should be " + juce::String ((int) ExpectedPlugin::parameters.size()) + " parameters");

    for (int i = 0; i < juce::jmin (parameters.size(), (int) ExpectedPlugin::parameters.size()); ++i)
    {
        const auto name = parameters[i]->getName (64);
        const auto text = parameters[i]->getCurrentValueAsText();
        const auto& expected = ExpectedPlugin::parameters[(size_t) i];

        log << "  " << juce::String (i).paddedLeft (' ', 2) << "  " << name.paddedRight (' ', 14) << text << "\n";
        expect (name == expected.name, "parameter " + juce::String (i) + " should be \"" + expected.name + "\"");
        expect (text == expected.defaultText, name + " should read \"" + expected.defaultText + "\"");
    }

    expect (plugin.getBypassParameter() == parameters.getLast(), "the last parameter should be the bypass");
}

void SmokeCheck::checkAudio (juce::AudioPluginInstance& plugin)
{
    log << "\nAudio (stereo noise, Audition off: it must pass unchanged)\n";

    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        plugin.prepareToPlay (sampleRate, blockSize);
        const auto numBlocks = (int) (noiseSeconds * sampleRate / blockSize);
        const auto run = NoiseRun::play (plugin, blockSize, numBlocks, 1234);
        plugin.releaseResources();

        log << "  " << juce::String (sampleRate, 0) << " Hz: " << juce::String (run.blocks) << " blocks of "
            << juce::String (blockSize) << ", largest difference " << juce::String (run.maxDifference) << "\n";
        expect (run.blocks == numBlocks && run.finite && run.maxDifference == 0.0f,
                "noise at " + juce::String (sampleRate, 0) + " Hz should pass unchanged");
    }
}

void SmokeCheck::checkState (juce::AudioPluginInstance& plugin, const juce::PluginDescription& description)
{
    log << "\nState round trip into a fresh instance\n";

    const auto& parameters = plugin.getParameters();

    if ((size_t) parameters.size() < changedValues.size())
        return;

    // Changed as a host's automation changes them, with a block played before the
    // save; after prepareToPlay, which may set the IR rate itself.
    plugin.prepareToPlay (48000.0, blockSize);

    for (size_t i = 0; i < changedValues.size(); ++i)
        parameters[(int) i]->setValue (changedValues[i]);

    NoiseRun::play (plugin, blockSize, 1, 99);
    plugin.releaseResources();

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    log << "  state: " << juce::String ((int) state.getSize()) << " bytes\n";

    auto fresh = createInstance (description);

    if (fresh == nullptr)
        return;

    fresh->setStateInformation (state.getData(), (int) state.getSize());

    const auto& restored = fresh->getParameters();

    for (int i = 0; i < juce::jmin (parameters.size(), restored.size()); ++i)
    {
        const auto name = parameters[i]->getName (64);
        const auto saved = parameters[i]->getCurrentValueAsText();
        const auto reloaded = restored[i]->getCurrentValueAsText();

        log << "  " << name.paddedRight (' ', 14) << saved.paddedRight (' ', 12) << "-> " << reloaded << "\n";
        expect (reloaded == saved && std::abs (restored[i]->getValue() - parameters[i]->getValue()) < 1.0e-6f,
                name + " should come back as it was saved");
    }
}

std::unique_ptr<juce::AudioPluginInstance> SmokeCheck::createInstance (const juce::PluginDescription& description)
{
    juce::String error;
    auto plugin = bundle.createInstance (description, 48000.0, blockSize, error);
    expect (plugin != nullptr, "creating an instance: " + error);
    return plugin;
}

void SmokeCheck::expect (bool passed, const juce::String& what)
{
    if (! passed)
    {
        ++failures;
        log << "  FAILED: " << what << "\n";
    }
}

void SmokeCheck::expectEqual (const juce::String& what, const juce::String& actual, const juce::String& expected)
{
    log << "  " << what.paddedRight (' ', 26) << actual << "\n";

    if (actual != expected)
    {
        ++failures;
        log << "  FAILED: " << what << " should be \"" << expected << "\"\n";
    }
}
