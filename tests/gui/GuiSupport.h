#pragma once

#include <juce_events/juce_events.h>

// Running the message loop in GUI tests: the plug-in's build has no modal loops, so the tests step the
// framework's own message queue.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace guitest
{
    // Dispatches messages (timers, repaints, menu results) for the given time.
    inline void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }
}
