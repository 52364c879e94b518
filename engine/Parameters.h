#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

constexpr int numSlots = 6;

// Per-slot parameter identifiers: "mod" + slot index + suffix. The caller passes an index 0 to 5.
juce::String typeParamId (int slot);
juce::String amountParamId (int slot);
juce::String p1ParamId (int slot);
juce::String p2ParamId (int slot);
juce::String styleParamId (int slot);
juce::String muteParamId (int slot);

// The master section's parameter identifiers.
constexpr const char* outputTrimParamId = "output_trim";
constexpr const char* chainMixParamId = "chain_mix";
constexpr const char* cutLowParamId = "cut_lo";
constexpr const char* cutHighParamId = "cut_hi";
constexpr const char* bypassParamId = "bypass";

// A slot's type index and style index as their parameters' normalised values: type / 16 and style / 4.
float normalisedType (int type);
float normalisedStyle (int style);

// Choice texts of the type parameter in ModuleType order, and of the style parameter.
const juce::StringArray& moduleTypeNames();
const juce::StringArray& styleNames();

std::unique_ptr<juce::AudioParameterFloat> makeUnitFloatParameter (const juce::String& id,
                                                                  const juce::String& name,
                                                                  float defaultValue);

// The 41 host parameters: six groups of six per-slot parameters, then the five master parameters.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
