#include "engine/StateXml.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace
{
    // A single forward pass over the text that follows the parser's own reading of a document and
    // accepts only a plain subset of it, counting the nesting depth on the way. It never recurses.
    class ShapeCheck
    {
    public:
        ShapeCheck (const char* text, size_t numBytes) : pos (text), end (text + numBytes) {}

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
        // value beyond Unicode.
        bool skipReference()
        {
            ++pos;
            if (at ('#'))
            {
                ++pos;
                const bool hex = at ('x') || at ('X');
                if (hex)
                    ++pos;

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
        if (utf8 == nullptr || numBytes == 0 || numBytes > maxTextBytes)
            return false;

        // The framework's strings end at the first zero byte, and so does the text.
        if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
            numBytes = (size_t) (zero - utf8);

        // Invalid UTF-8 would let the parser's character steps run past the end of the text.
        if (numBytes == 0 || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
            return false;

        return ShapeCheck (utf8, numBytes).run();
    }

    std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes)
    {
        if (! isPlainDocument (utf8, numBytes))
            return {};

        auto xml = juce::parseXML (juce::String::fromUTF8 (utf8, (int) numBytes));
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

        const auto* text = static_cast<const char*> (bytes.getData());
        auto size = bytes.getSize();
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
        {
            text += 3;
            size -= 3;
        }

        return parse (text, size);
    }
}
