/*
 * Shared set-up and pointer path of both rotary knobs: configure fixes the style and 0-to-1 range,
 * proportion reads the value back as 0 to 1.
 */
#include "editor/KnobGeometry.h"

void KnobGeometry::configure (juce::Slider& knob)
{
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 70, 25);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRange (0.0, 1.0, 0.0);
}

double KnobGeometry::proportion (const juce::Slider& knob)
{
    return (knob.getValue() - knob.getMinimum()) / (knob.getMaximum() - knob.getMinimum());
}

juce::Path KnobGeometry::pointer (double c, double x0, double x1, double t, double p)
{
    // Thicker lines narrow the sweep; e.g. t = 3 turns the line from -0.24 pi at p = 0 to 1.24 pi
    // at p = 1, and 0.5 pi at p = 0.5.
    const auto angle = ((1.5 - 2.0 * t / 300.0) * p - (0.25 - t / 300.0)) * juce::MathConstants<double>::pi;

    juce::Path path;
    path.addLineSegment ({ (float) x0, (float) c, (float) x1, (float) c }, (float) t);
    path.applyTransform (juce::AffineTransform::rotation ((float) angle, (float) c, (float) c));
    return path;
}
