// Exciter: amount 0 is bit-exact, the generators of the four styles (and their harmonics), the
// per-block corner smoother and the slot's mapping.
#include <gtest/gtest.h>
#include "SlotControls.h"
#include "ExactMathCheck.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    constexpr double rate = 44100.0;

    // An Exciter prepared with its smoothers already at the given targets.
    void prepareExciter (Exciter& e, int style, float amount, float frequencyHz, float drive, int maxBlock = 4096)
    {
        e.style = style;
        e.amount.setTargetValue (amount);
        e.frequencyHz.setTargetValue (frequencyHz);
        e.drive.setTargetValue (drive);
        prepare (e, rate, maxBlock);
    }

    // What the module added to the input, sample by sample, on channel 0.
    std::vector<double> added (int style, float drive, const juce::AudioBuffer<float>& input, float cornerHz = 3000.0f)
    {
        Exciter e;
        prepareExciter (e, style, 1.0f, cornerHz, drive);
        juce::AudioBuffer<float> out;
        out.makeCopyOf (input);
        processInBlocks (e, out, 512);

        std::vector<double> difference ((size_t) input.getNumSamples());
        for (int i = 0; i < input.getNumSamples(); ++i)
            difference[(size_t) i] = (double) out.getSample (0, i) - (double) input.getSample (0, i);
        return difference;
    }

    double maxAbsDifference (const std::vector<double>& a, const std::vector<double>& b)
    {
        double m = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            m = std::max (m, std::abs (a[i] - b[i]));
        return m;
    }

    std::vector<double> blend (double ka, const std::vector<double>& a, double kb = 0.0, const std::vector<double>& b = {})
    {
        std::vector<double> result (a.size());
        for (size_t i = 0; i < a.size(); ++i)
            result[i] = ka * a[i] + (b.empty() ? 0.0 : kb * b[i]);
        return result;
    }

    double peak (const std::vector<double>& a)
    {
        double m = 0.0;
        for (double v : a)
            m = std::max (m, std::abs (v));
        return m;
    }

    // Amplitude of one frequency over samples [start, end) (single-bin Fourier sum).
    double amplitudeAt (const std::vector<double>& x, double hz, int start, int end)
    {
        double re = 0.0, im = 0.0;
        for (int i = start; i < end; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * hz * i / rate;
            re += x[(size_t) i] * std::cos (phase);
            im += x[(size_t) i] * std::sin (phase);
        }
        return 2.0 * std::sqrt (re * re + im * im) / (end - start);
    }
}

TEST (Exciter, AmountZeroLeavesTheInputBitExact)
{
    juce::Random random (5);
    for (int style = 0; style < 5; ++style)
    {
        Exciter e;
        prepareExciter (e, style, 0.0f, 1500.0f + 1800.0f * style, 1.0f + 0.7f * style);
        juce::AudioBuffer<float> input (2, 5000), out;
        fillNoise (input, random, 0.9f);
        out.makeCopyOf (input);
        processInBlocks (e, out, 333);
        EXPECT_TRUE (identical (out, input)) << "style " << style;
    }
}

TEST (Exciter, StylesCombineRectifierAndClipperAsVoiced)
{
    juce::AudioBuffer<float> input (1, 8192);
    fillSine (input, 5000.0, rate, 0.6f);
    juce::AudioBuffer<float> second (1, 8192);
    fillSine (second, 2200.0, rate, 0.3f);
    input.addFrom (0, 0, second, 0, 0, 8192);

    const float d = 2.5f;
    const auto sheen = added (0, d, input), crisp = added (1, d, input), both = added (2, d, input),
               warm = added (3, d, input);
    const double tolerance = 2.0e-6 * peak (sheen);

    // The filters after the generator are linear, so the outputs keep the generators' proportions:
    // 0.5 d |h| against 0.8 |h|, and 0.6 (tanh(d h) - h) + 0.6 |h| as a blend of the other two.
    EXPECT_GT (peak (warm), 0.01);
    EXPECT_LT (maxAbsDifference (sheen, blend (0.5 * d / 0.8, warm)), tolerance);
    EXPECT_LT (maxAbsDifference (both, blend (0.6, crisp, 0.6 / 0.8, warm)), tolerance);

    EXPECT_EQ (added (3, 1.0f, input), added (3, 4.0f, input)) << "style 3 ignores the drive";
    EXPECT_EQ (added (4, d, input), sheen) << "an unknown style plays as style 0";
    EXPECT_EQ (added (-1, d, input), sheen);
    EXPECT_NE (crisp, sheen);
}

