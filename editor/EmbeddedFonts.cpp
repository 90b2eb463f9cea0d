/*
 * Builds the regular Open Sans face once, in the singleton's constructor, and returns that one
 * typeface on every call; the semi-bold face is made anew from the embedded bytes on each request.
 */
#include "editor/EmbeddedFonts.h"

#include "BinaryData.h"

JUCE_IMPLEMENT_SINGLETON (EmbeddedFonts)

EmbeddedFonts::EmbeddedFonts()
    : regularFace (juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansRegular_ttf,
                                                          (size_t) BinaryData::OpenSansRegular_ttfSize))
{
}

EmbeddedFonts::~EmbeddedFonts()
{
    // Resets the stored instance so getInstance stops returning this object.
    clearSingletonInstance();
}

juce::Typeface::Ptr EmbeddedFonts::regularTypeface()
{
    return getInstance()->regularFace;
}

juce::Font EmbeddedFonts::regular (float height)
{
    return juce::Font (regularTypeface()).withHeight (height);
}

juce::Typeface::Ptr EmbeddedFonts::createSemiBoldTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansSemiBold_ttf,
                                                    (size_t) BinaryData::OpenSansSemiBold_ttfSize);
}
