#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <map>

// Loads the built "KIVO FX.vst3" bundle through the framework's own VST3 hosting, as a host does.
namespace hostsupport
{
    inline juce::File bundle() { return juce::File (KIVO_VST3_PATH); }

    inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 44100.0, int blockSize = 512)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());
        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    // The plug-in's own parameters, without the wrapper's program and bypass parameters.
    inline juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* param : plugin.getParameters())
        {
            const auto name = param->getName (100);
            if (param != plugin.getBypassParameter() && name != "Program")
                result.add (param);
        }
        return result;
    }

    // The plug-in's own PARAMS tree inside the host's saved state: the host keeps the component state
    // (the plug-in's block followed by a few bytes of the wrapper's) as base64 in its own XML.
    inline std::map<juce::String, double> savedParameterValues (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);

        std::map<juce::String, double> values;
        const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (outer == nullptr)
            return values;

        juce::MemoryBlock component;
        if (auto* element = outer->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

        if (const auto params = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize()))
            for (auto* child : params->getChildWithTagNameIterator ("PARAM"))
                values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
        return values;
    }
}