TEST (Exciter, RectifierAddsEvenHarmonicsAndClipperOddOnes)
{
    // A 3 kHz sine well above a 1500 Hz corner. Every partial, folded ones included, lies on a 300 Hz
    // grid, so half-second windows separate them exactly.
    juce::AudioBuffer<float> input (1, 44100);
    fillSine (input, 3000.0, rate, 0.2f);
    const int start = 22050, end = 44100;

    const auto warm = added (3, 2.0f, input, 1500.0f);
    const double second = amplitudeAt (warm, 6000.0, start, end);
    EXPECT_GT (second, 0.005);
    EXPECT_LT (amplitudeAt (warm, 3000.0, start, end), second * 1.0e-3);
    EXPECT_LT (amplitudeAt (warm, 9000.0, start, end), second * 1.0e-3);

    const auto crisp = added (1, 1.0f, input, 1500.0f);
    const double third = amplitudeAt (crisp, 9000.0, start, end);
    EXPECT_GT (third, 1.0e-5);
    EXPECT_LT (amplitudeAt (crisp, 6000.0, start, end), third * 1.0e-3);
}

TEST (Exciter, CornerMovesOncePerBlockAndOneStepEvenForAnEmptyBlock)
{
    Exciter moving;
    prepareExciter (moving, 0, 1.0f, 4000.0f, 2.0f);
    moving.frequencyHz.setTargetValue (9000.0f);
    const double step = 5000.0 / std::floor (0.03 * rate);

    juce::AudioBuffer<float> empty (2, 0);
    moving.process (empty);
    EXPECT_NEAR (moving.frequencyHz.getCurrentValue(), 4000.0 + step, 1.0e-3);

    // The next block uses its first value throughout: it sounds as a module held at that corner.
    auto firstValue = moving.frequencyHz;
    Exciter held;
    prepareExciter (held, 0, 1.0f, firstValue.getNextValue(), 2.0f);

    juce::Random random (9);
    juce::AudioBuffer<float> a (2, 256), b;
    fillNoise (a, random);
    b.makeCopyOf (a);
    moving.process (a);
    held.process (b);
    EXPECT_TRUE (identical (a, b));
    EXPECT_NEAR (moving.frequencyHz.getCurrentValue(), 4000.0 + 257 * step, 1.0e-2);
}

TEST (Exciter, SlotWritesItsControls)
{
    const auto slot = preparedSlot (ModuleType::exciter, &EffectSlot::exciter, {}, rate, 64);

    struct Case { float amount, p1, p2; int style; float amountTarget, hz, drive; };
    for (const auto c : { Case { 0.25f, 0.6f, 0.8f, 7, 0.25f, 6000.0f, 3.4f },
                          Case { 1.5f, -0.2f, 2.0f, -1, 1.0f, 1500.0f, 4.0f },
                          Case { 0.0f, 1.0f, 0.0f, 3, 0.0f, 9000.0f, 1.0f } })
    {
        setKnobs (*slot, { c.amount, c.p1, c.p2, c.style });
        writeControls (*slot);
        EXPECT_EQ (slot->exciter.style, c.style);
        EXPECT_FLOAT_EQ (slot->exciter.amount.getTargetValue(), c.amountTarget);
        EXPECT_FLOAT_EQ (slot->exciter.frequencyHz.getTargetValue(), c.hz);
        EXPECT_FLOAT_EQ (slot->exciter.drive.getTargetValue(), c.drive);
    }
}

// The clipper's tanh is approximated; the output stays within 1e-5 of the exact form for every style,
// at both ends of the corner and drive ranges, at the usual rates and with input above full scale.
TEST (Exciter, FastFormStaysWithinOneHundredThousandthOfTheExactForm)
{
    struct Case { int style; float frequencyHz, drive; };
    const Case cases[] = { { 1, 1500.0f, 4.0f }, { 1, 9000.0f, 1.0f }, { 2, 1500.0f, 1.0f },
                           { 2, 9000.0f, 4.0f }, { 0, 1500.0f, 4.0f }, { 3, 9000.0f, 4.0f } };

    for (double sampleRate : { 44100.0, 96000.0, 192000.0 })
    {
        juce::Random random (4);
        juce::AudioBuffer<float> input (2, (int) (0.5 * sampleRate));
        fillNoise (input, random, 3.0f);

        for (const auto& t : cases)
        {
            SCOPED_TRACE (testing::Message() << sampleRate << " Hz, style " << t.style << ", corner " << t.frequencyHz
                                             << " Hz, drive " << t.drive);
            const auto outputs = exactmathcheck::bothForms<Exciter> (input, sampleRate, 512,
                [&] (Exciter& e)
                {
                    e.style = t.style;
                    e.amount.setCurrentAndTargetValue (1.0f);
                    e.frequencyHz.setCurrentAndTargetValue (t.frequencyHz);
                    e.drive.setCurrentAndTargetValue (t.drive);
                },
                [] (Exciter&, int) {});
            EXPECT_LT (exactmathcheck::largestDifference (outputs[0], outputs[1]), 1.0e-5);
        }
    }
}
