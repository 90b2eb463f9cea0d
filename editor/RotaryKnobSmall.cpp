/*
 * Draws a slider as a full ring with a pointer in dimmed black, brighter while hovered; mouseEnter
 * and mouseExit set the hover flag and still pass the event on to the slider.
 */
#include "editor/RotaryKnobSmall.h"

#include "editor/KnobGeometry.h"

RotaryKnobSmall::RotaryKnobSmall()
{
    KnobGeometry::configure (*this);
}

void RotaryKnobSmall::mouseEnter (const juce::MouseEvent& event)
{
    isHovered = true;
    juce::Slider::mouseEnter (event);
}

void RotaryKnobSmall::mouseExit (const juce::MouseEvent& event)
{
    isHovered = false;
    juce::Slider::mouseExit (event);
}

void RotaryKnobSmall::paint (juce::Graphics& g)
{
    constexpr auto pi = juce::MathConstants<double>::pi;

    const auto w = getWidth();
    const auto t = lineThickness;
    const auto p = KnobGeometry::proportion (*this);

    // The radius leaves half a stroke plus one pixel, so the ring stays inside the bounds.
    const auto r = (double) ((float) w * 0.5f) - t / 2.0 - 1.0;
    const auto c = w / 2.0;
    const auto a = (p - 0.5) * pi * 1.5;
    // e is the value angle one full turn away, so the second arc runs round the other side and
    // closes the ring; e.g. p = 0.25 gives a = -0.375 pi and e = 1.625 pi.
    const auto e = p < 0.5 ? a + 2.0 * pi : a - 2.0 * pi;
    const juce::PathStrokeType stroke ((float) t);

    const auto colour = juce::Colours::black.withAlpha (0.5f);
    g.setColour (isHovered ? colour.brighter (0.3f) : colour);

    g.fillPath (KnobGeometry::pointer (c, c - r - t / 2.0 + t / 100.0, c - r + 10.0, t, p));

    // Two arcs that meet at 12 o'clock and at the value make the whole ring.
    juce::Path ring;
    ring.addCentredArc ((float) c, (float) c, (float) r, (float) r, 0.0f, (float) a, 0.0f, true);
    g.strokePath (ring, stroke);
    ring.clear();
    ring.addCentredArc ((float) c, (float) c, (float) r, (float) r, 0.0f, 0.0f, (float) e, true);
    g.strokePath (ring, stroke);
}
