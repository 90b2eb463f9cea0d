#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Open Sans faces compiled into the module. The regular face is made once and
// shared by every paint that needs it (buttons, labels, the version text); JUCE
// deletes it at shutdown together with its own singletons.
class EmbeddedFonts : private juce::DeletedAtShutdown
{
public:
    ~EmbeddedFonts() override;

    // Message thread only.
    static juce::Typeface::Ptr regularTypeface();
    static juce::Font regular (float height);

    // A new typeface each call: its one user keeps it for its own lifetime.
    static juce::Typeface::Ptr createSemiBoldTypeface();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EmbeddedFonts)

private:
    EmbeddedFonts();

    const juce::Typeface::Ptr regularFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedFonts)
};
