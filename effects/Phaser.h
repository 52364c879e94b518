#pragma once

#include "effects/PassThrough.h"

class Phaser : public PassThroughEffect
{
};
