#pragma once

#include "effects/PassThrough.h"

class Exciter : public PassThroughEffect
{
};
