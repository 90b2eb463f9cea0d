// The capture and edit commands, driven through the buttons as a user would, and the
// right-click menus of TARGET and SOURCE.

#include "EditorTestSupport.h"

#include "processor/ParameterTable.h"

#include <cmath>
#include <mutex>

using namespace editorTest;

namespace
{
    // What the host hears of parameter changes.
    class HostEdits : public juce::AudioProcessorListener
    {
    public:
        // Records every parameter change in arrival order as an (index, value) pair, so a test can
        // compare the whole sequence or count the edits for one index.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            edits.push_back ({ index, value });
        }

        // The override is empty because these tests only look at parameter edits, not at other
        // processor changes.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        // Counts the recorded edits for one parameter index, whatever their values; the swap test
        // expects 1 when the gains differ and 0 when they are equal.
        int count (int index) const
        {
            return (int) std::count_if (edits.begin(), edits.end(), [index] (const auto& e) { return e.first == index; });
        }

        // Each test clears this just before the action it checks, so earlier edits don't count.
        std::vector<std::pair<int, float>> edits;
    };

    class CommandsTest : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            open (1400);
            // The queue is drained before the listener is added, so edits made while the editor
            // starts up never reach host.edits.
            runPendingMessages();
            processor.addListener (&host);
        }

        void TearDown() override
        {
            // The listener is detached before the base teardown runs, so changes made during
            // teardown are not delivered to host.
            processor.removeListener (&host);
            EditorFixture::TearDown();
        }

        // A click as the framework delivers it, on a later pass of the message loop.
        void click (juce::Button& button)
        {
            button.triggerClick();
            // Without draining the queue, the toggles and the engine flags would still show their
            // values from before the click.
            runPendingMessages();
        }

        // Sets every bin to value and the block count to blocks; magnitudes hold a sum, so the
        // average per bin is value / blocks (6.0 over 1 block is 6.0, 2.0 over 4 blocks is 0.5).
        // Callers take stateLock before calling.
        void fillSpectrum (MagnitudeAccumulator& spectrum, float value, int blocks)
        {
            spectrum.magnitudes.fill (value);
            spectrum.blocksProcessed = blocks;
        }

        MatchEngine& engine() { return processor.matcher; }

        HostEdits host;
    };
}

TEST_F (CommandsTest, CaptureButtonsRecordOneSpectrumAtATimeAndSilenceAuditionAndLive)
{
    enum class Button { target, source };

    struct Step
    {
        const char* name;
        Button clicked;
        // The Audition and Live values set before the click; recordTarget and recordSource are the
        // states expected after it.
        bool auditionAndLiveOnBefore;
        bool recordTarget, recordSource;
    };

    // The steps run in order on one editor, so each step starts from the button states the step
    // before left behind: TARGET clicked while SOURCE records turns SOURCE off, and the next
    // TARGET click turns TARGET off again.
    const Step steps[] = {
        { "SOURCE on", Button::source, true, false, true },
        { "TARGET while SOURCE records", Button::target, true, true, false },
        { "TARGET off", Button::target, false, false, false },
        { "SOURCE on with Audition and Live already off", Button::source, false, false, true },
        { "SOURCE off", Button::source, true, false, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);

        const auto on = step.auditionAndLiveOnBefore ? 1.0f : 0.0f;
        processor.setParameterValue (ParameterIndex::audition, on);
        processor.setParameterValue (ParameterIndex::live, on);
        // The view is forced to the impulse response with a synchronous notification, so each step
        // can check that the capture click switches back to the spectrum view.
        editor->viewModeButton.setToggleState (true, juce::sendNotificationSync);
        // A nonzero value, so the check below shows that the click resets the write position to 0.
        engine().fifoWritePos = 123;
        host.edits.clear();

        const auto counterBefore = engine().updateCounter.load();
        // Read after the view switch above, so only the click's change is measured; the click is
        // expected to lower it by exactly 100.
        const auto versionBefore = editor->frequencyPlot.lastVersion;

        click (step.clicked == Button::target ? editor->targetButton : editor->sourceButton);

        EXPECT_EQ (editor->targetButton.getToggleState(), step.recordTarget);
        EXPECT_EQ (editor->sourceButton.getToggleState(), step.recordSource);
        EXPECT_EQ (engine().recordTarget.load(), step.recordTarget);
        EXPECT_EQ (engine().recordSource.load(), step.recordSource);
        // Reset to 0 on every click, including the ones that stop recording.
        EXPECT_EQ (engine().fifoWritePos.load(), 0);

        // Both are sent to the host on every click, and switched off.
        const std::vector<std::pair<int, float>> expectedEdits { { ParameterIndex::audition, 0.0f },
                                                                 { ParameterIndex::live, 0.0f } };
        // Vector equality also checks the order: Audition first, then Live, even in the steps
        // where both were already 0.
        EXPECT_EQ (host.edits, expectedEdits);
        EXPECT_FALSE (editor->auditionButton.getToggleState());
        EXPECT_FALSE (editor->liveFftButton.getToggleState());

        const auto capturing = step.recordTarget || step.recordSource;
        // The two buttons are disabled while either spectrum records, and enabled again once both
        // stop, as in the TARGET off step.
        EXPECT_EQ (editor->auditionButton.isEnabled(), ! capturing);
        EXPECT_EQ (editor->liveFftButton.isEnabled(), ! capturing);

        // The Live change counts once; the plot goes back to the spectrum view.
        EXPECT_EQ (engine().updateCounter.load(), counterBefore + 1);
        EXPECT_FALSE (editor->frequencyPlot.showImpulseResponse);
        EXPECT_FALSE (editor->viewModeButton.getToggleState());
        EXPECT_EQ (editor->frequencyPlot.lastVersion, versionBefore - 100);
    }
}

