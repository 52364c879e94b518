#include <gtest/gtest.h>
#include "engine/PluginProcessor.h"
TEST (Parameters, placeholder) { EXPECT_EQ (typeParamId (0), "mod0_type"); }
