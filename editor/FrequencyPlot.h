#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MatchEngine;

// The editor's large display. The spectrum view shows the captured TARGET and SOURCE
// spectra and the matching curve (or, while Live FFT is on, the live spectrum alone)
// on a log-frequency axis from 29.28 Hz to 22 kHz and 120 dB of level; the IR view
// shows the installed impulse response. It reads the engine and changes nothing there.
class FrequencyPlot : public juce::Component
{
public:
    FrequencyPlot();

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool showImpulseResponse = false;
    MatchEngine* analysis = nullptr;   // not owned; set by the editor before the first paint
    int lastVersion = -1;              // the engine's updateCounter as the latest whole paint read it

private:
    void paintImpulseResponse (juce::Graphics& g);
    void paintSpectrumAxes (juce::Graphics& g);
    void paintSpectra (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyPlot)
};
