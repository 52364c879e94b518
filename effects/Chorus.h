#pragma once

#include "effects/PassThrough.h"

class Chorus : public PassThroughEffect
{
};
