#include "ExactMathCheck.h"
#include "ModuleMeasures.h"

using namespace testsupport;
using namespace modulemeasures;

namespace
{
    constexpr double rate = 48000.0;

    void setUp (FilterEq& filter, int mode, float cutoffHz, float resonance, float drive = 0.0f,
                double sampleRate = rate)
    {
        filter.style = mode;
        filter.resonance = resonance;
        filter.drive = drive;
        filter.cutoffHz.setTargetValue (cutoffHz);
        prepare (filter, sampleRate, 512);
    }

    // Gain in dB of a sine at hz (on top of an optional constant level), measured after settling.
    double gainDb (FilterEq& filter, double hz, float amplitude = 0.01f, float offset = 0.0f,
                   double sampleRate = rate)
    {
        juce::AudioBuffer<float> buffer (2, (int) sampleRate);
        fillSine (buffer, hz, sampleRate, amplitude);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::add (buffer.getWritePointer (c), offset, buffer.getNumSamples());
        processInBlocks (filter, buffer, 512);
        const int half = buffer.getNumSamples() / 2;
        return toDb (toneAmplitude (buffer, 0, half, half, hz, sampleRate) / amplitude);
    }

    // The state-variable responses at hz for a corner fc and damping k (bilinear, prewarped).
    double expectedDb (int mode, double hz, double fc, double k, double sampleRate = rate)
    {
        const double w = std::tan (juce::MathConstants<double>::pi * hz / sampleRate)
                       / std::tan (juce::MathConstants<double>::pi * fc / sampleRate);
        const double den = std::hypot (1.0 - w * w, k * w);
        const double num[] = { 1.0, w, w * w, std::abs (1.0 - w * w) };
        return toDb (num[mode] / den);
    }

    double damping (float resonance) { return 1.0 / (0.7 * std::pow (34.0, (double) resonance)); }
}

TEST (FilterEq, SlotMapsAmountToCutoffFromFortyHertzToEighteenKilohertz)
{
    struct Case { float amount; double hz; };
    for (const Case& k : { Case { 0.0f, 40.0 }, Case { 0.5f, 40.0 * std::sqrt (450.0) }, Case { 1.0f, 18000.0 } })
    {
        EffectSlot slot;
        slot.type = ModuleType::filter;
        slot.amount = k.amount;
        slot.p1 = 0.6f;
        slot.p2 = 0.1f;
        slot.style = 3;
        prepare (slot.filterEq, rate, 512);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        processSlotInBlocks (slot, buffer, 256);

        EXPECT_NEAR (slot.filterEq.cutoffHz.getTargetValue(), k.hz, k.hz * 1e-5) << "amount " << k.amount;
        EXPECT_FLOAT_EQ (slot.filterEq.resonance, 0.6f);
        EXPECT_FLOAT_EQ (slot.filterEq.drive, 0.1f);
        EXPECT_EQ (slot.filterEq.style, 3);
    }
}

TEST (FilterEq, ModesGiveLowBandHighAndNotchResponses)
{
    const char* names[] = { "low-pass", "band-pass", "high-pass", "notch" };
    for (const float resonance : { 0.0f, 1.0f })
        for (int mode = 0; mode < 4; ++mode)
            for (const double hz : { 250.0, 1000.0, 4000.0 })
            {
                if (mode == 3 && hz == 1000.0)
                    continue; // the notch itself, below
                FilterEq filter;
                setUp (filter, mode, 1000.0f, resonance);
                // Quiet enough that the band-state clip stays linear even at Q 23.8.
                EXPECT_NEAR (gainDb (filter, hz, 0.0001f), expectedDb (mode, hz, 1000.0, damping (resonance)), 0.1)
                    << names[mode] << " at " << hz << " Hz, resonance " << resonance;
            }

    FilterEq notch;
    setUp (notch, 3, 1000.0f, 0.0f);
    EXPECT_LT (gainDb (notch, 1000.0), -40.0);

    // Resonance 1 is a Q of 23.8: the low-pass peaks by 27.5 dB at its corner.
    FilterEq resonant;
    setUp (resonant, 0, 1000.0f, 1.0f);
    EXPECT_NEAR (gainDb (resonant, 1000.0, 0.0001f), toDb (23.8), 0.1);
}

TEST (FilterEq, CornerStaysBelowNyquist)
{
    // An 18 kHz corner is held at 0.45 of the sample rate: 14.4 kHz at 32 kHz, 3.6 kHz at 8 kHz.
    for (const double sampleRate : { 32000.0, 8000.0 })
    {
        FilterEq filter;
        setUp (filter, 0, 18000.0f, 0.0f, 0.0f, sampleRate);
        const double corner = 0.45 * sampleRate;
        EXPECT_NEAR (gainDb (filter, corner, 0.01f, 0.0f, sampleRate), expectedDb (0, corner, corner, damping (0.0f), sampleRate), 0.1)
            << "at " << sampleRate << " Hz";
    }
}

TEST (FilterEq, DriveBlendsASoftClipInFront)
{
    // Small-signal gain 0.5 * drive * t + (1 - drive) with t = 6 drive + 1; loud input clips at 0.5 * drive.
    struct Case { float drive; double gain; };
    for (const Case& k : { Case { 0.0f, 1.0 }, Case { 0.5f, 1.5 }, Case { 1.0f, 3.5 } })
    {
        FilterEq filter;
        setUp (filter, 0, 18000.0f, 0.0f, k.drive);
        EXPECT_NEAR (gainDb (filter, 100.0, 0.001f), toDb (k.gain), 0.03) << "drive " << k.drive;
    }

    FilterEq loud;
    setUp (loud, 0, 18000.0f, 0.0f, 1.0f);
    juce::AudioBuffer<float> buffer (2, 48000);
    fillSine (buffer, 100.0, rate, 1.0f);
    processInBlocks (loud, buffer, 512);
    EXPECT_LT (buffer.getMagnitude (0, 48000), 0.53f);
    EXPECT_GT (buffer.getMagnitude (0, 48000), 0.49f);
}

