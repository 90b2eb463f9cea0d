/*
 * Draws a slider as a value arc and a track arc around a ring-shaped body with a pointer, brighter
 * while hovered; hover flags pass the events on to the slider, and resized ties the drag travel to
 * the height.
 */
#include "editor/RotaryKnobVl.h"

#include "editor/KnobGeometry.h"

RotaryKnobVl::RotaryKnobVl()
{
    KnobGeometry::configure (*this);
}

void RotaryKnobVl::mouseEnter (const juce::MouseEvent& event)
{
    isHovered = true;
    juce::Slider::mouseEnter (event);
}

void RotaryKnobVl::mouseExit (const juce::MouseEvent& event)
{
    isHovered = false;
    juce::Slider::mouseExit (event);
}

void RotaryKnobVl::paint (juce::Graphics& g)
{
    constexpr auto pi = juce::MathConstants<double>::pi;

    const auto w = getWidth();
    const auto t = lineThickness;
    const auto p = KnobGeometry::proportion (*this);

    const auto r = (double) (w / 2) - t / 2.0 - 1.0;
    // The body ring sits four line widths inside the arcs.
    const auto rIn = r - 4.0 * t;
    const auto c = w / 2.0;
    // Runs from -0.75 pi at p = 0 through 0, straight up, at p = 0.5 to 0.75 pi at p = 1, the same
    // end stops the two arcs use.
    const auto a = (1.5 * p - 0.75) * pi;
    const juce::PathStrokeType stroke ((float) t);

    if (drawArcs)
    {
        const auto arcLeft = (float) (c - r);
        const auto arcSize = (float) (2.0 * r);

        // Track: from the value to the end stop.
        juce::Path arc;
        arc.addArc (arcLeft, arcLeft, arcSize, arcSize, (float) a, (float) (0.75 * pi), true);
        const auto track = juce::Colour (97, 153, 171).withAlpha (0.22f);
        g.setColour (isHovered ? track.brighter (0.1f) : track);
        g.strokePath (arc, stroke);

        // Value: from the start stop to the value.
        arc.clear();
        arc.addArc (arcLeft, arcLeft, arcSize, arcSize, (float) (-0.75 * pi), (float) a, true);
        const juce::Colour value { 103, 163, 206 };
        g.setColour (isHovered ? value.brighter (0.1f) : value);
        g.strokePath (arc, stroke);
    }

    const auto body = juce::Colours::black.withAlpha (0.7f);
    g.setColour (isHovered ? body.brighter (0.3f) : body);

    juce::Path ring;
    ring.addEllipse ((float) (c - rIn), (float) (c - rIn), (float) (2.0 * rIn), (float) (2.0 * rIn));
    g.strokePath (ring, stroke);

    // The pointer starts just inside the body ring and reaches 18 units towards the centre.
    g.fillPath (KnobGeometry::pointer (c, c - rIn + t / 2.0 + t / 100.0, c - rIn + 18.0, t, p));
}

void RotaryKnobVl::resized()
{
    // Full travel takes twice the height in drag pixels, at least 100; e.g. the 70-unit height of
    // the layout gives 140.
    setMouseDragSensitivity (juce::jmax (2 * getHeight(), 100));
}
