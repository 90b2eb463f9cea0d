#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The resize corner at the editor's lower right: a translucent triangle that lights up
// while the pointer is over it. The editor listens to its mouse events and does the
// resizing; a press anywhere on the square starts it.
class CornerHandleVl : public juce::Component
{
public:
    CornerHandleVl();

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isHovered = false;
    juce::Colour handleColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CornerHandleVl)
};
