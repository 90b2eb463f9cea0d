#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small rotary knob of the two spectrum gains: a ring with a pointer.
class RotaryKnobSmall : public juce::Slider
{
public:
    RotaryKnobSmall();

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool isHovered = false;
    double lineThickness = 3.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnobSmall)
};
