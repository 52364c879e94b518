#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

// The framework's topology-preserving state-variable filter (juce::dsp::StateVariableTPTFilter), written
// out so that a module can run it inside its own sample loop. The coefficients and every step use the
// framework's arithmetic in the framework's order, so the samples are the same to the last bit; what
// goes away is the call, the per-channel vector lookup and the type switch of every sample.
namespace inlinefilters
{
    // The framework filter's resonance until one is set: 1 / sqrt 2, no peak.
    inline const float defaultResonance = static_cast<float> (1.0 / std::sqrt (2.0));

    struct TptCoefficients
    {
        float g = 0.0f, gPlusR2 = 0.0f, h = 0.0f;
    };

    inline TptCoefficients tptCoefficients (float cutoffHz, float resonance, double sampleRate)
    {
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
        const auto r2 = static_cast<float> (1.0 / resonance);
        const auto h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
        return { g, g + r2, h };
    }

    // The coefficients of one corner, recomputed only when the corner, the resonance or the rate differs
    // from the last call, so a corner that stays put costs no tangent per block.
    class TptDesign
    {
    public:
        const TptCoefficients& update (float cutoffHz, float resonance, double sampleRate)
        {
            if (! (cutoffHz == designedCutoff && resonance == designedResonance && sampleRate == designedRate))
            {
                coefficients = tptCoefficients (cutoffHz, resonance, sampleRate);
                designedCutoff = cutoffHz;
                designedResonance = resonance;
                designedRate = sampleRate;
            }
            return coefficients;
        }

    private:
        TptCoefficients coefficients;
        float designedCutoff = -1.0f, designedResonance = -1.0f;
        double designedRate = -1.0;
    };

    struct TptState
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    struct TptOutputs
    {
        float lowPass, bandPass, highPass;
    };

    // One sample through the filter; the caller takes the output it needs.
    inline TptOutputs tptStep (TptState& state, const TptCoefficients& k, float x)
    {
        const float highPass = k.h * (x - state.s1 * k.gPlusR2 - state.s2);
        const float bandPass = highPass * k.g + state.s1;
        state.s1 = highPass * k.g + bandPass;
        const float lowPass = bandPass * k.g + state.s2;
        state.s2 = bandPass * k.g + lowPass;
        return { lowPass, bandPass, highPass };
    }
}