TEST (FilterEq, SweepModeRaisesTheCornerWithTheEnvelope)
{
    // A steady level of 1 raises the corner three octaves (500 Hz to 4 kHz); silence brings it back.
    FilterEq filter;
    setUp (filter, 4, 500.0f, 0.0f);
    const double k = damping (0.0f);
    EXPECT_NEAR (gainDb (filter, 4000.0, 0.001f, 1.0f), expectedDb (0, 4000.0, 4000.0, k), 0.1);

    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    processInBlocks (filter, silence, 512);
    EXPECT_NEAR (gainDb (filter, 500.0, 0.001f), expectedDb (0, 500.0, 500.0, k), 0.1);

    // The raised corner stops at 18 kHz (4 kHz would ask for 32 kHz).
    FilterEq high;
    setUp (high, 4, 4000.0f, 0.0f);
    EXPECT_NEAR (gainDb (high, 18000.0, 0.001f, 1.0f), expectedDb (0, 18000.0, 18000.0, k), 0.1);
}

TEST (FilterEq, FullResonanceStaysBoundedAtEveryRateAndSweep)
{
    juce::Random random (9);
    for (const double sampleRate : { 8000.0, 44100.0, 192000.0 })
        for (int mode = 0; mode < 5; ++mode)
            for (const float drive : { 0.0f, 1.0f })
            {
                FilterEq filter;
                setUp (filter, mode, 40.0f, 1.0f, drive, sampleRate);
                juce::AudioBuffer<float> buffer (2, (int) sampleRate);
                fillNoise (buffer, random, 1.0f);
                // The corner sweeps 40 Hz -> 18 kHz -> 40 Hz over the second, as the amount knob would.
                processInBlocks (filter, buffer, 256, [&] (int start) {
                    const float x = 1.0f - std::abs (2.0f * (float) start / (float) buffer.getNumSamples() - 1.0f);
                    filter.cutoffHz.setTargetValue (40.0f * std::pow (450.0f, x));
                });
                ASSERT_TRUE (allFinite (buffer)) << sampleRate << " Hz, mode " << mode << ", drive " << drive;
                EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 8.0f)
                    << sampleRate << " Hz, mode " << mode << ", drive " << drive;
            }
}

TEST (FilterEq, OutputReturnsToExactZeroInSilence)
{
    juce::Random random (4);
    for (int mode = 0; mode < 5; ++mode)
    {
        FilterEq filter;
        setUp (filter, mode, 1000.0f, 1.0f, 0.5f);
        juce::AudioBuffer<float> buffer (2, (int) (2.5 * rate));
        buffer.clear();
        juce::AudioBuffer<float> burst (buffer.getArrayOfWritePointers(), 2, 0, (int) (0.5 * rate));
        fillNoise (burst, random);
        processInBlocks (filter, buffer, 512);
        EXPECT_EQ (buffer.getMagnitude ((int) (2.4 * rate), (int) (0.1 * rate)), 0.0f) << "mode " << mode;
    }
}

TEST (FilterEq, ProcessesOnlyItsPreparedChannelsUpToTwo)
{
    FilterEq filter;
    expectExtraChannelsUntouched (filter, [&] { filter.resonance = 0.8f; filter.style = 4; });
}

// The fast soft clips stay within 1e-5 (-100 dBFS) of the exact form in every mode, at full and middle
// resonance with the corner at either end and in the middle, without and with full drive, at 44.1, 96
// and 192 kHz.
TEST (FilterEq, FastSoftClipsStayWithinMinus100DbOfTheExactForm)
{
    struct Corner { float amount, resonance; };
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        for (int mode = 0; mode < 5; ++mode)
            for (const Corner& k : { Corner { 0.0f, 1.0f }, Corner { 1.0f, 1.0f }, Corner { 0.5f, 0.5f } })
                for (const float drive : { 0.0f, 1.0f })
                    EXPECT_LT (exactmathcheck::largestDifference (ModuleType::filter, &EffectSlot::filterEq,
                                                                   { k.amount, k.resonance, drive, mode }, rate), 1e-5)
                        << rate << " Hz, mode " << mode << ", amount " << k.amount << ", resonance " << k.resonance
                        << ", drive " << drive;
}

// The output is the same to the bit whatever the block size: the corner's coefficients, worked out once
// while the corner stays put and per sample while it moves, follow the smoother across blocks and
// chunks, and a new resonance is taken up where it arrives.
TEST (FilterEq, OutputIsTheSameInAnyBlockSize)
{
    for (int mode = 0; mode < 5; ++mode)
    {
        juce::AudioBuffer<float> outputs[3];
        const int blockSizes[] = { 1, 256, 4096 };
        for (int b = 0; b < 3; ++b)
        {
            FilterEq filter;
            setUp (filter, mode, 200.0f, 0.9f, 0.7f);
            filter.cutoffHz.setCurrentAndTargetValue (200.0f);
            outputs[b].setSize (2, 24000);
            juce::Random random (6);
            fillNoise (outputs[b], random, 0.8f);
            processInBlocks (filter, outputs[b], blockSizes[b], [&] (int start) {
                if (start >= 8192)
                    filter.cutoffHz.setTargetValue (3000.0f); // a ramp that ends inside a block
                filter.resonance = start >= 16384 ? 0.3f : 0.9f;
            });
        }
        EXPECT_TRUE (identical (outputs[0], outputs[1])) << "mode " << mode;
        EXPECT_TRUE (identical (outputs[0], outputs[2])) << "mode " << mode;
    }
}
