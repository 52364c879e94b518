#pragma once

#include <gtest/gtest.h>
#include "TestSupport.h"

// Dry-path checks shared by the module tests: mix or amount 0.

// Checks a module whose mix is a plain field: at mix 0 a block passes bit-exactly while the module
// keeps running inside, so that once the mix is back up it sounds exactly like a twin that ran at
// that mix throughout.
template <typename Module>
void expectMixZeroPassesWhileTheModuleRuns (int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> first (2, 2048), second (2, 2048);
    testsupport::fillNoise (first, random);
    testsupport::fillNoise (second, random);

    Module dry, wet;
    testsupport::prepare (dry, 44100.0, 512);
    testsupport::prepare (wet, 44100.0, 512);
    auto dryFirst = first, wetFirst = first;
    dry.mix = 0.0f;
    testsupport::processInBlocks (dry, dryFirst, 512);
    testsupport::processInBlocks (wet, wetFirst, 512);
    EXPECT_TRUE (testsupport::identical (dryFirst, first));

    auto drySecond = second, wetSecond = second;
    dry.mix = wet.mix;
    testsupport::processInBlocks (dry, drySecond, 512);
    testsupport::processInBlocks (wet, wetSecond, 512);
    EXPECT_TRUE (testsupport::identical (drySecond, wetSecond));
}

// Checks that a prepared module, its controls already written, returns 2048 samples of noise (from
// the given seed, in blocks of 512) bit-exactly: the dry path of a mix or amount of 0.
inline void expectInputPassesUntouched (IEffect& module, int seed)
{
    juce::AudioBuffer<float> buffer (2, 2048);
    juce::Random random (seed);
    testsupport::fillNoise (buffer, random);
    const auto input = buffer;
    testsupport::processInBlocks (module, buffer, 512);
    EXPECT_TRUE (testsupport::identical (buffer, input));
}
