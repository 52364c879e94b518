/*
 * Sets parameters through the notifying call, so listeners hear each write, and prepares and runs
 * the processor. Call prepareProcessor before the first processBlock.
 */
#pragma once

#include "engine/PluginProcessor.h"
#include "BusLayouts.h"
#include "TestSupport.h"

// Helpers for driving the real processor as a host would.
namespace testsupport
{
    inline void setNormalised (VelmoraFxAudioProcessor& p, const juce::String& id, float normalised)
    {
        // The id must name an existing parameter, since the pointer is used straight after the
        // debug check.
        auto* param = p.apvts.getParameter (id);
        jassert (param != nullptr);
        param->setValueNotifyingHost (normalised);
    }

    // The type and style are integers converted here; amount, p1 and p2 must already be
    // normalised.
    inline void setSlot (VelmoraFxAudioProcessor& p, int slot, int type, float amount = 0.5f, float p1 = 0.5f,
                         float p2 = 0.5f, int style = 0)
    {
        setNormalised (p, typeParamId (slot), normalisedType (type));
        setNormalised (p, amountParamId (slot), amount);
        setNormalised (p, p1ParamId (slot), p1);
        setNormalised (p, p2ParamId (slot), p2);
        setNormalised (p, styleParamId (slot), normalisedStyle (style));
    }

    // Every parameter back at its layout default: an empty rack with an unfiltered, fully wet master.
    inline void resetToDefaults (VelmoraFxAudioProcessor& p)
    {
        // getDefaultValue is already normalised, so it needs no conversion.
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (param->getDefaultValue());
    }

    inline void prepareProcessor (VelmoraFxAudioProcessor& p, double sampleRate, int blockSize, int channels = 2)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        // Layout, rate and block size are set first so that prepareToPlay can read them from the
        // processor. Any channel count but 1 means stereo.
        p.setBusesLayout (busesLayout (set, set));
        p.setRateAndBufferSizeDetails (sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
    }

    inline void processBlock (VelmoraFxAudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }
}
