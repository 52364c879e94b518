#pragma once

#include "effects/PassThrough.h"

class EQ : public PassThroughEffect
{
};
