#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The large rotary knob: a track arc and a value arc around a ring-shaped body with a
// pointer. It draws in the top square of its bounds (only the width counts).
class RotaryKnobVl : public juce::Slider
{
public:
    RotaryKnobVl();

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isHovered = false;
    bool drawArcs = true;
    double lineThickness = 4.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnobVl)
};
