/*
 * Runs two identically prepared slots on the same noise burst and compares their outputs bit for
 * bit. One runs straight through, while the other has its level cut for some extra blocks of
 * silence that the first never sees. If the cut module's state moved at all in that time, the
 * blocks that follow would no longer match.
 */
#include "SlotControls.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    constexpr int blockSize = 256;

    struct GatedModule
    {
        const char* name;
        int type;
        Knobs knobs;
    };

    // Selects a module on a fresh slot, prepares it and settles every smoother on its knob values.
    std::unique_ptr<EffectSlot> preparedSlot (const GatedModule& m)
    {
        auto slot = makeSlot (m.type, m.knobs);
        prepare (*slot->module (m.type), 44100.0, blockSize);
        writeControls (*slot);
        // Comes after writeControls, which sets the values to settle on. The level must be at rest
        // because the test later jumps it straight to the knob's amount, which a reference still
        // gliding would not match.
        switch (m.type)
        {
            case ModuleType::delay:  settle (slot->delay.mix); break;
            case ModuleType::reverb: settle (slot->reverb.mix); break;
            case ModuleType::galaxy: settle (slot->galaxy.mix); settle (slot->galaxy.timeMs); settle (slot->galaxy.feedback); break;
            default: break;
        }
        return slot;
    }

    dsp::Smoother& levelOf (EffectSlot& slot, int type)
    {
        // Any type other than delay and reverb falls through to galaxy, so a new module needs a
        // branch here as well as in the switch above.
        return type == ModuleType::delay ? slot.delay.mix : type == ModuleType::reverb ? slot.reverb.mix : slot.galaxy.mix;
    }

    // Returns a copy, so processing it in place leaves the source intact for the second slot.
    juce::AudioBuffer<float> block (const juce::AudioBuffer<float>& source, int index)
    {
        juce::AudioBuffer<float> b (source.getNumChannels(), blockSize);
        for (int c = 0; c < source.getNumChannels(); ++c)
            b.copyFrom (c, 0, source, c, index * blockSize, blockSize);
        return b;
    }
}

class GatedTail : public ::testing::TestWithParam<GatedModule> {};

// A tail cut by turning the level to zero (or to the -80 dB gate edge) stands still: the gated blocks
// pass unchanged, and when the level comes back the tail goes on exactly where it stopped.
TEST_P (GatedTail, FreezesAndResumesWhereItStopped)
{
    const auto& m = GetParam();
    // Counted in blocks. The gated ones have no place in the input, which holds 8 + 40 = 48 blocks
    // with noise in the first 4 only, so everything heard after the gate is tail.
    constexpr int before = 8, gated = 12, after = 40;

    juce::AudioBuffer<float> input (2, (before + after) * blockSize);
    input.clear();
    juce::Random random (23);
    juce::AudioBuffer<float> burst (2, 4 * blockSize);
    fillNoise (burst, random);
    for (int c = 0; c < 2; ++c)
        input.copyFrom (c, 0, burst, c, 0, burst.getNumSamples());

    auto reference = preparedSlot (m);
    auto interrupted = preparedSlot (m);
    IEffect& ref = *reference->module (m.type);
    IEffect& cut = *interrupted->module (m.type);

    for (int b = 0; b < before; ++b)
    {
        auto x = block (input, b), y = block (input, b);
        ref.process (x);
        cut.process (y);
        // Shows that the two slots agree before the cut, so a later difference must come from the
        // gating.
        ASSERT_TRUE (identical (x, y));
    }

    for (float level : { 0.0f, 0.0001f })
    {
        // Sets current and target together, since a ramp down would keep the module running for
        // part of a block and move the tail on.
        levelOf (*interrupted, m.type).setCurrentAndTargetValue (level);
        for (int b = 0; b < gated / 2; ++b)
        {
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            const auto untouched = silence;
            cut.process (silence);
            ASSERT_TRUE (identical (silence, untouched)) << "level " << level;
        }
    }
    // Jumps back without a ramp, because the reference stayed at this level throughout.
    levelOf (*interrupted, m.type).setCurrentAndTargetValue (m.knobs.amount);

    bool tailHeard = false;
    for (int b = before; b < before + after; ++b)
    {
        auto x = block (input, b), y = block (input, b);
        ref.process (x);
        cut.process (y);
        ASSERT_TRUE (identical (x, y)) << "block " << b;
        // Two silent outputs would match as well, so the test also requires a tail above 1e-3
        // after the gate.
        tailHeard = tailHeard || x.getMagnitude (0, blockSize) > 1.0e-3f;
    }
    EXPECT_TRUE (tailHeard);
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P (Modules, GatedTail,
                          ::testing::Values (GatedModule { "Delay", ModuleType::delay, { 1.0f, 0.1f, 0.7f } },
                                             GatedModule { "Room", ModuleType::reverb, { 1.0f, 0.6f, 0.4f, 0 } },
                                             GatedModule { "Spring", ModuleType::reverb, { 1.0f, 0.6f, 0.4f, 1 } },
                                             GatedModule { "Starfall", ModuleType::reverb, { 1.0f, 0.6f, 0.4f, 2 } },
                                             GatedModule { "Galaxy", ModuleType::galaxy, { 1.0f, 0.1f, 0.8f, 2 } },
                                             GatedModule { "Cosmos", ModuleType::galaxy, { 1.0f, 0.1f, 0.8f, 4 } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
