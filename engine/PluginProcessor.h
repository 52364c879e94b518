#pragma once

#include "effects/Smoother.h"
#include "engine/FxChain.h"
#include "engine/Parameters.h"
#include "engine/ProgramList.h"
#include <atomic>

// The system's audio processor: parameters, the rack with its master section, the bypass crossfade
// and the meter values the editor polls.
class VelmoraFxAudioProcessor : public juce::AudioProcessor
{
public:
    VelmoraFxAudioProcessor();
    ~VelmoraFxAudioProcessor() override;

    const juce::String getName() const override { return "KIVO FX"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 2.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // Programs 0 to 30 are the factory presets, 31 and up the user presets in sorted file order; the
    // list itself is `programs`.
    int getNumPrograms() override { return programs.getNumPrograms(); }
    int getCurrentProgram() override { return programs.currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override { return programs.getProgramName (index); }
    void changeProgramName (int, const juce::String&) override {}
    static int getNumFactoryPresets() { return ProgramList::getNumFactoryPresets(); }

    // Host state: the "PARAMS" tree in the framework's binary XML envelope.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // What setStateInformation does; returns false when the block was refused and nothing changed.
    bool restoreStateBlock (const void* data, int sizeInBytes);

    // A program chosen in the plug-in itself (the editor's preset bar and menu): loaded as by
    // setCurrentProgram, then told to the host, which knows of the programs it sets itself.
    void chooseProgram (int index);

    // User presets in the list's folder. A save that is refused or fails changes nothing; so does a
    // delete that fails, which returns false. Both tell the host of the current program they leave.
    void scanUserPresets() { programs.scanUserPresets(); }
    ProgramList::SaveResult saveUserPreset (const juce::String& name);
    bool deleteUserPreset (int programIndex);

    // Replaces the parameter state with a preset file's tree; false when the file was refused.
    bool loadUserPresetFile (const juce::File& file);

    juce::AudioProcessorValueTreeState apvts;
    ProgramList programs;
    FxChain chain;
    smoothing::Linear bypassGain { 1.0f };
    juce::AudioBuffer<float> bypassDryBuffer;
    // Meters held since the editor last read them: the largest input and output peaks and the lowest limiter
    // gain (1 = no reduction). A reader swaps in the neutral value (0, 0 and 1) as it reads.
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> limiterGain { 1.0f };

    // Changes of the current program: a program loaded (by the editor or the host) or a state restored.
    // The count goes up on whichever thread made the change; the broadcaster's listeners hear of it on
    // the message thread.
    std::atomic<int> programChangeCount { 0 };
    juce::ChangeBroadcaster programChangeBroadcaster;

    struct SlotParameterPointers
    {
        std::atomic<float>* type = nullptr;
        std::atomic<float>* amount = nullptr;
        std::atomic<float>* p1 = nullptr;
        std::atomic<float>* p2 = nullptr;
        std::atomic<float>* style = nullptr;
        std::atomic<float>* mute = nullptr;
    };

    SlotParameterPointers slotParameterPointers[numSlots];
    std::atomic<float>* outputTrimValue = nullptr;
    std::atomic<float>* chainMixValue = nullptr;
    std::atomic<float>* cutLowValue = nullptr;
    std::atomic<float>* cutHighValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;

private:
    struct HostPosition
    {
        double bpm = 120.0;
        double ppq = 0.0;
        bool isPlaying = false;
    };

    void cacheParameterPointers();
    // Loads the program at index; false, changing nothing, when the index names none.
    bool loadProgram (int index);
    void loadFactoryPreset (const FactoryPreset& preset);
    void announceCurrentProgram();
    // Counts and broadcasts a change of the current program (a program loaded or a state restored).
    void currentProgramChanged();

    // Replaces the parameter state with a "PARAMS" tree (root tag in any case). Parameters the tree does
    // not name keep their values; unknown children are kept. False when the root is something else.
    bool replaceParameterTree (const juce::XmlElement& xml);

    // After a restore: each parameter's normalised value set to exactly the value the state gave it.
    void matchParametersToState();

    // Once after a host state restore, at the start of the next block: every parameter's value again.
    void announceRestoredValues();

    void updateFromParameters();
    HostPosition readHostPosition() const;
    void processChunk (juce::AudioBuffer<float>& chunk, const HostPosition& position);
    void crossfadeBypass (juce::AudioBuffer<float>& buffer, int channels);
    bool isBypassOn() const { return bypassValue->load() > 0.5f; }

    const int programsKnownToHost;
    std::atomic<bool> restoredValuesToAnnounce { false };
    int preparedBlockSize = 0;
    double preparedSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraFxAudioProcessor)
};
