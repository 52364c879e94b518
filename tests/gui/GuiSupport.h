#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

    // Dispatches messages until the condition holds or five seconds have passed (a busy machine can take a
    // while to deliver the windowing system's events); says whether it holds.
    inline bool pumpMessagesUntil (const std::function<bool()>& condition)
    {
        for (int waited = 0; ! condition() && waited < 5000; waited += 10)
            pumpMessages (10);
        return condition();
    }

    // Moves the pointer to a point of a component and delivers the event through its window's peer, as the
    // windowing system would.
    inline void sendMouse (juce::Component& target, juce::Point<float> local, bool buttonDown)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);

        const auto screen = target.localPointToGlobal (local);
        juce::Desktop::setMousePosition (screen.roundToInt());

        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                peer->globalToLocal (screen), mods, juce::MouseInputSource::defaultPressure, 0.0f,
                                juce::Time::currentTimeMillis());
    }

    inline void press (juce::Component& c, juce::Point<float> p)   { sendMouse (c, p, true); }
    inline void dragTo (juce::Component& c, juce::Point<float> p)  { sendMouse (c, p, true); }
    inline void release (juce::Component& c, juce::Point<float> p) { sendMouse (c, p, false); }
}
