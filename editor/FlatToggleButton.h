#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A two-state button drawn like FlatButton, with a fill and a text for each state.
// A left click toggles it; a right click does not.
class FlatToggleButton : public juce::ToggleButton
{
public:
    FlatToggleButton();

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool isHovered = false;
    juce::String offText { "Off" };
    juce::String onText { "On" };
    int cornerSize = 19;
    int fontHeight = 26;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatToggleButton)
};
