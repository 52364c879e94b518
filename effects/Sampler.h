#pragma once

#include "effects/PassThrough.h"

class Sampler : public PassThroughEffect
{
};
