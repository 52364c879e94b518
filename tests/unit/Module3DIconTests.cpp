#include <gtest/gtest.h>

#include "EditorParameterProbes.h"
#include "EditorTestSupport.h"
#include "editor/Module3DIcon.h"
#include "engine/ModuleType.h"

using namespace editortest;

namespace
{
    const juce::Colour base (0xff3f6bd2);
    const juce::uint32 dark = base.darker (0.45f).getARGB(), light = base.brighter (0.45f).getARGB();

    struct Icon
    {
        Icon (int type, int frame, float a = 0.5f, float b = 0.5f, int size = 76)
        {
            icon.setSize (size, size);
            icon.moduleType = type;
            icon.colour = base;
            icon.frame = frame;
            icon.levelA = a;
            icon.levelB = b;
        }

        juce::Image paint() { return paintComponent (icon); }

        Module3DIcon icon;
    };

    // The colour of block (c, r) of a 76 x 76 icon: 5-pixel blocks from the origin (38, 38).
    juce::uint32 blockAt (const juce::Image& image, int c, int r)
    {
        const juce::Rectangle<int> block (38 + c * 5, 38 + r * 5, 5, 5);
        const auto argb = argbAt (image, block.getX(), block.getY());
        return filledWith (image, block, argb) ? argb : 0x12345678;  // a block is always one colour
    }
}

TEST (Module3DIcon, invalidTypesDrawNothing)
{
    for (int type : { 0, -1, 17, 1000 })
        EXPECT_TRUE (isBlank (Icon (type, 3).paint())) << type;
}

TEST (Module3DIcon, sameStateDrawsTheSamePictureAndFramesAnimateIt)
{
    for (int type = ModuleType::drive; type < ModuleType::count; ++type)
    {
        Icon one (type, 9, 0.7f, 0.3f), two (type, 9, 0.7f, 0.3f);
        const auto picture = one.paint();
        EXPECT_FALSE (isBlank (picture)) << type;
        EXPECT_TRUE (samePixels (picture, two.paint())) << type;

        bool changes = false;
        for (int f = 10; f < 22 && ! changes; ++f)
        {
            two.icon.frame = f;
            changes = ! samePixels (picture, two.paint());
        }
        EXPECT_TRUE (changes) << "type " << type << " never animates";

        two.icon.frame = 9;
        EXPECT_TRUE (samePixels (picture, two.paint())) << "type " << type << " is a pure function of the frame";
    }
}

TEST (Module3DIcon, blocksScaleWithTheSmallerSideAndCentreOnTheComponent)
{
    // The hourglass covers blocks -3 to 3 both ways.
    EXPECT_EQ (litBounds (Icon (ModuleType::delay, 0).paint()), juce::Rectangle<int> (23, 23, 35, 35));
    EXPECT_EQ (litBounds (Icon (ModuleType::delay, 0, 0.5f, 0.5f, 59).paint()),
               juce::Rectangle<int> (29 - 9, 29 - 9, 21, 21)) << "under 60 pixels the block is 3";

    Icon wide (ModuleType::delay, 0);
    wide.icon.setSize (120, 45);  // 45 / 15 = 3, origin (60, 22)
    EXPECT_EQ (litBounds (wide.paint()), juce::Rectangle<int> (51, 13, 21, 21));

    // A 13-block picture in a 30-pixel icon reaches past both edges and is clipped.
    EXPECT_EQ (litBounds (Icon (ModuleType::tape, 0, 0.5f, 0.5f, 30).paint()).getX(), 0);
}

TEST (Module3DIcon, driveFlameGrowsWithTheAmount)
{
    // Row i of the flame is block row i - 5; its top block row is the first row drawn.
    EXPECT_EQ (litBounds (Icon (ModuleType::drive, 0, 0.0f).paint()).getY(), 38 + (3 - 5) * 5);
    EXPECT_EQ (litBounds (Icon (ModuleType::drive, 0, 0.5f).paint()).getY(), 38 + (1 - 5) * 5);
    EXPECT_EQ (litBounds (Icon (ModuleType::drive, 0, 1.0f).paint()).getY(), 38 + (0 - 5) * 5);

    // At frame 0 the tip (row 0) sways by round(sin(0) * 2) = 0: its single yellow block sits at column 0.
    const auto full = Icon (ModuleType::drive, 0, 1.0f).paint();
    EXPECT_EQ (blockAt (full, 0, -5), 0xfffce260u);
    EXPECT_EQ (blockAt (full, -1, -5), 0u);
}

