// Factory programs: the table, its conversion to parameter values and the program functions.
#include <gtest/gtest.h>
#include "PresetFixture.h"
#include "engine/FactoryPresets.h"
#include "engine/ModuleType.h"

using namespace testsupport;

namespace
{
    using FactoryPrograms = PresetFolderTest;

    // Raw values a loaded factory program must leave: its own slots, every other parameter at its default.
    std::map<juce::String, float> expectedRawValues (VelmoraFxAudioProcessor& p, const FactoryPreset& preset)
    {
        // Defaults go in first and the preset's slots overwrite them below, so a parameter the
        // preset does not mention is still checked. getDefaultValue() is normalised, hence the
        // conversion to the raw range.
        std::map<juce::String, float> expected;
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                expected[ranged->paramID] = ranged->convertFrom0to1 (ranged->getDefaultValue());

        // Slots past the end of the preset keep their defaults. Nothing limits k here, so the
        // preset must not have more entries than the processor has slots.
        for (size_t k = 0; k < preset.slots.size(); ++k)
        {
            const auto& e = preset.slots[k];
            expected[typeParamId ((int) k)] = (float) e.type;
            expected[amountParamId ((int) k)] = e.amount;
            expected[p1ParamId ((int) k)] = e.p1;
            expected[p2ParamId ((int) k)] = e.p2;
            expected[styleParamId ((int) k)] = (float) e.style;
        }
        return expected;
    }

    // Compares each ranged parameter, not just those the preset names, and reports every mismatch
    // instead of stopping at the first. The index is not checked and must lie inside the table.
    void expectProgramLoaded (VelmoraFxAudioProcessor& p, int index)
    {
        const auto preset = buildFactoryPresets()[(size_t) index];
        for (const auto& [id, value] : expectedRawValues (p, preset))
            EXPECT_FLOAT_EQ (raw (p, id), value) << preset.name << " " << id;
    }
}

TEST (FactoryTable, HoldsThirtyOnePresetsOfTwoToSixValidSlots)
{
    const auto presets = buildFactoryPresets();
    // Fatal, unlike the checks that follow; the processor's own count must then agree with the
    // table.
    ASSERT_EQ (presets.size(), 31u);
    EXPECT_EQ (VelmoraFxAudioProcessor::getNumFactoryPresets(), 31);

    juce::StringArray names;
    for (const auto& preset : presets)
    {
        // A repeated name is added only once, so the final count of 31 proves that the names are
        // unique. The comparison is case-sensitive.
        names.addIfNotAlreadyThere (preset.name);
        EXPECT_GE (preset.slots.size(), 2u) << preset.name;
        EXPECT_LE (preset.slots.size(), 6u) << preset.name;
        for (const auto& e : preset.slots)
        {
            // Type 0 is what unused slots hold, so a listed slot has to start at 1.
            EXPECT_GE (e.type, 1) << preset.name;
            EXPECT_LE (e.type, 16) << preset.name;
            EXPECT_GE (e.style, 0) << preset.name;
            EXPECT_LE (e.style, 4) << preset.name;
            for (float v : { e.amount, e.p1, e.p2 })
            {
                EXPECT_GE (v, 0.0f) << preset.name;
                EXPECT_LE (v, 1.0f) << preset.name;
            }
            // These four modules read no style, and the table gives them all style A.
            if (e.type == ModuleType::digital || e.type == ModuleType::tape || e.type == ModuleType::delay
                || e.type == ModuleType::reverse)
            {
                EXPECT_EQ (e.style, StyleIndex::a) << preset.name;
            }
        }
    }
    EXPECT_EQ (names.size(), 31);
}

TEST (FactoryTable, ParameterValuesAreNormalisedTypeStyleAndKnobsPerSlot)
{
    const auto presets = buildFactoryPresets();

    const auto wildfire = presetToParameterValues (presets[5]);
    // Type is divided by 16 and style by 4, so style c (2) becomes 0.5 and style e (4) becomes
    // 1.0; the knobs pass unchanged. Only the two used slots appear, five entries each.
    const std::vector<std::pair<juce::String, float>> expected {
        { "mod0_type", 10.0f / 16.0f }, { "mod0_amt", 0.28f }, { "mod0_p1", 0.15f }, { "mod0_p2", 0.5f }, { "mod0_style", 0.5f },
        { "mod1_type", 5.0f / 16.0f }, { "mod1_amt", 0.68f }, { "mod1_p1", 0.15f }, { "mod1_p2", 0.4f }, { "mod1_style", 1.0f },
    };
    // Vector equality also fixes the order of the entries and compares the floats without
    // tolerance.
    EXPECT_EQ (wildfire, expected);

    // Boom Bap, the last type, is written as exactly 1.0; no mute or global is ever set.
    const auto dusty = presetToParameterValues (presets[24]);
    // Guards the access to the first element below.
    ASSERT_FALSE (dusty.empty());
    EXPECT_EQ (dusty[0], std::make_pair (juce::String ("mod0_type"), 1.0f));
    for (const auto& preset : presets)
        for (const auto& [id, value] : presetToParameterValues (preset))
            EXPECT_TRUE (id.startsWith ("mod") && ! id.endsWith ("_mute")) << id;

    // A hand-made preset with more than six entries stops after the sixth slot.
    FactoryPreset seven { "Seven", std::vector<SlotPreset> (7, SlotPreset { 1, 0.5f, 0.5f, 0.5f, 0 }) };
    // Seven entries would give 35 values; six slots of five give 30.
    EXPECT_EQ (presetToParameterValues (seven).size(), 30u);
}

