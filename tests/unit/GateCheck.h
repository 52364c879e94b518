#pragma once

#include <gtest/gtest.h>
#include "TestSupport.h"

// Checks a module's silence gate: with its mix at the gate level (0.0001, target and current) a block
// passes bit-exactly and nothing inside moves, so the next open block sounds exactly as if the gated
// block had never been there.
template <typename Module>
void expectGateFreezesTheModule()
{
    juce::Random random (21);
    juce::AudioBuffer<float> before (2, 1024), during (2, 1024), after (2, 1024);
    for (auto* b : { &before, &during, &after })
        testsupport::fillNoise (*b, random);

    Module gated, open;
    for (auto* m : { &gated, &open })
    {
        testsupport::prepare (*m, 44100.0, 512);
        m->mix.setCurrentAndTargetValue (1.0f);
        auto block = before;
        testsupport::processInBlocks (*m, block, 512);
    }

    gated.mix.setCurrentAndTargetValue (0.0001f);
    auto gatedBlock = during;
    testsupport::processInBlocks (gated, gatedBlock, 512);
    EXPECT_TRUE (testsupport::identical (gatedBlock, during));

    gated.mix.setCurrentAndTargetValue (1.0f);
    auto fromGated = after, fromOpen = after;
    testsupport::processInBlocks (gated, fromGated, 512);
    testsupport::processInBlocks (open, fromOpen, 512);
    EXPECT_TRUE (testsupport::identical (fromGated, fromOpen));
}
