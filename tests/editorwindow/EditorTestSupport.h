#pragma once

#include "editor/HushwardenAudioProcessorEditor.h"
#include "processor/HushwardenAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>

namespace editorTest
{
    // A processor whose engine changes only when a test changes it (its worker thread is
    // stopped), and which counts the editor's reads of parameter texts.
    class QuietProcessor : public HushwardenAudioProcessor
    {
    public:
        QuietProcessor();

        const juce::String getParameterText (int index) override;

        float parameterValue (int index);
        void setParameterValue (int index, float value);

        std::atomic<int> textReads { 0 };
    };

    // The editor with the product page caught instead of opened in a browser.
    class TestEditor : public HushwardenAudioProcessorEditor
    {
    public:
        using HushwardenAudioProcessorEditor::HushwardenAudioProcessorEditor;

        juce::StringArray openedPages;

    protected:
        void openProductPage (const juce::URL& address) override;
    };

    // Runs the message loop in short slices until the condition holds; false if it still
    // does not hold after the bound.
    bool runMessageLoopUntil (const std::function<bool()>& condition, int boundMilliseconds = 10000);

    // Runs every message posted before the call.
    void runPendingMessages();

    // Each test starts from a settings file with the given width and default folders.
    void resetSettings (int pluginWidth);
    juce::File settingsFile();
    juce::var readSettingsFile();

    // The (virtual) desktop's alert boxes, newest last.
    juce::Array<juce::AlertWindow*> openAlertWindows();

    // Drives a component on the desktop through its window, as the windowing system
    // does: hit-testing, mouse listeners and drag distances all take the real path.
    class DesktopMouse
    {
    public:
        explicit DesktopMouse (juce::Component& window);
        ~DesktopMouse();

        void move (juce::Point<int> position);
        void press (juce::Point<int> position, juce::ModifierKeys::Flags button);
        void drag (juce::Point<int> position, juce::ModifierKeys::Flags button);
        void release (juce::Point<int> position);

    private:
        void send (juce::Point<int> position, juce::ModifierKeys modifiers);

        juce::Component& window;
    };

    // A fresh settings file, a quiet processor and, once opened, its editor.
    class EditorFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        TestEditor& open (int storedWidth = 1400);
        void close();

        QuietProcessor processor;
        std::unique_ptr<TestEditor> editor;
    };
}

namespace juce
{
    inline void PrintTo (const String& text, std::ostream* os)
    {
        *os << '"' << text.toStdString() << '"';
    }

    template <typename Type>
    void PrintTo (const Rectangle<Type>& r, std::ostream* os)
    {
        *os << r.toString().toStdString();
    }
}
