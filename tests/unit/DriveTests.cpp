#include <gtest/gtest.h>
#include "ProcessorFixture.h"
#include "SlotControls.h"
#include "ExactMathCheck.h"

#include <complex>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    struct DriveRun
    {
        float drive = 0.0f, tone = 0.5f, mix = 1.0f;
        int style = 0;
        double frequency = 1000.0;
        float amplitude = 1.0e-4f;
    };

    // Steady-state output level of a sine through a freshly prepared Drive.
    double steadyLevel (const DriveRun& run)
    {
        Drive drive;
        prepare (drive, 48000.0, 480);
        juce::AudioBuffer<float> buffer (2, 24000);
        fillSine (buffer, run.frequency, 48000.0, run.amplitude);
        processInBlocks (drive, buffer, 480, [&] (int)
        {
            drive.style = run.style;
            drive.tone = run.tone;
            drive.drive.setTargetValue (run.drive);
            drive.mix.setTargetValue (run.mix);
        });
        return rms (buffer, 0, 12000);
    }

    double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

    // A test signal up to far past full scale: two detuned sweeps and noise whose level swells from
    // silence to four, in blocks of odd lengths.
    juce::AudioBuffer<float> swellingSweeps (double sampleRate, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, (int) (seconds * sampleRate));
        juce::Random noise (3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const double t = i / sampleRate;
                const double level = 4.0 * t / seconds;
                const double phase = juce::MathConstants<double>::twoPi * (60.0 * t + 4000.0 * t * t) * (c == 0 ? 1.0 : 1.01);
                buffer.setSample (c, i, (float) (level * std::sin (phase)) + 0.05f * (noise.nextFloat() - 0.5f));
            }
        return buffer;
    }

}

// The gate still moves the module's other smoothers over the gated block (the rest of the gate is
// checked with the other gated modules in SilenceGateTests).
TEST (Drive, GatedBlockStillMovesItsSmoothers)
{
    Drive drive;
    prepare (drive, 44100.0, 256);
    juce::Random random (8);
    juce::AudioBuffer<float> buffer (2, 256);

    drive.drive.setTargetValue (1.0f);
    drive.mix.setCurrentAndTargetValue (0.0001f);
    fillNoise (buffer, random);
    drive.process (buffer);
    EXPECT_NEAR (drive.drive.getCurrentValue(), 256.0f / 882.0f, 1e-5f);
}

TEST (Drive, GainRisesSixteenDecibelsFasterOverTheTopOfTheRange)
{
    // Small-signal level: 30 dB x scale x drive, +16 dB over drive 0.85..1, divided by (2 drive + 1).
    const double atTop = steadyLevel ({ 1.0f });
    const double atKnee = steadyLevel ({ 0.85f });
    const double atHalf = steadyLevel ({ 0.5f });
    EXPECT_NEAR (decibels (atTop / atKnee), 37.0 - 17.85 - decibels (3.0 / 2.7), 0.3);
    EXPECT_NEAR (decibels (atKnee / atHalf), 17.85 - 10.5 - decibels (2.7 / 2.0), 0.3);
}

TEST (Drive, ToneTiltsAroundSevenHundredHertz)
{
    // At drive 0 and small signals the chain is linear, so the tilt's effect is the ratio of
    // (1 - L) high + L low between two tone settings, L being the 700 Hz one-pole's response.
    auto tilt = [] (float tone, double hz)
    {
        const double a = std::exp (-4398.23 / 48000.0);
        const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / 48000.0);
        const auto low = (1.0 - a) / (1.0 - a * z);
        const double high = (tone - 0.5) * 1.3 + 1.0, lowGain = 1.0 - (tone - 0.5) * 0.9;
        return std::abs ((1.0 - low) * high + low * lowGain);
    };
    for (double hz : { 100.0, 700.0, 8000.0 })
        for (float tone : { 0.0f, 1.0f })
            EXPECT_NEAR (steadyLevel ({ 0.0f, tone, 1.0f, 4, hz }) / steadyLevel ({ 0.0f, 0.5f, 1.0f, 4, hz }),
                         tilt (tone, hz) / tilt (0.5f, hz), 0.01)
                << hz << " Hz, tone " << tone;
}

TEST (Drive, OneChannelLeavesTheSecondUntouchedAndHeavyDriveStaysBounded)
{
    for (int style = 0; style < 5; ++style)
    {
        Drive drive;
        prepare (drive, 44100.0, 512, 1);
        drive.style = style;
        drive.drive.setCurrentAndTargetValue (1.0f);
        drive.mix.setCurrentAndTargetValue (1.0f);
        juce::AudioBuffer<float> buffer (2, 512);
        fillSine (buffer, 110.0, 44100.0, 4.0f);
        drive.process (buffer);
        EXPECT_LT (buffer.getMagnitude (0, 0, 512), 1.0f) << style;
        EXPECT_FLOAT_EQ (buffer.getSample (1, 100), 4.0f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * 100 / 44100.0));
    }
}

TEST (Drive, SlotClampsItsControls)
{
    const auto slot = preparedSlot (ModuleType::drive, &EffectSlot::drive, { 1.7f, -0.2f, 3.0f, 9 }, 44100.0, 64);
    EXPECT_FLOAT_EQ (slot->drive.drive.getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ (slot->drive.mix.getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ (slot->drive.tone, 0.0f);
    EXPECT_EQ (slot->drive.style, 4);
}

TEST (Drive, FastCurvesStayWithinMinus100DecibelsOfTheReference)
{
    // The fast tanh against the library's, through the whole module: every style at the extremes of
    // drive and tone, still and with the drive and mix moving, at three sample rates.
    struct Setting { float drive, tone, mix; bool moving; };
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        for (int style = 0; style < 5; ++style)
            for (const Setting& setting : { Setting { 0.0f, 0.0f, 1.0f, false }, Setting { 0.5f, 1.0f, 1.0f, false },
                                            Setting { 0.9f, 0.0f, 0.6f, false }, Setting { 1.0f, 1.0f, 1.0f, false },
                                            Setting { 1.0f, 0.5f, 1.0f, true } })
            {
                const auto outputs = exactmathcheck::bothForms<Drive> (swellingSweeps (rate, 0.15), rate, 301,
                    [&] (Drive& drive)
                    {
                        drive.style = style;
                        drive.tone = setting.tone;
                        drive.drive.setTargetValue (setting.drive);
                        drive.mix.setTargetValue (setting.mix);
                    },
                    [&] (Drive& drive, int start)
                    {
                        if (setting.moving)
                        {
                            drive.drive.setTargetValue ((start / 301) % 2 == 0 ? 1.0f : 0.2f);
                            drive.mix.setTargetValue ((start / 903) % 2 == 0 ? 1.0f : 0.5f);
                        }
                    });
                EXPECT_LT (exactmathcheck::largestDifference (outputs[0], outputs[1]), 1.0e-5)
                    << rate << " Hz, style " << style << ", drive " << setting.drive << ", tone " << setting.tone
                    << (setting.moving ? ", moving" : "");
            }
}
