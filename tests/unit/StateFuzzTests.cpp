// Thousands of corrupted, truncated and random state blocks and preset files: none may crash the
// processor, a refused one changes no parameter, and an accepted one leaves every parameter finite
// and inside its range.
#include <gtest/gtest.h>
#include "PresetFixture.h"
#include <fstream>
#include <sys/stat.h>

using namespace testsupport;

namespace
{
    using StateFuzz = PresetFolderTest;

    const char* const snippets[] = {
        "<", ">", "&", "\"", "'", "/>", "</PARAMS>", "<PARAMS>", "<PARAM id=\"bypass\" value=\"1\"/>",
        "&#0;", "&#xD800;", "&#x110000;", "&amp;", "&unknown;", "&#65;", "<![CDATA[", "]]>", "<!--", "-->", "<?", "?>",
        "<!DOCTYPE PARAMS [<!ENTITY e \"&e;&e;\">]>", "<!ENTITY x SYSTEM \"/etc/passwd\">", "\xf0", "\xc9", "\xff\xfe",
        "value=\"nan\"", "value=\"-inf\"", "value=\"1e39\"", "value=\"\"", "id=\"\"", "id=\"mod9_type\"", "\r\n", "\0",
    };

    void putLength (juce::MemoryBlock& block, juce::uint32 length)
    {
        if (block.getSize() >= 8)
        {
            auto* bytes = static_cast<juce::uint8*> (block.getData());
            for (int i = 0; i < 4; ++i)
                bytes[4 + i] = (juce::uint8) (length >> (8 * i));
        }
    }

