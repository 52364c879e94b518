#pragma once

#include <juce_core/juce_core.h>
#include <limits>

// What the modules generate themselves: LFO phases and noise.
namespace dsp
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Advances a phase in radians and wraps it by one subtraction once it exceeds 2 pi.
    inline void advancePhase (float& phase, float increment)
    {
        phase += increment;
        if (phase > twoPi)
            phase -= twoPi;
    }

    // Advances a phase and keeps it in [0, period): one subtraction of the period once it reaches it.
    inline void advanceWrapped (float& phase, float increment, float period)
    {
        phase += increment;
        if (phase >= period)
            phase -= period;
    }

    // juce::Random's generator and nextFloat, written inline: the same sequence from the same seed.
    // Seeded at random when built, as a default-constructed juce::Random is.
    struct InlineRandom
    {
        juce::int64 seed = juce::Random().getSeed();

        void setSeed (juce::int64 newSeed) { seed = newSeed; }

        int nextInt()
        {
            seed = (juce::int64) ((((juce::uint64) seed) * 0x5deece66dLL + 11) & 0xffffffffffffLL);
            return (int) (seed >> 16);
        }

        float nextFloat()
        {
            const auto result = static_cast<float> (static_cast<juce::uint32> (nextInt()))
                                / (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
            return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
        }
    };
}
