#pragma once

// Index of a slot's module type: the order of the type parameter's choices and of the editor's tables.
namespace ModuleType
{
    enum : int
    {
        empty = 0,
        drive,
        tremolo,
        digital,
        tape,
        filter,
        delay,
        reverb,
        reverse,
        galaxy,
        chorus,
        eq,
        wah,
        phaser,
        halfTime,
        exciter,
        boomBap,
        count
    };
}

// Index of a slot's style choice, "A" to "E".
namespace StyleIndex
{
    enum : int { a = 0, b, c, d, e, count };
}
