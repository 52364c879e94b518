#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/PluginProcessor.h"

#include <array>

// The IN / OUT / GR meters: three LED bars of ten segments that jump up to each new peak and fall by
// 0.04 of their height per tick; a tick repaints the panel only when a bar's lit segments change.
class MeterPanel : public juce::Component,
                   public juce::SettableTooltipClient,
                   public juce::Timer
{
public:
    explicit MeterPanel (VelmoraFxAudioProcessor& processor);
    ~MeterPanel() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    void drawBar (juce::Graphics&, juce::Rectangle<int> area, float level, bool isGainReduction) const;

    static constexpr int timerIntervalMs = 33;

    VelmoraFxAudioProcessor& processor;
    float inLevel = 0.0f;
    float outLevel = 0.0f;
    float grLevel = 0.0f;

private:
    struct HeldMeters
    {
        float inputPeak, outputPeak, limiterGain;
    };

    // The values the audio thread holds, emptied as they are read.
    HeldMeters takeHeldMeters();

    std::array<int, 3> getLitSegmentCounts() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanel)
};

// The IN and OUT scale: -48 dBFS (empty) to 0 dBFS (full).
float gainToMeterLevel (float x);

// The GR scale: no reduction (empty) to 12 dB or more (full).
float gainReductionToMeterLevel (float gain);
