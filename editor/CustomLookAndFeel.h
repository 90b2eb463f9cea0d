#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look and feel: the palette's colours and the embedded SemiBold face as
// the default sans-serif typeface. The plug-in's own controls paint themselves; only
// the framework's text buttons (e.g. an alert box's OK) use drawButtonBackground.
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
