/*
 * Holds the built-in presets as one literal table and turns a single preset into a flat list of
 * parameter values. The two functions share no state: a caller takes the table from
 * buildFactoryPresets(), picks an element and passes it to presetToParameterValues(), which walks
 * its slot entries in order. Nothing is applied to the parameters here; the caller gets the pairs
 * and has to set them. The table keeps types and styles as plain indices, and they become 0..1
 * values only in that second step.
 */
#include "engine/FactoryPresets.h"
#include "engine/ModuleType.h"
#include "engine/Parameters.h"

// The whole table, with its strings and inner vectors, is built anew on each call and handed over
// by value, so the caller owns its copy and does better to keep it than to call again for each
// lookup. A preset's place in the list is its program position: adding one at the end leaves the
// existing positions alone, while inserting, removing or reordering shifts the ones after it. The
// header states the number of presets and the range of slot entries, so its comments have to
// follow a change made here.
std::vector<FactoryPreset> buildFactoryPresets()
{
    // Each row fills a SlotPreset in field order: type, amount, p1, p2, style. The three knobs are
    // all floats, so swapping two of them still compiles and only changes the sound. Rows run in
    // signal order, because FxChain passes the buffer through the slots one after another. What a
    // knob means depends on the type, as EffectSlot::writeControls() maps it: amount 0.55 on a
    // filter is a cutoff near 1150 Hz, and p1 0.15 on a tremolo is about 0.39 Hz. A type may
    // appear in several rows, since every slot has its own instances.
    return {
        { "Floating", {
            { ModuleType::tape, 0.6f, 0.18f, 0.55f, StyleIndex::a },
            { ModuleType::reverse, 0.41f, 0.2f, 0.6f, StyleIndex::a },
            { ModuleType::galaxy, 0.26f, 0.2f, 0.4f, StyleIndex::a },
            { ModuleType::tremolo, 0.14f, 0.15f, 0.1f, StyleIndex::a } } },
        { "Ember", {
            { ModuleType::tremolo, 0.44f, 0.5f, 0.2f, StyleIndex::e },
            { ModuleType::drive, 0.63f, 0.2f, 0.85f, StyleIndex::e },
            { ModuleType::filter, 1.0f, 0.2f, 0.4f, StyleIndex::e },
            { ModuleType::tape, 0.64f, 0.15f, 0.55f, StyleIndex::a } } },
        { "Toy Train", {
            { ModuleType::filter, 0.55f, 0.15f, 0.6f, StyleIndex::e },
            { ModuleType::tape, 0.31f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::tremolo, 0.33f, 0.2f, 0.2f, StyleIndex::e },
            { ModuleType::filter, 0.7f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::galaxy, 0.3f, 0.2f, 0.5f, StyleIndex::c } } },
        { "Glitch Island", {
            { ModuleType::chorus, 0.8f, 0.15f, 0.6f, StyleIndex::b },
            { ModuleType::reverse, 0.33f, 0.2f, 0.6f, StyleIndex::a },
            { ModuleType::delay, 0.6f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::delay, 0.55f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::reverb, 0.79f, 0.2f, 0.5f, StyleIndex::b } } },
        { "Daisy Petals", {
            { ModuleType::filter, 0.46f, 0.15f, 0.4f, StyleIndex::e },
            { ModuleType::galaxy, 0.6f, 0.2f, 0.5f, StyleIndex::b },
            { ModuleType::reverse, 0.62f, 0.2f, 0.4f, StyleIndex::a },
            { ModuleType::digital, 0.51f, 0.2f, 0.1f, StyleIndex::a } } },
        { "Wildfire", {
            { ModuleType::chorus, 0.28f, 0.15f, 0.5f, StyleIndex::c },
            { ModuleType::filter, 0.68f, 0.15f, 0.4f, StyleIndex::e } } },
        { "Waterslide", {
            { ModuleType::reverse, 0.45f, 0.15f, 0.4f, StyleIndex::a },
            { ModuleType::galaxy, 0.28f, 0.2f, 0.5f, StyleIndex::c },
            { ModuleType::chorus, 0.46f, 0.15f, 0.4f, StyleIndex::d },
            { ModuleType::drive, 0.71f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::filter, 0.51f, 0.15f, 0.5f, StyleIndex::b },
            { ModuleType::tremolo, 0.26f, 0.15f, 0.2f, StyleIndex::c } } },
        { "Jack & Jill", {
            { ModuleType::chorus, 0.52f, 0.15f, 0.5f, StyleIndex::b },
            { ModuleType::eq, 0.26f, 0.45f, 0.5f, StyleIndex::a },
            { ModuleType::chorus, 0.7f, 0.15f, 0.5f, StyleIndex::c },
            { ModuleType::tremolo, 0.57f, 0.2f, 0.5f, StyleIndex::c },
            { ModuleType::filter, 0.77f, 0.15f, 0.5f, StyleIndex::a } } },
        { "Mushrooms", {
            { ModuleType::tremolo, 0.43f, 0.15f, 0.3f, StyleIndex::a },
            { ModuleType::delay, 0.82f, 0.2f, 0.2f, StyleIndex::a },
            { ModuleType::digital, 0.31f, 0.2f, 0.15f, StyleIndex::a } } },
        { "Sunday Haze", {
            { ModuleType::eq, 0.33f, 0.45f, 0.2f, StyleIndex::c },
            { ModuleType::eq, 0.61f, 0.45f, 0.2f, StyleIndex::d },
            { ModuleType::digital, 0.71f, 0.2f, 0.15f, StyleIndex::a },
            { ModuleType::chorus, 0.66f, 0.15f, 0.5f, StyleIndex::b } } },
        { "Daydream", {
            { ModuleType::tape, 0.75f, 0.15f, 0.6f, StyleIndex::a },
            { ModuleType::reverse, 0.85f, 0.15f, 0.6f, StyleIndex::a },
            { ModuleType::tremolo, 0.79f, 0.15f, 0.6f, StyleIndex::e } } },
        { "Firefly", {
            { ModuleType::filter, 0.31f, 0.1f, 0.5f, StyleIndex::b },
            { ModuleType::filter, 0.7f, 0.15f, 0.5f, StyleIndex::e },
            { ModuleType::filter, 0.57f, 0.15f, 0.5f, StyleIndex::d },
            { ModuleType::eq, 0.73f, 0.45f, 0.4f, StyleIndex::a },
            { ModuleType::reverse, 0.52f, 0.15f, 0.4f, StyleIndex::a } } },
        { "Scary Stories", {
            { ModuleType::tape, 0.25f, 0.15f, 0.6f, StyleIndex::a },
            { ModuleType::chorus, 1.0f, 0.15f, 0.4f, StyleIndex::d },
            { ModuleType::filter, 0.97f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::drive, 0.67f, 0.15f, 0.5f, StyleIndex::b } } },
        { "Riverbanks", {
            { ModuleType::filter, 0.69f, 0.15f, 0.5f, StyleIndex::e },
            { ModuleType::digital, 0.79f, 0.2f, 0.15f, StyleIndex::a },
            { ModuleType::tape, 0.83f, 0.15f, 0.6f, StyleIndex::a },
            { ModuleType::tape, 0.42f, 0.2f, 0.6f, StyleIndex::a },
            { ModuleType::tape, 0.49f, 0.15f, 0.6f, StyleIndex::a } } },
        { "Home Recording", {
            { ModuleType::tape, 0.4f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::filter, 0.73f, 0.15f, 0.4f, StyleIndex::e },
            { ModuleType::tape, 0.47f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::eq, 0.6f, 0.45f, 0.4f, StyleIndex::e },
            { ModuleType::galaxy, 0.63f, 0.2f, 0.5f, StyleIndex::c } } },
        { "Memory Lane", {
            { ModuleType::filter, 0.61f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::chorus, 0.29f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::tape, 0.39f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::digital, 0.73f, 0.2f, 0.15f, StyleIndex::a } } },
        { "Overcast", {
            { ModuleType::galaxy, 0.41f, 0.2f, 0.5f, StyleIndex::a },
            { ModuleType::galaxy, 0.49f, 0.2f, 0.5f, StyleIndex::e },
            { ModuleType::tape, 0.61f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::filter, 0.45f, 0.15f, 0.4f, StyleIndex::e },
            { ModuleType::reverb, 0.51f, 0.2f, 0.5f, StyleIndex::a } } },
        { "Hideaway", {
            { ModuleType::chorus, 0.35f, 0.15f, 0.5f, StyleIndex::d },
            { ModuleType::delay, 0.68f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::digital, 0.36f, 0.2f, 0.15f, StyleIndex::a },
            { ModuleType::digital, 0.3f, 0.2f, 0.15f, StyleIndex::a },
            { ModuleType::tremolo, 0.77f, 0.2f, 0.2f, StyleIndex::b },
            { ModuleType::eq, 0.34f, 0.45f, 0.4f, StyleIndex::b } } },
        { "Attic Dust", {
            { ModuleType::chorus, 0.8f, 0.15f, 0.5f, StyleIndex::b },
            { ModuleType::reverse, 0.33f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::delay, 0.6f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::delay, 0.55f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::reverb, 0.79f, 0.2f, 0.5f, StyleIndex::b } } },
        { "Solace", {
            { ModuleType::drive, 0.4f, 0.5f, 0.7f, StyleIndex::a },
            { ModuleType::wah, 0.85f, 0.62f, 0.35f, StyleIndex::b },
            { ModuleType::tape, 0.3f, 0.15f, 0.55f, StyleIndex::a } } },
        { "Hopscotch", {
            { ModuleType::wah, 0.8f, 0.6f, 0.4f, StyleIndex::c },
            { ModuleType::digital, 0.3f, 0.2f, 0.15f, StyleIndex::a },
            { ModuleType::delay, 0.35f, 0.15f, 0.4f, StyleIndex::a } } },
        { "Jetstream", {
            { ModuleType::phaser, 0.85f, 0.28f, 0.7f, StyleIndex::d },
            { ModuleType::tape, 0.35f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::reverb, 0.35f, 0.55f, 0.5f, StyleIndex::a } } },
        { "Molasses", {
            { ModuleType::halfTime, 0.9f, 0.45f, 0.6f, StyleIndex::a },
            { ModuleType::tape, 0.4f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::reverb, 0.4f, 0.55f, 0.5f, StyleIndex::a } } },
        { "Stardust", {
            { ModuleType::tape, 0.35f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::exciter, 0.45f, 0.55f, 0.5f, StyleIndex::a },
            { ModuleType::reverb, 0.32f, 0.55f, 0.55f, StyleIndex::c } } },
        { "Dusty", {
            { ModuleType::boomBap, 0.6f, 0.55f, 0.35f, StyleIndex::a },
            { ModuleType::tape, 0.4f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::reverb, 0.28f, 0.45f, 0.45f, StyleIndex::a } } },
        { "Prism Dust", {
            { ModuleType::phaser, 0.72f, 0.2f, 0.5f, StyleIndex::d },
            { ModuleType::digital, 0.7f, 0.5f, 0.15f, StyleIndex::a },
            { ModuleType::filter, 0.42f, 0.15f, 0.4f, StyleIndex::c } } },
        { "Nebula", {
            { ModuleType::drive, 0.24f, 0.2f, 0.85f, StyleIndex::e },
            { ModuleType::reverb, 0.3f, 0.2f, 0.5f, StyleIndex::c },
            { ModuleType::galaxy, 0.48f, 0.2f, 0.5f, StyleIndex::d },
            { ModuleType::tape, 0.26f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::reverb, 0.54f, 0.2f, 0.5f, StyleIndex::c },
            { ModuleType::delay, 0.7f, 0.15f, 0.4f, StyleIndex::a } } },
        { "Sunken", {
            { ModuleType::drive, 0.56f, 0.2f, 0.85f, StyleIndex::a },
            { ModuleType::phaser, 0.25f, 0.15f, 0.4f, StyleIndex::a },
            { ModuleType::drive, 0.54f, 0.2f, 0.85f, StyleIndex::b },
            { ModuleType::eq, 0.62f, 0.45f, 0.4f, StyleIndex::e } } },
        { "Monsoon", {
            { ModuleType::filter, 0.68f, 0.15f, 0.4f, StyleIndex::c },
            { ModuleType::tape, 0.66f, 0.15f, 0.55f, StyleIndex::a },
            { ModuleType::delay, 0.56f, 0.15f, 0.4f, StyleIndex::a },
            { ModuleType::chorus, 0.56f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::delay, 0.76f, 0.15f, 0.4f, StyleIndex::a } } },
        { "Lullaby", {
            { ModuleType::chorus, 0.76f, 0.15f, 0.5f, StyleIndex::d },
            { ModuleType::eq, 0.47f, 0.45f, 0.5f, StyleIndex::a } } },
        { "Time Warp", {
            { ModuleType::reverse, 0.74f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::reverse, 0.54f, 0.15f, 0.5f, StyleIndex::a },
            { ModuleType::galaxy, 0.26f, 0.2f, 0.4f, StyleIndex::e },
            { ModuleType::phaser, 0.47f, 0.15f, 0.5f, StyleIndex::d },
            { ModuleType::filter, 0.62f, 0.15f, 0.4f, StyleIndex::d } } },
    };
}

