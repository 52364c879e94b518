#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Careful reading of the XML that host state blocks and preset files carry. Both come from outside:
// a block may be cut short, bit-flipped or forged, a file may be anything at all. The framework's
// parser recurses once per nesting level, trusts its input to be valid UTF-8 and honours a DTD's
// entities, so text reaches it only when it is small, valid UTF-8, free of a DTD and plainly shaped:
// quoted attributes without '<', well-formed references, and elements nested no deeper than a limit.
// The parser reads only a few digits of a numeric reference, so leading zeros are dropped before it
// reads the text.
namespace statexml
{
    // Limits for any one state text or preset file. A real state is about 2.5 KB and two levels deep.
    constexpr size_t maxTextBytes = 1 << 20;
    constexpr int maxDepth = 32;

    // True when numBytes of UTF-8 text pass the checks above (the text ends early at a zero byte).
    bool isPlainDocument (const char* utf8, size_t numBytes);

    // The document element of the text, or nullptr when the text fails the checks or does not parse.
    // Text elements are dropped: a parameter tree has none.
    std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes);

    // The document element held by a state block written by the framework's binary envelope: the magic
    // "VC2!", a little-endian 32-bit length read as signed, then that many bytes of text (as many as are
    // present). nullptr for a short block, a wrong magic, a length of zero or less, or unusable text.
    std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

    // The document element of a preset file, read only when it is an ordinary file no larger than the
    // limit; a UTF-8 byte-order mark is skipped, and text after a UTF-16 byte-order mark (either byte
    // order) is decoded to UTF-8 first. nullptr for anything else, UTF-16 with an odd number of bytes or
    // an unpaired surrogate among it.
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
}
