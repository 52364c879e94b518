// Every factory preset, rendered for ten seconds of a musical test signal, plays as designed: finite
// audio that is neither silent nor louder than the limiter's ceiling.
#include <gtest/gtest.h>
#include "ProcessorFixture.h"

using namespace testsupport;

namespace
{
    // A bass line, a bright sawtooth chord, a noise bed and short noise hits: material with lows and
    // highs, steady tones and transients, so every module has something to work on.
    void fillMusic (juce::AudioBuffer<float>& buffer, double rate, int64_t start, juce::Random& random)
    {
        const double twoPi = juce::MathConstants<double>::twoPi;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double t = (double) (start + i) / rate;
            const double beat = std::fmod (t * 2.0, 1.0);
            const float hit = beat < 0.05 ? (float) (1.0 - beat / 0.05) * 0.4f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
            const float bass = 0.25f * (float) std::sin (twoPi * 55.0 * t);
            float chord = 0.0f;
            for (double hz : { 220.0, 277.18, 329.63 })
                chord += 0.06f * (float) (2.0 * std::fmod (t * hz, 1.0) - 1.0);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const float bed = 0.03f * (random.nextFloat() * 2.0f - 1.0f);
                buffer.setSample (c, i, bass + chord + bed + hit * (c == 0 ? 1.0f : 0.8f));
            }
        }
    }

    class FactoryPresetRender : public ::testing::TestWithParam<std::tuple<int, double>> {};
}

TEST_P (FactoryPresetRender, TenSecondsAreFiniteAudibleAndUnderTheCeiling)
{
    const auto [program, rate] = GetParam();
    VelmoraFxAudioProcessor p;
    p.setCurrentProgram (program);
    prepareProcessor (p, rate, 512);
    p.chain.setTapeHissSeed (program); // the same hiss on every run

    juce::Random random (program);
    juce::AudioBuffer<float> buffer (2, 512);
    const int64_t total = (int64_t) (10.0 * rate);
    double peak = 0.0, sumOfSquaresLate = 0.0;
    int64_t lateSamples = 0;

    for (int64_t start = 0; start < total; start += 512)
    {
        fillMusic (buffer, rate, start, random);
        processBlock (p, buffer);
        ASSERT_TRUE (allFinite (buffer)) << p.getProgramName (program) << " at sample " << start;
        peak = juce::jmax (peak, (double) buffer.getMagnitude (0, 512));
        if (start >= total / 2)
        {
            sumOfSquaresLate += sumOfSquares (buffer, 2, 512);
            lateSamples += 1024;
        }
    }

    const double lateRms = std::sqrt (sumOfSquaresLate / (double) lateSamples);
    EXPECT_GT (lateRms, 0.01) << p.getProgramName (program) << " is silent";
    EXPECT_LE (peak, 0.9661) << p.getProgramName (program) << " clips past the limiter's ceiling";
}

INSTANTIATE_TEST_SUITE_P (AllFactoryPresets, FactoryPresetRender,
                          ::testing::Combine (::testing::Range (0, VelmoraFxAudioProcessor::getNumFactoryPresets()),
                                              ::testing::Values (44100.0, 48000.0)),
                          [] (const auto& testInfo)
                          {
                              return "Program" + std::to_string (std::get<0> (testInfo.param)) + "At"
                                     + std::to_string ((int) std::get<1> (testInfo.param));
                          });
