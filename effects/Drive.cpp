/*
 * Distorts the buffer chunk by chunk, in passes that hand over through scratch arrays. driveGains
 * fills the per-sample gain, level and mix arrays, tiltCutAndDrive reads the input and writes
 * driven, shapeChunk bends driven in place, and dcTopAndMix filters it and blends it with the dry
 * samples still lying in the buffer. The passes must keep this order, since each uses what earlier
 * ones left. Filter memories carry over between chunks and blocks until reset clears them.
 */
#include "effects/Drive.h"
#include "effects/dsp/Approximations.h"

using namespace dsp;

// process picks a row by style, held to 0..4. Only the asymmetric curve reads the knees, and it
// divides by them, so its rows need nonzero ones. The offset is taken from bias whatever the
// curve, so rows without biasedTanh must keep bias at 0, or a constant would be subtracted from
// their output.
const Drive::Voicing Drive::voicings[5] = {
    { 0.7f,  0.06f, 1.0f, 1.0f, 1.0f,  0.92f, 30.0f, 11000.0f, 2.0f, Curve::biasedTanh },
    { 0.85f, 0.13f, 1.0f, 1.0f, 1.15f, 1.1f,  30.0f, 15000.0f, 2.2f, Curve::biasedTanh },
    { 1.1f,  0.0f,  1.0f, 0.6f, 1.1f,  0.9f,  60.0f, 8000.0f,  3.0f, Curve::asymmetric },
    { 0.9f,  0.0f,  1.1f, 0.4f, 1.05f, 0.95f, 50.0f, 10000.0f, 2.5f, Curve::asymmetric },
    { 1.05f, 0.0f,  1.0f, 1.0f, 1.0f,  1.0f,  70.0f, 7500.0f,  3.0f, Curve::cubic },
};

void Drive::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = (int) spec.numChannels;
    drive.reset (sampleRate, 0.02);
    mix.reset (sampleRate, 0.02);
    reset();
}

void Drive::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        dcState[c].reset();
        toneState[c] = lowState[c] = topState[c] = 0.0f;
    }
    // Both smoothers jump to their targets, so the sound after a reset starts at the current
    // settings instead of finishing an old ramp.
    drive.setCurrentAndTargetValue (drive.getTargetValue());
    mix.setCurrentAndTargetValue (mix.getTargetValue());
}

template <typename Math, Drive::Curve curve>
float Drive::shape (const Voicing& v, float s)
{
    if constexpr (curve == Curve::biasedTanh)
        return Math::tanh (v.bias + s);
    else if constexpr (curve == Curve::asymmetric)
    {
        // k tanh (s / k) with the knee of the half s is in; tanh is odd, so for s < 0 this is the
        // same float as -k tanh (-s / k).
        const float knee = s >= 0.0f ? v.kneePositive : v.kneeNegative;
        // Near zero both halves have slope 1, so they join without a kink. Far out they level off
        // at kneePositive and -kneeNegative, which is +1.0 and -0.6 for the third voicing.
        return knee * Math::tanh (s / knee);
    }
    else
    {
        const float u = Math::tanh (1.15f * s);
        // At u = 1 the polynomial gives 1.3 - 0.3 = 1.0, which the limit holds at 0.985. It rises
        // all the way from u = -1 to 1, so louder input does not fold back.
        return juce::jlimit (-0.985f, 0.985f, 1.3f * u - 0.3f * u * u * u);
    }
}

template <typename Math, Drive::Curve curve>
void Drive::shapeChunk (const Voicing& v, ChunkArray& samples, int length)
{
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = shape<Math, curve> (v, samples[(size_t) i]);
}

template <typename Math>
void Drive::shapeChunk (const Voicing& v, ChunkArray& samples, int length)
{
    // Choosing the curve here, once per chunk, leaves the sample loop with a compile-time curve
    // and no switch inside it.
    switch (v.curve)
    {
        case Curve::biasedTanh: shapeChunk<Math, Curve::biasedTanh> (v, samples, length); break;
        case Curve::asymmetric: shapeChunk<Math, Curve::asymmetric> (v, samples, length); break;
        case Curve::cubic:
        default:                shapeChunk<Math, Curve::cubic> (v, samples, length); break;
    }
}

