/*
 * Holds the fixed tables for the module types: one gives a type's name, colour, captions and
 * levels, the other the list of styles it offers. Both are plain switches over the type number
 * with no shared state, so a result depends on the type alone and calls may come in any order. A
 * new module type needs a case in each, since an unknown number quietly gets the default entry.
 * The tables are linked by the style number: the one in a module's row also appears in that type's
 * preset list.
 */
#include "editor/ModuleCatalogue.h"

#include "engine/ModuleType.h"

ModuleInfo getModuleInfo (int type)
{
    // The helper keeps each type to one line and adds the constant true that all rows share.
    // Arguments go by position, captions first and then a run of floats, so two swapped values
    // would still compile.
    auto row = [] (const char* name, juce::uint32 argb, const char* a, const char* b, const char* c,
                   bool randomisable, float amount, float p1, float p2, int style)
    {
        // The colour is read as alpha, red, green, blue, so the leading ff in a row is what makes
        // it opaque.
        return ModuleInfo { name, juce::Colour (argb), a, b, c, true, randomisable, amount, p1, p2, style };
    };

    switch (type)
    {
        case ModuleType::drive:    return row ("Drive",     0xffd6454f, "DRIVE",  "TONE",   "MIX",   true,  0.45f, 0.5f,  1.0f,  0);
        case ModuleType::tremolo:  return row ("Tremolo",   0xff9fbf3c, "DEPTH",  "RATE",   "SHAPE", true,  0.5f,  0.35f, 0.2f,  0);
        // Apart from the default, the rows that pass false (digital, tape, delay and reverse) are
        // the ones whose presets all carry style number 0.
        case ModuleType::digital:  return row ("Digital",   0xff33a25c, "AMOUNT", "BITS",   "RATE",  false, 0.6f,  0.5f,  0.08f, 0);
        case ModuleType::tape:     return row ("Tape",      0xffdd7f34, "AMOUNT", "FLUT",   "TONE",  false, 0.6f,  0.5f,  0.5f,  0);
        case ModuleType::filter:   return row ("Filter",    0xffab46c4, "FREQ",   "RESO",   "DRIVE", true,  0.7f,  0.2f,  0.15f, 0);
        case ModuleType::delay:    return row ("Delay",     0xff22a0a0, "MIX",    "TIME",   "FBK",   false, 0.4f,  0.4f,  0.4f,  0);
        // Style 2 is the number that Starfall carries in getStylePresets, so renumbering that list
        // means changing this row too.
        case ModuleType::reverb:   return row ("Reverb",    0xff3f6bd2, "MIX",    "SIZE",   "TONE",  true,  0.4f,  0.5f,  0.5f,  2);
        case ModuleType::reverse:  return row ("Reverse",   0xffcf4f97, "MIX",    "LEN",    "FADE",  false, 0.7f,  0.5f,  0.3f,  0);
        case ModuleType::galaxy:   return row ("Galaxy",    0xff7357e2, "MIX",    "TIME",   "FBK",   true,  0.4f,  0.45f, 0.4f,  2);
        case ModuleType::chorus:   return row ("Chorus",    0xffe07a5e, "MIX",    "RATE",   "DEPTH", true,  0.5f,  0.5f,  0.5f,  0);
        case ModuleType::eq:       return row ("EQ",        0xff8a8d99, "MIX",    "FREQ",   "PEAK",  true,  1.0f,  0.5f,  0.5f,  0);
        case ModuleType::wah:      return row ("Wah",       0xffb98a3c, "WAH",    "RESO",   "RANGE", true,  0.7f,  0.6f,  0.4f,  1);
        case ModuleType::phaser:   return row ("Phaser",    0xff2bb9c4, "MIX",    "RATE",   "FDBK",  true,  0.7f,  0.3f,  0.4f,  1);
        case ModuleType::halfTime: return row ("Half-Time", 0xff7a52c8, "MIX",    "SMOOTH", "TONE",  true,  0.6f,  0.4f,  0.7f,  0);
        case ModuleType::exciter:  return row ("Exciter",   0xffedc23a, "AMOUNT", "FREQ",   "DRIVE", true,  0.4f,  0.5f,  0.5f,  0);
        case ModuleType::boomBap:  return row ("Boom Bap",  0xffbf6f7a, "DRIVE",  "GRIT",   "TONE",  true,  0.5f,  0.5f,  0.5f,  0);
        // An unknown type gets a complete value with empty name and captions and a grey colour.
        default:                   return row ("",          0xff888888, "",       "",       "",      false, 0.4f,  0.5f,  0.5f,  0);
    }
}

