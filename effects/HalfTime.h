#pragma once

#include "effects/PassThrough.h"

class HalfTime : public PassThroughEffect
{
};
