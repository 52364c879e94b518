#pragma once

#include "effects/PassThrough.h"

class FilterEq : public PassThroughEffect
{
};
