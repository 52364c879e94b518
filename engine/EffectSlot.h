#pragma once

#include "effects/Drive.h"
#include "effects/Wobble.h"
#include "effects/Digital.h"
#include "effects/Tape.h"
#include "effects/FilterEq.h"
#include "effects/DelaySlot.h"
#include "effects/ReverbSlot.h"
#include "effects/Reverse.h"
#include "effects/Galaxy.h"
#include "effects/Chorus.h"
#include "effects/EQ.h"
#include "effects/Wah.h"
#include "effects/Phaser.h"
#include "effects/HalfTime.h"
#include "effects/Exciter.h"
#include "effects/Sampler.h"
#include "engine/HostTempo.h"
#include "engine/ModuleType.h"

// Sum of x^2 over the first numChannels channels and numSamples samples, accumulated in double.
double sumOfSquares (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

// One rack slot: one instance of every module, the selected one run with level matching.
class EffectSlot
{
public:
    EffectSlot();

    // Runs the selected module on the buffer in place, then matches the output level to the input.
    void process (juce::AudioBuffer<float>& buffer);

    void applyAutoGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, double inputSumOfSquares);

    // The module instance a ModuleType selects (1..16), or nullptr for Empty and out-of-range types.
    IEffect* module (int moduleType);

    double sampleRate = 44100.0;
    float autoGainPrev = 1.0f;
    float autoGain = 1.0f;
    int type = ModuleType::empty;
    float amount = 0.0f;
    float p1 = 0.5f;
    float p2 = 0.5f;
    int style = 0;
    bool mute = false;
    double bpm = 120.0;
    double ppq = 0.0;
    bool isPlaying = false;

    Drive drive;
    Wobble wobble;
    Digital digital;
    Tape tape;
    FilterEq filterEq;
    DelaySlot delay;
    ReverbSlot reverb;
    Reverse reverse;
    Galaxy galaxy;
    Chorus chorus;
    EQ eq;
    Wah wah;
    Phaser phaser;
    HalfTime halfTime;
    Exciter exciter;
    Sampler sampler;

private:
    // Writes the selected module's control fields from amount, p1, p2, style and the host position.
    void writeControls();

    // Host tempo as the tempo-aware modules read it.
    double moduleBpm() const { return hosttempo::effectiveBpm (bpm); }

    // Passes the host tempo, beat position and play state on to a tempo-aware module.
    template <typename Module>
    void writeTransport (Module& tempoAware) const
    {
        tempoAware.bpm = moduleBpm();
        tempoAware.ppq = ppq;
        tempoAware.isPlaying = isPlaying;
    }

    JUCE_DECLARE_NON_COPYABLE (EffectSlot)
};
