/*
 * Compares the EQ module's frequency response with a closed-form model and checks how slot knobs
 * map to its controls. The response tests send a unit impulse through the module, take single
 * Fourier bins of the output and set them against the magnitude that Voiced computes. Style,
 * frequency scale and peak, where a test sets them, are written before the module is prepared, and
 * the mix is set after it. The last test only reads back what a prepared slot has written.
 */
#include <gtest/gtest.h>
#include "TestSupport.h"
#include "GateCheck.h"
#include "SlotControls.h"

#include <complex>

using namespace testsupport;
using namespace slotcontrols;

namespace
{
    using Complex = std::complex<double>;
    constexpr double pi = juce::MathConstants<double>::pi;

    // The expected voiced response: second-order high-pass and low-pass (Butterworth) and a band-pass
    // of resonance q added at gain k, each the bilinear image of its analogue prototype.
    struct Voiced
    {
        // At bandHz the band-pass equals q, so the band scales the level there by |1 + k q|: k = 0
        // leaves it alone, and k = -1.2 with q = 0.9 leaves 0.08.
        double sampleRate, highPassHz, lowPassHz, bandHz, k, q;

        Complex normalised (double f, double cutoff) const
        {
            // The tangents reproduce the bilinear transform's frequency warping. At f == cutoff
            // the ratio is 1 and the result is j; both frequencies must stay below half the sample
            // rate, where the tangent diverges.
            return { 0.0, std::tan (pi * f / sampleRate) / std::tan (pi * cutoff / sampleRate) };
        }

        double magnitude (double f) const
        {
            const Complex sh = normalised (f, highPassHz), sl = normalised (f, lowPassHz), sb = normalised (f, bandHz);
            const double r2 = std::sqrt (2.0);
            const Complex hp = sh * sh / (sh * sh + r2 * sh + 1.0);
            const Complex lp = 1.0 / (sl * sl + r2 * sl + 1.0);
            const Complex bp = sb / (sb * sb + sb / q + 1.0);
            return std::abs (hp * lp * (1.0 + k * bp));
        }
    };

    // Magnitude of the module's response at f, from the DFT of its impulse response.
    double measuredMagnitude (const std::vector<float>& impulseResponse, double f, double sampleRate)
    {
        // One complex multiplication per sample replaces a sine and cosine call. The sum is not
        // scaled by the length, because the transform of a unit impulse's response is the transfer
        // function itself.
        const Complex step = std::polar (1.0, -2.0 * pi * f / sampleRate);
        Complex sum, rotation { 1.0, 0.0 };
        for (float h : impulseResponse)
        {
            sum += (double) h * rotation;
            rotation *= step;
        }
        return std::abs (sum);
    }

    std::vector<float> impulseResponse (EQ& eq, double sampleRate, int length)
    {
        prepare (eq, sampleRate, 512, 1);
        // Sets current and target together, so no mix ramp shapes the response.
        eq.mix.setCurrentAndTargetValue (1.0f);
        juce::AudioBuffer<float> buffer (1, length);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        processInBlocks (eq, buffer, 512);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
    }
}

