#pragma once

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

// One slot entry of a factory preset: a module type (1..16), its three knobs and its style (0..4).
struct SlotPreset
{
    int type;
    float amount;
    float p1;
    float p2;
    int style;
};

// A built-in preset: its program name and two to six slot entries; entry k goes to slot k + 1.
struct FactoryPreset
{
    juce::String name;
    std::vector<SlotPreset> slots;
};

// The 31 factory presets in program order.
std::vector<FactoryPreset> buildFactoryPresets();

// The (parameter ID, normalised value) pairs a factory preset sets: type, amount, P1, P2 and style of
// each of its slots, a type written as index / 16 and a style as index / 4. Mute and globals are not set.
std::vector<std::pair<juce::String, float>> presetToParameterValues (const FactoryPreset& preset);
