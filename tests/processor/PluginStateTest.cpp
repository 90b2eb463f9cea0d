/*
 * Exercises saving and restoring the processor's state, which is the parameter tree plus the
 * target and source magnitude accumulators. They are written as an XML document inside a binary
 * container with a "VC2!" header, a length word and a trailing zero. The fixture fills the saved
 * processor's accumulators with random and awkward bit patterns, restores them into a second
 * processor and compares bytes. Further cases damage the document or the container and check what
 * survives: partial documents load what they hold, and short Base64 replaces only its decoded
 * prefix. Every restore, readable or not, pushes the tree to the engine and requests a redesign.
 */
#include "common/EngineTestSupport.h"
#include "processor/HushwardenAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Fills every bin with a random magnitude in [0, 100), overwrites bins 1 to 3 with special
    // values and sets the block count. Callers hold the engine's stateLock around it, as SetUp
    // does.
    void fill (MagnitudeAccumulator& accumulator, juce::Random& random, int count)
    {
        for (auto& value : accumulator.magnitudes)
            value = random.nextFloat() * 100.0f;

        // Values whose bit patterns matter: signed zero, a denormal, NaN.
        accumulator.magnitudes[1] = -0.0f;
        accumulator.magnitudes[2] = std::numeric_limits<float>::denorm_min();
        accumulator.magnitudes[3] = std::numeric_limits<float>::quiet_NaN();
        accumulator.blocksProcessed = count;
    }

    bool sameBits (const MagnitudeAccumulator& a, const MagnitudeAccumulator& b)
    {
        // Compares with memcmp rather than element by element, because -0.0 == 0.0 is true and NaN
        // == NaN is false. Only the byte comparison tells a bit-exact restore from a near one.
        return a.blocksProcessed == b.blocksProcessed
            && std::memcmp (a.magnitudes.data(), b.magnitudes.data(), sizeof (a.magnitudes)) == 0;
    }

    juce::MemoryBlock stateOf (HushwardenAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        // Strips the container and parses the document, giving null when either one is unreadable.
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    juce::MemoryBlock blobOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        // Wraps an edited document back in the same container, so tests can restore documents they
        // have modified.
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    void restore (HushwardenAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Under the lock: the running worker rewrites the curve at every design.
    float curveAtDc (HushwardenAudioProcessor& processor)
    {
        const std::lock_guard<std::mutex> lock (processor.matcher.stateLock);
        return processor.matcher.matchCurve[0];
    }

    struct PluginState : public ::testing::Test
    {
        // A fixed seed makes the filled spectra, and so their Base64 text, the same on every run.
        juce::Random random { 42 };
        HushwardenAudioProcessor saved;
        HushwardenAudioProcessor restored;

        void SetUp() override
        {
            const std::lock_guard<std::mutex> lock (saved.matcher.stateLock);
            fill (saved.matcher.target, random, 37);
            fill (saved.matcher.source, random, 12);
        }

        void setParameter (HushwardenAudioProcessor& processor, const char* id, float value)
        {
            // Goes through setValueNotifyingHost, the same path a host change takes, so the engine
            // receives the value as well as the tree.
            processor.parameters.getParameter (id)->setValueNotifyingHost (value);
        }
    };
}

TEST_F (PluginState, RoundTripRestoresParametersAndBothSpectraBitForBit)
{
    // All four values differ from the defaults, so the round trip cannot pass just by leaving
    // restored at its defaults. IrLength 0.9 lies in the 8192 step, which is checked below.
    setParameter (saved, "Smooth", 0.25f);
    setParameter (saved, "GainSource", 0.8f);
    setParameter (saved, "IrLength", 0.9f);
    setParameter (saved, "Audition", 1.0f);

    restore (restored, stateOf (saved));

    EXPECT_TRUE (sameBits (restored.matcher.target, saved.matcher.target));
    EXPECT_TRUE (sameBits (restored.matcher.source, saved.matcher.source));

    // Compares the normalised value of each of the ParameterIndex::count parameters, in host
    // order.
    for (int index = 0; index < ParameterIndex::count; ++index)
        EXPECT_EQ (restored.getParameters()[index]->getValue(), saved.getParameters()[index]->getValue()) << index;

    // The engine received every value, and the curve was recomputed from the spectra.
    EXPECT_EQ (restored.matcher.irLength.load(), 8192);
    EXPECT_TRUE (restored.matcher.audition.load());
    EXPECT_EQ (curveAtDc (restored), 1.0f);
}

TEST_F (PluginState, WritesTheContainerAndTheDocumentLayout)
{
    const auto block = stateOf (saved);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    // Container layout: 4 magic bytes, a little-endian 32-bit length, the document, then one zero
    // byte. The stored length is therefore the total size minus 9 (4 + 4 + 1), and a blob of 9
    // bytes or fewer holds no document.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), juce::String ("Tonegraft"));
    // Child order is fixed: one element per parameter in index order, then the target spectrum,
    // then the source.
    EXPECT_EQ (xml->getNumChildElements(), ParameterIndex::count + 2);
    EXPECT_EQ (xml->getChildElement (ParameterIndex::count)->getTagName(), juce::String ("TargetFrequencyResponse"));
    EXPECT_EQ (xml->getChildElement (ParameterIndex::count + 1)->getTagName(), juce::String ("SourceFrequencyResponse"));

    const auto* target = xml->getChildByName ("TargetFrequencyResponse");
    EXPECT_EQ (target->getIntAttribute ("blocksProcessed"), 37);
    // 8192 floats make 32768 bytes. Base64 needs ceil(32768 / 3) = 10923 groups of four
    // characters, 43692 in all, and since 32768 = 3 × 10922 + 2, the last group holds two bytes
    // and carries exactly one '='.
    EXPECT_EQ (target->getAllSubText().length(), 43692);
    EXPECT_TRUE (target->getAllSubText().endsWith ("=") && ! target->getAllSubText().endsWith ("=="));
}

TEST_F (PluginState, NeverCapturedSpectraRoundTripAsZeros)
{
    HushwardenAudioProcessor fresh;
    const auto xml = xmlOf (stateOf (fresh));
    const auto* source = xml->getChildByName ("SourceFrequencyResponse");

    // The default of -1 tells a missing attribute apart from a stored 0.
    EXPECT_EQ (source->getIntAttribute ("blocksProcessed", -1), 0);

    juce::MemoryOutputStream decoded;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, source->getAllSubText()));
    // A spectrum that was never captured is still written in full: 32768 zero bytes, not an empty
    // element.
    ASSERT_EQ (decoded.getDataSize(), 32768u);

    for (size_t i = 0; i < decoded.getDataSize(); ++i)
        ASSERT_EQ (static_cast<const char*> (decoded.getData())[i], 0) << i;

    restore (restored, stateOf (fresh));
    EXPECT_TRUE (sameBits (restored.matcher.source, MagnitudeAccumulator {}));
}

