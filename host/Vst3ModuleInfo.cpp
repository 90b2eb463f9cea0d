/*
 * Loads a VST3 module binary directly and asks its factory what it contains. read opens the
 * library, records which platform entry points exist and calls the entry function. It then reads
 * the factory's vendor and every class through IPluginFactory2, releases the factory and calls the
 * exit function. The first problem met lands in error, and whatever was read before it stays in
 * the result.
 */
#include "host/Vst3ModuleInfo.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <cstring>

namespace
{
   #if JUCE_WINDOWS
    constexpr const char* entryName = "InitDll";
    constexpr const char* exitName = "ExitDll";
    using EntryFunction = bool (PLUGIN_API*) ();
   #else
    constexpr const char* entryName = "ModuleEntry";
    constexpr const char* exitName = "ModuleExit";
    using EntryFunction = bool (PLUGIN_API*) (void*);
   #endif

    constexpr const char* factoryName = "GetPluginFactory";
    using ExitFunction = bool (PLUGIN_API*) ();
    using FactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();

    template <typename Function>
    Function findFunction (juce::DynamicLibrary& library, const char* name)
    {
        Function function = nullptr;

        if (auto* address = library.getFunction (name))
            std::memcpy (&function, &address, sizeof (function));

        return function;
    }

    // The SDK's fixed-size text fields are NUL-terminated unless they are full.
    template <size_t size>
    juce::String fromField (const Steinberg::char8 (&field)[size])
    {
        // A full field has no NUL, so strnlen stops at size, and an unterminated field yields all
        // of its size characters.
        return juce::String::fromUTF8 (field, (int) strnlen (field, size));
    }

    Vst3ModuleInfo::FactoryClass readClass (const Steinberg::PClassInfo2& info)
    {
        Vst3ModuleInfo::FactoryClass entry;
        std::memcpy (entry.classId.data(), info.cid, entry.classId.size());
        entry.category = fromField (info.category);
        entry.name = fromField (info.name);
        entry.subCategories = fromField (info.subCategories);
        entry.vendor = fromField (info.vendor);
        entry.version = fromField (info.version);
        entry.sdkVersion = fromField (info.sdkVersion);
        return entry;
    }

    void readFactory (Steinberg::IPluginFactory& factory, Vst3ModuleInfo& info)
    {
        Steinberg::PFactoryInfo factoryInfo;

        if (factory.getFactoryInfo (&factoryInfo) != Steinberg::kResultOk)
        {
            info.error = "the factory gives no factory information";
            return;
        }

        info.vendor = fromField (factoryInfo.vendor);

        Steinberg::IPluginFactory2* factory2 = nullptr;

        // A successful queryInterface adds a reference, which the release at the end of this
        // function gives back.
        if (factory.queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)) != Steinberg::kResultOk
            || factory2 == nullptr)
        {
            info.error = "the factory is no IPluginFactory2";
            return;
        }

        for (Steinberg::int32 index = 0; index < factory2->countClasses(); ++index)
        {
            Steinberg::PClassInfo2 classInfo;

            if (factory2->getClassInfo2 (index, &classInfo) != Steinberg::kResultOk)
            {
                info.error = "the factory gives no information on class " + juce::String (index);
                // Classes read before the failing index stay in info.classes.
                break;
            }

            info.classes.push_back (readClass (classInfo));
        }

        factory2->release();
    }
}

juce::StringArray Vst3ModuleInfo::platformEntryPoints()
{
    return { factoryName, entryName, exitName };
}

Vst3ModuleInfo Vst3ModuleInfo::read (const juce::File& binary)
{
    Vst3ModuleInfo info;
    juce::DynamicLibrary library;

    if (! library.open (binary.getFullPathName()))
    {
        info.error = "cannot load " + binary.getFullPathName();
        return info;
    }

    for (const auto& name : platformEntryPoints())
        if (library.getFunction (name) != nullptr)
            info.entryPoints.add (name);

    const auto enter = findFunction<EntryFunction> (library, entryName);
    const auto leave = findFunction<ExitFunction> (library, exitName);
    const auto getFactory = findFunction<FactoryFunction> (library, factoryName);

    if (enter == nullptr || leave == nullptr || getFactory == nullptr)
    {
        info.error = "the module lacks an entry point";
        return info;
    }

   #if JUCE_WINDOWS
    const auto entered = enter();
   #else
    // Outside Windows the entry function receives the library's native handle.
    const auto entered = enter (library.getNativeHandle());
   #endif

    if (! entered)
    {
        info.error = juce::String (entryName) + " failed";
        // Returns without calling the exit function, because the module was never entered.
        return info;
    }

    if (auto* factory = getFactory())
    {
        readFactory (*factory, info);
        // Released before leave, so the module is not exited while this reference to its factory
        // is still held.
        factory->release();
    }
    else
    {
        info.error = "the module gives no factory";
    }

    // The exit function runs even after a factory error, but its own failure is reported only when
    // nothing failed earlier.
    if (! leave() && info.error.isEmpty())
        info.error = juce::String (exitName) + " failed";

    return info;
}
