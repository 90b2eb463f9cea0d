// Audio-thread capture and filtering: no allocation, no lock, no wait.
#include "processor/MatchEngine.h"

#include <algorithm>
#include <cmath>

void MatchEngine::process (juce::AudioBuffer<float>& buffer)
{
    // The flags are independent single values; nothing else is read through them.
    const auto recording = recordTarget.load (std::memory_order_relaxed)
                        || recordSource.load (std::memory_order_relaxed);
    const auto capture = recording || liveFft.load (std::memory_order_relaxed);

    // A restart from another thread may land while this block runs, and the store at the
    // end of the block then overwrites its position; the generation still tells.
    // relaxed: the generation is the only value taken from the restart.
    auto position = fifoWritePos.load (std::memory_order_relaxed);
    const auto generation = windowGeneration.load (std::memory_order_relaxed);

    if (generation != captureGeneration || position < 0 || position >= spectrumSize)
        position = 0;

    captureGeneration = generation;

    // relaxed: each value stands alone; the rate sets the length of a fade and tells the
    // filter when the host's rate has changed.
    filter.beginBlock (audition.load (std::memory_order_relaxed) && ! recording,
                       sampleRate.load (std::memory_order_relaxed));

    // Blocks longer than the scratch arrays go in consecutive pieces; both the capture
    // and the convolution work sample by sample, so the result is that of one pass.
    const auto numSamples = buffer.getNumSamples();
    auto start = 0;

    do
    {
        const auto count = std::min (numSamples - start, (int) scratchSize);

        if (capture)
            captureBlock (buffer, start, count, position);

        filter.process (buffer, start, count);

        start += count;
    }
    while (start < numSamples);

    fifoWritePos.store (position, std::memory_order_relaxed);
}

void MatchEngine::captureBlock (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int& position)
{
    const auto numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    auto* const signal = monoScratch.data();

    if (stereoIn.load (std::memory_order_relaxed) && numChannels > 1)
    {
        std::fill_n (signal, numSamples, 0.0f);

        for (int channel = 0; channel < numChannels; ++channel)
            addScaled (signal, buffer.getReadPointer (channel) + startSample, 1.0f, numSamples);
    }
    else
    {
        std::copy_n (buffer.getReadPointer (0) + startSample, numSamples, signal);
    }

    // Only this thread writes inputPower; the worker reads whichever value is current.
    auto power = inputPower.load (std::memory_order_relaxed);
    auto i = 0;

    while (i < numSamples)
    {
        const auto run = std::min (numSamples - i, spectrumSize - position);
        auto* const fifo = analysisFifo.data() + position;

        for (int j = 0; j < run; ++j)
        {
            auto x = signal[i + j];
            auto squared = x * x;

            // A sample whose square is not finite (NaN, infinity, or beyond about 1.8e19)
            // is captured as silence: it would otherwise stick in the smoother for good
            // and turn every spectrum summed from its windows into NaN or infinity.
            if (! std::isfinite (squared))
            {
                x = 0.0f;
                squared = 0.0f;
            }

            power = squared * 0.001f + 0.999f * power;
            fifo[j] = x;
        }

        i += run;
        position += run;

        if (position == spectrumSize)
        {
            auto& window = analysisBlock.back();
            std::copy (analysisFifo.begin(), analysisFifo.end(), window.samples.begin());
            window.generation = captureGeneration;
            analysisBlock.publish();

            std::copy (analysisFifo.begin() + hopSize, analysisFifo.end(), analysisFifo.begin());
            position = spectrumSize - hopSize;
        }
    }

    inputPower.store (power, std::memory_order_relaxed);
}
