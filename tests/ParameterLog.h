/*
 * Listens to every parameter of a processor and appends each callback to one shared event list,
 * which the query methods then scan. Callbacks carry only a parameter index, so it is turned into
 * an ID on arrival. The list grows until a caller clears it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace testsupport
{
    // Every value change and gesture edge of the processor's parameters, in the order they arrive.
    struct ParameterLog : public juce::AudioProcessorParameter::Listener
    {
        enum Kind { begin, value, end };
        struct Event { Kind kind; juce::String id; float value; };

        explicit ParameterLog (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        // The processor must outlive the log, because its parameters are visited again here to
        // unregister.
        ~ParameterLog() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float newValue) override { events.push_back ({ value, idOf (index), newValue }); }

        void parameterGestureChanged (int index, bool starting) override
        {
            events.push_back ({ starting ? begin : end, idOf (index), 0.0f });
        }

        // A parameter that carries no ID gives an empty string, so its events are still logged.
        juce::String idOf (int index) const
        {
            auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
            return parameter != nullptr ? parameter->paramID : juce::String();
        }

        std::vector<std::pair<juce::String, float>> writes() const
        {
            std::vector<std::pair<juce::String, float>> result;
            for (const auto& e : events)
                if (e.kind == value)
                    result.emplace_back (e.id, e.value);
            return result;
        }

        // True when every write is exactly begin, value, end of one parameter, one after another.
        bool writesAreCompleteGestures() const
        {
            // The size check keeps i + 2 in range. Two full writes make six events, checked at i =
            // 0 and 3; overlapping gestures of two parameters fail, and an empty log passes.
            if (events.size() % 3 != 0)
                return false;

            for (size_t i = 0; i < events.size(); i += 3)
                if (events[i].kind != begin || events[i + 1].kind != value || events[i + 2].kind != end
                    || events[i + 1].id != events[i].id || events[i + 2].id != events[i].id)
                    return false;

            return true;
        }

        // Begins minus ends: begin, value, begin, end gives 1, and a negative result means an end
        // came without its begin.
        int openGestures (const juce::String& id) const
        {
            int open = 0;
            for (const auto& e : events)
                if (e.id == id)
                    open += e.kind == begin ? 1 : (e.kind == end ? -1 : 0);
            return open;
        }

        juce::AudioProcessor& processor;
        std::vector<Event> events;
    };

    using Writes = std::vector<std::pair<juce::String, float>>;
}
