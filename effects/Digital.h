#pragma once

#include "effects/PassThrough.h"

class Digital : public PassThroughEffect
{
};
