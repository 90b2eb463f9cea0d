#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What both rotary knobs share: their slider set-up and the pointer's geometry.
struct KnobGeometry
{
    // No text box, vertical drag, range 0 to 1.
    static void configure (juce::Slider& knob);

    // Position of the value in its range, 0 to 1.
    static double proportion (const juce::Slider& knob);

    // A pointer of thickness t from (x0, c) to (x1, c), that is at 9 o'clock, rotated
    // about (c, c) to position p: it sweeps a little inside plus and minus 0.75 pi
    // and points straight up at p = 0.5.
    static juce::Path pointer (double c, double x0, double x1, double t, double p);
};
