#include "engine/StateXml.h"

#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace
{
    // A stretch of the text: the leading zeros of a numeric character reference.
    struct Span
    {
        const char* start;
        size_t length;
    };

    // A single forward pass over the text that follows the parser's own reading of a document and
    // accepts only a plain subset of it, counting the nesting depth on the way. It never recurses.
    class ShapeCheck
    {
    public:
        ShapeCheck (const char* text, size_t numBytes) : pos (text), end (text + numBytes) {}

        // The leading zeros of the numeric references met so far. The parser reads at most 8 hex or 12
        // decimal digits of a reference, so the zeros are dropped before it sees the text.
        std::vector<Span> leadingZeros;

        bool run()
        {
            if (! skipProlog() || ! at ('<'))
                return false;

            int depth = 0;

            for (;;)
            {
                bool opened = false;
                if (! skipStartTag (opened))
                    return false;

                if (opened && ++depth > statexml::maxDepth)
                    return false;

                if (depth == 0)
                    return true; // the document element was an empty tag

                // Content up to the next start tag, closing tags on the way.
                for (;;)
                {
                    if (pos >= end)
                        return false;

                    if (*pos == '&')
                    {
                        if (! skipReference())
                            return false;
                        continue;
                    }

                    if (*pos != '<')
                    {
                        ++pos;
                        continue;
                    }

                    if (startsWith ("</"))
                    {
                        pos += 2;
                        if (! skipName())
                            return false;
                        skipBlanks();
                        if (! at ('>'))
                            return false;
                        ++pos;
                        if (--depth == 0)
                            return true; // the parser reads nothing after the document element
                        continue;
                    }

                    if (startsWith ("<!--"))
                    {
                        if (! skipPast (4, "-->"))
                            return false;
                        continue;
                    }

                    if (startsWith ("<![CDATA["))
                    {
                        if (! skipPast (9, "]]>"))
                            return false;
                        continue;
                    }

                    if (startsWith ("<?"))
                    {
                        if (! skipPast (2, "?>"))
                            return false;
                        continue;
                    }

                    if (startsWith ("<!"))
                        return false; // a DTD or other declaration inside the document

                    break; // a child's start tag
                }
            }
        }

    private:
        const char* pos;
        const char* end;

        bool at (char c) const { return pos < end && *pos == c; }

        bool startsWith (const char* s) const
        {
            const auto length = std::strlen (s);
            return (size_t) (end - pos) >= length && std::memcmp (pos, s, length) == 0;
        }

        static bool isBlank (char c) { return c == ' ' || (c >= 9 && c <= 13); }

        // The ASCII characters the parser takes as part of a name; anything else is refused.
        static bool isNameChar (char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';
        }

        static int hexValue (char c)
        {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        }

        void skipBlanks()
        {
            while (pos < end && isBlank (*pos))
                ++pos;
        }

        bool skipName()
        {
            const auto* start = pos;
            while (pos < end && isNameChar (*pos))
                ++pos;
            return pos != start;
        }

        // Moves past the terminator searched for from offset bytes on; false when it never comes.
        bool skipPast (size_t offset, const char* terminator)
        {
            pos += offset;
            const auto length = std::strlen (terminator);
            for (; (size_t) (end - pos) >= length; ++pos)
            {
                if (std::memcmp (pos, terminator, length) == 0)
                {
                    pos += length;
                    return true;
                }
            }
            return false;
        }

        // Blanks, comments and processing instructions (the XML declaration among them) before the
        // document element. A DTD is refused: its entities would be expanded without limit.
        bool skipProlog()
        {
            for (;;)
            {
                skipBlanks();
                if (startsWith ("<!--"))
                {
                    if (! skipPast (4, "-->"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast (2, "?>"))
                        return false;
                }
                else
                {
                    return ! startsWith ("<!");
                }
            }
        }

        // "&name;", "&#digits;" or "&#xhex;" naming a character other than zero, a surrogate or a
        // value beyond Unicode. A numeric reference may have any number of leading zeros.
        bool skipReference()
        {
            ++pos;
            if (at ('#'))
            {
                ++pos;
                const bool hex = at ('x') || at ('X');
                if (hex)
                    ++pos;

                const auto* zeros = pos;
                while (at ('0'))
                    ++pos;
                if (pos != zeros)
                    leadingZeros.push_back ({ zeros, (size_t) (pos - zeros) });

                juce::int64 value = 0;
                int digits = 0;
                for (; pos < end && *pos != ';'; ++pos)
                {
                    const int digit = hex ? hexValue (*pos) : ((*pos >= '0' && *pos <= '9') ? *pos - '0' : -1);
                    if (digit < 0 || ++digits > 8)
                        return false;
                    value = value * (hex ? 16 : 10) + digit;
                }

                if (! at (';') || digits == 0 || value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                    return false;
                ++pos;
                return true;
            }

            if (! skipName() || ! at (';'))
                return false;
            ++pos;
            return true;
        }

        bool skipQuoted()
        {
            if (! at ('"') && ! at ('\''))
                return false;

            const char quote = *pos++;
            while (pos < end && *pos != quote)
            {
                if (*pos == '<')
                    return false;

                if (*pos == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }

            if (! at (quote))
                return false;
            ++pos;
            return true;
        }

        // "<name attr="value" ...>" (opened = true) or "<name ... />" (opened = false).
        bool skipStartTag (bool& opened)
        {
            ++pos;
            if (! skipName())
                return false;

            for (;;)
            {
                skipBlanks();
                if (startsWith ("/>"))
                {
                    pos += 2;
                    opened = false;
                    return true;
                }

                if (at ('>'))
                {
                    ++pos;
                    opened = true;
                    return true;
                }

                if (! skipName())
                    return false;
                skipBlanks();
                if (! at ('='))
                    return false;
                ++pos;
                skipBlanks();
                if (! skipQuoted())
                    return false;
            }
        }
    };

    void removeTextElements (juce::XmlElement& element)
    {
        element.deleteAllTextElements();
        for (auto* child : element.getChildIterator())
            removeTextElements (*child);
    }

    // The length of the text up to its first zero byte (the framework's strings end there) when the text
    // is small, valid UTF-8 and plainly shaped, else zero. leadingZeros receives the zeros to drop.
    size_t plainLength (const char* utf8, size_t numBytes, std::vector<Span>& leadingZeros)
    {
        if (utf8 == nullptr || numBytes == 0 || numBytes > statexml::maxTextBytes)
            return 0;

        if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
            numBytes = (size_t) (zero - utf8);

        // Invalid UTF-8 would let the parser's character steps run past the end of the text.
        if (numBytes == 0 || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
            return 0;

        ShapeCheck check (utf8, numBytes);
        if (! check.run())
            return 0;

        leadingZeros = std::move (check.leadingZeros);
        return numBytes;
    }

    // The text without the given spans, which lie in order inside it.
    juce::String withoutSpans (const char* utf8, size_t numBytes, const std::vector<Span>& spans)
    {
        if (spans.empty())
            return juce::String::fromUTF8 (utf8, (int) numBytes);

        std::string kept;
        kept.reserve (numBytes);
        const auto* from = utf8;
        for (const auto& span : spans)
        {
            kept.append (from, span.start);
            from = span.start + span.length;
        }
        kept.append (from, utf8 + numBytes);
        return juce::String::fromUTF8 (kept.data(), (int) kept.size());
    }

    // Text after a UTF-16 byte-order mark, in the byte order the mark gave, re-encoded as UTF-8. False
    // for an odd number of bytes or a surrogate without its partner.
    bool utf16ToUtf8 (const juce::uint8* bytes, size_t numBytes, bool bigEndian, std::string& utf8)
    {
        if (numBytes % 2 != 0)
            return false;

        auto unitAt = [&] (size_t i)
        {
            return bigEndian ? (juce::uint32) (bytes[i] << 8 | bytes[i + 1]) : (juce::uint32) (bytes[i] | bytes[i + 1] << 8);
        };
        auto isHigh = [] (juce::uint32 unit) { return unit >= 0xd800 && unit <= 0xdbff; };
        auto isLow = [] (juce::uint32 unit) { return unit >= 0xdc00 && unit <= 0xdfff; };

        utf8.reserve (numBytes / 2 * 3);
        for (size_t i = 0; i < numBytes; i += 2)
        {
            auto c = unitAt (i);
            if (isLow (c))
                return false;

            if (isHigh (c))
            {
                if (i + 2 >= numBytes || ! isLow (unitAt (i + 2)))
                    return false;
                c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (i + 2) - 0xdc00);
                i += 2;
            }

            char encoded[4];
            juce::CharPointer_UTF8 writer (encoded);
            writer.write ((juce::juce_wchar) c);
            utf8.append (encoded, writer.getAddress());
        }
        return true;
    }

    bool isOrdinaryFile (const juce::File& file)
    {
       #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        // A named pipe or a device would block or never end; only a regular file is read.
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
       #else
        return file.existsAsFile();
       #endif
    }
}

namespace statexml
{
    bool isPlainDocument (const char* utf8, size_t numBytes)
    {
        std::vector<Span> leadingZeros;
        return plainLength (utf8, numBytes, leadingZeros) > 0;
    }

    std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes)
    {
        std::vector<Span> leadingZeros;
        const auto length = plainLength (utf8, numBytes, leadingZeros);
        if (length == 0)
            return {};

        auto xml = juce::parseXML (withoutSpans (utf8, length, leadingZeros));
        if (xml != nullptr)
            removeTextElements (*xml);
        return xml;
    }

    std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"

        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (length <= 0)
            return {};

        return parse (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
    {
        if (! isOrdinaryFile (file) || file.getSize() > (juce::int64) maxTextBytes)
            return {};

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return {};

        // Read one byte past the limit, so a file that grew since its size was taken is still refused.
        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, (ssize_t) maxTextBytes + 1);
        const auto size = bytes.getSize();
        if (size > maxTextBytes)
            return {};

        const auto* text = static_cast<const char*> (bytes.getData());
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
            return parse (text + 3, size - 3);

        // UTF-16 with its mark, in either byte order, becomes UTF-8 first; the decoded text meets the
        // same size limit in parse.
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        const bool littleEndianMark = size >= 2 && data[0] == 0xff && data[1] == 0xfe;
        const bool bigEndianMark = size >= 2 && data[0] == 0xfe && data[1] == 0xff;
        if (littleEndianMark || bigEndianMark)
        {
            std::string utf8;
            if (! utf16ToUtf8 (data + 2, size - 2, bigEndianMark, utf8))
                return {};
            return parse (utf8.data(), utf8.size());
        }

        return parse (text, size);
    }
}
