// Programs and state through the framework's VST3 hosting, as a host sees them.
#include "HostSupport.h"

#include <map>

using namespace hostsupport;

namespace
{
    const char* const factoryNames[] = {
        "Floating", "Ember", "Toy Train", "Glitch Island", "Daisy Petals", "Wildfire", "Waterslide", "Jack & Jill",
        "Mushrooms", "Sunday Haze", "Daydream", "Firefly", "Scary Stories", "Riverbanks", "Home Recording",
        "Memory Lane", "Overcast", "Hideaway", "Attic Dust", "Solace", "Hopscotch", "Jetstream", "Molasses",
        "Stardust", "Dusty", "Prism Dust", "Nebula", "Sunken", "Monsoon", "Lullaby", "Time Warp",
    };

    juce::String idAt (int index)
    {
        const char* suffixes[] = { "_type", "_amt", "_p1", "_p2", "_style", "_mute" };
        const char* masters[] = { "output_trim", "chain_mix", "cut_lo", "cut_hi", "bypass" };
        return index < 36 ? "mod" + juce::String (index / 6) + suffixes[index % 6] : juce::String (masters[index - 36]);
    }

    // A raw value as the host's normalised 0..1 value, by the parameter's place in the layout.
    double normalised (int index, double raw)
    {
        if (index < 36 && index % 6 == 0) return raw / 16.0;
        if (index < 36 && index % 6 == 4) return raw / 4.0;
        if (index == 36) return (raw + 24.0) / 30.0;
        return raw;
    }
}

TEST (Vst3HostPrograms, ListsTheThirtyOneFactoryProgramsByName)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 31);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ (plugin->getProgramName (i), factoryNames[i]) << i;
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST (Vst3HostPrograms, SelectingAProgramChangesTheParameters)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    auto values = savedParameterValues (*plugin);
    ASSERT_EQ (values.size(), 41u);
    EXPECT_EQ (values["mod0_type"], 4.0); // a new instance is on "Floating": Tape first
    EXPECT_EQ (values["mod3_type"], 2.0);

    plugin->setCurrentProgram (5); // "Wildfire": Chorus C, then Filter E, the rest Empty
    values = savedParameterValues (*plugin);
    EXPECT_EQ (plugin->getCurrentProgram(), 5);
    EXPECT_EQ (values["mod0_type"], 10.0);
    EXPECT_EQ (values["mod0_style"], 2.0);
    EXPECT_NEAR (values["mod0_amt"], 0.28, 1e-6);
    EXPECT_EQ (values["mod1_type"], 5.0);
    EXPECT_EQ (values["mod1_style"], 4.0);
    for (int s = 2; s < 6; ++s)
        EXPECT_EQ (values["mod" + juce::String (s) + "_type"], 0.0) << s;
    EXPECT_EQ (values["output_trim"], 0.0);
    EXPECT_EQ (values["chain_mix"], 1.0);
}

TEST (Vst3HostPrograms, SavedStateRestoresIdenticalValuesIntoASecondInstance)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    first->setCurrentProgram (26); // "Nebula" fills all six slots
    const auto own = ownParameters (*first);
    ASSERT_EQ (own.size(), 41);
    own[1]->setValueNotifyingHost (0.33f);  // Slot 1 Amount
    own[5]->setValueNotifyingHost (1.0f);   // Slot 1 Mute
    own[36]->setValueNotifyingHost (0.5f);  // Output, -9 dB
    own[39]->setValueNotifyingHost (0.25f); // Cut High
    own[40]->setValueNotifyingHost (1.0f);  // Bypass

    const auto expected = savedParameterValues (*first);
    ASSERT_EQ (expected.size(), 41u);
    EXPECT_NEAR (expected.at ("mod0_amt"), 0.33, 1e-6);
    EXPECT_EQ (expected.at ("mod0_mute"), 1.0);
    EXPECT_NEAR (expected.at ("output_trim"), -9.0, 1e-4);
    EXPECT_EQ (expected.at ("bypass"), 1.0);
    EXPECT_EQ (expected.at ("mod5_type"), 6.0);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    ASSERT_NE (savedParameterValues (*second), expected);
    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (savedParameterValues (*second), expected);

    // The host's own view of the second instance's parameters follows the restored state.
    const auto restored = ownParameters (*second);
    ASSERT_EQ (restored.size(), 41);
    for (int i = 0; i < 41; ++i)
        EXPECT_NEAR (restored[i]->getValue(), normalised (i, expected.at (idAt (i))), 1e-6) << idAt (i);
}

// What a validating host does: random normalised values, switches and choices between their steps
// included, are saved, others are set, the state is restored, and each value is read back through the
// host's own parameter objects.
TEST (Vst3HostPrograms, RestoredStateIsWhatTheHostReadsBackWhateverItWroteBefore)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto own = ownParameters (*plugin);
    ASSERT_EQ (own.size(), 41);
    juce::Random random (3);

    for (int round = 0; round < 4; ++round)
    {
        for (auto* param : own)
            param->setValue (random.nextFloat());
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto saved = savedParameterValues (*plugin);
        ASSERT_EQ (saved.size(), 41u);

        for (auto* param : own)
            param->setValue (random.nextFloat());
        plugin->setStateInformation (state.getData(), (int) state.getSize());

        for (int i = 0; i < 41; ++i)
            EXPECT_NEAR (own[i]->getValue(), normalised (i, saved.at (idAt (i))), 1e-6) << "round " << round << ", " << idAt (i);
        EXPECT_EQ (savedParameterValues (*plugin), saved) << "round " << round;
    }
}

// A session reload as Ardour does it: the host chooses the program it last showed, then restores the
// saved state, both from a thread that is not the plug-in's message thread. The edit made after
// choosing the program must survive the audio blocks that follow, in the plug-in and in the host.
TEST (Vst3HostPrograms, AnEditAfterAProgramSurvivesAReloadThatChoosesTheProgramFirst)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    first->setCurrentProgram (26);
    ownParameters (*first)[37]->setValueNotifyingHost (0.33f); // Mix
    juce::MemoryBlock state;
    first->getStateInformation (state);
    const auto expected = savedParameterValues (*first);
    ASSERT_NEAR (expected.at ("chain_mix"), 0.33, 1e-6);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (44100.0, 512);
    second->setCurrentProgram (26);
    second->setStateInformation (state.getData(), (int) state.getSize());

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        second->processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    EXPECT_EQ (savedParameterValues (*second), expected);
    const auto own = ownParameters (*second);
    for (int i = 0; i < 41; ++i)
        EXPECT_NEAR (own[i]->getValue(), normalised (i, expected.at (idAt (i))), 1e-6) << idAt (i);
    second->releaseResources();
}
