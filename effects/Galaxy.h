#pragma once

#include "effects/PassThrough.h"

class Galaxy : public PassThroughEffect
{
};