TEST_F (FactoryPrograms, CountsNamesAndOutOfRangeIndexes)
{
    VelmoraFxAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 31);
    EXPECT_EQ (p.getProgramName (0), "Floating");
    EXPECT_EQ (p.getProgramName (5), "Wildfire");
    EXPECT_EQ (p.getProgramName (7), "Jack & Jill");
    EXPECT_EQ (p.getProgramName (30), "Time Warp");
    EXPECT_EQ (p.getProgramName (31), "");
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (std::numeric_limits<int>::min()), "");

    p.setCurrentProgram (12);
    // Moves a parameter away from what program 12 leaves, so an invalid index that reloaded the
    // current program would show up as a changed value.
    setNormalised (p, "chain_mix", 0.3f);
    const auto before = rawValues (p);
    // Covers both neighbours of the valid range 0 to 30 and the integer extremes. Each must leave
    // the current program and all raw values as they were.
    for (int index : { -1, 31, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 12) << index;
        EXPECT_EQ (rawValues (p), before) << index;
    }

    // Renaming has no effect: the name still comes from the factory table.
    p.changeProgramName (12, "Renamed");
    EXPECT_EQ (p.getProgramName (12), "Scary Stories");
}

TEST_F (FactoryPrograms, ANewInstanceStartsOnFloating)
{
    VelmoraFxAudioProcessor p;
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (p.getCurrentProgram()), "Floating");

    // Tape, Reverse, Galaxy and Tremolo in slots 1 to 4, checked against the values as published.
    EXPECT_EQ (raw (p, "mod0_type"), (float) ModuleType::tape);
    EXPECT_FLOAT_EQ (raw (p, "mod0_amt"), 0.6f);
    EXPECT_FLOAT_EQ (raw (p, "mod0_p1"), 0.18f);
    EXPECT_FLOAT_EQ (raw (p, "mod0_p2"), 0.55f);
    EXPECT_EQ (raw (p, "mod1_type"), (float) ModuleType::reverse);
    EXPECT_EQ (raw (p, "mod2_type"), (float) ModuleType::galaxy);
    EXPECT_EQ (raw (p, "mod3_type"), (float) ModuleType::tremolo);
    EXPECT_FLOAT_EQ (raw (p, "mod3_p2"), 0.1f);
    // The literals above catch an edited table entry, which this check would miss because it takes
    // its expectations from the same table. In return it covers the parameters not spelled out
    // here.
    expectProgramLoaded (p, 0);
}

TEST_F (FactoryPrograms, WildfireSetsItsTwoSlotsAndResetsEverythingElse)
{
    VelmoraFxAudioProcessor p;
    // Without this step the reset checks could pass simply because a parameter had never left its
    // default.
    setUnusualValues (p); // mutes, bypass, trim, mix and cuts all away from their defaults
    p.setCurrentProgram (5);

    EXPECT_EQ (p.getCurrentProgram(), 5);
    EXPECT_EQ (raw (p, "mod0_type"), (float) ModuleType::chorus);
    EXPECT_EQ (raw (p, "mod0_style"), (float) StyleIndex::c);
    EXPECT_FLOAT_EQ (raw (p, "mod0_amt"), 0.28f);
    EXPECT_EQ (raw (p, "mod1_type"), (float) ModuleType::filter);
    EXPECT_EQ (raw (p, "mod1_style"), (float) StyleIndex::e);
    EXPECT_FLOAT_EQ (raw (p, "mod1_amt"), 0.68f);
    // Wildfire fills slots 0 and 1 only, so from slot 2 on everything must be back at its default:
    // type 0, amount 0 and both knobs centred.
    for (int s = 2; s < numSlots; ++s)
    {
        EXPECT_EQ (raw (p, typeParamId (s)), 0.0f);
        EXPECT_EQ (raw (p, amountParamId (s)), 0.0f);
        EXPECT_EQ (raw (p, p1ParamId (s)), 0.5f);
        EXPECT_EQ (raw (p, p2ParamId (s)), 0.5f);
        EXPECT_EQ (raw (p, styleParamId (s)), 0.0f);
    }
    // Starts at slot 0, because presets carry no mute value and the used slots must be unmuted by
    // the reset as well.
    for (int s = 0; s < numSlots; ++s)
        EXPECT_EQ (raw (p, muteParamId (s)), 0.0f);
    EXPECT_EQ (raw (p, "output_trim"), 0.0f);
    EXPECT_EQ (raw (p, "chain_mix"), 1.0f);
    EXPECT_EQ (raw (p, "cut_lo"), 0.0f);
    EXPECT_EQ (raw (p, "cut_hi"), 1.0f);
    EXPECT_EQ (raw (p, "bypass"), 0.0f);

    // The audio thread sees the same values through its cached pointers.
    EXPECT_EQ (p.slotParameterPointers[1].type->load(), (float) ModuleType::filter);
    EXPECT_EQ (p.bypassValue->load(), 0.0f);
}

TEST_F (FactoryPrograms, EveryProgramLoadsExactlyItsTableValues)
{
    VelmoraFxAudioProcessor p;
    // Counts down because a new instance already starts on program 0; this way program 0 is loaded
    // after another program.
    for (int index = 30; index >= 0; --index)
    {
        // Repeated before each load, so values left by the previous program cannot satisfy the
        // check for the next one.
        setUnusualValues (p);
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), index);
        expectProgramLoaded (p, index);
    }
}
