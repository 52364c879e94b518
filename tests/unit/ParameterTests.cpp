/*
 * Pins the parameter contract of the processor: the identifier strings, the order, names and
 * defaults of the parameters, and the conversion between raw and normalised values. Each test that
 * needs a processor builds its own, so no state carries over between tests. Expected identifiers
 * are written out or assembled here instead of coming from the id helpers, so a changed helper
 * cannot move the expectation with it.
 */
#include <gtest/gtest.h>
#include "ProcessorFixture.h"

using namespace testsupport;

TEST (Parameters, SlotIdentifiersAreDecimalWithoutPadding)
{
    EXPECT_EQ (typeParamId (0), "mod0_type");
    EXPECT_EQ (amountParamId (3), "mod3_amt");
    EXPECT_EQ (p1ParamId (1), "mod1_p1");
    EXPECT_EQ (p2ParamId (2), "mod2_p2");
    EXPECT_EQ (styleParamId (4), "mod4_style");
    EXPECT_EQ (muteParamId (5), "mod5_mute");
}

TEST (Parameters, LayoutHoldsFortyOneParametersInOrderWithTheirDefaults)
{
    VelmoraFxAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 41);

    struct Expected { const char* id; const char* name; float defaultRaw; };
    const char* suffixes[] = { "_type", "_amt", "_p1", "_p2", "_style", "_mute" };
    const char* names[] = { " Type", " Amount", " P1", " P2", " Style", " Mute" };
    const float defaults[] = { 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f };

    for (int i = 0; i < 41; ++i)
    {
        // The list holds base-class pointers; identifier, version hint and raw conversion need the
        // ranged type.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        juce::String id, name;
        float defaultRaw;
        if (i < 36)
        {
            // Six consecutive entries per slot, identifiers counting from 0 and names from 1: i =
            // 15 gives slot 15 / 6 = 2 and suffix 15 % 6 = 3, so "mod2_p2" is named "Slot 3 P2".
            id = "mod" + juce::String (i / 6) + suffixes[i % 6];
            name = "Slot " + juce::String (i / 6 + 1) + names[i % 6];
            defaultRaw = defaults[i % 6];
        }
        else
        {
            // The 6 x 6 slot entries end at index 35, so 36 to 40 pick these five in order.
            const Expected masters[] = { { "output_trim", "Output", 0.0f }, { "chain_mix", "Mix", 1.0f },
                                         { "cut_lo", "Cut Low", 0.0f }, { "cut_hi", "Cut High", 1.0f },
                                         { "bypass", "Bypass", 0.0f } };
            id = masters[i - 36].id;
            name = masters[i - 36].name;
            defaultRaw = masters[i - 36].defaultRaw;
        }
        EXPECT_EQ (param->getParameterID(), id) << i;
        EXPECT_EQ (param->getName (100), name) << i;
        // getDefaultValue is normalised, so it is converted back before the comparison with the
        // raw default.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), defaultRaw) << id;
        EXPECT_EQ (param->getVersionHint(), 1) << id;
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_EQ (param->getLabel(), juce::String()) << id;
    }
}

TEST (Parameters, ChoicesAndNormalisedValues)
{
    VelmoraFxAudioProcessor p;
    auto* type = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("mod0_type"));
    ASSERT_NE (type, nullptr);
    ASSERT_EQ (type->choices.size(), 17);
    EXPECT_EQ (type->choices[0], "Empty");
    EXPECT_EQ (type->choices[14], "Half-Time");
    EXPECT_EQ (type->choices[16], "Boom Bap");
    // Seventeen choices lie 1/16 apart: index 1 is 0.0625 and 0.4375 is index 7. Adding a choice
    // changes the step and so shifts what a stored normalised value selects.
    EXPECT_FLOAT_EQ (type->convertTo0to1 (16.0f), 1.0f);
    EXPECT_FLOAT_EQ (type->convertTo0to1 (1.0f), 0.0625f);
    EXPECT_FLOAT_EQ (type->convertFrom0to1 (0.4375f), 7.0f);

    auto* style = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("mod0_style"));
    ASSERT_NE (style, nullptr);
    EXPECT_EQ (style->choices, juce::StringArray ({ "A", "B", "C", "D", "E" }));
    EXPECT_FLOAT_EQ (style->convertFrom0to1 (0.5f), 2.0f);

    auto* trim = p.apvts.getParameter ("output_trim");
    // The range spans 30 from -24 to 6, so 0.8 * 30 - 24 = 0.
    EXPECT_FLOAT_EQ (trim->convertFrom0to1 (0.8f), 0.0f);
    EXPECT_FLOAT_EQ (trim->convertFrom0to1 (0.0f), -24.0f);
    EXPECT_FLOAT_EQ (trim->convertFrom0to1 (1.0f), 6.0f);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter ("bypass")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter ("mod5_mute")), nullptr);
}
