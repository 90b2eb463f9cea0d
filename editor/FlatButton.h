#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A push button drawn as a filled rounded rectangle with its text in capitals.
// A right click does not click it.
class FlatButton : public juce::Button
{
public:
    FlatButton();

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool isHovered = false;
    int cornerSize = 19;
    int fontHeight = 26;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatButton)
};
