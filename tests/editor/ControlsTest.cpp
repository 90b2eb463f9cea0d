/*
 * Exercises the editor's buttons and knobs by building each control through the fixture's make,
 * which attaches the shared CustomLookAndFeel and places the control at the origin. Each check
 * sets the control's state, calls its mouse handlers or framework button states by hand, renders
 * it over a flat colour with renderOver and inspects chosen pixels. Expected colours are worked
 * out with overlaidWith, so translucent fills are compared after compositing, and most checks
 * allow a channelDistance of one or two. Most tests walk a table of cases under SCOPED_TRACE and
 * make fresh controls in each pass, so hover, toggle and colour settings do not carry into the
 * next case.
 */
#include "RenderSupport.h"

#include "editor/CustomLookAndFeel.h"
#include "editor/FlatButton.h"
#include "editor/FlatToggleButton.h"
#include "editor/Palette.h"
#include "editor/RotaryKnobSmall.h"
#include "editor/RotaryKnobVl.h"
#include "editor/StereoButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using renderSupport::brightness;
using renderSupport::channelDistance;
using renderSupport::mouseEventOn;
using renderSupport::renderOver;

namespace
{
    // Panel colour behind every button render; expected fills are compared as panel.overlaidWith
    // (fill), because a fill may be translucent.
    const juce::Colour panel { 220, 222, 224 };

    // Editor-like colours set on the buttons themselves.
    const juce::Colour ownOnColour { 53, 126, 194 };
    // At alpha 0.3 this colour is only visible composited over what lies beneath, which is why the
    // cases compare against the panel overlaid with it.
    const juce::Colour ownOffColour = juce::Colour (198, 64, 66).withAlpha (0.3f);

    // Counts the differing pixels of two images of the same size.
    int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        // Only a's size bounds the loops, so b must be at least as large as a; a result of 0 means
        // the two renders match pixel for pixel, which the capitals test depends on.
        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return count;
    }

    // Returns the first pixel, in row order, of the highest brightness; a later pixel of equal
    // brightness does not replace it because the comparison is strict. The search starts from a
    // default-constructed Colour, which is returned if no pixel is brighter.
    juce::Colour brightestPixel (const juce::Image& image)
    {
        juce::Colour best;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (brightness (image.getPixelAt (x, y)) > brightness (best))
                    best = image.getPixelAt (x, y);

        return best;
    }

    // One slot per control type; each case assigns a fresh control to the slot it needs, which
    // destroys the one made for the previous case.
    class ControlsTest : public ::testing::Test
    {
    protected:
        // Each control gets the look and feel and is visible, as in the editor.
        template <typename Control>
        std::unique_ptr<Control> make (int width, int height)
        {
            auto control = std::make_unique<Control>();
            // The look and feel is not owned by the control, so every control made here must be
            // gone before the fixture's member is.
            control->setLookAndFeel (&lookAndFeel);
            // At the origin, so pixel coordinates in the rendered image equal the control's own
            // coordinates.
            control->setBounds (0, 0, width, height);
            control->setVisible (true);
            return control;
        }

        // Declared first, so that it outlives every control that uses it.
        CustomLookAndFeel lookAndFeel;
        std::unique_ptr<FlatButton> flat;
        std::unique_ptr<FlatToggleButton> toggle;
        std::unique_ptr<StereoButton> stereo;
        std::unique_ptr<RotaryKnobVl> large;
        std::unique_ptr<RotaryKnobSmall> small;
    };
}

