#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Closes the open pop-up menus drawn with this look-and-feel (those of one editor), leaving the menus of
// any other editor in the process open. Their result handlers then receive 0, later, from the message loop.
void dismissMenusUsing (const juce::LookAndFeel& lookAndFeel);
