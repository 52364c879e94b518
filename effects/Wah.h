#pragma once

#include "effects/PassThrough.h"

class Wah : public PassThroughEffect
{
};