TEST_F (CommandsTest, ClearEmptiesOneSpectrumWhileTheCaptureGoesOn)
{
    for (const auto clearSource : { false, true })
    {
        SCOPED_TRACE (clearSource ? "SOURCE X" : "TARGET X");

        {
            const std::lock_guard<std::mutex> lock (engine().stateLock);
            // The block counts 5 and 7 differ, so the spectrum that must be kept can be told apart
            // from the cleared one.
            fillSpectrum (engine().target, 2.0f, 5);
            fillSpectrum (engine().source, 2.0f, 7);
            engine().targetLevelDb = -20.0f;
            engine().sourceLevelDb = -30.0f;
            // Computes a defined curve from both spectra, so the recomputation after the clear can
            // be seen as a change.
            engine().updateMatchCurve();
        }

        // The button is set off silently first, so the click below turns recording on; the ASSERT
        // ends the case if it does not.
        editor->targetButton.setToggleState (false, juce::dontSendNotification);
        click (editor->targetButton);
        ASSERT_TRUE (engine().recordTarget.load());

        const auto curveBefore = engine().matchCurve[100];
        const auto counterBefore = engine().updateCounter.load();
        // Cleared beforehand, so the check below shows that the clear recomputes at once instead
        // of leaving a redesign pending.
        engine().redesignPending = false;

        click (clearSource ? editor->clearSourceButton : editor->clearTargetButton);

        const std::lock_guard<std::mutex> lock (engine().stateLock);
        const auto& cleared = clearSource ? engine().source : engine().target;
        const auto& kept = clearSource ? engine().target : engine().source;

        EXPECT_EQ (cleared.blocksProcessed, 0);
        EXPECT_TRUE (std::all_of (cleared.magnitudes.begin(), cleared.magnitudes.end(), [] (float m) { return m == 0.0f; }));
        // An emptied spectrum reports a level of -90 dB.
        EXPECT_EQ (clearSource ? engine().sourceLevelDb : engine().targetLevelDb, -90.0f);

        // The other spectrum keeps its block count, its filled bins and its level.
        EXPECT_EQ (kept.blocksProcessed, clearSource ? 5 : 7);
        EXPECT_EQ (kept.magnitudes[4000], 2.0f);
        EXPECT_EQ (clearSource ? engine().targetLevelDb : engine().sourceLevelDb, clearSource ? -20.0f : -30.0f);

        // Clearing either spectrum leaves the TARGET capture running.
        EXPECT_TRUE (engine().recordTarget.load());
        EXPECT_EQ (engine().updateCounter.load(), counterBefore + 1);
        EXPECT_FALSE (engine().redesignPending.load());

        // Recomputed at once: without a TARGET the curve is undefined, without a SOURCE
        // the TARGET alone shapes it.
        if (clearSource)
            EXPECT_TRUE (std::isfinite (engine().matchCurve[100]) && engine().matchCurve[100] != curveBefore);
        else
            EXPECT_TRUE (std::isnan (engine().matchCurve[100]));
    }
}

