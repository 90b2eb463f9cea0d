#include "host/SmokeCheck.h"

#include "host/ExpectedPlugin.h"
#include "host/NoiseRun.h"
#include "host/SpectraState.h"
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

    // The audition: a filter of +6 dB below 1 kHz and -6 dB above, heard through a tone
    // below its edge and one in each eighth of the band above it. The module's convolvers
    // filter 64-sample blocks in 128-point transforms, whose 64 packed bins, 375 Hz apart,
    // their vector path takes eight at a time: every such group hears a tone. Each tone
    // lies between those bins and between the design's (5.86 Hz apart at 48000 Hz), far
    // from the edge.
    constexpr double auditionRate = 48000.0;
    constexpr double filterEdgeHz = 1000.0;
    constexpr TonePlayer::Frequencies toneFrequencies { 200.3, 5002.1, 8002.1, 11002.1, 14002.1, 17002.1, 20002.1, 23002.1 };

    // Design and measurement agree within a few thousandths of a dB at these tones; a
    // quarter of a dB leaves room for other compilers' rounding, and every change below
    // moves some gain by 2.5 dB or more.
    constexpr double toleranceDb = 0.25;

    // Only against a hang: the worker picks a change up within 50 ms and designs in a few.
    constexpr double settleTimeoutSeconds = 10.0;

    // Everything that shapes the filter as the audition starts: no smoothing, no band
    // limits, full amount, no gains, Unity output, the IR at the host's rate, 4096 taps.
    const std::pair<const char*, float> auditionSettings[] {
        { "Smooth", 0.0f }, { "Lows", 0.0f }, { "Highs", 1.0f }, { "Amount", 1.0f },
        { "IR Length", 0.5f }, { "Samplerate", 0.35f }, { "Output Level", 0.0f },
        { "Gain Target", 0.5f }, { "Gain Source", 0.5f }, { "Audition", 1.0f },
    };

    // Changes a user makes while listening, and the Amount and Gain Target they leave.
    // The IR Length goes first: its gains stay as they were, but every later design, whose
    // arrival the gains do show, is then 8192 taps long.
    struct FilterChange
    {
        const char* parameter;
        float value;
        double amount;
        double gainTargetDb;
    };

    const FilterChange filterChanges[] {
        { "IR Length",   1.0f,  1.0, 0.0 },
        { "Amount",      0.5f,  0.5, 0.0 },
        { "Gain Target", 0.55f, 0.5, 6.0 },
    };

    // Sums over `windows` analysis windows whose average is `low` below the filter's edge
    // and `high` above it; counts other than 1 make the processor's averaging matter.
    StoredSpectrum stepSpectrum (float low, float high, int windows)
    {
        StoredSpectrum spectrum;
        spectrum.windows = windows;

        for (int k = 0; k <= 4096; ++k)
            spectrum.sums.push_back ((float) windows * ((double) k * auditionRate / 8192.0 < filterEdgeHz ? low : high));

        return spectrum;
    }

    // The curve mixes the correction, scaled by Gain Target, with a flat response:
    // amount * gain * TARGET / SOURCE + (1 - amount). Both channels get the same.
    TonePlayer::Gains expectedGains (double amount, double gainTargetDb)
    {
        TonePlayer::Gains gains {};

        for (auto& channel : gains)
        {
            for (size_t tone = 0; tone < channel.size(); ++tone)
            {
                const auto ratio = toneFrequencies[tone] < filterEdgeHz ? 2.0 : 0.5;
                const auto curve = amount * juce::Decibels::decibelsToGain (gainTargetDb) * ratio + (1.0 - amount);
                channel[tone] = juce::Decibels::gainToDecibels (curve);
            }
        }

        return gains;
    }

    bool gainsMatch (const TonePlayer::Gains& measured, const TonePlayer::Gains& expected)
    {
        for (size_t channel = 0; channel < measured.size(); ++channel)
            for (size_t tone = 0; tone < measured[channel].size(); ++tone)
                if (! (std::abs (measured[channel][tone] - expected[channel][tone]) <= toleranceDb))
                    return false;

        return true;
    }

    // Signed, to the hundredth; adding 0.0 turns a -0 into +0.
    juce::String formatDb (double db)
    {
        const auto rounded = std::round (db * 100.0) / 100.0 + 0.0;
        return ((rounded >= 0.0 ? "+" : "") + juce::String (rounded, 2)).paddedLeft (' ', 7);
    }

    // The lowest tone's gain, then that of the tone above the edge farthest from its own.
    juce::String formatChannel (const std::array<double, TonePlayer::numTones>& gains,
                                const std::array<double, TonePlayer::numTones>& expected)
    {
        size_t farthest = 1;

        for (size_t tone = 2; tone < gains.size(); ++tone)
            if (! (std::abs (gains[tone] - expected[tone]) <= std::abs (gains[farthest] - expected[farthest])))
                farthest = tone;

        return formatDb (gains[0]) + formatDb (gains[farthest]);
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == name)
                return parameter;

        return nullptr;
    }

    // The name and the value's text, as the plug-in shows them.
    juce::String describeParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        const auto* parameter = findParameter (plugin, name);
        return parameter != nullptr ? name + " " + parameter->getCurrentValueAsText() : name;
    }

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

        checkAudition (*description);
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

