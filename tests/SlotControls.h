#pragma once

#include "engine/EffectSlot.h"
#include "TestSupport.h"
#include <memory>

// Module tests that go through a rack slot: the slot writes the selected module's control fields from
// its amount, knobs and style exactly as it does before every block.
namespace slotcontrols
{
    struct Knobs
    {
        float amount = 1.0f, p1 = 0.5f, p2 = 0.5f;
        int style = 0;
    };

    // The host's tempo, beat position and play state as the slot hands them to tempo-aware modules.
    struct Transport
    {
        double bpm = 120.0, ppq = 0.0;
        bool playing = false;
    };

    inline void setKnobs (EffectSlot& slot, const Knobs& knobs)
    {
        slot.amount = knobs.amount;
        slot.p1 = knobs.p1;
        slot.p2 = knobs.p2;
        slot.style = knobs.style;
    }

    inline void setTransport (EffectSlot& slot, const Transport& transport)
    {
        slot.bpm = transport.bpm;
        slot.ppq = transport.ppq;
        slot.isPlaying = transport.playing;
    }

    inline std::unique_ptr<EffectSlot> makeSlot (int type, const Knobs& knobs, const Transport& transport = {})
    {
        auto slot = std::make_unique<EffectSlot>();
        slot->type = type;
        setKnobs (*slot, knobs);
        setTransport (*slot, transport);
        return slot;
    }

    // Runs the slot on an empty block: its selected (already prepared) module gets its control fields
    // written and processes no samples.
    inline void writeControls (EffectSlot& slot)
    {
        juce::AudioBuffer<float> empty (2, 0);
        slot.process (empty);
    }

    // A slot running the module `module` selects, that module prepared at the given rate and block size
    // and its control fields written once from the knobs and transport.
    template <typename Module>
    std::unique_ptr<EffectSlot> preparedSlot (int type, Module EffectSlot::*module, const Knobs& knobs,
                                              double sampleRate, int blockSize = 512, int numChannels = 2,
                                              const Transport& transport = {})
    {
        auto slot = makeSlot (type, knobs, transport);
        testsupport::prepare ((*slot).*module, sampleRate, blockSize, numChannels);
        writeControls (*slot);
        return slot;
    }

    // Lets a smoother jump to its target, as if its ramp had run out.
    template <typename Smoother>
    void settle (Smoother& smoother)
    {
        smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    }
}