TEST_F (CommandsTest, SwapExchangesTheSpectraAndTheirGains)
{
    struct Case
    {
        float gainTarget, gainSource;
    };

    // The second case has equal gains, so the swap changes nothing and the host is expected to
    // hear no edit.
    for (const auto& c : { Case { 0.25f, 0.75f }, Case { 0.5f, 0.5f } })
    {
        SCOPED_TRACE (juce::String (c.gainTarget) + " and " + juce::String (c.gainSource));

        processor.setParameterValue (ParameterIndex::gainTarget, c.gainTarget);
        processor.setParameterValue (ParameterIndex::gainSource, c.gainSource);

        {
            const std::lock_guard<std::mutex> lock (engine().stateLock);
            fillSpectrum (engine().target, 1.0f, 3);
            fillSpectrum (engine().source, 4.0f, 9);
            engine().targetLevelDb = -20.0f;
            engine().sourceLevelDb = -40.0f;
        }

        const auto counterBefore = engine().updateCounter.load();
        // The values are read back as the processor reports them, so the wait below compares like
        // with like.
        const auto targetBefore = processor.parameterValue (ParameterIndex::gainTarget);
        const auto sourceBefore = processor.parameterValue (ParameterIndex::gainSource);
        host.edits.clear();

        click (editor->swapButton);

        if (c.gainTarget != c.gainSource)
        {
            // Waits until both parameters show the exchanged values; the expectation fails if
            // runMessageLoopUntil reports false.
            EXPECT_TRUE (runMessageLoopUntil ([&]
            {
                return processor.parameterValue (ParameterIndex::gainTarget) == sourceBefore
                    && processor.parameterValue (ParameterIndex::gainSource) == targetBefore;
            }));
        }
        else
        {
            // The knobs' updates would have been posted by the click; let them all run.
            runPendingMessages();
        }

        EXPECT_FLOAT_EQ (processor.parameterValue (ParameterIndex::gainTarget), c.gainSource);
        EXPECT_FLOAT_EQ (processor.parameterValue (ParameterIndex::gainSource), c.gainTarget);
        // Exactly one host edit per gain when the gains differ, and none for the equal 0.5 and 0.5
        // case.
        EXPECT_EQ (host.count (ParameterIndex::gainTarget), c.gainTarget != c.gainSource ? 1 : 0);
        EXPECT_EQ (host.count (ParameterIndex::gainSource), c.gainTarget != c.gainSource ? 1 : 0);

        const std::lock_guard<std::mutex> lock (engine().stateLock);
        // The spectra and their block counts trade places, while targetLevelDb and sourceLevelDb
        // keep their values.
        EXPECT_EQ (engine().target.blocksProcessed, 9);
        EXPECT_EQ (engine().target.magnitudes[10], 4.0f);
        EXPECT_EQ (engine().source.blocksProcessed, 3);
        EXPECT_EQ (engine().source.magnitudes[10], 1.0f);
        EXPECT_EQ (engine().targetLevelDb, -20.0f);
        EXPECT_EQ (engine().sourceLevelDb, -40.0f);
        // One swap counts as a single update.
        EXPECT_EQ (engine().updateCounter.load(), counterBefore + 1);
    }
}

TEST_F (CommandsTest, ViewSwitchShowsTheImpulseResponseUntilACaptureButtonIsClicked)
{
    const auto versionBefore = editor->frequencyPlot.lastVersion;

    click (editor->viewModeButton);
    EXPECT_TRUE (editor->viewModeButton.getToggleState());
    EXPECT_TRUE (editor->frequencyPlot.showImpulseResponse);
    // Each view switch lowers lastVersion by 100, so two switches give versionBefore - 200.
    EXPECT_EQ (editor->frequencyPlot.lastVersion, versionBefore - 100);

    click (editor->viewModeButton);
    EXPECT_FALSE (editor->frequencyPlot.showImpulseResponse);
    EXPECT_EQ (editor->frequencyPlot.lastVersion, versionBefore - 200);

    // Each capture button, clicked while the impulse response is shown, returns the plot and the
    // switch to the spectrum view.
    for (auto* capture : { &editor->targetButton, &editor->sourceButton })
    {
        click (editor->viewModeButton);
        ASSERT_TRUE (editor->frequencyPlot.showImpulseResponse);

        click (*capture);
        EXPECT_FALSE (editor->frequencyPlot.showImpulseResponse);
        EXPECT_FALSE (editor->viewModeButton.getToggleState());
    }
}

TEST_F (CommandsTest, ARightPressOnACaptureButtonOpensItsMenuAndNeitherTogglesNorRecords)
{
    using Flags = juce::ModifierKeys::Flags;

    struct Case
    {
        const char* name;
        bool onSource;
        Flags button;
        bool opensMenu;
    };

    // The left press is the control case: a plain click that toggles the button and starts
    // recording.
    const Case cases[] = {
        { "right on TARGET", false, juce::ModifierKeys::rightButtonModifier, true },
        { "right on SOURCE", true, juce::ModifierKeys::rightButtonModifier, true },
        { "left on TARGET", false, juce::ModifierKeys::leftButtonModifier, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& button = c.onSource ? editor->sourceButton : editor->targetButton;
        // Button, record flags and edits are reset, so each case starts from the same state as the
        // others.
        button.setToggleState (false, juce::dontSendNotification);
        engine().recordTarget = false;
        engine().recordSource = false;
        host.edits.clear();

        {
            DesktopMouse mouse (*editor);
            const auto centre = button.getBoundsInParent().getCentre();
            mouse.move (centre);
            mouse.press (centre, c.button);
            mouse.release (centre);

            // The call returns whether any menu was open, and it also closes that menu so it
            // cannot carry over into the next case.
            EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.opensMenu);
            runPendingMessages();
        }

        const auto clicked = ! c.opensMenu;
        EXPECT_EQ (button.getToggleState(), clicked);
        EXPECT_EQ ((c.onSource ? engine().recordSource : engine().recordTarget).load(), clicked);
        // The host hears edits (Audition and Live switched off) only when the press was a real
        // click.
        EXPECT_EQ (host.edits.empty(), ! clicked);
    }
}

