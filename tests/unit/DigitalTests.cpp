/*
 * Checks the Digital effect's three stages: bit-depth quantising, sample-and-hold rate reduction
 * and the low-passes that go with it. Most tests set the targets of mix, bits and rateDivisor,
 * prepare the module, run a constant, a step or a sine through it and measure the output; one goes
 * through an EffectSlot to check how knob values become those targets. Targets are set before
 * prepare, so that the measurements are not blurred by smoothing ramps.
 */
#include "ModuleMeasures.h"
#include "SlotControls.h"

using namespace testsupport;
using namespace modulemeasures;
using namespace slotcontrols;

namespace
{
    constexpr double rate = 48000.0;

    // A crusher prepared at 48 kHz with its smoothers settled on the given targets.
    void setUp (Digital& digital, float bits, float divisor, float mix = 1.0f, int channels = 2)
    {
        // The targets must be in place before prepare, which leaves the smoothers resting on them.
        // Otherwise the first samples would be processed with values still on their way, and the
        // exact sample positions checked below would shift.
        digital.mix.setTargetValue (mix);
        digital.bits.setTargetValue (bits);
        digital.rateDivisor.setTargetValue (divisor);
        prepare (digital, rate, 512, channels);
    }
}

TEST (Digital, SlotMapsAmountToMixAndKnobsToBitsAndDivisor)
{
    // The knobs are amount, p1 and p2. Half of p1 gives 9 bits, midway between 16 at 0 and 2 at
    // the far end of a straight line; p2 spans divisors 1 to 40.
    const auto slot = makeSlot (ModuleType::digital, { 0.7f, 0.5f, 1.0f });
    prepare (slot->digital, rate, 512);
    auto buffer = constantBuffer (512, 0.1f);
    processSlotInBlocks (*slot, buffer, 512);

    EXPECT_FLOAT_EQ (slot->digital.mix.getTargetValue(), 0.7f);
    EXPECT_FLOAT_EQ (slot->digital.bits.getTargetValue(), 9.0f);
    EXPECT_FLOAT_EQ (slot->digital.rateDivisor.getTargetValue(), 40.0f);

    // Changing the knobs alone does not move the targets; the slot hands them on when it processes
    // the next block.
    slot->p1 = 0.0f;
    slot->p2 = 0.0f;
    processSlotInBlocks (*slot, buffer, 512);
    EXPECT_FLOAT_EQ (slot->digital.bits.getTargetValue(), 16.0f);
    EXPECT_FLOAT_EQ (slot->digital.rateDivisor.getTargetValue(), 1.0f);
}

TEST (Digital, QuantisesToLevelsOfTheBitDepth)
{
    // A settled level is quantised to the nearest multiple of 2 / 2^bits (halves away from zero).
    struct Case { float bits, input, mix; double expected; };
    const Case cases[] = {
        { 16.0f, 0.3f, 1.0f, 9830.0 / 32768.0 },
        { 9.0f, 0.3f, 1.0f, 77.0 / 256.0 },
        { 2.0f, 0.3f, 1.0f, 0.5 },
        { 2.0f, 0.2f, 1.0f, 0.0 },
        { 2.0f, -0.3f, 1.0f, -0.5 },
        { 2.0f, 0.8f, 1.0f, 1.0 },
        { 2.0f, -0.9f, 1.0f, -1.0 },
        { 2.0f, 0.3f, 0.5f, 0.5 * 0.3 + 0.5 * 0.5 }, // half wet
    };

    for (const Case& k : cases)
    {
        // With 9 bits the step is 2 / 512 = 1 / 256, and 0.3 * 256 = 76.8 rounds to 77. With 2
        // bits the step is 0.5: 0.2 is 0.4 steps and falls to 0, while 0.8 is 1.6 steps and rises
        // to 1.0, so full scale itself is a level.
        Digital digital;
        setUp (digital, k.bits, 1.0f, k.mix);
        auto buffer = constantBuffer (2048, k.input);
        processInBlocks (digital, buffer, 512);
        // Only the last sample is read, because the low-passes need time to settle on the constant
        // level.
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (buffer.getSample (c, 2047), k.expected, 1e-6)
                << "bits " << k.bits << " input " << k.input << " mix " << k.mix;
    }
}