// Builds a new vector on each call, which the caller owns. An entry is a name, two levels between
// 0 and 1 and a style number. Where a type's numbers differ, they equal the entry's position in
// the list, so inserting or moving an entry means renumbering.
std::vector<StylePreset> getStylePresets (int type)
{
    switch (type)
    {
        case ModuleType::drive:
            return { { "Tube", 0.5f, 1.0f, 0 }, { "Console", 0.5f, 1.0f, 1 }, { "Germanium", 0.5f, 1.0f, 2 },
                     { "Triode", 0.5f, 1.0f, 3 }, { "Pentode", 0.5f, 1.0f, 4 } };
        case ModuleType::tremolo:
            return { { "Sine", 0.35f, 0.15f, 0 }, { "Triangle", 0.35f, 0.2f, 1 }, { "Square", 0.4f, 0.5f, 2 },
                     { "Ramp", 0.35f, 0.3f, 3 }, { "Pan", 0.3f, 0.1f, 4 } };
        // These entries share number 0 and differ only in name and levels, so the number alone
        // can't tell them apart.
        case ModuleType::digital:
            return { { "Crunch", 0.5f, 0.08f, 0 }, { "12-Bit Sampler", 0.29f, 0.02f, 0 }, { "8-Bit", 0.57f, 0.1f, 0 },
                     { "Telephone", 0.45f, 0.14f, 0 } };
        case ModuleType::tape:
            return { { "503 Tape", 0.5f, 0.5f, 0 }, { "Studio Reel", 0.08f, 0.92f, 0 }, { "Clean", 0.3f, 0.7f, 0 },
                     { "Worn", 0.72f, 0.35f, 0 } };
        case ModuleType::filter:
            return { { "Lowpass", 0.22f, 0.15f, 0 }, { "Bandpass", 0.4f, 0.2f, 1 }, { "Highpass", 0.22f, 0.15f, 2 },
                     { "Notch", 0.3f, 0.1f, 3 }, { "Sweep", 0.5f, 0.3f, 4 } };
        case ModuleType::delay:
            return { { "Echo", 0.4f, 0.4f, 0 }, { "Slap", 0.2f, 0.15f, 0 }, { "Dub", 0.5f, 0.7f, 0 },
                     { "Long", 0.8f, 0.5f, 0 } };
        case ModuleType::reverb:
            return { { "Room", 0.35f, 0.5f, 0 }, { "Spring", 0.55f, 0.55f, 1 }, { "Starfall", 0.8f, 0.5f, 2 } };
        case ModuleType::reverse:
            return { { "Swell", 0.5f, 0.3f, 0 }, { "1/8 Chop", 0.3f, 0.3f, 0 }, { "Half Bar", 0.7f, 0.4f, 0 } };
        case ModuleType::galaxy:
            return { { "Single", 0.45f, 0.35f, 0 }, { "Dual", 0.45f, 0.4f, 1 }, { "Triple", 0.45f, 0.45f, 2 },
                     { "Swell", 0.4f, 0.35f, 3 }, { "Cosmos", 0.4f, 0.5f, 4 } };
        case ModuleType::chorus:
            return { { "Chorus I", 0.5f, 0.5f, 0 }, { "Chorus II", 0.5f, 0.55f, 1 }, { "I + II", 0.45f, 0.5f, 2 },
                     { "Dimension", 0.4f, 0.4f, 3 } };
        case ModuleType::eq:
            return { { "Telephone", 0.5f, 0.5f, 0 }, { "Radio", 0.5f, 0.4f, 1 }, { "Megaphone", 0.5f, 0.6f, 2 },
                     { "Boombox", 0.5f, 0.5f, 3 }, { "Underwater", 0.5f, 0.4f, 4 } };
        case ModuleType::wah:
            return { { "1/4", 0.6f, 0.4f, 0 }, { "1/8", 0.6f, 0.4f, 1 }, { "1/16", 0.6f, 0.4f, 2 },
                     { "1/8 Trip", 0.6f, 0.4f, 3 } };
        case ModuleType::phaser:
            return { { "Phase 45", 0.3f, 0.2f, 0 }, { "Phase 90", 0.3f, 0.4f, 1 }, { "6-Stage", 0.3f, 0.5f, 2 },
                     { "Hyper", 0.4f, 0.7f, 3 } };
        case ModuleType::halfTime:
            return { { "1/2", 0.4f, 0.7f, 0 }, { "1 Bar", 0.5f, 0.7f, 1 }, { "Stutter", 0.15f, 0.6f, 2 },
                     { "3/4", 0.4f, 0.8f, 3 } };
        case ModuleType::exciter:
            return { { "Sheen", 0.5f, 0.5f, 0 }, { "Crisp", 0.55f, 0.6f, 1 }, { "Both", 0.5f, 0.55f, 2 },
                     { "Warm", 0.4f, 0.45f, 3 } };
        case ModuleType::boomBap:
            return { { "Classic", 0.5f, 0.35f, 0 }, { "Punch", 0.4f, 0.6f, 1 }, { "Crunch", 0.65f, 0.7f, 2 },
                     { "Clean", 0.3f, 0.6f, 3 } };
        default:
            // One entry rather than an empty list, so the result has a first element for every
            // type.
            return { { "Standard", 0.5f, 0.5f, 0 } };
    }
}