// Gives five pairs for each slot entry, slot by slot. "Wildfire" has two entries and so yields ten
// pairs: its chorus is type 10 and is written as 10 / 16 = 0.625, its filter is type 5 and is
// written as 0.3125, and the knobs between type and style pass through as they are. Slots after
// the preset's last entry get no pairs at all, so whatever they held before stays in force unless
// the caller resets them.
std::vector<std::pair<juce::String, float>> presetToParameterValues (const FactoryPreset& preset)
{
    std::vector<std::pair<juce::String, float>> values;
    // Entries beyond the rack's slot count are dropped, so k is a valid slot index for the ID
    // functions below. A preset without entries gives a count of 0 and an empty list.
    const int count = juce::jmin ((int) preset.slots.size(), numSlots);
    // Five is the number of pairs added per slot in the loop, so four entries reserve room for 20
    // and the vector does not have to grow. Change it together with the loop.
    values.reserve ((size_t) count * 5);

    for (int k = 0; k < count; ++k)
    {
        // The same k picks the entry and names the slot in all five IDs, which keeps each row tied
        // to its slot.
        const auto& entry = preset.slots[(size_t) k];
        // The type goes out as index / 16, so tape, type 4, becomes 0.25 and half time, type 14,
        // becomes 0.875. Renumbering the types would change these values.
        values.emplace_back (typeParamId (k), normalisedType (entry.type));
        // The knobs need no conversion, because the table already gives them in 0..1; a row
        // outside that range would go out unchanged.
        values.emplace_back (amountParamId (k), entry.amount);
        values.emplace_back (p1ParamId (k), entry.p1);
        values.emplace_back (p2ParamId (k), entry.p2);
        // Written as index / 4 whatever the module, so style 2 is 0.5 and style 4 is 1, even for
        // modules with fewer styles. writeControls() narrows the choice where it needs to, for
        // example to 0..3 for the chorus, and does not read the style for tape, delay, digital or
        // reverse.
        values.emplace_back (styleParamId (k), normalisedStyle (entry.style));
    }
    return values;
}
