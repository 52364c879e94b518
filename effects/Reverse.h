#pragma once

#include "effects/PassThrough.h"

class Reverse : public PassThroughEffect
{
};
