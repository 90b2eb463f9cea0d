// The editor window: its labels and their refresh, the plot timer, the host scale and
// the bindings of its controls to the parameters.

#include "EditorTestSupport.h"

#include "editor/EditorGeometry.h"
#include "processor/ParameterTable.h"

#include <cmath>

using namespace editorTest;

namespace
{
    constexpr int parameterOfValueLabel[] = { 0, 1, 2, 3, 4, 5, ParameterIndex::gainTarget, ParameterIndex::gainSource };

    // Counts the plot's repaint requests and paints, and passes both on as they came.
    class PlotWatch : public juce::CachedComponentImage
    {
    public:
        explicit PlotWatch (juce::Component& plotToWatch) : plot (plotToWatch) {}

        void paint (juce::Graphics& g) override
        {
            ++paints;
            lastPaintArea = g.getClipBounds();
            plot.paintEntireComponent (g, false);
        }

        bool invalidateAll() override { ++requests; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++requests; return true; }
        void releaseResources() override {}

        int requests = 0;
        int paints = 0;
        juce::Rectangle<int> lastPaintArea;

    private:
        juce::Component& plot;
    };

    // Runs a callback when its parent's look and feel changes: the editor releases its
    // look and feel while it closes, after it has marked itself closing.
    class LookAndFeelProbe : public juce::Component
    {
    public:
        std::function<void()> onChange;

        void lookAndFeelChanged() override
        {
            if (onChange)
                onChange();
        }
    };

    void paintPlot (HushwardenAudioProcessorEditor& editor)
    {
        auto& plot = editor.frequencyPlot;
        juce::Image image (juce::Image::RGB, plot.getWidth(), plot.getHeight(), false);
        juce::Graphics g (image);
        plot.paintEntireComponent (g, false);
    }

    using EditorWindowTest = EditorFixture;
}

TEST_F (EditorWindowTest, ShowsDashesUntilTheFirstRefreshHasRunThenTheParameterTexts)
{
    processor.setParameterValue (ParameterIndex::smooth, 0.5f);
    processor.setParameterValue (ParameterIndex::gainSource, 0.75f);
    open();

    for (const auto& label : editor->valueLabels)
        EXPECT_EQ (label.getText(), "----");

    for (const auto* label : { &editor->clippingLabel, &editor->sampleRateMismatchLabel, &editor->sampleRateLabel })
        EXPECT_EQ (label->getText(), "");

    EXPECT_EQ (processor.textReads.load(), 0);

    runPendingMessages();

    for (size_t k = 0; k < editor->valueLabels.size(); ++k)
    {
        const auto index = parameterOfValueLabel[k];
        EXPECT_EQ (editor->valueLabels[k].getText(), parameterValueToText (processor.parameterValue (index), index))
            << "label " << k;
    }

    EXPECT_EQ (editor->valueLabels[0].getText(), parameterValueToText (0.5f, ParameterIndex::smooth));
}

TEST_F (EditorWindowTest, StatusLabelsShowClippingAndRateMismatchAndTheHostRate)
{
    const auto nearest1001 = 1.001f;   // 1.00100004673..., above the double 1.001

    struct Case
    {
        const char* name;
        float irPeak;
        int hostRate;
        int irRate;
        double frameworkRate;
        const char* clipping;
        const char* mismatch;
        const char* rate;
    };

    const Case cases[] = {
        { "peak 1.0, before the host set a rate", 1.0f, 48000, 48000, 0.0, "", "Samplerate Mismatch", "48.0KHz" },
        { "peak just above 1.001", nearest1001, 48000, 48000, 48000.0, "Clipping", "", "48.0KHz" },
        { "peak 1.001 in double is not above", std::nextafter (nearest1001, 0.0f), 48000, 48000, 48000.0, "", "", "48.0KHz" },
        { "44100 everywhere", 0.5f, 44100, 44100, 44100.0, "", "", "44.1KHz" },
        { "host 96000, IR 48000", 0.5f, 96000, 48000, 96000.0, "", "Samplerate Mismatch", "96.0KHz" },
    };

    open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        processor.matcher.irPeak = c.irPeak;
        processor.matcher.sampleRate = c.hostRate;
        processor.matcher.irSampleRate = c.irRate;
        processor.setRateAndBufferSizeDetails (c.frameworkRate, 512);

        editor->refreshLabelsAsync();
        runPendingMessages();

        EXPECT_EQ (editor->clippingLabel.getText(), c.clipping);
        EXPECT_EQ (editor->sampleRateMismatchLabel.getText(), c.mismatch);
        EXPECT_EQ (editor->sampleRateLabel.getText(), c.rate);
    }
}

