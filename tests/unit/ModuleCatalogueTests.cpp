/*
 * Checks the lookup functions getModuleInfo and getStylePresets for module types inside and
 * outside the valid range. Both are called with nothing but a type number, so the tests need no
 * processor and no fixed order. The two results have to agree: defaultStyle from the first is an
 * index into the list from the second, and styleRandomisable decides which style number the list
 * entries carry. The expected values come from the type parameter's choice names, from ranges and
 * from tables written in the tests.
 */
#include <gtest/gtest.h>

#include "editor/ModuleCatalogue.h"
#include "engine/ModuleType.h"
#include "engine/Parameters.h"

TEST (ModuleCatalogue, typesOutsideOneToSixteenGetTheFallbackRow)
{
    // 0 and 17 are the nearest values outside the valid range on each side, and -1 and 1000 would
    // show an unguarded table index.
    for (int type : { 0, 17, -1, 1000 })
    {
        const auto info = getModuleInfo (type);
        EXPECT_TRUE (info.name.isEmpty() && info.captionA.isEmpty() && info.captionB.isEmpty() && info.captionC.isEmpty());
        EXPECT_EQ (info.colour.getARGB(), 0xff888888u);
        EXPECT_TRUE (info.showThirdKnob);
        EXPECT_FALSE (info.styleRandomisable);
        EXPECT_FLOAT_EQ (info.defaultAmount, 0.4f);
        EXPECT_FLOAT_EQ (info.defaultP1, 0.5f);
        EXPECT_FLOAT_EQ (info.defaultP2, 0.5f);
        EXPECT_EQ (info.defaultStyle, 0);

        const auto presets = getStylePresets (type);
        // An ASSERT leaves the test at once, so presets[0] is not read from an empty list.
        ASSERT_EQ (presets.size(), 1u);
        EXPECT_EQ (presets[0].name, "Standard");
        EXPECT_FLOAT_EQ (presets[0].p1, 0.5f);
        EXPECT_FLOAT_EQ (presets[0].p2, 0.5f);
        EXPECT_EQ (presets[0].style, 0);
    }
}

TEST (ModuleCatalogue, namesMatchTheTypeParameterChoices)
{
    for (int type = ModuleType::drive; type < ModuleType::count; ++type)
    {
        const auto info = getModuleInfo (type);
        // The type indexes the choice list without an offset, so index 0 of that list is taken by
        // the entry before Drive.
        EXPECT_EQ (info.name, moduleTypeNames()[type]);
        EXPECT_TRUE (info.showThirdKnob);
        EXPECT_EQ (info.colour.getAlpha(), 0xff);
        EXPECT_TRUE (info.captionA.isNotEmpty() && info.captionB.isNotEmpty() && info.captionC.isNotEmpty());
        EXPECT_EQ (info.captionA, info.captionA.toUpperCase());
    }

    EXPECT_EQ (getModuleInfo (ModuleType::delay).captionB, getModuleInfo (ModuleType::galaxy).captionB);
    EXPECT_EQ (getModuleInfo (ModuleType::delay).captionC, "FBK");
    EXPECT_EQ (getModuleInfo (ModuleType::galaxy).captionC, "FBK");
    // The Phaser's caption is spelled differently from the two above, so unifying the three
    // spellings breaks this test.
    EXPECT_EQ (getModuleInfo (ModuleType::phaser).captionC, "FDBK");
}

TEST (ModuleCatalogue, defaultsLieInTheirRanges)
{
    // Both ends are included. The EQ amount and Drive's P2 lie outside this range and must be
    // exactly 1.
    auto inRange = [] (float v) { return v >= 0.08f && v <= 0.7f; };

    for (int type = ModuleType::drive; type < ModuleType::count; ++type)
    {
        const auto info = getModuleInfo (type);
        EXPECT_TRUE (type == ModuleType::eq ? info.defaultAmount == 1.0f : inRange (info.defaultAmount)) << info.name;
        EXPECT_TRUE (inRange (info.defaultP1)) << info.name;
        EXPECT_TRUE (type == ModuleType::drive ? info.defaultP2 == 1.0f : inRange (info.defaultP2)) << info.name;
    }
}

