#pragma once

#include "ProcessorFixture.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

// Helpers for the state and preset tests: raw parameter snapshots, hand-made state blocks and a
// presets folder that starts and ends every test empty.
namespace testsupport
{
    // The 41 raw (denormalised) parameter values in the processor's parameter order.
    inline std::vector<float> rawValues (VelmoraFxAudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
        return values;
    }

    inline float raw (VelmoraFxAudioProcessor& p, const juce::String& id)
    {
        auto* param = p.apvts.getParameter (id);
        return param != nullptr ? param->convertFrom0to1 (param->getValue()) : -999.0f;
    }

    inline std::vector<juce::String> parameterIds (VelmoraFxAudioProcessor& p)
    {
        std::vector<juce::String> ids;
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                ids.push_back (ranged->paramID);
        return ids;
    }

    // Every parameter away from its default and from any factory value, so a restore that silently
    // falls back to defaults or to a program shows.
    inline void setUnusualValues (VelmoraFxAudioProcessor& p)
    {
        juce::Random random (7);
        for (int s = 0; s < numSlots; ++s)
        {
            setSlot (p, s, 1 + (s * 5) % 16, 0.11f + 0.13f * (float) s, random.nextFloat(), random.nextFloat(), (s + 3) % 5);
            setNormalised (p, muteParamId (s), s % 2 == 0 ? 1.0f : 0.0f);
        }
        setNormalised (p, "output_trim", 0.37f);
        setNormalised (p, "chain_mix", 0.42f);
        setNormalised (p, "cut_lo", 0.21f);
        setNormalised (p, "cut_hi", 0.77f);
        setNormalised (p, "bypass", 1.0f);
    }

    // A state block in the framework's envelope around the given bytes: magic, length, text, zero.
    // lengthField, when given, is written as the raw 32-bit field in place of the text's length.
    inline juce::MemoryBlock envelope (const juce::String& text, juce::int64 lengthField = -1)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        const auto bytes = text.toRawUTF8();
        const auto size = (int) text.getNumBytesAsUTF8();
        out.writeInt ((int) (juce::uint32) (lengthField >= 0 ? lengthField : size));
        out.write (bytes, (size_t) size);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock stateOf (VelmoraFxAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    inline juce::File userPresetsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("KIVO FX")
            .getChildFile ("Presets");
    }

    // While it lives, this process cannot change the folder: its write bits are cleared, and a process
    // running as root, which the bits do not bind, acts as the unprivileged user "nobody" meanwhile.
    class ScopedUnwritableFolder
    {
    public:
        explicit ScopedUnwritableFolder (const juce::File& f) : folder (f)
        {
            folder.setReadOnly (true);
            if (asRoot)
            {
                EXPECT_EQ (seteuid (65534), 0);
            }
        }

        ~ScopedUnwritableFolder()
        {
            if (asRoot)
            {
                EXPECT_EQ (seteuid (0), 0);
            }
            folder.setReadOnly (false);
        }

    private:
        const juce::File folder;
        const bool asRoot = geteuid() == 0;
    };

    // Each test starts with an empty presets folder and leaves one behind, so no test sees another's
    // files. The folder must lie inside the temporary home the test program set up.
    class PresetFolderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (folder.getFullPathName().startsWith ("/tmp/kivo-test-home-")) << folder.getFullPathName();
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override
        {
            if (folder.getFullPathName().startsWith ("/tmp/kivo-test-home-"))
            {
                folder.setReadOnly (false, true);
                folder.deleteRecursively();
                folder.createDirectory();
            }
        }

        juce::File writePreset (const juce::String& fileName, const juce::String& text)
        {
            auto file = folder.getChildFile (fileName);
            EXPECT_TRUE (file.replaceWithText (text, false, false, "\r\n"));
            return file;
        }

        juce::StringArray folderContents() const
        {
            juce::StringArray names;
            for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.add (entry.getFileName());
            names.sort (false);
            return names;
        }

        const juce::File folder = userPresetsFolder();
    };
}
