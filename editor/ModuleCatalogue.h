#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What the editor shows for a module type: name, colour, knob captions and the values written when the
// type is chosen.
struct ModuleInfo
{
    juce::String name;
    juce::Colour colour;
    juce::String captionA, captionB, captionC;
    bool showThirdKnob = true;
    bool styleRandomisable = false;
    float defaultAmount = 0.4f, defaultP1 = 0.5f, defaultP2 = 0.5f;
    int defaultStyle = 0;
};

// One entry of a type's style list: its text and the p1, p2 and style it writes when picked.
struct StylePreset
{
    juce::String name;
    float p1 = 0.5f, p2 = 0.5f;
    int style = 0;
};

// The descriptor of a ModuleType 1 to 16, or the grey unnamed fallback for any other value.
ModuleInfo getModuleInfo (int type);

// The style list of a ModuleType 1 to 16, or the single entry "Standard" for any other value.
std::vector<StylePreset> getStylePresets (int type);