TEST_F (EditorWindowTest, ARefreshThatArrivesAfterTheEditorClosedDoesNothing)
{
    // The constructor's own first refresh is still waiting as well.
    open();
    editor->refreshLabelsAsync();
    close();

    runPendingMessages();
    EXPECT_EQ (processor.textReads.load(), 0);

    // A new editor gets its own first refresh.
    open();
    runPendingMessages();
    EXPECT_EQ (processor.textReads.load(), 8);
}

TEST_F (EditorWindowTest, ARefreshRequestedWhileTheEditorClosesDoesNothing)
{
    open();
    runPendingMessages();
    const auto readsWhileOpen = processor.textReads.load();

    // A request made with the editor's address while it closes, as from a thread that
    // obtained the editor just before the host closed it.
    LookAndFeelProbe probe;
    int requestsWhileClosing = 0;
    auto* closing = editor.get();

    probe.onChange = [closing, &requestsWhileClosing]
    {
        if (closing->isClosing)
        {
            closing->refreshLabelsAsync();
            ++requestsWhileClosing;
        }
    };

    editor->addChildComponent (probe);
    close();
    runPendingMessages();

    EXPECT_GE (requestsWhileClosing, 1);
    EXPECT_EQ (processor.textReads.load(), readsWhileOpen);
}

TEST_F (EditorWindowTest, EveryParameterChangePostsItsOwnRefreshToTheActiveEditor)
{
    resetSettings (1400);
    auto* active = processor.createEditorIfNeeded();
    ASSERT_NE (dynamic_cast<HushwardenAudioProcessorEditor*> (active), nullptr);
    runPendingMessages();

    processor.textReads = 0;

    for (int i = 0; i < 10; ++i)
        processor.setParameterValue (ParameterIndex::amount, (float) i / 10.0f);

    runPendingMessages();
    EXPECT_EQ (processor.textReads.load(), 10 * 8);

    // The engine's update callback goes the same way.
    processor.matcher.onUpdate();
    runPendingMessages();
    EXPECT_EQ (processor.textReads.load(), 11 * 8);

    // As the host does: the processor lets go of the editor before it is destroyed.
    processor.editorBeingDeleted (active);
    delete active;

    processor.setParameterValue (ParameterIndex::amount, 0.5f);
    runPendingMessages();
    EXPECT_EQ (processor.textReads.load(), 11 * 8);
}

TEST_F (EditorWindowTest, TheTimerRepaintsThePlotOnlyUntilItHasDrawnTheEnginesLatestChange)
{
    open();
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 1000 / 30);

    auto* const watch = new PlotWatch (editor->frequencyPlot);
    editor->frequencyPlot.setCachedComponentImage (watch);

    const auto tick = [this, watch]
    {
        const auto before = watch->requests;
        editor->timerCallback();
        return watch->requests - before;
    };

    // Not drawn yet: every tick asks again.
    EXPECT_EQ (tick(), 1);
    EXPECT_EQ (tick(), 1);

    paintPlot (*editor);
    EXPECT_EQ (editor->frequencyPlot.lastVersion, processor.matcher.updateCounter.load());
    EXPECT_EQ (tick(), 0);
    EXPECT_EQ (tick(), 0);

    processor.matcher.updateCounter.fetch_add (1);
    EXPECT_EQ (tick(), 1);
    paintPlot (*editor);
    EXPECT_EQ (tick(), 0);
}

