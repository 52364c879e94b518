/*
 * Builds the parameter layout that the plug-in registers with the host, along with the
 * identifiers, display names and choice texts it is made of. Identifiers are composed by the same
 * functions that the processor later uses to look the parameters up, so both sides agree by
 * construction. Saved states find a parameter by its identifier, so changing a suffix or the slot
 * numbering would leave stored values without their parameter.
 */
#include "engine/Parameters.h"

namespace
{
    // Identifiers count slots from 0 and display names from 1: slot 0 has the type parameter
    // "mod0_type", shown as "Slot 1 Type".
    juce::String slotId (int slot, const char* suffix)
    {
        return "mod" + juce::String (slot) + suffix;
    }

    juce::String slotName (int slot, const char* suffix)
    {
        return "Slot " + juce::String (slot + 1) + suffix;
    }
}

juce::String typeParamId (int slot)  { return slotId (slot, "_type"); }
juce::String amountParamId (int slot) { return slotId (slot, "_amt"); }
juce::String p1ParamId (int slot)    { return slotId (slot, "_p1"); }
juce::String p2ParamId (int slot)    { return slotId (slot, "_p2"); }
juce::String styleParamId (int slot) { return slotId (slot, "_style"); }
juce::String muteParamId (int slot)  { return slotId (slot, "_mute"); }

// The divisors are the last index of each choice list, so the last entry lands exactly on 1: type
// 5 of 0 to 16 gives 0.3125 and style 2 of 0 to 4 gives 0.5. Adding a choice means changing the
// divisor too.
float normalisedType (int type)   { return (float) type / 16.0f; }
float normalisedStyle (int style) { return (float) style / 4.0f; }

const juce::StringArray& moduleTypeNames()
{
    // A text's position is its type index, so an insertion anywhere but the end would give saved
    // normalised values another meaning.
    static const juce::StringArray names { "Empty",  "Drive",  "Tremolo", "Digital", "Tape",   "Filter",
                                           "Delay",  "Reverb", "Reverse", "Galaxy",  "Chorus", "EQ",
                                           "Wah",    "Phaser", "Half-Time", "Exciter", "Boom Bap" };
    return names;
}

const juce::StringArray& styleNames()
{
    static const juce::StringArray names { "A", "B", "C", "D", "E" };
    return names;
}

std::unique_ptr<juce::AudioParameterFloat> makeUnitFloatParameter (const juce::String& id,
                                                                  const juce::String& name,
                                                                  float defaultValue)
{
    // With no step and a skew of 1, the plain value equals the normalised one.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f),
                                                        defaultValue);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < numSlots; ++i)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { typeParamId (i), 1 },
                                                                  slotName (i, " Type"), moduleTypeNames(), 0));
        layout.add (makeUnitFloatParameter (amountParamId (i), slotName (i, " Amount"), 0.0f));
        layout.add (makeUnitFloatParameter (p1ParamId (i), slotName (i, " P1"), 0.5f));
        layout.add (makeUnitFloatParameter (p2ParamId (i), slotName (i, " P2"), 0.5f));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { styleParamId (i), 1 },
                                                                  slotName (i, " Style"), styleNames(), 0));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { muteParamId (i), 1 },
                                                                slotName (i, " Mute"), false));
    }

    // The range is in decibels and linear, so the default of 0 dB sits at 24 / 30 = 0.8
    // normalised.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { outputTrimParamId, 1 }, "Output",
                                                             juce::NormalisableRange<float> (-24.0f, 6.0f, 0.0f, 1.0f),
                                                             0.0f));
    layout.add (makeUnitFloatParameter (chainMixParamId, "Mix", 1.0f));
    // The two cuts default to opposite ends of their range, which updateFromParameters treats as
    // switched off.
    layout.add (makeUnitFloatParameter (cutLowParamId, "Cut Low", 0.0f));
    layout.add (makeUnitFloatParameter (cutHighParamId, "Cut High", 1.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassParamId, 1 }, "Bypass", false));
    return layout;
}
