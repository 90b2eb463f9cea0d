#include "EditorTestSupport.h"

#include "processor/ParameterTable.h"
#include "processor/PluginSettings.h"

// The framework's own message pump, which its dispatch loop runs; the plug-in is built
// without modal loops, so the timed loop that wraps it is not available.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // The test display runs no window manager, so the window-manager atoms that the
    // framework sets on new windows do not exist there and X reports an error for each.
    // Xlib's default handler would end the process; the framework's own applications
    // install a handler that carries on, and so do these tests.
    class CarryOnAfterXErrors : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            using Handler = int (*) (void*, void*);
            using SetHandler = Handler (*) (Handler);

            // Once the framework has connected to the display it keeps the library loaded,
            // and with it the handler.
            juce::Desktop::getInstance().getDisplays();
            juce::DynamicLibrary x11;

            if (x11.open ("libX11.so.6"))
                if (auto* setHandler = reinterpret_cast<SetHandler> (x11.getFunction ("XSetErrorHandler")))
                    setHandler ([] (void*, void*) { return 0; });
        }
    };

    [[maybe_unused]] auto* const xErrors = ::testing::AddGlobalTestEnvironment (new CarryOnAfterXErrors);
}

namespace editorTest
{
    QuietProcessor::QuietProcessor()
    {
        matcher.stopWorker.store (true);

        if (matcher.worker.joinable())
            matcher.worker.join();
    }

    const juce::String QuietProcessor::getParameterText (int index)
    {
        ++textReads;
        return HushwardenAudioProcessor::getParameterText (index);
    }

    float QuietProcessor::parameterValue (int index)
    {
        return parameters.getParameter (parameterIds[(size_t) index])->getValue();
    }

    void QuietProcessor::setParameterValue (int index, float value)
    {
        parameters.getParameter (parameterIds[(size_t) index])->setValueNotifyingHost (value);
    }

    void TestEditor::openProductPage (const juce::URL& address)
    {
        openedPages.add (address.toString (true));
    }

    //==============================================================================
    bool runMessageLoopUntil (const std::function<bool()>& condition, int boundMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) boundMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    void runPendingMessages()
    {
        // Posted calls run in order, so once this one has run, so have all before it.
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (runMessageLoopUntil ([done] { return *done; }));
    }

    //==============================================================================
    juce::File settingsFile()
    {
        return juce::File (getProductDataFolder()).getChildFile ("Settings.json");
    }

    void resetSettings (int pluginWidth)
    {
        pluginSettings = PluginSettings();
        pluginSettings.pluginWidth = pluginWidth;
        pluginSettings.save();
    }

    juce::var readSettingsFile()
    {
        return juce::JSON::parse (settingsFile());
    }

    juce::Array<juce::AlertWindow*> openAlertWindows()
    {
        juce::Array<juce::AlertWindow*> alerts;

        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                alerts.add (alert);

        return alerts;
    }

    //==============================================================================
    DesktopMouse::DesktopMouse (juce::Component& windowToDrive) : window (windowToDrive)
    {
        window.setTopLeftPosition (0, 0);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    DesktopMouse::~DesktopMouse()
    {
        window.removeFromDesktop();
    }

    void DesktopMouse::move (juce::Point<int> position)
    {
        send (position, {});
    }

    void DesktopMouse::press (juce::Point<int> position, juce::ModifierKeys::Flags button)
    {
        send (position, juce::ModifierKeys (button));
    }

    void DesktopMouse::drag (juce::Point<int> position, juce::ModifierKeys::Flags button)
    {
        send (position, juce::ModifierKeys (button));
    }

    void DesktopMouse::release (juce::Point<int> position)
    {
        send (position, {});
    }

    void DesktopMouse::send (juce::Point<int> position, juce::ModifierKeys modifiers)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    //==============================================================================
    void EditorFixture::SetUp()
    {
        resetSettings (1400);
    }

    void EditorFixture::TearDown()
    {
        close();
    }

    TestEditor& EditorFixture::open (int storedWidth)
    {
        // The editor reads the settings file as it opens.
        resetSettings (storedWidth);
        editor = std::make_unique<TestEditor> (processor);
        return *editor;
    }

    void EditorFixture::close()
    {
        editor.reset();
    }
}
