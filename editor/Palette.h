#pragma once

#include <juce_graphics/juce_graphics.h>

// The plug-in's four colours, shared by the look and feel, the controls and the editor.
inline const juce::Colour paletteDark { 23, 29, 31 };
inline const juce::Colour paletteLight { 240, 240, 240 };
inline const juce::Colour paletteSliderBackground = juce::Colour (46, 73, 92).withAlpha (0.66f);
inline const juce::Colour paletteAccent { 103, 163, 206 };

// Colour ids of the plug-in's own. A flat button takes each from itself when the editor
// set one there, else from CustomLookAndFeel.
enum FlatButtonColourIds
{
    flatButtonOnColourId   = 0x200001,   // fill of a FlatButton, and of a FlatToggleButton that is on
    flatButtonOffColourId  = 0x200002,   // fill of a FlatToggleButton that is off
    flatButtonTextColourId = 0x200003    // text of both
};
