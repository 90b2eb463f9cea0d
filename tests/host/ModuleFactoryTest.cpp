/*
 * Inspects the built VST3 binary without hosting it: Vst3ModuleInfo reads its entry points, vendor
 * and factory classes, and readElfExports lists its dynamic symbols. The tests require exactly the
 * platform's entry points as exports, factory classes that match ExpectedPlugin one for one in
 * order, and an error naming the path for a file that is no module.
 */
#include "ElfExports.h"
#include "host/ExpectedPlugin.h"
#include "host/Vst3Bundle.h"
#include "host/Vst3ModuleInfo.h"

#include <gtest/gtest.h>

namespace
{
    Vst3ModuleInfo readBuiltModule()
    {
        // The bundle path comes from the TONEGRAFT_VST3_BUNDLE macro, as in HostFixture.
        const Vst3Bundle bundle { juce::File (TONEGRAFT_VST3_BUNDLE) };
        return Vst3ModuleInfo::read (bundle.getBinary());
    }
}

TEST (ModuleFactory, ExportsThePlatformsEntryPoints)
{
    const auto module = readBuiltModule();

    EXPECT_EQ (module.error, juce::String());
    EXPECT_EQ (module.entryPoints, Vst3ModuleInfo::platformEntryPoints());
}

// Nothing else: two plug-ins in one host process that export the same names could bind
// to each other's code.
TEST (ModuleFactory, ExportsItsEntryPointsAndNothingElse)
{
    const Vst3Bundle bundle { juce::File (TONEGRAFT_VST3_BUNDLE) };
    auto expected = Vst3ModuleInfo::platformEntryPoints();
    // Sorted case-sensitively, as readElfExports sorts, so equal sets give equal strings.
    expected.sort (false);

    // Joining both lists into one string makes a mismatch print every name on each side.
    EXPECT_EQ (readElfExports (bundle.getBinary()).joinIntoString (" "), expected.joinIntoString (" "));
}

TEST (ModuleFactory, NamesTheVendorAndDescribesTheAudioModuleAndTheController)
{
    const auto module = readBuiltModule();
    ASSERT_EQ (module.error, juce::String());

    EXPECT_EQ (module.vendor, juce::String (ExpectedPlugin::vendor));
    // ASSERT so that the loop can index both lists; classes are matched by position.
    ASSERT_EQ (module.classes.size(), ExpectedPlugin::factoryClasses.size());

    for (size_t i = 0; i < module.classes.size(); ++i)
    {
        const auto& actual = module.classes[i];
        const auto& expected = ExpectedPlugin::factoryClasses[i];
        SCOPED_TRACE (expected.category);

        EXPECT_EQ (actual.classId, expected.classId);
        EXPECT_EQ (actual.category, juce::String (expected.category));
        EXPECT_EQ (actual.name, juce::String (ExpectedPlugin::name));
        EXPECT_EQ (actual.subCategories, juce::String (ExpectedPlugin::category));
        EXPECT_EQ (actual.vendor, juce::String (ExpectedPlugin::vendor));
        EXPECT_EQ (actual.version, juce::String (ExpectedPlugin::version));
        EXPECT_EQ (actual.sdkVersion, juce::String (ExpectedPlugin::sdkVersion));
    }
}

TEST (ModuleFactory, ReportsAFileThatIsNoModule)
{
    const auto notAModule = juce::File (TONEGRAFT_VST3_BUNDLE).getChildFile ("Contents").getChildFile ("missing.so");
    const auto module = Vst3ModuleInfo::read (notAModule);

    // The error must name the path that was read, and no classes may be listed.
    EXPECT_TRUE (module.error.contains (notAModule.getFullPathName())) << module.error;
    EXPECT_TRUE (module.classes.empty());
}
