#include "effects/Sampler.h"
#include "effects/dsp/Filters.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

const Sampler::Voicing Sampler::voicings[4] = {
    { 180.0f, 12.0f, 9000.0f },
    { 60.0f,  13.0f, 15000.0f },
    { 200.0f, 11.0f, 17000.0f },
    { 30.0f,  14.0f, 18000.0f },
};

namespace
{
    // The quantiser's argument r = c / step, c = log (1 + mu |s|) / norm carrying the sign of s: the
    // reference form, and the fast one with fastLog and one multiplication by 1 / (norm step).
    float exactArgument (float s, float mu, float norm, float step)
    {
        const float companded = std::log (1.0f + mu * std::abs (s)) / norm;
        return (s < 0.0f ? -companded : companded) / step;
    }

    float fastArgument (float s, float mu, float scale)
    {
        return std::copysign (dsp::fastLog (1.0f + mu * std::abs (s)) * scale, s);
    }

    // How close to a rounding boundary (a half) the fast form's r may come for its level to be taken
    // as the reference form's; closer, the reference form is evaluated. With u = 2^-24 and |c| <= 1:
    // - the saturators differ by under 6e-7 of their value (3.3e-7 for fastTanh against the double
    //   tanh, two float steps for the library's), and c has the slope mu / ((1 + mu |s|) norm)
    //   < 1 / (norm |s|), so c moves by under 6e-7 / norm;
    // - each form rounds the log's argument twice, under 2u of the log each: 4u / norm;
    // - fastLog is within 3.2e-7 of ln: 3.2e-7 / norm;
    // - the reference rounds the log (one float step, 2u), / norm and / step; the fast form rounds
    //   1 / (norm step) twice and the product once: 7u of r, and |r| <= 1 / step.
    // So the two r differ by under (1.16e-6 / norm + 4.2e-7) / step; the margin is four times that.
    // Outside it both forms round r to the same level, and the output is the same bit for bit.
    float quantiserMargin (float norm, float step)
    {
        return 4.0f * (1.2e-6f / norm + 4.2e-7f) / step;
    }
}

const Sampler::Voicing& Sampler::voicingOf (int style)
{
    return voicings[juce::isPositiveAndBelow (style, 4) ? style : 0];
}

void Sampler::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    amount.reset (sampleRate, 0.02);
    grit.reset (sampleRate, 0.03);
    tone.reset (sampleRate, 0.03);

    // The finest step, 2 / 2^bits of the deepest voicing, puts |c| <= 1 on at most 2^(bits - 1)
    // levels each side of zero.
    float deepest = 0.0f;
    for (const auto& v : voicings)
        deepest = juce::jmax (deepest, v.bits);
    const auto size = (size_t) std::ceil (std::pow (2.0f, deepest - 1.0f)) + 2;
    levels.assign (size, 0.0f);
    levelStamps.assign (size, 0);
    levelGeneration = 0;
    levelMu = levelStep = 0.0f;
    reset();
}

void Sampler::reset()
{
    lowPassState[0] = lowPassState[1] = 0.0f;
}

void Sampler::useLevelsOf (float mu, float step)
{
    if (mu == levelMu && step == levelStep)
        return;
    levelMu = mu;
    levelStep = step;
    if (++levelGeneration == 0)
    {
        std::fill (levelStamps.begin(), levelStamps.end(), 0);
        levelGeneration = 1;
    }
}

float Sampler::expandedLevel (int index, float mu, float step)
{
    if (levelStamps[(size_t) index] != levelGeneration)
    {
        levels[(size_t) index] = (std::pow (1.0f + mu, (float) index * step) - 1.0f) / mu;
        levelStamps[(size_t) index] = levelGeneration;
    }
    return levels[(size_t) index];
}

// One channel over a chunk: the tanh drive, the compander, the quantiser and the expander, the
// darkening low-pass and the blend with the dry input.
template <typename Math>
void Sampler::processChannel (const BlockSettings& settings, int c, float* x, int length)
{
    const float mu = settings.mu, norm = settings.norm, step = settings.step;
    constexpr bool exact = std::is_same_v<Math, ExactMath>;

    // The saturator and the compander have no feedback: passes of their own, in place.
    for (int i = 0; i < length; ++i)
        arguments[(size_t) i] = Math::tanh (x[i] * drives[(size_t) i]);
    if constexpr (exact)
        for (int i = 0; i < length; ++i)
            arguments[(size_t) i] = exactArgument (arguments[(size_t) i], mu, norm, step);
    else
        for (int i = 0; i < length; ++i)
            arguments[(size_t) i] = fastArgument (arguments[(size_t) i], mu, settings.scale);

    const float margin = exact ? 0.0f : quantiserMargin (norm, step);
    float state = lowPassState[c];
    for (int i = 0; i < length; ++i)
    {
        auto r = SplitFloat::of (arguments[(size_t) i]);
        if (r.distanceFromHalf() < margin)
            r = SplitFloat::of (exactArgument (std::tanh (x[i] * drives[(size_t) i]), mu, norm, step));

        const int q = r.rounded();
        const float expanded = expandedLevel (std::abs (q), mu, step);
        const float z = q < 0 ? -expanded : expanded;
        const float a = amounts[(size_t) i];
        x[i] = a * poleLowPass (state, z, settings.pole) + (1.0f - a) * x[i];
    }
    lowPassState[c] = state;
}

// The amount's smoothed values over a chunk, and the drive into the saturator that follows it.
void Sampler::smoothAmounts (int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float a = amount.getNextValue();
        amounts[(size_t) i] = a;
        drives[(size_t) i] = 5.0f * a + 1.0f;
    }
}

// The voicing's companding and filter settings at the block's grit and tone.
Sampler::BlockSettings Sampler::settingsOfBlock (int numSamples)
{
    const Voicing& v = voicingOf (style);
    const float g = blockValue (grit, numSamples);
    const float t = blockValue (tone, numSamples);
    BlockSettings settings {};
    settings.mu = (1.6f * g + 0.4f) * v.muBase;
    settings.norm = std::log (1.0f + settings.mu);
    settings.step = 2.0f / std::pow (2.0f, juce::jmax (v.bits - 5.0f * g, 4.0f));
    settings.scale = 1.0f / (settings.norm * settings.step);
    settings.pole = onePoleCoefficient (2500.0f + (v.ceilingHz - 2500.0f) * t, sampleRate);
    return settings;
}

void Sampler::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    // The low-pass keeps two channel states: any further channel passes unchanged.
    const int n = stereoChannels (buffer, numChannels);
    const auto channels = stereoWritePointers (buffer, n);

    const BlockSettings settings = settingsOfBlock (numSamples);
    useLevelsOf (settings.mu, settings.step);

    withMathForm ([&] (auto math)
    {
        forEachChunk (numSamples, [&] (int start, int length)
        {
            smoothAmounts (length);
            for (int c = 0; c < n; ++c)
                processChannel<decltype (math)> (settings, c, channels[c] + start, length);
        });
    });
}