TEST_F (PluginState, PartialDocumentsLoadWhatTheyHold)
{
    HushwardenAudioProcessor other;
    // Gives restored's source a distinct filling with count 99, so any write to it by the partial
    // restore would show.
    const MagnitudeAccumulator untouched = [&]
    {
        const std::lock_guard<std::mutex> lock (restored.matcher.stateLock);
        fill (restored.matcher.source, random, 99);
        return restored.matcher.source;
    }();

    setParameter (saved, "Amount", 0.3f);
    auto xml = xmlOf (stateOf (saved));

    // No count attribute: the sums load with a count of 1.
    xml->getChildByName ("TargetFrequencyResponse")->removeAttribute ("blocksProcessed");
    // No source element: the source stays as it was.
    xml->removeChildElement (xml->getChildByName ("SourceFrequencyResponse"), true);

    restore (restored, blobOf (*xml));

    EXPECT_EQ (restored.matcher.target.blocksProcessed, 1);
    // The magnitudes are the saved sums byte for byte; only the count falls back.
    EXPECT_EQ (std::memcmp (restored.matcher.target.magnitudes.data(), saved.matcher.target.magnitudes.data(), 32768), 0);
    EXPECT_TRUE (sameBits (restored.matcher.source, untouched));
    EXPECT_FLOAT_EQ (restored.parameters.getParameter ("Amount")->getValue(), 0.3f);

    // Another root tag: spectra load, parameters do not.
    auto foreign = xmlOf (stateOf (saved));
    foreign->setTagName ("SomethingElse");
    restore (other, blobOf (*foreign));

    EXPECT_TRUE (sameBits (other.matcher.source, saved.matcher.source));
    // 1.0 is Amount's default, so the foreign root tag left the tree untouched while the source
    // spectrum still loaded.
    EXPECT_FLOAT_EQ (other.parameters.getParameter ("Amount")->getValue(), 1.0f);
}

TEST_F (PluginState, UnreadableBlobsRestoreNothingButStillResyncTheEngine)
{
    auto valid = stateOf (saved);
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // Each blob is unreadable in a different way: empty, header only, wrong magic, a body that is
    // not XML, and XML followed by an incomplete UTF-8 sequence.
    const juce::MemoryBlock blobs[] = {
        {},
        juce::MemoryBlock (valid.getData(), 8),
        wrongMagic,
        juce::MemoryBlock ("VC2!\x10\0\0\0not xml at all", 22),
        juce::MemoryBlock ("VC2!\x05\0\0\0<a/>\xF0", 13),     // a multi-byte sequence cut off at the end
    };

    for (const auto& blob : blobs)
    {
        HushwardenAudioProcessor processor;
        // The tree holds 0.6 while the engine is set to 0.0, so the smoothing check shows that the
        // restore pushes the tree's values to the engine even when it reads nothing.
        setParameter (processor, "Smooth", 0.6f);
        processor.matcher.setParameter (ParameterIndex::smooth, 0.0);     // out of step with the tree
        // A nonzero position that the restore must reset to 0.
        processor.matcher.fifoWritePos = 777;

        restore (processor, blob);

        // Nothing was decoded, so the target keeps the all-zero content and zero count of a fresh
        // processor.
        EXPECT_TRUE (sameBits (processor.matcher.target, MagnitudeAccumulator {})) << blob.getSize();
        EXPECT_FLOAT_EQ (processor.matcher.smoothing.load(), 0.6f) << blob.getSize();
        EXPECT_EQ (processor.matcher.fifoWritePos.load(), 0) << blob.getSize();
        EXPECT_EQ (curveAtDc (processor), 1.0f) << blob.getSize();
    }
}