//==============================================================================
TEST_F (ControlsTest, FlatButtonsFillWithTheColourOfTheirStateAndBrightenWhileHovered)
{
    // Selects which of the two buttons made in each pass is configured and rendered.
    enum class Kind { push, toggle };
    // entered and enteredThenLeft go through the mouse handlers; frameworkOver and frameworkDown
    // only set the juce::Button state. The cases expect the framework states to leave the fill
    // unbrightened, so only the handler calls count as hovering.
    enum class Mouse { away, entered, enteredThenLeft, frameworkOver, frameworkDown };

    struct Case
    {
        const char* name;
        Kind kind;
        bool on;
        bool ownColours;
        Mouse mouse;
        juce::Colour expectedFill;
    };

    // Look-and-feel fills are paletteDark at alpha 0.7 for a push button or a toggle that is on,
    // and 0.55 for a toggle that is off. Own colours replace these, and a push button uses the on
    // colour even though its toggle state is false. Hover brightens the expected fill by 0.15.
    const Case cases[] = {
        { "push, look and feel",           Kind::push,   false, false, Mouse::away,            paletteDark.withAlpha (0.7f) },
        { "push, look and feel, hovered",  Kind::push,   false, false, Mouse::entered,         paletteDark.withAlpha (0.7f).brighter (0.15f) },
        { "push, own colour",              Kind::push,   false, true,  Mouse::away,            ownOnColour },
        { "push, own colour, hovered",     Kind::push,   false, true,  Mouse::entered,         ownOnColour.brighter (0.15f) },
        { "push, hover ended",             Kind::push,   false, true,  Mouse::enteredThenLeft, ownOnColour },
        { "push, framework down state",    Kind::push,   false, true,  Mouse::frameworkDown,   ownOnColour },
        { "toggle off, look and feel",     Kind::toggle, false, false, Mouse::away,            paletteDark.withAlpha (0.55f) },
        { "toggle on, look and feel",      Kind::toggle, true,  false, Mouse::away,            paletteDark.withAlpha (0.7f) },
        { "toggle off, own colour",        Kind::toggle, false, true,  Mouse::away,            ownOffColour },
        { "toggle on, own colour",         Kind::toggle, true,  true,  Mouse::away,            ownOnColour },
        { "toggle off, hovered",           Kind::toggle, false, true,  Mouse::entered,         ownOffColour.brighter (0.15f) },
        { "toggle on, hovered",            Kind::toggle, true,  true,  Mouse::entered,         ownOnColour.brighter (0.15f) },
        { "toggle on, framework over",     Kind::toggle, true,  true,  Mouse::frameworkOver,   ownOnColour },
        { "toggle off, framework down",    Kind::toggle, false, true,  Mouse::frameworkDown,   ownOffColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Both buttons are remade in every pass so no hover or toggle state survives from the
        // previous case.
        flat = make<FlatButton> (140, 38);
        toggle = make<FlatToggleButton> (140, 38);
        // The cast gives both branches of the conditional the common type juce::Button&.
        juce::Button& button = c.kind == Kind::push ? static_cast<juce::Button&> (*flat) : *toggle;
        button.setButtonText ("Target");
        // dontSendNotification sets the state without notifying listeners.
        button.setToggleState (c.on, juce::dontSendNotification);

        if (c.ownColours)
        {
            // Colours set on the button itself take precedence over the look and feel's for these
            // ids.
            button.setColour (flatButtonOnColourId, ownOnColour);
            button.setColour (flatButtonOffColourId, ownOffColour);
        }

        const auto event = mouseEventOn (button);
        juce::Component& mouseTarget = button;   // the handlers are public as a Component's

        // Mouse handling happens before rendering, so the render shows the state left by the last
        // call; enteredThenLeft is expected to look exactly like away.
        switch (c.mouse)
        {
            case Mouse::away:            break;
            case Mouse::entered:         mouseTarget.mouseEnter (event); break;
            case Mouse::enteredThenLeft: mouseTarget.mouseEnter (event); mouseTarget.mouseExit (event); break;
            case Mouse::frameworkOver:   button.setState (juce::Button::buttonOver); break;
            case Mouse::frameworkDown:   button.setState (juce::Button::buttonDown); break;
        }

        const auto image = renderOver (button, panel);

        // Above the text, inside the rounded fill; outside the fill's 1-pixel inset.
        EXPECT_LE (channelDistance (image.getPixelAt (70, 3), panel.overlaidWith (c.expectedFill)), 2)
            << "got " << ::testing::PrintToString (image.getPixelAt (70, 3));
        EXPECT_EQ (image.getPixelAt (70, 0), panel);
    }
}

TEST_F (ControlsTest, FlatButtonsShowTheirTextsInCapitals)
{
    // setUp configures one or both buttons, useToggle picks the one rendered, and sameAsText is
    // the text a push button must show verbatim to draw the same picture.
    struct Case
    {
        const char* name;
        std::function<void (FlatButton&, FlatToggleButton&)> setUp;
        bool useToggle;
        juce::String sameAsText;
    };

    // The expected texts show that characters without case, such as "<", ">" and spaces, pass
    // through unchanged, and that a toggle's own offText and onText replace the default OFF and
    // ON.
    const Case cases[] = {
        { "push text",          [] (FlatButton& b, FlatToggleButton&) { b.setButtonText ("< swap >"); }, false, "< SWAP >" },
        { "toggle default off", [] (FlatButton&, FlatToggleButton&) {},                                   true,  "OFF" },
        { "toggle default on",  [] (FlatButton&, FlatToggleButton& t) { t.setToggleState (true, juce::dontSendNotification); },
                                                                                                          true,  "ON" },
        { "toggle own off",     [] (FlatButton&, FlatToggleButton& t) { t.offText = "Spectrum"; },        true,  "SPECTRUM" },
        { "toggle own on",      [] (FlatButton&, FlatToggleButton& t) { t.onText = "<rec>"; t.setToggleState (true, juce::dontSendNotification); },
                                                                                                          true,  "<REC>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        flat = make<FlatButton> (140, 38);
        toggle = make<FlatToggleButton> (140, 38);
        c.setUp (*flat, *toggle);
        const auto shown = c.useToggle ? renderOver (*toggle, panel) : renderOver (*flat, panel);

        // A push button showing the expected text verbatim draws the same picture.
        auto reference = make<FlatButton> (140, 38);
        // The reference gets the fill the shown button should have: the look and feel's off colour
        // for a toggle that is off, otherwise its on colour. A push button fills with its on
        // colour, and no case sets own colours.
        reference->setColour (flatButtonOnColourId, (c.useToggle && ! toggle->getToggleState())
                                                        ? lookAndFeel.findColour (flatButtonOffColourId)
                                                        : lookAndFeel.findColour (flatButtonOnColourId));
        reference->setButtonText (c.sameAsText);
        EXPECT_EQ (countDifferentPixels (shown, renderOver (*reference, panel)), 0);

        // The equality above would also hold for two renders without any text; adding one letter
        // must change the picture, so the match really came from identical texts.
        reference->setButtonText (c.sameAsText + "X");
        EXPECT_GT (countDifferentPixels (shown, renderOver (*reference, panel)), 0) << "the text is not drawn";
    }
}

TEST_F (ControlsTest, HoverBrightensTheTextOfAFlatButton)
{
    // A mid-grey text on a black fill: the brightest pixel is a fully covered text pixel.
    const struct { bool hovered; int expectedBrightest; } cases[] = {
        { false, 128 },
        { true,  157 },   // 255 - (255 - 128) / 1.3
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hovered ? "hovered" : "not hovered");

        flat = make<FlatButton> (140, 38);
        flat->setButtonText ("TEXT");
        // A black fill rendered over black leaves the text as the only non-black pixels, so
        // brightestPixel finds the text colour.
        flat->setColour (flatButtonOnColourId, juce::Colours::black);
        flat->setColour (flatButtonTextColourId, juce::Colour (128, 128, 128));

        // Hover is entered through the handler, as in the first test, not through a framework
        // button state.
        if (c.hovered)
            flat->mouseEnter (mouseEventOn (*flat));

        // Tolerance 1 covers rounding in the brightening.
        EXPECT_NEAR (brightness (brightestPixel (renderOver (*flat, juce::Colours::black))), c.expectedBrightest, 1);
    }
}

TEST_F (ControlsTest, ARightClickNeverClicksAFlatButtonButTogglesTheStereoButton)
{
    enum class Kind { push, toggle, stereoSwitch };

    struct Case
    {
        const char* name;
        Kind kind;
        juce::ModifierKeys::Flags mouseButton;
        int expectedClicks;
        bool expectedOn;
    };

    // With the right button the push and toggle buttons neither click nor change state, while the
    // stereo button clicks and switches on with either button.
    const Case cases[] = {
        { "push, left",    Kind::push,         juce::ModifierKeys::leftButtonModifier,  1, false },
        { "push, right",   Kind::push,         juce::ModifierKeys::rightButtonModifier, 0, false },
        { "toggle, left",  Kind::toggle,       juce::ModifierKeys::leftButtonModifier,  1, true },
        { "toggle, right", Kind::toggle,       juce::ModifierKeys::rightButtonModifier, 0, false },
        { "stereo, left",  Kind::stereoSwitch, juce::ModifierKeys::leftButtonModifier,  1, true },
        { "stereo, right", Kind::stereoSwitch, juce::ModifierKeys::rightButtonModifier, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        flat = make<FlatButton> (140, 38);
        toggle = make<FlatToggleButton> (140, 38);
        // All three are made in each pass even though only one is clicked.
        stereo = make<StereoButton> (60, 40);

        // Nested conditional with casts, so all three branches have the type juce::Button&.
        juce::Button& button = c.kind == Kind::push     ? static_cast<juce::Button&> (*flat)
                               : c.kind == Kind::toggle ? static_cast<juce::Button&> (*toggle)
                                                        : *stereo;
        int clicks = 0;
        // Counts clicks during this pass only; expectedClicks is 0 or 1.
        button.onClick = [&clicks] { ++clicks; };

        // The modifier flags carry which mouse button is pressed, so the same sequence below
        // stands for a left or a right click.
        const auto event = mouseEventOn (button, juce::ModifierKeys (c.mouseButton));
        juce::Component& mouseTarget = button;
        // A full enter, down and up sequence, so the click has completed whether a button acts on
        // press or on release.
        mouseTarget.mouseEnter (event);
        mouseTarget.mouseDown (event);
        mouseTarget.mouseUp (event);

        EXPECT_EQ (clicks, c.expectedClicks);
        // A left click also switches the toggle and stereo buttons on, while the push button stays
        // off.
        EXPECT_EQ (button.getToggleState(), c.expectedOn);
    }
}

TEST_F (ControlsTest, StereoButtonWashesTheIconOutOnlyWhileOff)
{
    // Light grey at alpha 0.6 over the panel: the colour every sampled point must show while the
    // button is off.
    const auto wash = panel.overlaidWith (juce::Colour (240, 240, 240).withAlpha (0.6f));

    for (const auto on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");

        stereo = make<StereoButton> (60, 40);
        stereo->setToggleState (on, juce::dontSendNotification);
        const auto image = renderOver (*stereo, panel);

        // The four corners and the centre: while off all five show the wash, so it covers the
        // whole bounds; while on all five show the bare panel.
        for (const auto point : { juce::Point<int> (0, 0), { 59, 39 }, { 30, 20 }, { 0, 39 }, { 59, 0 } })
            EXPECT_LE (channelDistance (image.getPixelAt (point.x, point.y), on ? panel : wash), 1)
                << "at " << point.toString();
    }

    // Checked once, on the last button the loop made, which is switched on.
    EXPECT_TRUE (stereo->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

//==============================================================================
TEST_F (ControlsTest, KnobsAreVerticalDragSlidersOverZeroToOneWithoutTextBox)
{
    large = make<RotaryKnobVl> (60, 70);
    small = make<RotaryKnobSmall> (38, 38);

    // Casting both to juce::Slider* lets one initializer list hold the two knob types.
    for (juce::Slider* knob : { static_cast<juce::Slider*> (large.get()), static_cast<juce::Slider*> (small.get()) })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (knob->getMinimum(), 0.0);
        EXPECT_EQ (knob->getMaximum(), 1.0);
        // An interval of 0 means the value is not snapped to steps.
        EXPECT_EQ (knob->getInterval(), 0.0);
    }

    // Default thicknesses; the drawing tests below set both to 2 so that their pixel geometry is
    // the same.
    EXPECT_EQ (large->lineThickness, 4.0);
    EXPECT_EQ (small->lineThickness, 3.0);
}

TEST_F (ControlsTest, LargeKnobSetsItsDragSensitivityFromItsHeight)
{
    // Expected values are twice the height with a floor of 100: height 70 gives 140 and 51 gives
    // 102, while 50 and 30 both give 100.
    const struct { int height; int expected; } cases[] = {
        { 70, 140 }, { 80, 160 }, { 51, 102 }, { 50, 100 }, { 30, 100 },
    };

    large = make<RotaryKnobVl> (60, 70);

    for (const auto& c : cases)
    {
        // The same knob is resized in every pass, so the sensitivity has to follow later size
        // changes, not only the one made by make.
        large->setSize (60, c.height);
        EXPECT_EQ (large->getMouseDragSensitivity(), c.expected) << "height " << c.height;
    }
}

TEST_F (ControlsTest, KnobPointersPointAlongTheirSweep)
{
    // With thickness 2 the pointer sweeps +-0.74333 pi from 12 o'clock (clockwise positive).
    // Large knob 60 wide: pointer from radius 18.98 to 2 around (30, 30); small knob
    // 38 wide: from radius 17.98 to 7 around (19, 19). Sampled at radius 10 and 11.
    struct Case
    {
        bool useLarge;
        double position;
        double turnsOfPi;
    };

    // The angle is linear in the position: 0.25 lies halfway between the start at -0.743333 pi and
    // 12 o'clock, at -0.371667 pi, and 0.75 lies halfway on the other side.
    const Case cases[] = {
        { true,  0.0,  -0.743333 }, { true,  0.25, -0.371667 }, { true,  0.5, 0.0 }, { true,  1.0, 0.743333 },
        { false, 0.0,  -0.743333 }, { false, 0.75,  0.371667 }, { false, 0.5, 0.0 }, { false, 1.0, 0.743333 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << (c.useLarge ? "large" : "small") << " knob at p = " << c.position);

        // Both knobs are made each pass so the thickness change below applies to fresh controls.
        large = make<RotaryKnobVl> (60, 70);
        small = make<RotaryKnobSmall> (38, 38);
        large->lineThickness = 2.0;
        small->lineThickness = 2.0;

        juce::Slider& knob = c.useLarge ? static_cast<juce::Slider&> (*large) : *small;
        knob.setValue (c.position, juce::dontSendNotification);

        const auto background = juce::Colour (200, 200, 200);
        const auto image = renderOver (knob, background);
        const auto centre = c.useLarge ? 30.0 : 19.0;
        // Radii 10 and 11 lie inside each pointer's span (2 to 18.98 and 7 to 17.98), away from
        // both ends.
        const auto radius = c.useLarge ? 10.0 : 11.0;
        const auto angle = c.turnsOfPi * juce::MathConstants<double>::pi;

        // Turns a clockwise angle from 12 o'clock into a pixel at the chosen radius; y is the
        // centre minus the cosine because image rows grow downwards. For the large knob at angle 0
        // this is pixel (30, 20).
        const auto pixelAt = [&] (double direction)
        {
            return image.getPixelAt ((int) std::floor (centre + radius * std::sin (direction)),
                                     (int) std::floor (centre - radius * std::cos (direction)));
        };

        // Brightness under 130 on a background of 200 means the dark pointer covers the pixel.
        EXPECT_LT (brightness (pixelAt (angle)), 130) << "no pointer along its direction";
        // Half a turn away must be untouched background, so the pointer does not reach through the
        // centre to that radius.
        EXPECT_EQ (pixelAt (angle + juce::MathConstants<double>::pi), background) << "something opposite the pointer";
    }
}

TEST_F (ControlsTest, KnobPointersEndWhereTheirLengthSays)
{
    // Pointing straight up, 2 wide around the centre column: the large knob's pointer
    // ends at y = 28, the small knob's at 12. The last pixel row is fully covered.
    const struct { bool useLarge; int column; int lastRow; float alpha; } cases[] = {
        { true,  30, 27, 0.7f },
        { false, 19, 11, 0.5f },
    };

    // lastRow is the row above where the pointer ends: 30 - 2 = 28 for the large knob and 19 - 7 =
    // 12 for the small one, each centre minus its inner radius. alpha is the pointer's expected
    // opacity over white.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.useLarge ? "large" : "small");

        large = make<RotaryKnobVl> (60, 70);
        small = make<RotaryKnobSmall> (38, 38);
        large->lineThickness = 2.0;
        small->lineThickness = 2.0;

        juce::Slider& knob = c.useLarge ? static_cast<juce::Slider&> (*large) : *small;
        // Position 0.5 points the pointer straight up, at angle 0.
        knob.setValue (0.5, juce::dontSendNotification);

        const auto image = renderOver (knob, juce::Colours::white);
        const auto pointer = juce::Colours::white.overlaidWith (juce::Colours::black.withAlpha (c.alpha));
        EXPECT_LE (channelDistance (image.getPixelAt (c.column, c.lastRow), pointer), 2);
        // The row below the last must be pure white, so the pointer stops exactly there.
        EXPECT_EQ (image.getPixelAt (c.column, c.lastRow + 1), juce::Colours::white);
    }
}

TEST_F (ControlsTest, LargeKnobDrawsTrackValueArcsAndBodyInTheirHoverColours)
{
    // Thickness 2, 60 wide: arcs on radius 28 (pixels (2, 30) at 9 o'clock, (57, 29) at
    // 3 o'clock), body ring on radius 20 (pixel (10, 29)).
    const auto background = juce::Colour (200, 200, 200);
    // Track, value and body colours as the render should show them before hover brightening.
    const auto trackColour = juce::Colour (97, 153, 171).withAlpha (0.22f);
    const auto valueColour = juce::Colour (103, 163, 206);
    const auto bodyColour = juce::Colours::black.withAlpha (0.7f);

    enum Arc { track, value };

    struct Case
    {
        double position;
        bool hovered;
        Arc left, right;
    };

    // The sweep is plus or minus 0.743333 pi, so 3 o'clock (+0.5 pi) is reached at position 0.5 +
    // 0.5 / 1.486667 = 0.836 and 9 o'clock at 0.164. Thus 0.5 lights only the left value arc, 0.8
    // stops short of 3 o'clock and 0.9 passes it.
    const Case cases[] = {
        { 0.0, false, track, track }, { 0.5, false, value, track }, { 1.0, false, value, value },
        { 0.0, true,  track, track }, { 0.5, true,  value, track }, { 1.0, true,  value, value },
        { 0.9, false, value, value }, { 0.8, true,  value, track },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "p = " << c.position << (c.hovered ? ", hovered" : ""));

        large = make<RotaryKnobVl> (60, 70);
        large->lineThickness = 2.0;
        large->setValue (c.position, juce::dontSendNotification);

        if (c.hovered)
            large->mouseEnter (mouseEventOn (*large));

        // Hover brightens the arcs by 0.1 and, below, the body by 0.3.
        const auto expected = [&] (Arc arc)
        {
            const auto colour = arc == track ? trackColour : valueColour;
            return background.overlaidWith (c.hovered ? colour.brighter (0.1f) : colour);
        };

        const auto image = renderOver (*large, background);
        const auto body = background.overlaidWith (c.hovered ? bodyColour.brighter (0.3f) : bodyColour);

        EXPECT_LE (channelDistance (image.getPixelAt (2, 30), expected (c.left)), 2) << "9 o'clock";
        EXPECT_LE (channelDistance (image.getPixelAt (57, 29), expected (c.right)), 2) << "3 o'clock";
        EXPECT_LE (channelDistance (image.getPixelAt (10, 29), body), 2) << "body ring";
    }
}

TEST_F (ControlsTest, SmallKnobDrawsAWholeRingInItsHoverColour)
{
    // Thickness 2, 38 wide: the ring lies on radius 17 around (19, 19).
    const auto background = juce::Colour (200, 200, 200);
    const auto colour = juce::Colours::black.withAlpha (0.5f);

    for (const auto hovered : { false, true })
    {
        // The expected colour is the same at every position, from an empty to a full value, so the
        // ring must not depend on the value.
        for (const auto position : { 0.0, 0.3, 0.5, 1.0 })
        {
            SCOPED_TRACE (::testing::Message() << "p = " << position << (hovered ? ", hovered" : ""));

            small = make<RotaryKnobSmall> (38, 38);
            small->lineThickness = 2.0;
            small->setValue (position, juce::dontSendNotification);

            if (hovered)
                small->mouseEnter (mouseEventOn (*small));

            const auto image = renderOver (*small, background);
            // Hover brightens the ring by 0.3, as it does the large knob's body.
            const auto expected = background.overlaidWith (hovered ? colour.brighter (0.3f) : colour);

            // 9, 3 and 6 o'clock: the ring is closed whatever the value.
            for (const auto point : { juce::Point<int> (2, 18), { 35, 18 }, { 18, 35 } })
                EXPECT_LE (channelDistance (image.getPixelAt (point.x, point.y), expected), 2) << "at " << point.toString();
        }
    }
}