// With its worker running and nothing captured, the engine has nothing new to show: an
// open window's timer asks for no repaint, however long it runs.
TEST (EditorAtRest, TheTimerAsksForNoRepaintWhileAnEngineWithoutATargetRests)
{
    resetSettings (1400);
    HushwardenAudioProcessor processor;   // its worker thread runs
    TestEditor editor (processor);

    auto* const watch = new PlotWatch (editor.frequencyPlot);
    editor.frequencyPlot.setCachedComponentImage (watch);

    const auto& counter = processor.matcher.updateCounter;

    // The worker's first tick installs the pass-through filter; after that nothing changes.
    const auto settled = [&counter]
    {
        const auto before = counter.load();
        juce::Thread::sleep (250);
        return counter.load() == before;
    };

    auto rounds = 0;

    while (! settled())
        ASSERT_LT (++rounds, 40) << "the engine never came to rest";

    paintPlot (editor);
    const auto drawn = counter.load();
    watch->requests = 0;

    // A tick of the window's timer about every 33 ms, over some thirty worker ticks.
    for (int tick = 0; tick < 10; ++tick)
    {
        juce::Thread::sleep (33);
        editor.timerCallback();
    }

    EXPECT_EQ (watch->requests, 0);
    EXPECT_EQ (counter.load(), drawn);

    const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
    EXPECT_TRUE (processor.matcher.impulseResponse.empty());
}

TEST_F (EditorWindowTest, APaintOfPartOfThePlotLeavesTheTimerToRedrawAllOfIt)
{
    // Widths whose scale puts the plot's edges on whole pixels and between them.
    for (const auto width : { 365, 900, 1013, 1234, 1400 })
    {
        SCOPED_TRACE (::testing::Message() << width << " wide");
        open (width);
        DesktopMouse window (*editor);
        auto* const peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);

        auto& plot = editor->frequencyPlot;
        auto* const watch = new PlotWatch (plot);
        plot.setCachedComponentImage (watch);
        const auto& counter = processor.matcher.updateCounter;

        // What the windowing system paints, as it would on its next pass.
        const auto paintOnScreen = [peer, watch]
        {
            const auto before = watch->paints;
            return runMessageLoopUntil ([peer, watch, before]
            {
                peer->performAnyPendingRepaintsNow();
                return watch->paints > before;
            });
        };

        const auto tick = [this, watch]
        {
            const auto before = watch->requests;
            editor->timerCallback();
            return watch->requests - before;
        };

        // The window's first paints, until the windowing system asks for no more.
        const auto settle = [peer, watch]
        {
            for (int quietPasses = 0, lastPaints = -1; quietPasses < 10; juce::Thread::sleep (5))
            {
                runMessageLoopUntil ([] { return true; });
                runPendingMessages();
                peer->performAnyPendingRepaintsNow();
                quietPasses = watch->paints == lastPaints ? quietPasses + 1 : 0;
                lastPaints = watch->paints;
            }
        };

        editor->repaint();
        settle();
        ASSERT_TRUE (watch->lastPaintArea.contains (plot.getLocalBounds())) << watch->lastPaintArea.toString();
        EXPECT_EQ (plot.lastVersion, counter.load()) << "a whole paint on the screen brings the plot up to date";
        EXPECT_EQ (tick(), 0);

        // The engine changes; before the timer's next tick a small area of the plot is
        // painted, as when a box over it closes.
        processor.matcher.updateCounter.fetch_add (1);
        const auto plotArea = plot.getBoundsInParent();
        editor->repaint (plotArea.withSizeKeepingCentre (40, 30));
        ASSERT_TRUE (paintOnScreen());
        ASSERT_FALSE (watch->lastPaintArea.contains (plot.getLocalBounds())) << watch->lastPaintArea.toString();
        EXPECT_NE (plot.lastVersion, counter.load());

        EXPECT_EQ (tick(), 1);
        EXPECT_EQ (tick(), 1) << "asked again until the whole plot is painted";
        ASSERT_TRUE (paintOnScreen());
        EXPECT_TRUE (watch->lastPaintArea.contains (plot.getLocalBounds())) << watch->lastPaintArea.toString();
        EXPECT_EQ (plot.lastVersion, counter.load());
        EXPECT_EQ (tick(), 0);
        EXPECT_EQ (tick(), 0);
    }
}

