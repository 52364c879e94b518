#pragma once

#include "effects/PassThrough.h"

class Tape : public PassThroughEffect
{
};
