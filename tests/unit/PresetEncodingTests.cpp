// Preset text as other editors write it: UTF-16 files with a byte-order mark, and numeric character
// references with leading zeros. Real files in the (temporary) presets folder.
#include <gtest/gtest.h>
#include "PresetFixture.h"
#include "engine/StateXml.h"
#include <optional>

using namespace testsupport;

namespace
{
    using PresetEncodings = PresetFolderTest;

    // Splits text into UTF-16 units by walking its code points up to the terminator. A code point
    // from 0x10000 up becomes a surrogate pair: 0x10000 is taken off, the upper ten bits go onto
    // 0xd800 and the lower ten onto 0xdc00. The knob 0x1f39b leaves 0xf39b, which gives 0xd83c and
    // 0xdf9b, the two units that the refusal cases below misplace.
    std::vector<juce::uint16> utf16Units (const juce::String& text)
    {
        std::vector<juce::uint16> units;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (juce::uint32) p.getAndAdvance();
            if (c >= 0x10000)
            {
                units.push_back ((juce::uint16) (0xd800 + ((c - 0x10000) >> 10)));
                units.push_back ((juce::uint16) (0xdc00 + ((c - 0x10000) & 0x3ff)));
            }
            else
            {
                units.push_back ((juce::uint16) c);
            }
        }
        return units;
    }

    // The units in the given byte order behind their byte-order mark.
    std::string utf16Bytes (const std::vector<juce::uint16>& units, bool bigEndian)
    {
        std::string bytes;
        // The mark goes through the same lambda as the text, so it comes out as fe ff in
        // big-endian order and as ff fe in little-endian order.
        auto put = [&] (juce::uint16 unit)
        {
            const char high = (char) (unit >> 8), low = (char) (unit & 0xff);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        };

        put (0xfeff);
        for (const auto unit : units)
            put (unit);
        return bytes;
    }

    // Replaces the whole content, so one file name can serve several cases in turn. The size is
    // passed along because ASCII characters in UTF-16 bring zero bytes that would end a C string.
    // The check is an EXPECT since gtest's ASSERT macros don't work in a function that returns a
    // value.
    juce::File writeBytes (const juce::File& file, const std::string& bytes)
    {
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    // Values that a fresh processor takes from the file, or nothing when it refuses it.
    std::optional<std::vector<float>> loadedValues (const juce::File& file)
    {
        // A new processor for each call means that values from an earlier load can't pass for
        // values of this file.
        VelmoraFxAudioProcessor p;
        if (! p.loadUserPresetFile (file))
            return std::nullopt;
        return rawValues (p);
    }

    const juce::String wide = juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b"); // e-acute, euro, a knob (beyond the BMP)
}

TEST_F (PresetEncodings, Utf16FilesWithTheirMarkLoadTheSameValuesAsTheUtf8File)
{
    VelmoraFxAudioProcessor source;
    setUnusualValues (source);
    ASSERT_TRUE (source.saveUserPreset ("Saved"));
    const auto utf8Text = folder.getChildFile ("Saved.xml").loadFileAsString();

    // As an editor saves it in UTF-16: the declaration names the encoding, and a comment carries
    // characters that take two and three UTF-8 bytes and a surrogate pair.
    const auto editedText = utf8Text.replace ("encoding=\"UTF-8\"", "encoding=\"UTF-16\"")
                                .replace ("<PARAMS>", "<PARAMS><!-- " + wide + " -->");
    // replace returns the text as it was when it finds no match, so equal texts would mean that no
    // edit took place.
    ASSERT_NE (editedText, utf8Text);

    const auto expected = loadedValues (folder.getChildFile ("Saved.xml"));
    ASSERT_TRUE (expected.has_value());
    // Ties the baseline to the saved values; otherwise the encodings could agree on the same wrong
    // ones.
    EXPECT_EQ (*expected, rawValues (source));

    for (const bool bigEndian : { false, true })
    {
        const auto file = writeBytes (folder.getChildFile (bigEndian ? "be.xml" : "le.xml"),
                                      utf16Bytes (utf16Units (editedText), bigEndian));
        const auto values = loadedValues (file);
        ASSERT_TRUE (values.has_value()) << file.getFileName();
        EXPECT_EQ (*values, *expected) << file.getFileName();
    }
}

TEST_F (PresetEncodings, Utf16ThatDoesNotDecodeIsRefused)
{
    const auto text = "<PARAMS><!-- x --><PARAM id=\"output_trim\" value=\"3\"/></PARAMS>";
    const auto good = utf16Units (text);
    // The text is plain ASCII, so the character index, 13 here, is also the index of the UTF-16
    // unit.
    const auto commentAt = (size_t) juce::String (text).indexOf ("x");

    auto withUnitsAt = [&] (size_t at, std::initializer_list<juce::uint16> inserted)
    {
        auto units = good;
        units.insert (units.begin() + (std::ptrdiff_t) at, inserted);
        return units;
    };

    struct Case { const char* name; std::vector<juce::uint16> units; bool oddByte; };
    // Four cases misuse the halves of the pair 0xd83c, 0xdf9b; the fifth keeps the units and gets
    // half a unit more in the loop below. The insertions sit in the XML comment or behind the root
    // element, so the PARAM itself stays readable, and a decoder that merely dropped bad units
    // would still find its value.
    const Case cases[] = {
        { "high surrogate before an ordinary unit", withUnitsAt (commentAt, { 0xd83c }), false },
        { "low surrogate alone", withUnitsAt (commentAt, { 0xdf9b }), false },
        { "pair in the wrong order", withUnitsAt (commentAt, { 0xdf9b, 0xd83c }), false },
        { "high surrogate as the last unit", withUnitsAt (good.size(), { 0xd83c }), false },
        { "odd number of bytes", good, true },
    };

    for (const bool bigEndian : { false, true })
    {
        // The undamaged text is loaded in the same byte order first, so that a refusal below can
        // be put down to the damage.
        const auto control = writeBytes (folder.getChildFile ("control.xml"), utf16Bytes (good, bigEndian));
        ASSERT_TRUE (loadedValues (control).has_value()) << "the undamaged file loads";

        for (const auto& c : cases)
        {
            auto bytes = utf16Bytes (c.units, bigEndian);
            if (c.oddByte)
                bytes += ' ';
            const auto file = writeBytes (folder.getChildFile ("bad.xml"), bytes);
            EXPECT_FALSE (loadedValues (file).has_value()) << c.name << (bigEndian ? " (BE)" : " (LE)");
        }
    }
}

