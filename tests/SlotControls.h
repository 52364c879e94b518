#pragma once

#include "engine/EffectSlot.h"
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

    inline std::unique_ptr<EffectSlot> makeSlot (int type, const Knobs& knobs)
    {
        auto slot = std::make_unique<EffectSlot>();
        slot->type = type;
        slot->amount = knobs.amount;
        slot->p1 = knobs.p1;
        slot->p2 = knobs.p2;
        slot->style = knobs.style;
        return slot;
    }

    // Runs the slot on an empty block: its selected (already prepared) module gets its control fields
    // written and processes no samples.
    inline void writeControls (EffectSlot& slot)
    {
        juce::AudioBuffer<float> empty (2, 0);
        slot.process (empty);
    }

    // Lets a smoother jump to its target, as if its ramp had run out.
    template <typename Smoother>
    void settle (Smoother& smoother)
    {
        smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    }
}