TEST (EQ, VoicingResponsesMatchTheBandLimitedPeakOrDip)
{
    struct Case { double sampleRate; int style; float frequencyScale, peak; Voiced expected; };
    // The expected k is the style's gain at peak 0.5 times 2 * peak: style 2 at peak 0.8 gives 1.6
    // * 1.6 = 2.56. Its frequencies scale directly, 550 * 1.5 = 825.
    const Case cases[] = {
        { 44100.0, 0, 1.0f, 0.5f, { 44100.0, 320.0, 3200.0, 1500.0, 1.0, 1.3 } },   // telephone
        { 44100.0, 1, 1.0f, 0.5f, { 44100.0, 150.0, 5000.0, 1000.0, 0.6, 1.0 } },
        { 44100.0, 2, 1.0f, 0.5f, { 44100.0, 550.0, 3800.0, 1900.0, 1.6, 1.8 } },
        { 44100.0, 3, 1.0f, 1.0f, { 44100.0, 55.0, 9000.0, 700.0, -1.2, 0.9 } },    // deepest dip
        { 44100.0, 4, 1.0f, 0.0f, { 44100.0, 30.0, 700.0, 400.0, 0.0, 1.2 } },      // band off
        { 48000.0, 2, 1.5f, 0.8f, { 48000.0, 825.0, 5700.0, 2850.0, 2.56, 1.8 } },
        // Frequency clamps: 18 kHz stays below 0.45 of 44.1 kHz but is held to 14.4 kHz at 32 kHz ...
        { 44100.0, 3, 2.0f, 0.5f, { 44100.0, 110.0, 18000.0, 1400.0, -0.6, 0.9 } },
        { 32000.0, 3, 2.0f, 0.5f, { 32000.0, 110.0, 14400.0, 1400.0, -0.6, 0.9 } },
        // ... a 15 Hz high-pass becomes 20 Hz, and at 8 kHz a 6.4 kHz low-pass is held to 3.6 kHz.
        { 44100.0, 4, 0.5f, 0.5f, { 44100.0, 20.0, 350.0, 200.0, 0.5, 1.2 } },
        { 8000.0, 0, 2.0f, 0.5f, { 8000.0, 640.0, 3600.0, 3000.0, 1.0, 1.3 } },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (testing::Message() << t.sampleRate << " Hz, style " << t.style << ", scale " << t.frequencyScale);
        EQ eq;
        eq.style = t.style;
        eq.frequencyScale = t.frequencyScale;
        eq.peak = t.peak;
        // A quarter second is enough for the tail: the slowest filter here, the 20 Hz high-pass,
        // decays with a time constant of about 11 ms.
        const auto response = impulseResponse (eq, t.sampleRate, (int) t.sampleRate / 4);

        for (double f = 25.0; f < 0.45 * t.sampleRate; f *= 1.25)
        {
            const double expected = t.expected.magnitude (f);
            // The tolerance is 0.3 percent of the expected value, plus a small floor for
            // frequencies where that value is nearly zero. A failure ends the whole test, so later
            // cases do not run.
            ASSERT_NEAR (measuredMagnitude (response, f, t.sampleRate), expected, 0.003 * expected + 1e-5) << f << " Hz";
        }
    }
}

TEST (EQ, TelephoneCentreSitsAtTheBandLimitedLevelPlusTheBandGain)
{
    // No control is set besides the mix, so this also pins the module's defaults to the telephone
    // voicing.
    EQ eq;
    const auto response = impulseResponse (eq, 44100.0, 11025);
    const Voiced bandLimitedOnly { 44100.0, 320.0, 3200.0, 1500.0, 0.0, 1.3 };
    // Dividing by the model with k = 0 removes the high-pass and low-pass, leaving 1 + 1.0 * 1.3 =
    // 2.3.
    EXPECT_NEAR (measuredMagnitude (response, 1500.0, 44100.0) / bandLimitedOnly.magnitude (1500.0), 2.3, 0.01);
}

TEST (EQSlot, WritesTheMappedControls)
{
    // Out-of-range knobs are clamped: style 7 becomes 4 and -2 becomes 0. The scale runs from 0.5
    // through 1 to 2 as p1 goes from 0 through 0.5 to 1.
    struct Case { int style; float amount, p1, p2; int expectedStyle; float frequencyScale, peak; };
    const Case cases[] = {
        { 0, 0.5f, 0.5f, 0.5f, 0, 1.0f, 0.5f },
        { 7, 1.0f, 1.0f, 1.0f, 4, 2.0f, 1.0f },
        { -2, 1.5f, 0.0f, 0.0f, 0, 0.5f, 0.0f },
        { 3, -1.0f, 2.0f, -1.0f, 3, 2.0f, 0.0f },
    };

    for (const auto& t : cases)
    {
        // The knobs go in as amount, p1, p2, style, whereas Case starts with the style.
        const auto slot = preparedSlot (ModuleType::eq, &EffectSlot::eq, { t.amount, t.p1, t.p2, t.style }, 44100.0, 64);

        EXPECT_EQ (slot->eq.style, t.expectedStyle);
        EXPECT_FLOAT_EQ (slot->eq.mix.getTargetValue(), juce::jlimit (0.0f, 1.0f, t.amount));
        EXPECT_NEAR (slot->eq.frequencyScale, t.frequencyScale, 1e-6f);
        EXPECT_FLOAT_EQ (slot->eq.peak, t.peak);
    }
}

