/*
 * Runs three equally prepared copies of a module over the same noise and compares them sample for
 * sample. GatedModule describes a module, preparedSlot turns it into a slot ready to process, and
 * levelOf finds the smoother that the test pulls down and later restores. All copies take the
 * first stretch, only the interrupted one takes the gated stretch, and all take the last. The
 * comparison is exact, so the copies must agree in knobs, seed and settled smoothers before the
 * first block.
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
        // Amount, p1, p2 and style, in that order. Rows that give three values leave the style at
        // its default.
        Knobs knobs;
        bool restartsOnResume = false; // a gated block restarts it (Digital's hold), however short
    };

    // Selects a module on a fresh slot, prepares it and settles every smoother on its knob values.
    std::unique_ptr<EffectSlot> preparedSlot (const GatedModule& m)
    {
        auto slot = makeSlot (m.type, m.knobs);
        prepare (*slot->module (m.type), 44100.0, blockSize);
        slot->tape.setHissSeed (1); // twins play the same hiss
        // Targets are written after prepare and before the settling below, which needs them in
        // place.
        writeControls (*slot);
        // The interrupted copy gets its level back by a jump. A ramp still running in the
        // reference after the first 8 blocks, about 46 ms, would make the two differ for a reason
        // that has nothing to do with the gate.
        switch (m.type)
        {
            case ModuleType::delay:  settle (slot->delay.mix); break;
            case ModuleType::reverb: settle (slot->reverb.mix); break;
            case ModuleType::galaxy: settle (slot->galaxy.mix); settle (slot->galaxy.timeMs); settle (slot->galaxy.feedback); break;
            default: break;
        }
        return slot;
    }

    // The smoother each module's gate looks at.
    dsp::Smoother& levelOf (EffectSlot& slot, int type)
    {
        switch (type)
        {
            case ModuleType::drive:   return slot.drive.mix;
            case ModuleType::tremolo:  return slot.wobble.depth;
            case ModuleType::digital: return slot.digital.mix;
            case ModuleType::tape:    return slot.tape.amount;
            case ModuleType::delay:   return slot.delay.mix;
            case ModuleType::reverb:  return slot.reverb.mix;
            case ModuleType::chorus:  return slot.chorus.mix;
            case ModuleType::eq:      return slot.eq.mix;
            // Galaxy lands here, and so would any type without a case, so a new module in the
            // table needs its own line above.
            default:                  return slot.galaxy.mix;
        }
    }

    // Copies out one block, counted in whole blocks: index 3 starts at sample 768. The source must
    // hold (index + 1) * blockSize samples.
    juce::AudioBuffer<float> block (const juce::AudioBuffer<float>& source, int index)
    {
        juce::AudioBuffer<float> b (source.getNumChannels(), blockSize);
        for (int c = 0; c < source.getNumChannels(); ++c)
            b.copyFrom (c, 0, source, c, index * blockSize, blockSize);
        return b;
    }
}

class SilenceGate : public ::testing::TestWithParam<GatedModule> {};

// With its level at zero or at the -80 dB gate edge, a module passes each block unchanged and stands
// still: when the level comes back it goes on exactly where it stopped, as a twin that never saw the
// gated blocks does. Digital restarts its hold at a gated block: its twin takes an empty gated block
// there, and differs from one that does not.
TEST_P (SilenceGate, PassesTheBlockAndResumesWhereItStopped)
{
    const auto& m = GetParam();
    // Counted in blocks: 0 to 7 run normally, 8 to 19 are gated and 20 to 43 follow the return.
    constexpr int before = 8, gated = 12, after = 24;

    juce::AudioBuffer<float> input (2, (before + gated + after) * blockSize);
    juce::Random random (23);
    fillNoise (input, random);

    auto reference = preparedSlot (m);
    auto interrupted = preparedSlot (m);
    auto unrestarted = preparedSlot (m);
    IEffect& ref = *reference->module (m.type);
    IEffect& cut = *interrupted->module (m.type);
    IEffect& other = *unrestarted->module (m.type);

    for (int b = 0; b < before; ++b)
    {
        auto x = block (input, b), y = block (input, b), z = block (input, b);
        ref.process (x);
        cut.process (y);
        other.process (z);
        // Proves the twins equal before the gate, so a later mismatch must come from the gated
        // stretch.
        ASSERT_TRUE (identical (x, y));
    }

    const float level = levelOf (*interrupted, m.type).getTargetValue();
    for (int b = before; b < before + gated; ++b)
    {
        // Blocks 8 to 13 use exact zero, 14 to 19 use 0.0001, which is -80 dB. Setting current and
        // target together leaves no ramp that could hold the gate open.
        levelOf (*interrupted, m.type).setCurrentAndTargetValue (b < before + gated / 2 ? 0.0f : 0.0001f);
        const auto untouched = block (input, b);
        auto x = untouched;
        cut.process (x);
        ASSERT_TRUE (identical (x, untouched)) << "block " << b;
    }
    levelOf (*interrupted, m.type).setCurrentAndTargetValue (level);
    if (m.restartsOnResume)
    {
        // With no samples, the block lets the gate act on the reference without feeding it any
        // input. The third copy does not get this block, which is what sets it apart.
        juce::AudioBuffer<float> empty (2, 0);
        levelOf (*reference, m.type).setCurrentAndTargetValue (0.0f);
        ref.process (empty);
        levelOf (*reference, m.type).setCurrentAndTargetValue (level);
    }

    // Without heard, a module that stayed gated would pass, since both twins would just return
    // their input.
    bool heard = false, restarted = false;
    for (int b = before + gated; b < before + gated + after; ++b)
    {
        // All copies go on from block 20, so the reference steps straight from block 7 to here.
        const auto in = block (input, b);
        auto x = in, y = in, z = in;
        ref.process (x);
        cut.process (y);
        other.process (z);
        ASSERT_TRUE (identical (x, y)) << "block " << b;
        heard = heard || ! identical (y, in);
        restarted = restarted || ! identical (y, z);
    }
    EXPECT_TRUE (heard) << "the module is at work again";
    // Checked both ways: a module marked as restarting must differ from the third copy, and the
    // others must match it in all 24 blocks.
    EXPECT_EQ (restarted, m.restartsOnResume);
}

// Rows that share a type differ in style, such as reverb at 0, 1 and 2. The names become test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P (GatedModules, SilenceGate,
                          ::testing::Values (GatedModule { "Drive", ModuleType::drive, { 1.0f, 0.7f, 0.6f, 2 } },
                                             GatedModule { "Tremolo", ModuleType::tremolo, { 1.0f, 0.6f, 0.4f, 1 } },
                                             GatedModule { "Digital", ModuleType::digital, { 1.0f, 0.6f, 0.8f }, true },
                                             GatedModule { "Tape", ModuleType::tape, { 1.0f, 0.5f, 0.6f } },
                                             GatedModule { "Delay", ModuleType::delay, { 1.0f, 0.1f, 0.7f } },
                                             GatedModule { "Room", ModuleType::reverb, { 1.0f, 0.6f, 0.4f, 0 } },
                                             GatedModule { "Spring", ModuleType::reverb, { 1.0f, 0.6f, 0.4f, 1 } },
                                             GatedModule { "Starfall", ModuleType::reverb, { 1.0f, 0.6f, 0.4f, 2 } },
                                             GatedModule { "Galaxy", ModuleType::galaxy, { 1.0f, 0.1f, 0.8f, 2 } },
                                             GatedModule { "Cosmos", ModuleType::galaxy, { 1.0f, 0.1f, 0.8f, 4 } },
                                             GatedModule { "Chorus", ModuleType::chorus, { 1.0f, 0.5f, 0.5f, 1 } },
                                             GatedModule { "EQ", ModuleType::eq, { 1.0f, 0.8f, 0.3f, 3 } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