TEST (ModuleCatalogue, defaultStylesNameTheirListEntries)
{
    // A type missing from this map must default to entry 0. Entries are given by name, so
    // reordering a list without adjusting its defaultStyle fails here.
    const std::map<int, juce::String> nonZero { { ModuleType::reverb, "Starfall" }, { ModuleType::galaxy, "Triple" },
                                                { ModuleType::wah, "1/8" }, { ModuleType::phaser, "Phase 90" } };

    for (int type = ModuleType::drive; type < ModuleType::count; ++type)
    {
        const auto info = getModuleInfo (type);
        const auto presets = getStylePresets (type);
        ASSERT_GE (presets.size(), 3u);
        ASSERT_LE (presets.size(), 5u);
        // The cast turns a negative default into a huge index, so this one check covers both ends
        // before the list is read.
        ASSERT_LT ((size_t) info.defaultStyle, presets.size());

        const auto found = nonZero.find (type);
        if (found != nonZero.end())
            EXPECT_EQ (presets[(size_t) info.defaultStyle].name, found->second);
        else
            EXPECT_EQ (info.defaultStyle, 0) << info.name;
    }
}

TEST (ModuleCatalogue, styleListsDoubleAsStyleSelectorsExactlyForRandomisableTypes)
{
    for (int type = ModuleType::drive; type < ModuleType::count; ++type)
    {
        const auto info = getModuleInfo (type);
        const auto presets = getStylePresets (type);

        for (size_t k = 0; k < presets.size(); ++k)
        {
            // With styleRandomisable set, entry k carries style k, so the third entry has style 2.
            // Otherwise the entries share style 0 and the style number cannot tell them apart.
            EXPECT_EQ (presets[k].style, info.styleRandomisable ? (int) k : 0) << info.name << " entry " << k;
            EXPECT_TRUE (presets[k].name.isNotEmpty());
            EXPECT_TRUE (presets[k].p1 >= 0.0f && presets[k].p1 <= 1.0f && presets[k].p2 >= 0.0f && presets[k].p2 <= 1.0f);
        }
    }

    for (int type : { ModuleType::digital, ModuleType::tape, ModuleType::delay, ModuleType::reverse })
        EXPECT_FALSE (getModuleInfo (type).styleRandomisable);
    EXPECT_EQ (getStylePresets (ModuleType::reverb).size(), 3u);
}

TEST (ModuleCatalogue, repeatedEntryNamesAreReadThroughTheirOwnType)
{
    // An entry name can occur in two lists with different knob values, so a name alone is no key.
    // "Telephone" is 0.45 and 0.14 for Digital but 0.5 and 0.5 for EQ.
    struct Case { int type; size_t index; const char* name; float p1, p2; };
    const Case cases[] {
        { ModuleType::digital, 3, "Telephone", 0.45f, 0.14f }, { ModuleType::eq, 0, "Telephone", 0.5f, 0.5f },
        { ModuleType::reverse, 0, "Swell", 0.5f, 0.3f },       { ModuleType::galaxy, 3, "Swell", 0.4f, 0.35f },
        { ModuleType::digital, 0, "Crunch", 0.5f, 0.08f },     { ModuleType::boomBap, 2, "Crunch", 0.65f, 0.7f },
        { ModuleType::tape, 2, "Clean", 0.3f, 0.7f },          { ModuleType::boomBap, 3, "Clean", 0.3f, 0.6f },
        { ModuleType::tape, 1, "Studio Reel", 0.08f, 0.92f },
    };

    for (const auto& c : cases)
    {
        const auto presets = getStylePresets (c.type);
        ASSERT_LT (c.index, presets.size());
        EXPECT_EQ (presets[c.index].name, c.name);
        EXPECT_FLOAT_EQ (presets[c.index].p1, c.p1);
        EXPECT_FLOAT_EQ (presets[c.index].p2, c.p2);
    }

    // Each call builds an independent value.
    auto copy = getStylePresets (ModuleType::drive);
    copy[0].name = "Changed";
    EXPECT_EQ (getStylePresets (ModuleType::drive)[0].name, "Tube");
}
