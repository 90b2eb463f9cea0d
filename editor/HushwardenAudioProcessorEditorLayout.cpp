// The editor's layout, painting and mouse handling: every child keeps its rectangle of
// the 1400 by 760 design space and is drawn through one scale of width / 1400.

#include "editor/EditorGeometry.h"
#include "editor/EmbeddedFonts.h"
#include "editor/HushwardenAudioProcessorEditor.h"
#include "processor/PluginSettings.h"

const juce::String HushwardenAudioProcessorEditor::productPageAddress { "https://www.velmora.audio/products/tonegraft" };

// Recomputed from the current width on every call, so after a drag-resize the next layout, font
// size and title-zone test all use the new scale.
float HushwardenAudioProcessorEditor::getScale() const
{
    return EditorGeometry::scaleForWidth (getWidth());
}

// The child keeps its bounds in design units and the transform alone maps them to pixels, so one
// rectangle serves every editor width.
void HushwardenAudioProcessorEditor::applyScale (juce::Component& child)
{
    child.setTransform (juce::AffineTransform::scale (getScale()));
}

void HushwardenAudioProcessorEditor::resized()
{
    // Holds a reference, so the table below places the editor's own members and copies none of
    // them.
    struct Placement
    {
        juce::Component& child;
        juce::Rectangle<int> bounds;
    };

    // Each rectangle is x, y, width, height in the design space; e.g. at an editor width of 700
    // the scale is 0.5 and the plot's 954 by 598 shows as 477 by 299 at 16, 65.
    const Placement layout[] = {
        { frequencyPlot,           { 32, 130, 954, 598 } },
        { targetButton,            { 32, 74, 140, 38 } },
        { clearTargetButton,       { 180, 74, 38, 38 } },
        { targetGainKnob,          { 226, 74, 38, 38 } },
        { valueLabels[6],          { 272, 74, 100, 38 } },
        { swapButton,              { 439, 74, 140, 38 } },
        { valueLabels[7],          { 646, 74, 100, 38 } },
        { sourceGainKnob,          { 754, 74, 38, 38 } },
        { clearSourceButton,       { 800, 74, 38, 38 } },
        { sourceButton,            { 846, 74, 140, 38 } },
        { viewModeButton,          { 1072, 74, 140, 38 } },
        { exportButton,            { 1228, 74, 140, 38 } },
        { stereoButton,            { 0, 0, 60, 40 } },
        { sampleRateLabel,         { 60, 0, 200, 40 } },
        { knobs[0],                { 1020, 139, 60, 70 } },
        { knobs[1],                { 1110, 139, 60, 70 } },
        { knobs[2],                { 1200, 139, 60, 70 } },
        { knobs[3],                { 1290, 139, 60, 70 } },
        { knobs[4],                { 1020, 249, 60, 70 } },
        { knobs[5],                { 1110, 249, 60, 70 } },
        { valueLabels[0],          { 1004, 214, 90, 26 } },
        { valueLabels[1],          { 1094, 214, 90, 26 } },
        { valueLabels[2],          { 1184, 214, 90, 26 } },
        { valueLabels[3],          { 1274, 214, 90, 26 } },
        { valueLabels[4],          { 1004, 324, 90, 26 } },
        { valueLabels[5],          { 1094, 324, 90, 26 } },
        { outputLevelButton,       { 1204, 259, 140, 38 } },
        { clippingLabel,           { 1204, 325, 140, 38 } },
        { liveFftButton,           { 1085, 460, 200, 54 } },
        { sampleRateMismatchLabel, { 1085, 515, 200, 38 } },
        { auditionButton,          { 1085, 550, 200, 54 } },
    };

    // resized runs on every size change, so each child gets its design rectangle again together
    // with the scale of the new width.
    for (const auto& placement : layout)
    {
        placement.child.setBounds (placement.bounds);
        applyScale (placement.child);
    }

    // The handle is placed in real pixels, so that it stays at the very corner.
    const auto side = EditorGeometry::cornerHandleSide (getWidth());
    cornerHandle.setBounds (getWidth() - side, getHeight() - side, side, side);
}

void HushwardenAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Stretches the whole image to the editor's current size, whatever the image's own pixel size;
    // false draws the image's own colours rather than filling its alpha with the brush.
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(),
                 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight(), false);

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    // The font follows the same scale as the children, e.g. 22 units become 11 points at width
    // 700.
    g.setFont (EmbeddedFonts::regular (getScale() * 22.0f));
    g.drawText ("v" + juce::String (JucePlugin_VersionString), EditorGeometry::versionTextBox (getWidth()),
                juce::Justification::centredRight, false);
}

//==============================================================================
void HushwardenAudioProcessorEditor::mouseMove (const juce::MouseEvent& event)
{
    // The editor also hears the events of children it listens to; only moves over its own surface
    // change the cursor.
    if (event.eventComponent != this)
        return;

    setMouseCursor (EditorGeometry::isInTitleZone (event.getPosition(), getScale())
                        ? juce::MouseCursor::PointingHandCursor
                        : juce::MouseCursor::NormalCursor);
}

void HushwardenAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // eventComponent is a single pointer, so at most one of the branches below matches any one
    // event.
    const auto isRight = event.mods.isRightButtonDown();

    // A right-click on TARGET or SOURCE opens that side's load and save menu.
    if (event.eventComponent == &targetButton && isRight)
        showSpectrumMenu (false);

    if (event.eventComponent == &sourceButton && isRight)
        showSpectrumMenu (true);

    // Any button on the handle starts a resize, and the width at this moment is the base that
    // mouseDrag adds the pointer's travel to.
    if (event.eventComponent == &cornerHandle)
    {
        isResizing = true;
        resizeStartWidth = getWidth();
    }

    // Only a left-click on the editor itself inside the title zone opens the product page in the
    // browser.
    if (event.eventComponent == this && event.mods.isLeftButtonDown()
        && EditorGeometry::isInTitleZone (event.getPosition(), getScale()))
        openProductPage (juce::URL (productPageAddress));
}

void HushwardenAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    // Drags that did not start on the corner handle leave the size alone.
    if (! isResizing)
        return;

    // The handle moves with the corner; the distances are the pointer's on the screen.
    const auto width = EditorGeometry::draggedWidth (resizeStartWidth, event.getDistanceFromDragStartX(),
                                                     event.getDistanceFromDragStartY(), primaryUserArea());
    // The height is derived from the width, so the proportions of the design space are kept; the
    // repaint redraws the stretched background.
    setSize (width, EditorGeometry::heightForWidth (width));
    repaint();
}

void HushwardenAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    // The flags are reset before the check, so any mouseUp ends a resize; only a finished resize
    // writes the new width to the settings file.
    const auto wasResizing = isResizing;
    isResizing = false;
    resizeStartWidth = 0;

    if (! wasResizing)
        return;

    pluginSettings.pluginWidth = getWidth();
    pluginSettings.save();
}

std::optional<juce::Rectangle<int>> HushwardenAudioProcessorEditor::primaryUserArea()
{
    // With no primary display the drag gets no screen bound and receives nullopt.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    return std::nullopt;
}

void HushwardenAudioProcessorEditor::openProductPage (const juce::URL& address)
{
    address.launchInDefaultBrowser();
}