void SmokeCheck::checkAudition (const juce::PluginDescription& description)
{
    log << "\nAudition of a designed filter (+6 dB below 1 kHz, -6 dB above), gains in dB: the tone at "
        << juce::String (toneFrequencies[0], 1) << " Hz,\nthen the farthest off of those from "
        << juce::String (toneFrequencies[1], 1) << " to " << juce::String (toneFrequencies.back(), 1)
        << " Hz, 3 kHz apart\n";

    auto plugin = createInstance (description);

    if (plugin == nullptr)
        return;

    // TARGET twice the SOURCE below the edge, half of it above.
    juce::String error;
    const auto state = stateWithSpectra (*plugin, stepSpectrum (2.0f, 0.5f, 40), stepSpectrum (1.0f, 1.0f, 25), error);
    expect (error.isEmpty(), "giving the instance its spectra through its state: " + error);

    if (state.isEmpty())
        return;

    plugin->setStateInformation (state.getData(), (int) state.getSize());
    plugin->prepareToPlay (auditionRate, blockSize);

    for (const auto& [name, value] : auditionSettings)
        setParameter (*plugin, name, value);

    log << "  " << juce::String ("after").paddedRight (' ', 20) << juce::String ("expected").paddedRight (' ', 17)
        << juce::String ("left").paddedRight (' ', 17) << juce::String ("right").paddedRight (' ', 17) << "settled in\n";

    TonePlayer player (*plugin, auditionRate, blockSize, toneFrequencies);
    checkSettling (player, describeParameter (*plugin, "Audition"), expectedGains (1.0, 0.0));

    for (const auto& change : filterChanges)
    {
        setParameter (*plugin, change.parameter, change.value);
        checkSettling (player, describeParameter (*plugin, change.parameter),
                       expectedGains (change.amount, change.gainTargetDb));
    }

    plugin->releaseResources();
}

// Plays until two measurements in a row, each over fresh audio, match the expected gains:
// the second then lies wholly after the cross-fade into the new design.
void SmokeCheck::checkSettling (TonePlayer& player, const juce::String& change, const TonePlayer::Gains& expected)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto secondsSinceStart = [start] { return (juce::Time::getMillisecondCounterHiRes() - start) * 0.001; };
    auto matchesInARow = 0;
    TonePlayer::Gains measured {};

    while (matchesInARow < 2 && secondsSinceStart() < settleTimeoutSeconds)
    {
        // The blocks run faster than real time; a short sleep after each gives the worker
        // time to design while the audio plays.
        for (int block = 0; block < TonePlayer::windowLength / blockSize; ++block)
        {
            player.playBlock();
            juce::Thread::sleep (1);
        }

        measured = player.measureGains();
        matchesInARow = gainsMatch (measured, expected) ? matchesInARow + 1 : 0;
    }

    log << "  " << change.paddedRight (' ', 20) << formatChannel (expected[0], expected[0])
        << "   " << formatChannel (measured[0], expected[0]) << "   " << formatChannel (measured[1], expected[1])
        << "   " << juce::String (secondsSinceStart(), 2) << " s\n";

    expect (matchesInARow == 2, change + ": the gains should settle within " + juce::String (toleranceDb, 2)
                                       + " dB of the design's");
    expect (player.outputIsFinite(), change + ": the output should stay finite");
}

// As a host's automation sets it: the value reaches the processor with the next block.
void SmokeCheck::setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float value)
{
    auto* parameter = findParameter (plugin, name);
    expect (parameter != nullptr, "there should be a parameter \"" + name + "\"");

    if (parameter != nullptr)
        parameter->setValue (value);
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
