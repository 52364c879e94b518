#include "ModuleMeasures.h"
#include "SlotControls.h"
#include "ExactMathCheck.h"
#include "AllocationCounter.h"
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Approximations.h"
#include "effects/dsp/Filters.h"

using namespace testsupport;
using namespace modulemeasures;
using namespace slotcontrols;

namespace
{
    constexpr double rate = 48000.0;

    // A tape prepared at 48 kHz, fully wet (amount settled at 1) unless told otherwise.
    void setUp (Tape& tape, float flutter, float tone, float amount = 1.0f, int blockSize = 512)
    {
        tape.amount.setTargetValue (amount);
        tape.flutter = flutter;
        tape.tone = tone;
        prepare (tape, rate, blockSize);
    }

    // Runs a buffer through the tape in blocks, raising the filter flag before each as the slot does.
    void run (Tape& tape, juce::AudioBuffer<float>& buffer, int blockSize = 512)
    {
        processInBlocks (tape, buffer, blockSize, [&] (int) { tape.filtersDirty = true; });
    }

    // Output level in dB of a quiet sine at hz through a fully wet tape, over its second half second.
    double wetLevelDb (float tone, double hz)
    {
        Tape tape;
        setUp (tape, 0.0f, tone);
        juce::AudioBuffer<float> buffer (2, (int) rate);
        fillSine (buffer, hz, rate, 0.01f);
        run (tape, buffer);
        return toDb (rms (buffer, 0, (int) rate / 2));
    }

    // Delay of the wet path in ms for impulses every 10 ms, from the peak of each one's output.
    std::vector<double> wetLagsMs (float flutter, double seconds)
    {
        Tape tape;
        setUp (tape, flutter, 0.6f);
        juce::AudioBuffer<float> buffer (2, (int) (seconds * rate));
        buffer.clear();
        std::vector<int> impulses;
        for (int t = 480; t + 480 < buffer.getNumSamples(); t += 480)
        {
            impulses.push_back (t);
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, t, 0.5f);
        }
        run (tape, buffer);

        std::vector<double> lags;
        for (const int t : impulses)
        {
            int peak = t + 216;
            for (int i = t + 216; i <= t + 360; ++i) // 4.5 ms to 7.5 ms later
                if (buffer.getSample (0, i) > buffer.getSample (0, peak))
                    peak = i;
            const double a = buffer.getSample (0, peak - 1), b = buffer.getSample (0, peak), c = buffer.getSample (0, peak + 1);
            const double refined = peak + 0.5 * (a - c) / (a - 2.0 * b + c);
            lags.push_back ((refined - t) * 1000.0 / rate);
        }
        return lags;
    }
}

TEST (Tape, SlotMapsControlsAndRetunesEveryBlockWithoutAllocating)
{
    const auto slot = makeSlot (ModuleType::tape, { 0.8f, 0.3f, 0.9f });
    prepare (slot->tape, rate, 512);
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, random);
    slot->process (buffer);

    EXPECT_FLOAT_EQ (slot->tape.amount.getTargetValue(), 0.8f);
    EXPECT_FLOAT_EQ (slot->tape.flutter, 0.3f);
    EXPECT_FLOAT_EQ (slot->tape.tone, 0.9f);
    EXPECT_FALSE (slot->tape.filtersDirty); // raised by the slot, lowered once the module retuned

    // The slot raises the flag every block; retuning (with the tone moving) allocates nothing.
    AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        slot->p2 = (float) (block % 10) / 9.0f;
        fillNoise (buffer, random);
        slot->process (buffer);
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (allFinite (buffer));

    // A gated block leaves the flag raised for the next processed one.
    slot->tape.amount.setCurrentAndTargetValue (0.0f);
    slot->amount = 0.0f;
    slot->process (buffer);
    EXPECT_TRUE (slot->tape.filtersDirty);
}

TEST (Tape, HeadBumpLiftsSeventyHertz)
{
    // Against a flat 1 kHz: +3 dB of bump at 70 Hz, less 0.44 dB from the 40 Hz high-pass and 1.12 dB
    // from the DC blocker (its pole at 0.995 sits near 38 Hz) there. Without the bump it would be -1.6 dB.
    EXPECT_NEAR (wetLevelDb (0.6f, 70.0) - wetLevelDb (0.6f, 1000.0), 1.43, 0.1);
}