TEST (Module3DIcon, framesMoveTheTapeSpokesAndTheDelayGrain)
{
    const juce::uint32 hub = 0xff3a2c1e;

    // Spoke right, down, left, up: a quarter turn per frame on both reels.
    const std::pair<int, int> spoke[] { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    for (int f = 0; f < 8; ++f)
    {
        const auto image = Icon (ModuleType::tape, f).paint();
        for (int reel : { -3, 3 })
        {
            EXPECT_EQ (blockAt (image, reel, -1), hub);
            EXPECT_EQ (blockAt (image, reel + spoke[f % 4].first, spoke[f % 4].second - 1), hub) << f;
        }
    }

    for (int f = 0; f < 5; ++f)
        EXPECT_EQ (blockAt (Icon (ModuleType::delay, f).paint(), 0, f - 2), light) << f;
}

TEST (Module3DIcon, reverbRingsTakeTheHighlightInTurn)
{
    const auto image = Icon (ModuleType::reverb, 4).paint();  // 4 mod 3 = 1: the middle ring is lit
    EXPECT_EQ (blockAt (image, 3, 0), base.getARGB());
    EXPECT_EQ (blockAt (image, 5, 0), light);
    EXPECT_EQ (blockAt (image, -7, 0), base.getARGB());
    EXPECT_EQ (blockAt (image, 0, -7), base.getARGB());
    EXPECT_EQ (blockAt (image, 2, 3), light);
    EXPECT_EQ (blockAt (image, 0, 0), light);
}

TEST (Module3DIcon, halvesRoundAwayFromZero)
{
    // Phaser, A = 1, frame 0, column 0: n = (0.5 * sin 0 + 0.5) * 5 = 2.5, which rounds to 3.
    const auto phaser = Icon (ModuleType::phaser, 0, 1.0f).paint();
    EXPECT_EQ (blockAt (phaser, 0, 0), light);
    EXPECT_EQ (blockAt (phaser, 0, 1), base.getARGB());
    EXPECT_EQ (blockAt (phaser, 0, -1), 0u);

    // Exciter, A = 0.25: the disc radius is round(0.5) + 2 = 3, so (3, 1) belongs to the dark disc; the core
    // radius round(0.75) = 1 lights the centre cross; the rays are two long (dark, then a light tip).
    const auto exciter = Icon (ModuleType::exciter, 0, 0.25f).paint();
    EXPECT_EQ (blockAt (exciter, 3, 1), dark);
    EXPECT_EQ (blockAt (exciter, 1, 0), light);
    EXPECT_EQ (blockAt (exciter, 1, 1), dark);
    EXPECT_EQ (blockAt (exciter, 4, 0), dark);
    EXPECT_EQ (blockAt (exciter, 5, 0), light);
    EXPECT_EQ (blockAt (exciter, 6, 0), 0u);
    EXPECT_EQ (blockAt (exciter, -5, -5), light);
}

TEST (Module3DIcon, timerAdvancesTheClockWithTheAmount)
{
    Module3DIcon drive, reverb;
    drive.moduleType = ModuleType::drive;
    reverb.moduleType = ModuleType::reverb;

    for (int i = 0; i < 100; ++i)
    {
        drive.timerCallback();
        reverb.timerCallback();
    }

    // Step 0.5 * 0.55 + 0.05 = 0.325 per tick; the Reverb clock runs at 9 % of that.
    EXPECT_NEAR (drive.phase, 32.5f, 1.0e-3f);
    EXPECT_EQ (drive.frame, 32);
    EXPECT_NEAR (reverb.phase, 2.925f, 1.0e-4f);
    EXPECT_EQ (reverb.frame, 2);

    drive.levelA = 0.0f;
    drive.phase = 0.0f;
    drive.timerCallback();
    EXPECT_FLOAT_EQ (drive.phase, 0.05f);
}

TEST (Module3DIcon, aTickRepaintsOnlyWhenThePictureChanges)
{
    Module3DIcon icon;
    icon.setSize (76, 76);
    icon.moduleType = ModuleType::reverb;
    auto& counter = RepaintCounter::attachTo (icon);

    icon.timerCallback();
    EXPECT_EQ (counter.repaints, 1) << "the type the column wrote shows at the next tick";

    // Each of the column's writes shows at the next tick; ticks that change nothing repaint nothing. At
    // amount 0 the Reverb clock moves 0.0045 a tick, so the frame stays 0 meanwhile.
    const std::function<void()> writes[] = { [&] { icon.levelA = 0.0f; },
                                             [&] { icon.levelB = 0.9f; },
                                             [&] { icon.colour = juce::Colour (0xff5bc873); } };
    for (const auto& write : writes)
    {
        const int before = counter.repaints;
        write();
        icon.timerCallback();
        EXPECT_EQ (counter.repaints, before + 1);

        for (int tick = 0; tick < 10; ++tick)
            icon.timerCallback();
        EXPECT_EQ (counter.repaints, before + 1);
    }

    ASSERT_EQ (icon.frame, 0);

    // At full amount the frame moves every few ticks: one repaint per new frame.
    icon.levelA = 1.0f;
    icon.timerCallback();
    int expected = counter.repaints;
    for (int tick = 0, frame = icon.frame; tick < 200; ++tick, frame = icon.frame)
    {
        icon.timerCallback();
        expected += icon.frame != frame ? 1 : 0;
    }

    EXPECT_EQ (icon.frame, 11);    // 201 steps of 0.054 after 0.178
    EXPECT_EQ (counter.repaints, expected);
}

TEST (Module3DIcon, clockRestartsAfterOneMillion)
{
    Module3DIcon icon;
    icon.moduleType = ModuleType::drive;
    icon.levelA = 1.0f;
    icon.phase = 999999.8f;
    icon.timerCallback();
    EXPECT_EQ (icon.phase, 0.0f);
    EXPECT_EQ (icon.frame, 0);

    icon.timerCallback();
    EXPECT_FLOAT_EQ (icon.phase, 0.6f);
}
