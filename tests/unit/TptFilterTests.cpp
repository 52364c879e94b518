#include <gtest/gtest.h>
#include "effects/dsp/Blocks.h"
#include "effects/dsp/Filters.h"

#include <juce_dsp/juce_dsp.h>
#include <cstring>

using namespace dsp;

// The written-out filter gives the framework filter's samples bit for bit, for each output, across
// corners, resonances and rates, with the corner and the resonance moving between blocks as the modules
// move them (and held for some blocks, where the design keeps its coefficients).
TEST (TptFilter, MatchesTheFrameworkFilterBitForBit)
{
    using Type = juce::dsp::StateVariableTPTFilterType;
    struct Case { Type type; float resonance; };
    const Case cases[] = { { Type::lowpass, defaultResonance }, { Type::highpass, defaultResonance },
                           { Type::bandpass, 1.8f }, { Type::bandpass, 0.9f }, { Type::lowpass, 4.0f } };
    const float otherResonance = 1.3f;

    for (double sampleRate : { 8000.0, 44100.0, 192000.0 })
        for (const auto& t : cases)
        {
            SCOPED_TRACE (testing::Message() << sampleRate << " Hz, type " << (int) t.type << ", resonance " << t.resonance);
            juce::dsp::StateVariableTPTFilter<float> framework;
            framework.prepare ({ sampleRate, 512, 1 });
            framework.setType (t.type);

            TptDesign design;
            TptState state;
            juce::Random random (11);
            int mismatches = 0;
            for (int block = 0; block < 40; ++block)
            {
                const float cutoff = juce::jmin (20.0f * std::pow (1.2f, (float) (block / 2)), 0.45f * (float) sampleRate);
                const float resonance = block % 5 == 4 ? otherResonance : t.resonance;
                framework.setCutoffFrequency (cutoff);
                framework.setResonance (resonance);
                const auto& k = design.update (cutoff, resonance, sampleRate);
                for (int i = 0; i < 64; ++i)
                {
                    const float x = 2.0f * random.nextFloat() - 1.0f;
                    const float expected = framework.processSample (0, x);
                    const auto outputs = state.process (k, x);
                    const float actual = t.type == Type::lowpass ? outputs.lowPass
                                       : t.type == Type::highpass ? outputs.highPass : outputs.bandPass;
                    mismatches += std::memcmp (&expected, &actual, sizeof actual) != 0 ? 1 : 0;
                }
            }
            EXPECT_EQ (mismatches, 0);
        }
}
