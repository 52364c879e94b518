#pragma once

#include "effects/PassThrough.h"

class Wobble : public PassThroughEffect
{
};
