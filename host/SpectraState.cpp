/*
 * Rewrites an instance's saved state so that it carries a chosen TARGET and SOURCE spectrum.
 * stateWithSpectra takes the host-side XML, decodes its base64 IComponent part and hands that to
 * withSpectra. withSpectra splits off the processor's own XML block, swaps the two spectrum
 * elements and rejoins the untouched trailer. The result is re-encoded into the same host XML.
 * Every failure returns an empty block with a reason in error, and callers recognise the failure
 * by the empty result.
 */
#include "host/SpectraState.h"

namespace
{
    constexpr size_t numBins = 8192;
    // Bins 0 to 4096 of an 8192-point spectrum; the bins above them are their mirror images.
    constexpr size_t storedBins = numBins / 2 + 1;

    // Every bin, little-endian whatever the machine, as the processor reads them.
    juce::String encodeSpectrum (const std::vector<float>& sums)
    {
        juce::MemoryOutputStream out;

        for (size_t k = 0; k < numBins; ++k)
            out.writeFloat (sums[k < storedBins ? k : numBins - k]);

        return juce::Base64::toBase64 (out.getData(), out.getDataSize());
    }

    // Replaces rather than adds: the processor reads only the first element of each name.
    void replaceSpectrum (juce::XmlElement& processorState, const char* tag, const StoredSpectrum& spectrum)
    {
        processorState.deleteAllChildElementsWithTagName (tag);
        auto* element = processorState.createNewChildElement (tag);
        element->addTextElement (encodeSpectrum (spectrum.sums));
        element->setAttribute ("blocksProcessed", spectrum.windows);
    }

    // Bytes that copyXmlToBinary wrote at the start: the header, the text and its
    // terminating zero. What follows belongs to the wrapper. 0 when they do not fit.
    size_t xmlBlockSize (const juce::MemoryBlock& data)
    {
        if (data.getSize() <= 8)
            return 0;

        // The header is two 32-bit words, the second of which, at offset 4, holds the text's
        // length. The 8 header bytes plus the terminating zero make 9, so a 100-byte text spans
        // 109 bytes.
        const auto size = 9 + (size_t) juce::ByteOrder::littleEndianInt (data.begin() + 4);
        return size <= data.getSize() ? size : 0;
    }

    juce::MemoryBlock withSpectra (const juce::MemoryBlock& componentState,
                                   const StoredSpectrum& target,
                                   const StoredSpectrum& source,
                                   juce::String& error)
    {
        const auto processorSize = xmlBlockSize (componentState);
        const auto processorXml = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) processorSize);

        if (processorXml == nullptr || ! processorXml->hasTagName ("Tonegraft"))
        {
            error = "the component state does not start with the processor's XML";
            return {};
        }

        replaceSpectrum (*processorXml, "TargetFrequencyResponse", target);
        replaceSpectrum (*processorXml, "SourceFrequencyResponse", source);

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*processorXml, result);
        // The trailer is copied from processorSize, the old block's end, because the new XML block
        // usually has a different length.
        result.append (componentState.begin() + processorSize, componentState.getSize() - processorSize);
        return result;
    }
}

juce::MemoryBlock stateWithSpectra (juce::AudioPluginInstance& plugin,
                                    const StoredSpectrum& target,
                                    const StoredSpectrum& source,
                                    juce::String& error)
{
    // Checked before the instance is touched, so a wrongly sized vector never reaches
    // encodeSpectrum, which indexes up to bin 4096.
    if (target.sums.size() != storedBins || source.sums.size() != storedBins)
    {
        error = "a spectrum needs " + juce::String ((int) storedBins) + " bins";
        return {};
    }

    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = hostXml != nullptr && hostXml->hasTagName ("VST3PluginState") ? hostXml->getChildByName ("IComponent")
                                                                                     : nullptr;
    juce::MemoryBlock componentState;

    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
    {
        error = "the host's state has no IComponent part";
        return {};
    }

    const auto changed = withSpectra (componentState, target, source, error);

    // withSpectra has already set error.
    if (changed.isEmpty())
        return {};

    component->deleteAllTextElements();
    component->addTextElement (changed.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, result);
    return result;
}