TEST_F (CommandsTest, SpectrumMenusOfferSavingOnlyWhatHasBeenCaptured)
{
    for (const auto isSource : { false, true })
    {
        for (const auto blocks : { 0, 4 })
        {
            SCOPED_TRACE (juce::String (isSource ? "SOURCE, " : "TARGET, ") + juce::String (blocks) + " blocks");

            {
                const std::lock_guard<std::mutex> lock (engine().stateLock);
                fillSpectrum (isSource ? engine().source : engine().target, 1.0f, blocks);
            }

            std::vector<std::tuple<int, juce::String, bool, bool>> items;

            const auto menu = editor->makeSpectrumMenu (isSource);

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                items.emplace_back (item.itemID, item.text, item.isEnabled, item.isTicked);
            }

            // The comparison is exact: only these two items, in this order, neither ticked, with
            // Save enabled only when the spectrum holds at least one block.
            const std::vector<std::tuple<int, juce::String, bool, bool>> expected {
                { 1, "Load Spectrum", true, false },
                { 2, "Save Spectrum", blocks > 0, false },
            };

            EXPECT_EQ (items, expected);
        }
    }
}

TEST_F (CommandsTest, SavedValuesAreTheAverageTimesTheGain)
{
    struct Case
    {
        bool isSource;
        int blocks;
        float gain;
        float sum;
        float expected;
    };

    // The expected value is sum / blocks * gain: 2/4*1 = 0.5, 3/2*2 = 3 and 6/1*0.5 = 3.
    const Case cases[] = {
        { false, 4, 1.0f, 2.0f, 0.5f },
        { true, 2, 2.0f, 3.0f, 3.0f },
        { false, 1, 0.5f, 6.0f, 3.0f },
    };

    for (const auto& c : cases)
    {
        {
            const std::lock_guard<std::mutex> lock (engine().stateLock);
            fillSpectrum (c.isSource ? engine().source : engine().target, c.sum, c.blocks);
            (c.isSource ? engine().gainSource : engine().gainTarget) = c.gain;
        }

        const auto values = editor->scaledAverage (c.isSource);
        ASSERT_EQ (values.size(), (size_t) MatchEngine::spectrumSize);
        // The first bin and bin 8191 are both checked, because fillSpectrum fills every bin with
        // the same value.
        EXPECT_FLOAT_EQ (values[0], c.expected);
        EXPECT_FLOAT_EQ (values[8191], c.expected);
    }

    {
        const std::lock_guard<std::mutex> lock (engine().stateLock);
        engine().target.blocksProcessed = 0;
    }

    // With no blocks captured, scaledAverage returns an empty vector instead of dividing by zero.
    EXPECT_TRUE (editor->scaledAverage (false).empty());
}

TEST_F (CommandsTest, MenuResultsOpenTheirDialogsAndNothingOnceTheEditorIsGone)
{
    struct Case
    {
        const char* name;
        bool isSource;
        int result;
        int blocks;
        bool opensDialog;
    };

    // Result 0 is a dismissed menu, 1 is Load and 2 is Save; Load opens a dialog even for an empty
    // spectrum, Save only when the spectrum holds blocks, and 3 opens nothing.
    const Case cases[] = {
        { "dismissed", false, 0, 4, false },
        { "load into TARGET", false, 1, 0, true },
        { "load into SOURCE", true, 1, 0, true },
        { "save a captured SOURCE", true, 2, 4, true },
        { "save an empty TARGET", false, 2, 0, false },
        { "unknown item", true, 3, 4, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        {
            const std::lock_guard<std::mutex> lock (engine().stateLock);
            fillSpectrum (c.isSource ? engine().source : engine().target, 1.0f, c.blocks);
        }

        // The callback is called directly with a result, without showing the menu.
        editor->makeMenuResultCallback (c.isSource) (c.result);
        EXPECT_EQ (editor->fileChooser != nullptr, c.opensDialog);

        // The chooser is dropped and the queue drained, so the next case starts with no dialog
        // open.
        editor->fileChooser.reset();
        runPendingMessages();
    }

    // The menu has no target component and can outlive the editor.
    auto loadTarget = editor->makeMenuResultCallback (false);
    auto saveSource = editor->makeMenuResultCallback (true);
    close();

    loadTarget (1);
    saveSource (2);
    runPendingMessages();
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}
