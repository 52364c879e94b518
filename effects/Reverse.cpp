#include "effects/Reverse.h"

using namespace dsp;

void Reverse::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = juce::jmin (2, (int) spec.numChannels);
    maxSegmentSamples = 4 + (int) (2.5 * sampleRate);
    for (auto& segment : segmentBuffers)
        sizeBuffer (segment, numChannels, maxSegmentSamples);
    ensureSize (mixValues, (int) spec.maximumBlockSize);
    mix.reset (sampleRate, 0.02);
    reset();
}

void Reverse::reset()
{
    for (auto& segment : segmentBuffers)
        segment.clear();
    position = 0;
    recordBuffer = 0;
    wasPlaying = false;
}

double Reverse::beatsPerSegment() const
{
    return segmentBeats[juce::jlimit (0, 5, (int) (5.0f * length + 0.5f))];
}

// At least 64 samples; at most the buffers' capacity unless the 64-sample floor applies. A length
// that is not a number (from an unusable tempo) takes the floor too.
int Reverse::segmentLength (double beats) const
{
    const double samples = (60.0 / bpm) * beats * sampleRate + 0.5;
    if (! (samples >= 64.0))
        return 64;
    return (int) juce::jmin (samples, (double) maxSegmentSamples);
}

// From 2 ms to 60 ms of audio, never more than half a segment.
int Reverse::fadeLength (int segment) const
{
    const int samples = (int) ((0.002f + 0.058f * fade) * (float) sampleRate);
    return juce::jlimit (1, juce::jmax (1, segment / 2), samples);
}

// On the first running block the position jumps to the host's grid; afterwards only a drift of more
// than a sixth of a segment is corrected. The buffers keep their roles.
void Reverse::lockToGrid (double beats, int segment)
{
    const double phase = std::fmod (ppq / beats, 1.0);
    const int grid = phase > 0.0 ? juce::jlimit (0, segment - 1, (int) (phase * segment)) : 0;

    if (! wasPlaying || std::abs (grid - position) > segment / 6)
        position = grid;
}

void Reverse::flipBuffers()
{
    recordBuffer = 1 - recordBuffer;
    position = 0;
}

void Reverse::process (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int channels = processedChannels (buffer, numChannels);

    const double beats = beatsPerSegment();
    const int segment = segmentLength (beats);
    if (position >= segment)
        flipBuffers();
    if (isPlaying)
        lockToGrid (beats, segment);
    wasPlaying = isPlaying;

    const int fadeSamples = fadeLength (segment);
    const float fadeDivisor = (float) fadeSamples;
    fillValues (mix, mixValues, numSamples);

    float* const* io = buffer.getArrayOfWritePointers();

    // In runs that end at a segment end at the latest: the buffers keep their roles within a run, so
    // the run is one plain loop per channel (the playing segment read backwards).
    for (int i = 0; i < numSamples;)
    {
        const int run = juce::jmin (numSamples - i, segment - position, dsp::chunkSize);
        for (int k = 0; k < run; ++k)
        {
            const int p = position + k;
            const int r = segment - 1 - p;
            envelope[k] = juce::jmin (1.0f, (float) p / fadeDivisor, (float) r / fadeDivisor);
        }

        auto& recording = segmentBuffers[recordBuffer];
        const auto& playing = segmentBuffers[1 - recordBuffer];
        const float* e = envelope;
        const float* m = mixValues.data() + i;

        for (int c = 0; c < channels; ++c)
        {
            float* x = io[c] + i;
            float* recorded = recording.getWritePointer (c, position);
            const float* played = playing.getReadPointer (c, segment - 1 - position);
            for (int k = 0; k < run; ++k)
            {
                const float in = x[k];
                recorded[k] = in;
                x[k] = ((e[k] * played[-k]) * m[k]) + (in * (1.0f - m[k]));
            }
        }

        position += run;
        i += run;
        if (position >= segment)
            flipBuffers();
    }
}
