#pragma once

// The tempo the system runs at for a tempo the host reports: a tempo of 1 bpm or less (or none that
// compares, such as NaN) stands for no tempo, and 120 bpm is used instead.
namespace hosttempo
{
    constexpr double fallbackBpm = 120.0;

    constexpr double effectiveBpm (double hostBpm) { return hostBpm > 1.0 ? hostBpm : fallbackBpm; }
}