TEST (Digital, HoldTakesANewSampleEveryDivisorSamples)
{
    // Input steps from 0 to 0.5; the wet output stays exactly 0 until the hold next takes a sample.
    // A divisor of 1.5 takes two samples of every three: 0, 2, 3, 5, 6, 8, ...
    struct Case { float divisor; int stepAt, firstChange; };
    for (const Case& k : { Case { 1.0f, 5, 5 }, Case { 4.0f, 5, 8 }, Case { 32.0f, 5, 32 },
                           Case { 1.5f, 4, 5 }, Case { 1.5f, 7, 8 } })
    {
        Digital digital;
        // Fully wet, so the dry step cannot leak into the output before the hold takes it.
        setUp (digital, 16.0f, k.divisor);
        auto buffer = constantBuffer (128, 0.0f);
        // With divisor 4 the hold takes samples 0, 4 and 8, so a step at 5 first shows at 8. With
        // 1.5 it falls due at 0, 1.5, 3, 4.5 and 6, rounded up to whole samples, so a step at 4
        // shows at 5.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c, k.stepAt), 0.5f, 128 - k.stepAt);
        digital.process (buffer);

        int first = 0;
        while (first < 128 && buffer.getSample (0, first) == 0.0f)
            ++first;
        EXPECT_EQ (first, k.firstChange) << "divisor " << k.divisor << " step at " << k.stepAt;
        // The second channel must change at the same sample as the first: both share the hold's
        // timing.
        EXPECT_EQ (buffer.getSample (1, first - 1), 0.0f);
        EXPECT_NE (buffer.getSample (1, first), 0.0f);
    }
}

TEST (Digital, FullRateAndDepthPassesTheBandAtEverySampleRate)
{
    // Divisor 1 puts both low-passes at the top of the band (held below Nyquist), so a mid tone passes.
    for (const double sampleRate : { 8000.0, 48000.0, 192000.0 })
    {
        Digital digital;
        digital.mix.setTargetValue (1.0f);
        prepare (digital, sampleRate, 512);
        juce::AudioBuffer<float> buffer (2, (int) sampleRate);
        fillSine (buffer, 500.0, sampleRate);
        processInBlocks (digital, buffer, 512);

        EXPECT_TRUE (allFinite (buffer));
        // The buffer lasts one second and the second half is measured, after the filters have
        // settled. Half a second holds exactly 250 cycles of 500 Hz.
        const int half = (int) sampleRate / 2;
        EXPECT_NEAR (toDb (toneAmplitude (buffer, 0, half, half, 500.0, sampleRate) / 0.5), 0.0, 0.1)
            << "at " << sampleRate << " Hz";
    }
}

TEST (Digital, FullRateCornerSitsAt049OfTheRateSoTheTopOfTheBandPasses)
{
    // Both low-passes at 0.49 of the rate: a 20 kHz tone loses only their own slight droop.
    const struct { double sampleRate, expectedDb; } cases[] = { { 44100.0, -0.02 }, { 48000.0, -0.001 } };
    for (const auto& k : cases)
    {
        Digital digital;
        digital.mix.setTargetValue (1.0f);
        // The corner is 0.49 * 44100 = 21609 Hz in the first case and 23520 Hz in the second. The
        // tone lies closer to the first, hence the larger expected loss there.
        prepare (digital, k.sampleRate, 512);
        juce::AudioBuffer<float> buffer (2, (int) k.sampleRate);
        fillSine (buffer, 20000.0, k.sampleRate);
        processInBlocks (digital, buffer, 512);

        const int half = (int) k.sampleRate / 2;
        EXPECT_NEAR (toDb (toneAmplitude (buffer, 0, half, half, 20000.0, k.sampleRate) / 0.5), k.expectedDb, 0.02)
            << "at " << k.sampleRate << " Hz";
    }
}

TEST (Digital, ProcessesOnlyItsPreparedChannelsUpToTwo)
{
    Digital digital;
    expectExtraChannelsUntouched (digital, [&] {
        // Coarse settings, fully wet: a channel processed by mistake would differ clearly from its
        // input.
        digital.mix.setTargetValue (1.0f);
        digital.bits.setTargetValue (4.0f);
        digital.rateDivisor.setTargetValue (3.0f);
    });
}
