#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

// Probes for editor tests: what a host sees of parameter writes, what repaints a component asks for, and a
// processor with no parameters at all.

// Records what a host would see of some parameters: gesture begins and ends and value changes, in order.
class ParameterEventLog : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind { begin, value, end };

    struct Event
    {
        juce::String id;
        Kind kind;
        float value;
    };

    ParameterEventLog (juce::AudioProcessorValueTreeState& apvts, juce::StringArray ids)
    {
        for (const auto& id : ids)
            if (auto* parameter = apvts.getParameter (id))
            {
                parameter->addListener (this);
                watched.push_back (parameter);
            }
    }

    // Every parameter of the state's processor.
    explicit ParameterEventLog (juce::AudioProcessorValueTreeState& apvts)
    {
        for (auto* parameter : apvts.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                ranged->addListener (this);
                watched.push_back (ranged);
            }
    }

    ~ParameterEventLog() override
    {
        for (auto* parameter : watched)
            parameter->removeListener (this);
    }

    int count (const juce::String& id, Kind kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += (e.id == id && e.kind == kind) ? 1 : 0;
        return n;
    }

    // True when the parameter's events form exactly one gesture: a begin, its value changes, an end.
    bool isOneGesture (const juce::String& id) const
    {
        std::vector<Kind> kinds;
        for (const auto& e : events)
            if (e.id == id)
                kinds.push_back (e.kind);

        if (kinds.size() < 2 || kinds.front() != Kind::begin || kinds.back() != Kind::end)
            return false;

        for (size_t i = 1; i + 1 < kinds.size(); ++i)
            if (kinds[i] != Kind::value)
                return false;

        return true;
    }

    // Gestures begun and not yet ended.
    int openGestures (const juce::String& id) const
    {
        return count (id, Kind::begin) - count (id, Kind::end);
    }

    // The value changes alone, in order.
    std::vector<std::pair<juce::String, float>> writes() const
    {
        std::vector<std::pair<juce::String, float>> result;
        for (const auto& e : events)
            if (e.kind == Kind::value)
                result.emplace_back (e.id, e.value);
        return result;
    }

    // True when every value change is exactly a begin, the value and an end of one parameter, one after another.
    bool writesAreCompleteGestures() const
    {
        if (events.size() % 3 != 0)
            return false;

        for (size_t i = 0; i < events.size(); i += 3)
            if (events[i].kind != Kind::begin || events[i + 1].kind != Kind::value || events[i + 2].kind != Kind::end
                || events[i + 1].id != events[i].id || events[i + 2].id != events[i].id)
                return false;

        return true;
    }

    std::vector<Event> events;

private:
    void parameterValueChanged (int index, float newValue) override
    {
        events.push_back ({ idOf (index), Kind::value, newValue });
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ idOf (index), starting ? Kind::begin : Kind::end, 0.0f });
    }

    juce::String idOf (int index) const
    {
        for (auto* parameter : watched)
            if (parameter->getParameterIndex() == index)
                return parameter->paramID;
        return {};
    }

    std::vector<juce::RangedAudioParameter*> watched;
};

// Counts the repaints a component asks for, without a window, by standing in as its cached image (which
// the component owns). Paint such a component with its own paint(), not paintEntireComponent.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& attachTo (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->repaints = 0;
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++repaints; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return false; }
    void releaseResources() override {}

    int repaints = 0;
};

// A processor whose parameter state holds no parameters, for components bound to parameters that are missing.
struct BareProcessor : public juce::AudioProcessor
{
    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts { *this, nullptr, "Bare",
                                               juce::AudioProcessorValueTreeState::ParameterLayout() };
};