TEST_F (EditorWindowTest, AHostScaleFactorNeverScalesTheWindow)
{
    open (900);

    for (const auto scale : { 1.5f, 2.0f, 0.5f })
    {
        editor->setScaleFactor (scale);
        EXPECT_TRUE (editor->getTransform().isIdentity()) << scale;
        EXPECT_EQ (editor->getWidth(), 900);
    }
}

TEST_F (EditorWindowTest, ControlsFollowTheirParametersAndKeepTheirDragSensitivity)
{
    open();

    struct Case
    {
        const char* name;
        int index;
        juce::Component* control;
    };

    const Case cases[] = {
        { "Smooth", ParameterIndex::smooth, &editor->knobs[0] },
        { "Lows", ParameterIndex::lows, &editor->knobs[1] },
        { "Highs", ParameterIndex::highs, &editor->knobs[2] },
        { "Amount", ParameterIndex::amount, &editor->knobs[3] },
        { "IrLength", ParameterIndex::irLength, &editor->knobs[4] },
        { "Samplerate", ParameterIndex::sampleRate, &editor->knobs[5] },
        { "GainTarget", ParameterIndex::gainTarget, &editor->targetGainKnob },
        { "GainSource", ParameterIndex::gainSource, &editor->sourceGainKnob },
        { "OutputLevel", ParameterIndex::outputLevel, &editor->outputLevelButton },
        { "StereoIn", ParameterIndex::stereoIn, &editor->stereoButton },
        { "Audition", ParameterIndex::audition, &editor->auditionButton },
        { "Live", ParameterIndex::live, &editor->liveFftButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        processor.setParameterValue (c.index, 0.0f);
        processor.setParameterValue (c.index, 1.0f);

        if (auto* knob = dynamic_cast<juce::Slider*> (c.control))
        {
            EXPECT_DOUBLE_EQ (knob->getValue(), 1.0);
            EXPECT_EQ (knob->getMouseDragSensitivity(), 500);

            knob->setValue (0.25, juce::sendNotificationSync);
            EXPECT_NEAR (processor.parameterValue (c.index), 0.25f, 1.0e-6f);
        }
        else
        {
            auto* button = dynamic_cast<juce::Button*> (c.control);
            ASSERT_NE (button, nullptr);
            EXPECT_TRUE (button->getToggleState());

            button->setToggleState (false, juce::sendNotificationSync);
            EXPECT_EQ (processor.parameterValue (c.index), 0.0f);
        }
    }

    // Resizing lays the knobs out at their design size again, which leaves 500 alone.
    editor->setSize (1000, EditorGeometry::heightForWidth (1000));
    EXPECT_EQ (editor->knobs[0].getMouseDragSensitivity(), 500);
}

TEST_F (EditorWindowTest, OpensAtTheStoredWidthUnlessThatWidthCannotWork)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto widest = EditorGeometry::displayMaximumWidth (display->userArea);
    ASSERT_GT (widest, 1400) << "the test display is large enough for the whole window";

    struct Case
    {
        const char* storedWidth;   // as it stands in the settings file
        int expectedWidth;
    };

    const Case cases[] = {
        { "365", 365 },   // the first start: small, below the drag range
        { "900", 900 },
        { "1400", 1400 },
        { "0", 365 },
        { "-40", 365 },
        { "100000", widest },
        { "1e300", widest },
        { "-1e300", 365 },
        { "99999999999999999999", widest },
        { "\"wide\"", 365 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.storedWidth);
        ASSERT_TRUE (settingsFile().replaceWithText (juce::String ("{ \"PluginWidth\": ") + c.storedWidth + " }"));

        editor = std::make_unique<TestEditor> (processor);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), (int) (c.expectedWidth / 1400.0 * 760.0));
        close();
    }

    EXPECT_EQ (EditorGeometry::heightForWidth (900), 488);
    EXPECT_EQ (EditorGeometry::heightForWidth (365), 198);
}