void Drive::driveGains (const Voicing& v, int length)
{
    for (int i = 0; i < length; ++i)
    {
        const float drv = drive.getNextValue();
        float gainDb = 30.0f * v.gainScale * drv;
        // The top of the range adds up to 16 dB that gainScale does not touch. With gainScale 1, a
        // drive of 0.85 gives 25.5 dB and a drive of 1 gives 30 + 16 = 46 dB; the extra starts
        // from 0, so the gain does not jump.
        if (drv > 0.85f)
            gainDb += 16.0f * (drv - 0.85f) / 0.15f;
        gains[(size_t) i] = gain.get (gainDb, [] (float db) { return std::pow (10.0f, db / 20.0f); });
        levelDivisors[(size_t) i] = v.levelFactor * drv + 1.0f;
    }
    for (int i = 0; i < length; ++i)
        mixes[(size_t) i] = mix.getNextValue();
}

void Drive::tiltCutAndDrive (const BlockSettings& settings, const StereoPointers& channels, int n, int length)
{
    Lanes toneLowState { toneState[0], toneState[1], 0.0f, 0.0f };
    Lanes lowCutState { lowState[0], lowState[1], 0.0f, 0.0f };
    for (int i = 0; i < length; ++i)
    {
        const Lanes x = stereoLanes (channels[0], channels[1], n > 1, i);
        const Lanes toneLow = onePoleLowPass (toneLowState, x, settings.aTone);
        // The two bands sum to x, so equal gains only scale the signal and unequal ones tilt it.
        const Lanes tilted = (x - toneLow) * settings.highGain + toneLow * settings.lowGain;
        const Lanes cut = tilted - onePoleLowPass (lowCutState, tilted, settings.aLow);
        const Lanes s = cut * gains[(size_t) i];
        driven[0][(size_t) i] = s[0];
        driven[1][(size_t) i] = s[1];
    }
    // Only channels in use take their state back; in mono the second lane's result is dropped.
    for (int c = 0; c < n; ++c)
    {
        toneState[c] = toneLowState[c];
        lowState[c] = lowCutState[c];
    }
}

void Drive::dcTopAndMix (const BlockSettings& settings, const StereoPointers& channels, int n, int length)
{
    auto dc = gatherLanes (dcState);
    Lanes top { topState[0], topState[1], 0.0f, 0.0f };
    float* const x0 = channels[0];
    float* const x1 = channels[1];
    for (int i = 0; i < length; ++i)
    {
        // With a bias, a zero sample leaves the curve as tanh (bias), about 0.06 in the first
        // voicing. Subtracting that returns silence to about zero, so the DC blocker has only the
        // signal-dependent shift to remove.
        const Lanes shaped = stereoLanes (driven[0].data(), driven[1].data(), n > 1, i) - settings.offset;
        const Lanes blocked = dc.process (shaped);
        const Lanes topped = onePoleLowPass (top, blocked, settings.aTop);

        const float m = mixes[(size_t) i];
        // The dry sample has to be read before the output overwrites it in the same buffer.
        const Lanes dry = stereoLanes (x0, x1, n > 1, i);
        const Lanes out = topped * m / levelDivisors[(size_t) i] + (1.0f - m) * dry;
        x0[i] = out[0];
        if (n > 1)
            x1[i] = out[1];
    }
    scatterLanes (dc, dcState, n);
    for (int c = 0; c < n; ++c)
        topState[c] = top[c];
}

void Drive::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (skipIfSilent (numSamples, mix, drive))
        return;

    const int n = stereoChannels (buffer, numChannels);
    const Voicing& v = voicings[juce::jlimit (0, 4, style)];
    // At tone 0.5 both tone factors are 1 and the voicing's gains stand alone. At tone 1 the highs
    // get 1.65 and the lows 0.55; at tone 0 they get 0.35 and 1.45.
    const BlockSettings settings { ((tone - 0.5f) * 1.3f + 1.0f) * v.highGain,
                                   (1.0f - (tone - 0.5f) * 0.9f) * v.lowGain,
                                   std::exp (-4398.23f / (float) sampleRate),
                                   onePoleCoefficient (v.lowCornerHz, sampleRate),
                                   onePoleCoefficient (v.topCornerHz, sampleRate),
                                   std::tanh (v.bias) };
    const auto channels = stereoWritePointers (buffer, n);

    forEachChunk (numSamples, [&] (int start, int length)
    {
        driveGains (v, length);
        // The smoothers have already advanced by this chunk, so they keep time even without a
        // channel to process.
        if (n == 0)
            return;
        const auto chunk = channels.from (start);
        tiltCutAndDrive (settings, chunk, n, length);
        for (int c = 0; c < n; ++c)
            withMathForm ([&] (auto math) { shapeChunk<decltype (math)> (v, driven[c], length); });
        dcTopAndMix (settings, chunk, n, length);
    });
}
