#pragma once

#include "effects/IEffect.h"

// A module that keeps what its last prepare gave it: the sample rate (44100 until the first) and the
// channel count (2 until then; each module says how many of them it stores).
struct PreparedModule : IEffect
{
    double sampleRate = 44100.0;
    int numChannels = 2;
};
