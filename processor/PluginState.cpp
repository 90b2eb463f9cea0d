#include "processor/HushwardenAudioProcessor.h"

namespace
{
    const char* const targetTag = "TargetFrequencyResponse";
    const char* const sourceTag = "SourceFrequencyResponse";
    const char* const countAttribute = "blocksProcessed";

    std::unique_ptr<juce::XmlElement> spectrumToXml (const char* tag, const MagnitudeAccumulator& accumulator)
    {
        auto element = std::make_unique<juce::XmlElement> (tag);
        element->addTextElement (juce::Base64::toBase64 (accumulator.magnitudes.data(),
                                                         sizeof (accumulator.magnitudes)));
        element->setAttribute (countAttribute, accumulator.blocksProcessed);
        return element;
    }

    // Takes the spectrum element out of the root so that the parameter tree never
    // holds it. Decoding writes over the sums from their first byte and stops at the
    // first character outside the alphabet; bytes it does not reach keep their values.
    void readSpectrum (juce::XmlElement& root, const char* tag, MagnitudeAccumulator& accumulator)
    {
        auto* element = root.getChildByName (tag);

        if (element == nullptr)
            return;

        const auto text = element->getAllSubText();
        const auto count = element->getIntAttribute (countAttribute, 1);
        root.removeChildElement (element, true);

        juce::MemoryOutputStream stream (accumulator.magnitudes.data(), sizeof (accumulator.magnitudes));
        juce::Base64::convertFromBase64 (stream, text);
        accumulator.blocksProcessed = count;
    }

    // The framework's reader decodes the text as UTF-8 without a bound on multi-byte
    // sequences, so a corrupted blob could make it read past its end. Text that is not
    // valid UTF-8 cannot be our XML: treat it as unreadable before it gets that far.
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        constexpr uint32_t containerMagic = 0x21324356;    // "VC2!"

        if (sizeInBytes > 8 && juce::ByteOrder::littleEndianInt (data) == containerMagic)
        {
            const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
            const auto* text = static_cast<const char*> (data) + 8;

            if (textLength > 0 && ! juce::CharPointer_UTF8::isValidString (text, juce::jmin (sizeInBytes - 8, textLength)))
                return {};
        }

        return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    }
}

void HushwardenAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto xml = parameters.copyState().createXml();

    {
        const std::lock_guard<std::mutex> lock (matcher.stateLock);
        xml->addChildElement (spectrumToXml (targetTag, matcher.target).release());
        xml->addChildElement (spectrumToXml (sourceTag, matcher.source).release());
    }

    destData.reset();
    copyXmlToBinary (*xml, destData);
}

void HushwardenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = readStateXml (data, sizeInBytes))
    {
        {
            const std::lock_guard<std::mutex> lock (matcher.stateLock);
            readSpectrum (*xml, targetTag, matcher.target);
            readSpectrum (*xml, sourceTag, matcher.source);
            matcher.noteSpectraChanged();
        }

        // Not under stateLock: the tree's listener ends in setParameter, whose Live
        // step takes it.
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }

    pushAllParametersToMatcher();
    matcher.restartAnalysisWindow();

    const std::lock_guard<std::mutex> lock (matcher.stateLock);
    matcher.updateMatchCurve();
}