TEST_F (PresetEncodings, DecodedUtf16MeetsTheSameSizeLimit)
{
    // Each of these characters is two bytes in UTF-16 and three in UTF-8: a file under the limit whose
    // decoded text is over it.
    auto padded = [] (size_t numCharacters)
    {
        return "<PARAMS><PARAM id=\"output_trim\" value=\"3\"/><PAD x=\""
               + juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x4e00), (int) numCharacters)
               + "\"/></PARAMS>";
    };

    const auto limit = statexml::maxTextBytes;
    // The markup around the padding is 63 characters. The first file therefore takes about limit -
    // 200 + 126 + 2 bytes, 72 under the limit, but decodes to about 1.5 x limit - 237. The second
    // decodes to about limit - 237.
    const auto overWhenDecoded = writeBytes (folder.getChildFile ("over.xml"), utf16Bytes (utf16Units (padded (limit / 2 - 100)), false));
    const auto underWhenDecoded = writeBytes (folder.getChildFile ("under.xml"), utf16Bytes (utf16Units (padded (limit / 3 - 100)), false));
    // A check of the file size alone would let this file through, so the refusal below has to come
    // from the decoded size.
    ASSERT_LT ((size_t) overWhenDecoded.getSize(), limit);

    VelmoraFxAudioProcessor p;
    EXPECT_FALSE (p.loadUserPresetFile (overWhenDecoded));
    EXPECT_TRUE (p.loadUserPresetFile (underWhenDecoded));
    EXPECT_EQ (raw (p, "output_trim"), 3.0f);
}

TEST (PresetText, NumericReferencesWithLeadingZerosDecode)
{
    // '3' is 51 = 0x33; the parser itself reads no more than 8 hex or 12 decimal digits.
    const std::pair<const char*, const char*> cases[] = {
        { "&#0051;", "3" },
        { "&#x0033;", "3" },
        { "&#X00033;", "3" },
        { "&#000000000000000000051;", "3" },
        { "&#x00000000000000000033;", "3" },
        { "-&#x0037;.&#0000000000053;", "-7.5" },
        { "&#x00000001F39B;", "\xf0\x9f\x8e\x9b" },
        { "&#0000000233;&amp;&#x00000041;", "\xc3\xa9&A" },
    };

    // In the mixed case 0x37 is '7' and 53 is '5', which makes -7.5. In the last one 233 is
    // e-acute and 0x41 is 'A', and the named ampersand between them still has to decode as usual.
    for (const auto& [reference, decoded] : cases)
    {
        const auto text = juce::String ("<PARAMS><PARAM id=\"x\" value=\"") + reference + "\"/></PARAMS>";
        const auto xml = statexml::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_NE (xml, nullptr) << reference;
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), juce::String::fromUTF8 (decoded)) << reference;
    }

    // References that stay refused however many zeros lead them.
    for (const auto* refused : { "&#0000;", "&#x000;", "&#x0000D800;", "&#0001114112;", "&#x000110000;", "&#x;", "&#;",
                                 "&#000123456789;" })
    {
        // The values are zero, the surrogate 0xd800, 1114112 = 0x110000 in both notations (one
        // past the last code point), two references without digits, and a number far above the
        // range.
        const auto text = juce::String ("<PARAMS><PARAM id=\"x\" value=\"") + refused + "\"/></PARAMS>";
        EXPECT_EQ (statexml::parse (text.toRawUTF8(), text.getNumBytesAsUTF8()), nullptr) << refused;
    }
}

TEST_F (PresetEncodings, LeadingZeroReferencesReachTheParametersFromAFileAndAStateBlock)
{
    const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS>"
                                    "<PARAM id=\"output_trim\" value=\"-&#x0000000000037;.&#00000000000000053;\"/>"
                                    "</PARAMS>");
    VelmoraFxAudioProcessor p;
    ASSERT_TRUE (p.loadUserPresetFile (writeBytes (folder.getChildFile ("zeros.xml"), text.toStdString())));
    EXPECT_EQ (raw (p, "output_trim"), -7.5f);

    // Overwrites the value from the file, so that the second check depends on what the state block
    // brings.
    setNormalised (p, "output_trim", 0.5f);
    const auto block = envelope (text);
    ASSERT_TRUE (p.restoreStateBlock (block.getData(), (int) block.getSize()));
    EXPECT_EQ (raw (p, "output_trim"), -7.5f);
}
