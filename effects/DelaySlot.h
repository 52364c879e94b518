#pragma once

#include "effects/PassThrough.h"

class DelaySlot : public PassThroughEffect
{
};