    juce::MemoryBlock randomBytes (juce::Random& random, int size)
    {
        juce::MemoryBlock block ((size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    }

    // One corrupted copy of a good block; the kind of damage cycles with the round.
    juce::MemoryBlock corrupt (const juce::MemoryBlock& good, juce::Random& random, int round)
    {
        auto block = good;
        const int size = (int) block.getSize();
        auto* bytes = static_cast<juce::uint8*> (block.getData());

        switch (round % 8)
        {
            case 0: // truncated anywhere, the length field left claiming the whole text
                block.setSize ((size_t) random.nextInt (size));
                break;

            case 1: // bit flips anywhere
            case 2: // bit flips in the text only
                for (int n = 1 + random.nextInt (8); --n >= 0;)
                {
                    const int at = round % 8 == 1 ? random.nextInt (size) : 8 + random.nextInt (size - 8);
                    bytes[at] ^= (juce::uint8) (1 << random.nextInt (8));
                }
                break;

            case 3: // random bytes, sometimes behind a valid magic and a fitting length
            {
                block = randomBytes (random, random.nextInt (600));
                if (block.getSize() >= 8 && random.nextBool())
                {
                    std::memcpy (block.getData(), "VC2!", 4);
                    putLength (block, (juce::uint32) block.getSize() - 8);
                }
                break;
            }

            case 4: // huge, negative, zero or off-by-some length fields
            {
                const juce::uint32 lengths[] = { 0x7fffffffu, 0xffffffffu, 0x80000000u, 0u, 1u, (juce::uint32) size,
                                                 (juce::uint32) size - 10, (juce::uint32) random.nextInt() };
                putLength (block, lengths[random.nextInt (8)]);
                break;
            }

            case 5: // a run of the text overwritten with XML punctuation and letters
            {
                const char alphabet[] = "<>&\"'/=!?[]#;x-amp0123456789 PARAMidvlue.";
                const int start = 8 + random.nextInt (size - 9);
                for (int i = start; i < juce::jmin (size - 1, start + 1 + random.nextInt (12)); ++i)
                    bytes[i] = (juce::uint8) alphabet[random.nextInt ((int) sizeof (alphabet) - 1)];
                break;
            }

            default: // snippets inserted into the text, the length field corrected or not
            {
                juce::MemoryBlock text (bytes + 8, (size_t) size - 9);
                for (int n = 1 + random.nextInt (3); --n >= 0;)
                {
                    const char* snippet = snippets[random.nextInt ((int) std::size (snippets))];
                    const size_t length = std::max<size_t> (1, std::strlen (snippet));
                    text.insert (snippet, length, (size_t) random.nextInt ((int) text.getSize() + 1));
                }
                juce::MemoryOutputStream out;
                out.write ("VC2!", 4);
                out.writeInt ((int) text.getSize() + (random.nextInt (4) == 0 ? 100 : 0));
                out << text;
                out.writeByte (0);
                block = out.getMemoryBlock();
                break;
            }
        }
        return block;
    }

    // Every parameter as the audio thread reads it: finite, inside its range, whole where it is a choice.
    void expectSane (VelmoraFxAudioProcessor& p, int round)
    {
        for (auto* param : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
            ASSERT_NE (ranged, nullptr);
            const float value = p.apvts.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();
            ASSERT_TRUE (std::isfinite (value)) << ranged->paramID << " round " << round;
            ASSERT_GE (value, range.start) << ranged->paramID << " round " << round;
            ASSERT_LE (value, range.end) << ranged->paramID << " round " << round;
            if (range.interval >= 1.0f)
            {
                ASSERT_EQ (value, std::round (value)) << ranged->paramID << " round " << round;
            }
        }
    }
}

TEST_F (StateFuzz, CorruptedBlocksAndFilesNeverCrashAndRefusedOnesChangeNothing)
{
    VelmoraFxAudioProcessor source;
    setUnusualValues (source);
    const auto good = stateOf (source);

    VelmoraFxAudioProcessor p;
    const auto presetFile = folder.getChildFile ("fuzz.xml");
    juce::Random random (20240611);
    int refusedBlocks = 0, acceptedBlocks = 0, refusedFiles = 0, acceptedFiles = 0;

    for (int round = 0; round < 4000; ++round)
    {
        const auto block = corrupt (good, random, round);

        auto before = rawValues (p);
        if (p.restoreStateBlock (block.getData(), (int) block.getSize()))
        {
            ++acceptedBlocks;
            // What was accepted saves as a block that is accepted again and changes nothing more.
            const auto saved = rawValues (p);
            const auto again = stateOf (p);
            ASSERT_TRUE (p.restoreStateBlock (again.getData(), (int) again.getSize())) << "round " << round;
            ASSERT_EQ (rawValues (p), saved) << "round " << round;
        }
        else
        {
            ++refusedBlocks;
            ASSERT_EQ (rawValues (p), before) << "round " << round;
        }
        expectSane (p, round);

        // The same damage as a preset file: the text after the envelope's header, or all of it.
        if (round % 2 == 0)
        {
            const bool whole = block.getSize() < 9 || random.nextInt (4) == 0;
            const auto* data = static_cast<const char*> (block.getData());
            const size_t offset = whole ? 0 : 8;
            {
                // Written without the framework's sync to disk, which would make thousands of files slow.
                std::ofstream out (presetFile.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
                out.write (data + offset, (std::streamsize) (block.getSize() - offset));
                ASSERT_TRUE (out.good());
            }

            before = rawValues (p);
            if (p.loadUserPresetFile (presetFile))
            {
                ++acceptedFiles;
            }
            else
            {
                ++refusedFiles;
                ASSERT_EQ (rawValues (p), before) << "file round " << round;
            }
            expectSane (p, round);
        }
    }

    // Both outcomes were exercised many times over.
    EXPECT_GT (refusedBlocks, 1000);
    EXPECT_GT (acceptedBlocks, 300);
    EXPECT_GT (refusedFiles, 500);
    EXPECT_GT (acceptedFiles, 100);
}

TEST_F (StateFuzz, PresetFilesThatAreNotOrdinaryOrTooLargeAreRefused)
{
    VelmoraFxAudioProcessor p;
    setUnusualValues (p);
    const auto before = rawValues (p);

    // Larger than any real preset, though it begins like one.
    auto big = folder.getChildFile ("big.xml");
    {
        juce::FileOutputStream out (big);
        out << "<PARAMS><PARAM id=\"output_trim\" value=\"3\"/><PAD x=\"";
        const juce::String chunk = juce::String::repeatedString ("x", 4096);
        for (int i = 0; i < 300; ++i)
            out << chunk;
        out << "\"/></PARAMS>";
    }
    EXPECT_FALSE (p.loadUserPresetFile (big));

    // A byte-order mark in front of a good file is fine.
    const auto withMark = folder.getChildFile ("mark.xml");
    const std::string marked = "\xef\xbb\xbf<PARAMS><PARAM id=\"cut_lo\" value=\"0.5\"/></PARAMS>";
    withMark.replaceWithData (marked.data(), marked.size());
    EXPECT_TRUE (p.loadUserPresetFile (withMark));
    EXPECT_EQ (raw (p, "cut_lo"), 0.5f);
    setNormalised (p, "cut_lo", 0.21f);

    // A directory, a missing file, an empty file and a named pipe (which would block a plain read).
    auto empty = folder.getChildFile ("empty.xml");
    empty.create();
    auto pipe = folder.getChildFile ("pipe.xml");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& file : { folder, folder.getChildFile ("missing.xml"), empty, pipe })
        EXPECT_FALSE (p.loadUserPresetFile (file)) << file.getFileName();

    EXPECT_EQ (rawValues (p), before);
}
