/*
 * Checks what a host sees of the built plug-in through the framework's VST3 hosting: description,
 * parameter order, latency, tail, bus layouts and processed audio. The description test scans the
 * bundle itself; the others work on instances of their own from loadPlugin, so no setting carries
 * over between tests. Where the plug-in has to run, prepareToPlay comes first and releaseResources
 * last.
 */
#include "HostSupport.h"
#include "BusLayouts.h"

#include <cmath>

using namespace hostsupport;

TEST (Vst3Host, DescribesItselfAsAnEffectWithoutMidi)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());
    ASSERT_EQ (types.size(), 1) << bundle().getFullPathName();
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "KIVO FX");
    EXPECT_EQ (d.manufacturerName, "TULMARK");
    EXPECT_EQ (d.version, "0.1.0");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
}

TEST (Vst3Host, ShowsTheFortyOneParametersInOrder)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto params = ownParameters (*plugin);
    ASSERT_EQ (params.size(), 41);
    const char* names[] = { " Type", " Amount", " P1", " P2", " Style", " Mute" };
    // Each slot has six parameters and slots count from 1: index 13 gives 13 / 6 + 1 = 3 and 13 %
    // 6 = 1, so "Slot 3 Amount".
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (params[i]->getName (100), "Slot " + juce::String (i / 6 + 1) + names[i % 6]) << i;
    const char* masters[] = { "Output", "Mix", "Cut Low", "Cut High", "Bypass" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (params[36 + i]->getName (100), masters[i]);
}

TEST (Vst3Host, ReportsLatencyAndTail)
{
    // Both latencies are 3 ms in whole samples: 0.003 * 48000 = 144, and 0.003 * 44100 = 132.3,
    // which becomes 132.
    for (auto [rate, latency] : { std::pair { 44100.0, 132 }, std::pair { 48000.0, 144 } })
    {
        auto plugin = loadPlugin (rate);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 512);
        // The plug-in reports a latency change to its host asynchronously, through the message loop.
        for (int wait = 0; wait < 100 && plugin->getLatencySamples() != latency; ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (plugin->getLatencySamples(), latency) << rate;
        EXPECT_NEAR (plugin->getTailLengthSeconds(), 2.0, 1e-9);
        plugin->releaseResources();
    }
}

TEST (Vst3Host, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (busesLayout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (busesLayout (Set::mono(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (busesLayout (Set::mono(), Set::stereo())));
    // The checks above only ask; setBusesLayout applies the layout, so the output count must be 1
    // before the switch back to stereo.
    EXPECT_TRUE (plugin->setBusesLayout (busesLayout (Set::mono(), Set::mono())));
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (plugin->setBusesLayout (busesLayout (Set::stereo(), Set::stereo())));
}

TEST (Vst3Host, ProcessesAudioThroughTheLookahead)
{
    auto plugin = loadPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    // An empty, unfiltered rack: the input comes back delayed by the look-ahead.
    for (auto* param : ownParameters (*plugin))
        param->setValueNotifyingHost (param->getDefaultValue());

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 256);
    double inputEnergy = 0.0, outputEnergy = 0.0;
    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f * (float) std::sin (0.05 * (block * 256 + i)));
        // The input is measured before processBlock overwrites the buffer in place. Block 0 counts
        // on neither side, because its first 144 output samples precede the delayed sine.
        for (int i = 0; i < 256; ++i)
            inputEnergy += block > 0 ? buffer.getSample (0, i) * buffer.getSample (0, i) : 0.0;
        plugin->processBlock (buffer, midi);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
            outputEnergy += block > 0 ? buffer.getSample (0, i) * buffer.getSample (0, i) : 0.0;
        }
    }
    EXPECT_NEAR (outputEnergy / inputEnergy, 1.0, 0.02);
    // The buffer still holds the last block's output: sample 200 is number 19 * 256 + 200 = 5064
    // of the stream and must equal the input at 5064 - 144 = 4920.
    EXPECT_NEAR (buffer.getSample (0, 200), 0.5f * (float) std::sin (0.05 * (19 * 256 + 200 - 144)), 1e-5f);
    plugin->releaseResources();
}