TEST (Tape, ToneMovesTheLowPassFromSixToElevenKilohertz)
{
    // A second-order low-pass at 9 kHz: tone 0 puts its corner at 6 kHz, tone 1 at 11 kHz.
    auto lowPassDb = [] (double cornerHz, double hz)
    {
        const double omega = std::tan (juce::MathConstants<double>::pi * hz / rate)
                           / std::tan (juce::MathConstants<double>::pi * cornerHz / rate);
        return -10.0 * std::log10 (1.0 + std::pow (omega, 4.0));
    };
    EXPECT_NEAR (wetLevelDb (1.0f, 9000.0) - wetLevelDb (0.0f, 9000.0),
                 lowPassDb (11000.0, 9000.0) - lowPassDb (6000.0, 9000.0), 0.2);
}

TEST (Tape, WetPathLagsAboutSixMillisecondsWobblingWithFlutter)
{
    // Flutter 0 still wobbles by +-0.05 ms around 6 ms.
    const auto still = wetLagsMs (0.0f, 2.0);
    const auto [stillMin, stillMax] = std::minmax_element (still.begin(), still.end());
    const double offset = 0.5 * (*stillMin + *stillMax) - 6.0; // the filters' own small delay
    EXPECT_LT (std::abs (offset), 0.05);
    EXPECT_NEAR (*stillMax - *stillMin, 0.1, 0.015);

    // Flutter 1 swings it by +-1.1 ms: 4.9 ms to 7.1 ms.
    const auto full = wetLagsMs (1.0f, 3.0);
    const auto [fullMin, fullMax] = std::minmax_element (full.begin(), full.end());
    EXPECT_NEAR (*fullMin - offset, 4.9, 0.04);
    EXPECT_NEAR (*fullMax - offset, 7.1, 0.04);
}

TEST (Tape, HissRisesWithTheEnvelope)
{
    // Uniform hiss of peak 0.0002 in silence and 0.002 at an envelope of 1 (a steady full-scale level,
    // which the DC blocker and high-pass remove); measured as white density in a flat band.
    struct Case { float input; double peak; };
    for (const Case& k : { Case { 0.0f, 0.0002 }, Case { 1.0f, 0.002 } })
    {
        Tape tape;
        setUp (tape, 0.4f, 0.6f);
        auto buffer = constantBuffer ((int) (4.0 * rate), k.input);
        run (tape, buffer);

        const int settled = (int) (0.5 * rate);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (whiteSigmaInBand (buffer, c, settled, rate, 400.0, 2000.0) / (k.peak / std::sqrt (3.0)), 1.0, 0.06)
                << "input " << k.input << " channel " << c;

        // Each channel draws its own hiss.
        double cross = 0.0, left = 0.0, right = 0.0;
        for (int i = settled; i < buffer.getNumSamples(); ++i)
        {
            const double l = buffer.getSample (0, i), r = buffer.getSample (1, i);
            cross += l * r;
            left += l * l;
            right += r * r;
        }
        EXPECT_LT (std::abs (cross / std::sqrt (left * right)), 0.05);
    }
}

namespace
{
    // A quarter second of silence through a fully wet tape: its hiss alone.
    juce::AudioBuffer<float> hissOf (Tape& tape)
    {
        auto buffer = constantBuffer ((int) (0.25 * rate), 0.0f);
        run (tape, buffer);
        return buffer;
    }

    // Correlation of two renders' left channels.
    double correlation (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double cross = 0.0, aa = 0.0, bb = 0.0;
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double x = a.getSample (0, i), y = b.getSample (0, i);
            cross += x * y;
            aa += x * x;
            bb += y * y;
        }
        return cross / std::sqrt (aa * bb);
    }
}

// The hiss generator is seeded at random when a Tape is built and left alone by prepare and reset:
// two Tapes hiss differently, and a reset does not replay the hiss. A seed set through the hook gives
// the same hiss every time.
TEST (Tape, HissIsSeededAtRandomWhenBuiltAndRepeatsOnlyFromASetSeed)
{
    Tape first, second;
    setUp (first, 0.4f, 0.6f);
    setUp (second, 0.4f, 0.6f);
    EXPECT_LT (std::abs (correlation (hissOf (first), hissOf (second))), 0.1);

    first.reset();
    const auto afterOneReset = hissOf (first);
    first.reset();
    EXPECT_LT (std::abs (correlation (afterOneReset, hissOf (first))), 0.1);

    for (auto* tape : { &first, &second })
    {
        tape->reset();
        tape->setHissSeed (99);
    }
    const auto seeded = hissOf (first);
    EXPECT_TRUE (identical (seeded, hissOf (second)));
    first.reset();
    first.setHissSeed (99);
    EXPECT_TRUE (identical (seeded, hissOf (first)));
}

TEST (Tape, ProcessesOnlyItsPreparedChannelsUpToTwo)
{
    Tape tape;
    expectExtraChannelsUntouched (tape, [&] { tape.amount.setTargetValue (1.0f); tape.filtersDirty = true; });
}