TEST_F (PluginState, ShortOrBrokenBase64ReplacesOnlyWhatItDecodes)
{
    const MagnitudeAccumulator before = [&]
    {
        const std::lock_guard<std::mutex> lock (restored.matcher.stateLock);
        fill (restored.matcher.target, random, 5);
        return restored.matcher.target;
    }();

    auto xml = xmlOf (stateOf (saved));
    auto* target = xml->getChildByName ("TargetFrequencyResponse");
    const auto text = target->getAllSubText();

    struct Case { juce::String text; size_t bytesReplaced; };
    // 400 characters make 100 groups, or 300 bytes. At 402, two characters of an unfinished group
    // are dropped, so it is still 300. 800 characters before the line break give 600 bytes, and 40
    // before the '*' give 30. The doubled text decodes past 32768 bytes, and only the first 32768
    // are kept.
    const Case cases[] = {
        { text.substring (0, 400), 300 },                                   // whole groups only
        { text.substring (0, 402), 300 },                                   // an unfinished group is dropped
        { text.substring (0, 800) + "\n" + text.substring (800), 600 },     // a line break stops decoding
        { text.substring (0, 40) + "*" + text.substring (41), 30 },         // so does any other stray character
        { text + text, 32768 },                                             // too long: the rest is dropped
    };

    for (const auto& c : cases)
    {
        {
            const std::lock_guard<std::mutex> lock (restored.matcher.stateLock);
            // Reset before each case, so that the bytes past the decoded prefix can be compared
            // with before.
            restored.matcher.target = before;
        }

        target->deleteAllTextElements();
        target->addTextElement (c.text);
        restore (restored, blobOf (*xml));

        const auto* got = reinterpret_cast<const char*> (restored.matcher.target.magnitudes.data());
        const auto* wanted = reinterpret_cast<const char*> (saved.matcher.target.magnitudes.data());
        const auto* old = reinterpret_cast<const char*> (before.magnitudes.data());

        EXPECT_EQ (std::memcmp (got, wanted, c.bytesReplaced), 0) << c.bytesReplaced;
        EXPECT_EQ (std::memcmp (got + c.bytesReplaced, old + c.bytesReplaced, 32768 - c.bytesReplaced), 0) << c.bytesReplaced;
        // The count comes from the attribute, which every case keeps, so it reads 37 whatever the
        // text decodes to.
        EXPECT_EQ (restored.matcher.target.blocksProcessed, 37);
    }
}

// Whatever the blob, the restore runs to its end and asks the worker for a new design.
TEST_F (PluginState, RandomCorruptionNeverCrashesAndAlwaysAsksForADesign)
{
    const auto valid = stateOf (saved);
    juce::Random corruption (7);
    // With the worker stopped, nothing but the restore can change redesignPending between the
    // reset and the check.
    EngineTestSupport::stopWorkerThread (restored.matcher);

    for (int round = 0; round < 200; ++round)
    {
        auto blob = valid;
        auto* bytes = static_cast<uint8_t*> (blob.getData());

        // Overwrites 1 to 16 random bytes, the number rising with round % 16; every third round
        // the blob is also cut to a random shorter length, possibly zero.
        for (int flips = 0; flips < 1 + round % 16; ++flips)
            bytes[corruption.nextInt ((int) blob.getSize())] = (uint8_t) corruption.nextInt (256);

        if (round % 3 == 0)
            blob.setSize ((size_t) corruption.nextInt ((int) blob.getSize()));

        // Cleared each round, so the assertion sees only this restore's request.
        restored.matcher.redesignPending = false;
        restore (restored, blob);
        ASSERT_TRUE (restored.matcher.redesignPending.load()) << "round " << round;
    }
}

TEST_F (PluginState, CountsOfZeroOrBelowLoadAsGiven)
{
    // Zero and negative counts are stored unchanged, not replaced by the fallback of 1 used for a
    // missing attribute.
    for (const int count : { 0, -3 })
    {
        auto xml = xmlOf (stateOf (saved));
        xml->getChildByName ("SourceFrequencyResponse")->setAttribute ("blocksProcessed", count);
        restore (restored, blobOf (*xml));
        EXPECT_EQ (restored.matcher.source.blocksProcessed, count);
    }
}
