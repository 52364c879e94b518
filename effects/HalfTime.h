#pragma once

#include "effects/IEffect.h"
#include <cstdint>
#include <limits>

// Records the input into an eight-second ring and, at every segment boundary of the beat grid,
// restarts a slowed read head at the write position: each segment replays its own first part at half
// (or three-quarter) speed. Restarts are crossfaded; the slowed signal is low-passed and blended with
// the dry input. The grid follows the host position while the transport runs, else an internal clock.
//
// The slot writes style, mix, smooth, tone, bpm, ppq and isPlaying before every block; the other
// fields are the module's own state.
class HalfTime : public IEffect
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    double sampleRate = 44100.0;
    double bpm = 120.0;
    double ppq = 0.0;
    double beatPosition = 0.0;
    bool isPlaying = false;
    int ringLength = 44100;
    int writeIndex = 0;
    int style = 0;
    int fadeRemaining = 0;
    std::int64_t segmentIndex = std::numeric_limits<std::int64_t>::lowest();
    double headStart = 0.0;
    double oldHeadStart = 0.0;
    double headSamples = 0.0;
    double oldHeadSamples = 0.0;
    float mix = 0.6f;
    float smooth = 0.4f;
    float tone = 0.7f;
    float lowPassState[2] {};
    juce::AudioBuffer<float> ring;

private:
    struct Timing
    {
        double speed, segmentBeats;
    };

    static Timing timingOf (int style);
    std::int64_t segmentOf (double beat, double segmentBeats) const;
    void clearAhead (int numSamples);
    // A head's read position: the two ring indices and the weight of the second.
    struct Tap
    {
        int i0, i1;
        double frac;
    };

    // Both heads' reads for one sample, and the new head's weight while the old one fades out.
    struct Heads
    {
        Tap head, oldHead;
        bool fading;
        float newWeight;
    };

    Tap tapAt (double start, double samplesSinceStart, double speed) const;
    void restartHead (std::int64_t segment, int fadeLength);
    Heads headsNow (double speed, int fadeLength) const;
    static float readHeads (const float* ringChannel, const Heads& heads);

    // Ring positions from here on may still hold audio from before the last reset. Reset leaves the
    // ring as it is and process clears each position just before it can be read, which sounds the
    // same as clearing the whole ring but costs the audio thread only a few samples per block.
    int clearedEnd = 0;
};