TEST (Tape, InlineFiltersAndHissGiveTheFrameworkFloats)
{
    // The tape's filters and hiss are written inline (the filters also one channel per lane); they
    // must give the framework's floats, sample for sample, for the output to stay as it was.
    using namespace dsp;
    const juce::dsp::ProcessSpec spec { 96000.0, 512, 2 };
    juce::Random random (5);

    for (const auto type : { juce::dsp::StateVariableTPTFilterType::lowpass, juce::dsp::StateVariableTPTFilterType::highpass })
        for (const float cutoff : { 40.0f, 7000.0f, 43000.0f })
        {
            juce::dsp::StateVariableTPTFilter<float> reference;
            reference.prepare (spec);
            reference.setType (type);
            reference.setCutoffFrequency (cutoff);
            const auto coefficients = TptCoefficients::make (cutoff, spec.sampleRate);
            TptState single;
            TptStateOf<Lanes> lanes;
            const bool low = type == juce::dsp::StateVariableTPTFilterType::lowpass;

            for (int i = 0; i < 4000; ++i)
            {
                const float left = random.nextFloat() * 2.0f - 1.0f, right = random.nextFloat() - 0.5f;
                const float expectedLeft = reference.processSample (0, left);
                const float expectedRight = reference.processSample (1, right);
                const auto pair = lanes.process (coefficients, Lanes { left, right, 0.0f, 0.0f });
                ASSERT_EQ (low ? single.lowPass (coefficients, left) : single.highPass (coefficients, left), expectedLeft);
                ASSERT_EQ ((low ? pair.lowPass : pair.highPass)[0], expectedLeft);
                ASSERT_EQ ((low ? pair.lowPass : pair.highPass)[1], expectedRight);
            }
        }

    juce::dsp::IIR::Filter<float> bumpReference;
    bumpReference.coefficients = juce::dsp::IIR::Coefficients<float>::makePeakFilter (spec.sampleRate, 70.0f, 0.9f, 1.41f);
    bumpReference.reset();
    const auto bump = BiquadCoefficients::from (*bumpReference.coefficients);
    BiquadState bumpState;
    for (int i = 0; i < 4000; ++i)
    {
        const float x = random.nextFloat() * 2.0f - 1.0f;
        ASSERT_EQ (bumpState.process (bump, x), bumpReference.processSample (x));
    }

    juce::Random hissReference;
    InlineRandom hiss;
    hissReference.setSeed (0x6b69766f);
    hiss.setSeed (0x6b69766f);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ (hiss.nextFloat(), hissReference.nextFloat());
}

// The head bump runs the framework's biquad step for step in double precision, on its float coefficients,
// both channels side by side.
TEST (Tape, HeadBumpRunsTheFrameworkBiquadInDoublePrecision)
{
    using namespace dsp;
    const auto floatBump = juce::dsp::IIR::Coefficients<float>::makePeakFilter (96000.0, 70.0f, 0.9f, 1.41f);
    const auto bump = BiquadCoefficients::from (*floatBump);
    juce::dsp::IIR::Filter<double> reference[2];
    for (auto& r : reference)
        r.coefficients = new juce::dsp::IIR::Coefficients<double> (bump.c[0], bump.c[1], bump.c[2], 1.0, bump.c[3], bump.c[4]);

    juce::Random random (5);
    BiquadStateOf<DoubleLanes> lanes;
    for (int i = 0; i < 4000; ++i)
    {
        const float left = random.nextFloat() * 2.0f - 1.0f, right = random.nextFloat() - 0.5f;
        const Lanes out = narrow (lanes.process (bump, widen (Lanes { left, right, 0.0f, 0.0f })));
        ASSERT_EQ (out[0], (float) reference[0].processSample (left));
        ASSERT_EQ (out[1], (float) reference[1].processSample (right));
    }
}

// The fast tanh in the saturator stays within 1e-5 (-100 dBFS) of the library's at both ends and the
// middle of every control, at 44.1, 96 and 192 kHz.
TEST (Tape, FastSaturatorStaysWithinMinus100DbOfTheExactForm)
{
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        for (const float amount : { 0.3f, 1.0f })
            for (const float flutter : { 0.0f, 1.0f })
                for (const float tone : { 0.0f, 0.5f, 1.0f })
                    EXPECT_LT (exactmathcheck::largestDifference (ModuleType::tape, &EffectSlot::tape,
                                                                   { amount, flutter, tone, 0 }, rate), 1e-5)
                        << rate << " Hz, amount " << amount << ", flutter " << flutter << ", tone " << tone;
}
