#pragma once

#include "effects/PassThrough.h"

class ReverbSlot : public PassThroughEffect
{
};
