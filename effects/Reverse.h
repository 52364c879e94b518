#pragma once

#include "effects/PreparedModule.h"
#include "effects/dsp/Blocks.h"

// Cuts the signal into segments of a note value at the host tempo and plays each one backwards
// while the next is recorded, with a short fade at both segment ends. When the host transport runs,
// the segment boundaries lock to the host's beat grid.
class Reverse : public PreparedModule
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer) override;

    int maxSegmentSamples = 1;

    float length = 0.5f;
    float fade = 0.3f;
    double bpm = 120.0;
    double ppq = 0.0;
    bool isPlaying = false;

private:
    // Segment length in beats, indexed by the length step 0..5.
    static constexpr double segmentBeats[6] = { 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0, 1.0, 2.0 };

    double beatsPerSegment() const;
    int segmentLength (double beats) const;
    int fadeLength (int segment) const;
    void lockToGrid (double beats, int segment);
    void flipBuffers();

    bool wasPlaying = false;
    juce::AudioBuffer<float> segmentBuffers[2];
    int position = 0;
    int recordBuffer = 0;

public:
    dsp::Smoother mix { 0.0f };

private:
    std::vector<float> mixValues;
    float envelope[dsp::chunkSize] {};
};
