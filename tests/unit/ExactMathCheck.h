#pragma once

#include "SlotControls.h"
#include "TestSupport.h"
#include "effects/dsp/Approximations.h"

#include <array>

// The check for a module that runs on the fast approximations: the same input through two instances of
// the module, their controls written by a slot, one in its exact reference form, and the largest
// difference between their outputs. The modules run on their own, without the slot's level matching,
// whose thresholds would turn a difference in the last bit into a different gain.
namespace exactmathcheck
{
    // Selects the exact forms for as long as it lives.
    struct ExactForms
    {
        explicit ExactForms (bool exact) { dsp::useExactForms (exact); }
        ~ExactForms() { dsp::useExactForms (false); }
    };

    // Two seconds of a rising sweep with noise, at a normal level, then loud, then silent.
    inline juce::AudioBuffer<float> testSignal (double sampleRate)
    {
        juce::AudioBuffer<float> buffer (2, (int) (2.0 * sampleRate));
        juce::Random random (17);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const double t = i / sampleRate;
                const double phase = juce::MathConstants<double>::twoPi * (40.0 * t + 2500.0 * t * t) * (c == 0 ? 1.0 : 1.01);
                const float level = t < 0.8 ? 0.5f : (t < 1.4 ? 1.8f : 0.0f);
                buffer.setSample (c, i, level * ((float) std::sin (phase) + 0.2f * (random.nextFloat() - 0.5f)));
            }
        return buffer;
    }

    inline double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double largest = 0.0;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, (double) std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return largest;
    }

    // The input through two fresh instances of a module, the first in its exact form and the second in
    // its fast form: setUp (module) writes the controls before it is prepared, beforeBlock (module, start)
    // runs ahead of each block.
    template <typename Module, typename SetUp, typename BeforeBlock>
    std::array<juce::AudioBuffer<float>, 2> bothForms (const juce::AudioBuffer<float>& input, double sampleRate,
                                                       int blockSize, SetUp&& setUp, BeforeBlock&& beforeBlock)
    {
        std::array<juce::AudioBuffer<float>, 2> outputs;
        for (int form = 0; form < 2; ++form)
        {
            const ExactForms selected (form == 0);
            Module module;
            setUp (module);
            testsupport::prepare (module, sampleRate, 512);
            outputs[(size_t) form].makeCopyOf (input);
            testsupport::processInBlocks (module, outputs[(size_t) form], blockSize,
                                          [&] (int start) { beforeBlock (module, start); });
        }
        return outputs;
    }

    template <typename Module>
    double largestDifference (int type, Module EffectSlot::*module, const slotcontrols::Knobs& knobs, double sampleRate)
    {
        const auto input = testSignal (sampleRate);
        juce::AudioBuffer<float> outputs[2] = { input, input };
        for (int exact = 0; exact < 2; ++exact)
        {
            auto slot = slotcontrols::preparedSlot (type, module, knobs, sampleRate);
            slot->tape.setHissSeed (1); // both forms play the same hiss
            auto& instance = (*slot).*module;
            const ExactForms selected (exact == 1);
            testsupport::processInBlocks (instance, outputs[exact], 512);
        }

        return largestDifference (outputs[0], outputs[1]);
    }
}
