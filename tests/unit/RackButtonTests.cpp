/*
 * Checks the dice, undo and clear buttons by handing mouse events straight to their handlers and
 * comparing painted images pixel by pixel. The helpers state which pixels should show symbol or
 * face colour, and PressRule runs the shared press and release rules once for each button type.
 * The dice's timer callback is called by hand, so a test decides how many frames of a roll have
 * passed. Seeded random sources, copied by a second generator with the same seed, make its random
 * faces and shakes predictable.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "editor/RackButtons.h"

#include <vector>

using namespace editortest;

namespace
{
    constexpr juce::uint32 raised = 0xffe9dcc0, pressedFace = 0xffd0c4ab, ink = 0xff463c32;

    // A face pixel of every 32 x 32 button that no symbol, pip or bevel strip covers.
    const juce::Point<int> facePixel { 26, 6 };

    // The part of a 32 x 32 button inside its bevel, where only the face and the symbol show.
    const juce::Rectangle<int> interior { 5, 5, 22, 22 };

    const juce::Point<float> inside { 16.0f, 16.0f }, outside { 40.0f, 16.0f };

    // The colour a transparent pixel takes when these colours are painted over it in turn.
    juce::uint32 composite (std::initializer_list<juce::uint32> colours)
    {
        // Blends on a single pixel through the same kind of rendering as the buttons, so that the
        // expected translucent colours carry the renderer's own rounding.
        return argbAt (render (1, 1, [&] (juce::Graphics& g) {
                           for (auto c : colours)
                               g.fillAll (juce::Colour (c));
                       }),
                       0, 0);
    }

    // Every interior pixel is the symbol colour inside one of the shapes and the face colour elsewhere.
    ::testing::AssertionResult interiorShows (const juce::Image& image, juce::Rectangle<int> area,
                                              const std::vector<juce::Rectangle<int>>& shapes,
                                              juce::uint32 symbol, juce::uint32 face)
    {
        // The shapes count as one union, so overlaps do no harm. The check stops at the first
        // wrong pixel and reports its position in decimal and its colours in hex.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const bool inShape = std::any_of (shapes.begin(), shapes.end(),
                                                  [&] (auto r) { return r.contains (x, y); });
                const auto expected = inShape ? symbol : face;
                if (argbAt (image, x, y) != expected)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex << argbAt (image, x, y)
                           << ", expected " << expected;
            }
        return ::testing::AssertionSuccess();
    }

    template <typename Button>
    juce::uint32 faceShown (Button& button)
    {
        const auto image = paintComponent (button);
        return argbAt (image, facePixel.x, facePixel.y);
    }

    // Connects each button's action to a counter; the undo button is made available first.
    void countActions (DiceButton& b, int& count) { b.onRoll = [&count] { ++count; return 3; }; }
    void countActions (ClearButton& b, int& count) { b.onClick = [&count] { ++count; }; }
    // The overloads let PressRule pick the right callback from the button's type. An undo button
    // has to be enabled here because it ignores presses until then.
    void countActions (UndoButton& b, int& count)
    {
        b.enabled = true;
        b.onClick = [&count] { ++count; };
    }
}

//==============================================================================
template <typename Button>
struct PressRule : public ::testing::Test
{
    PressRule()
    {
        button.setSize (32, 32);
        countActions (button, actions);
    }

    Button button;
    int actions = 0;
};

using RackButtonTypes = ::testing::Types<DiceButton, UndoButton, ClearButton>;
// Each TYPED_TEST below runs once for each of the three types. The fixture's members are reached
// through this because they belong to a base class that depends on the type.
TYPED_TEST_SUITE (PressRule, RackButtonTypes);

TYPED_TEST (PressRule, pressShowsThePressedFaceAndAReleaseInsideActsOnce)
{
    auto& b = this->button;
    EXPECT_EQ (faceShown (b), raised);

    b.mouseDown (mouseEvent (b, inside, inside));
    EXPECT_TRUE (b.pressed);
    EXPECT_EQ (faceShown (b), pressedFace);
    EXPECT_EQ (this->actions, 0) << "nothing happens before the release";

    b.mouseUp (mouseEvent (b, inside, inside));
    EXPECT_FALSE (b.pressed);
    EXPECT_EQ (this->actions, 1);
}

TYPED_TEST (PressRule, releaseOutsideDoesNothingAndTheFaceComesBackUp)
{
    auto& b = this->button;
    // The press starts inside and is let go at the last point of the list, x = 40 on a button 32
    // wide. An empty list, as used further down, is a plain click.
    pressDragRelease (b, inside, { juce::Point<float> (20.0f, 16.0f), outside });
    EXPECT_FALSE (b.pressed);
    EXPECT_EQ (this->actions, 0);

    // The edge is exclusive: a release on x = width is outside.
    pressDragRelease (b, inside, { juce::Point<float> (32.0f, 31.0f) });
    EXPECT_EQ (this->actions, 0);
    EXPECT_EQ (faceShown (b), raised);

    pressDragRelease (b, inside, { juce::Point<float> (31.0f, 31.0f) });
    // The count is a running total: the two releases outside added nothing, so this one brings it
    // to 1.
    EXPECT_EQ (this->actions, 1) << "the last pixel is inside";
}

//==============================================================================
TEST (DiceButton, rollActsAtOnceThenShowsThirteenRandomFacesAndSettlesOnTheRolledCount)
{
    DiceButton dice;
    dice.setSize (32, 32);
    dice.onRoll = [] { return 4; };

    pressDragRelease (dice, inside, {});
    // The roll's result is fixed on the release, before the first tick; the animation just delays
    // showing it.
    EXPECT_EQ (dice.targetFace, 4);
    EXPECT_TRUE (dice.isTimerRunning());
    EXPECT_EQ (dice.getTimerInterval(), 33);

    // These are the rollFrames - 1 ticks that show passing faces. They may be any face from 1 to
    // 6, so just the range is checked; the tick after the loop stops the timer and shows the
    // target.
    for (int tick = 1; tick < DiceButton::rollFrames; ++tick)
    {
        dice.timerCallback();
        ASSERT_TRUE (dice.isTimerRunning()) << tick;
        ASSERT_GE (dice.face, 1);
        ASSERT_LE (dice.face, 6);
    }

    dice.timerCallback();
    EXPECT_FALSE (dice.isTimerRunning());
    EXPECT_EQ (dice.face, 4);
    EXPECT_EQ (dice.framesLeft, 0);

    const auto image = paintComponent (dice);
    EXPECT_TRUE (interiorShows (image, interior, { { 6, 6, 4, 4 }, { 22, 6, 4, 4 }, { 6, 22, 4, 4 }, { 22, 22, 4, 4 } },
                                ink, raised));
}

TEST (DiceButton, releaseDuringARollRollsAgainAndRestartsTheAnimation)
{
    DiceButton dice;
    dice.setSize (32, 32);
    int rolls = 0;
    // Returns 2 for the first roll and 3 for the second, so the final face tells which roll the
    // animation settled on.
    dice.onRoll = [&rolls] { return ++rolls + 1; };

    pressDragRelease (dice, inside, {});
    for (int tick = 0; tick < 10; ++tick)
        dice.timerCallback();

    pressDragRelease (dice, inside, {});
    EXPECT_EQ (rolls, 2);
    // The ten ticks already spent don't count towards the new roll, which needs the full number of
    // frames again.
    EXPECT_EQ (dice.framesLeft, DiceButton::rollFrames);

    for (int tick = 0; tick < DiceButton::rollFrames; ++tick)
        dice.timerCallback();
    EXPECT_EQ (dice.face, 3);
    EXPECT_FALSE (dice.isTimerRunning());
}

TEST (DiceButton, rollResultsAreClampedToAFace)
{
    // Results below 1 land on 1 and results above 6 land on 6, so -3 shows one pip and 99 shows
    // six.
    for (auto [rolled, landed] : { std::pair { -3, 1 }, { 0, 1 }, { 1, 1 }, { 6, 6 }, { 7, 6 }, { 99, 6 } })
    {
        DiceButton dice;
        dice.setSize (32, 32);
        dice.onRoll = [r = rolled] { return r; };
        pressDragRelease (dice, inside, {});
        EXPECT_EQ (dice.targetFace, landed) << rolled;
    }
}

TEST (DiceButton, withoutAHandlerItLandsOnAFaceFromItsRandomSource)
{
    for (juce::int64 seed : { 1, 2, 3, 4, 5, 6, 7, 8 })
    {
        // Both generators start from the same seed, so they agree only if the landing face is the
        // first number the dice draws. Another draw before it would shift the sequence.
        juce::Random source (seed), expected (seed);
        DiceButton dice (source);
        dice.setSize (32, 32);
        pressDragRelease (dice, inside, {});
        EXPECT_EQ (dice.targetFace, expected.nextInt (6) + 1) << seed;
    }
}

TEST (DiceButton, shakesByAFreshJitterAtEveryRepaintWhileRolling)
{
    juce::Random source (11), expected (11);
    DiceButton dice (source);
    dice.setSize (32, 32);
    // With a handler set, the roll takes its face from there and leaves the random source to the
    // shakes.
    dice.onRoll = [] { return 2; };

    // Painted with a 4-pixel margin so that a shake in any direction stays in the picture.
    auto drawnBox = [&dice]
    {
        return litBounds (render (40, 40, [&dice] (juce::Graphics& g) {
            g.setOrigin (4, 4);
            dice.paint (g);
        }));
    };

    // The idle paint must not draw from the source either, or the offsets predicted below would be
    // out of step.
    EXPECT_EQ (drawnBox(), juce::Rectangle<int> (4, 4, 32, 32)) << "still while idle";

    pressDragRelease (dice, inside, {});
    bool moved = false;
    for (int repaint = 0; repaint < 6; ++repaint)
    {
        // The vertical offset is drawn before the horizontal one, and swapping them would break
        // the match. The range's end is exclusive, so the offsets run from -2 to 2 and stay within
        // the margin.
        const int dy = expected.nextInt (juce::Range<int> (-2, 3));
        const int dx = expected.nextInt (juce::Range<int> (-2, 3));
        EXPECT_EQ (drawnBox(), juce::Rectangle<int> (4 + dx, 4 + dy, 32, 32)) << repaint;
        moved = moved || dx != 0 || dy != 0;
    }
    EXPECT_TRUE (moved);
}

TEST (DiceButton, facesShowTheirPipsOnTheThreeByThreeGrid)
{
    const auto pip = [] (int column, int row) { return juce::Rectangle<int> (6 + 8 * column, 6 + 8 * row, 4, 4); };
    // The index is the face, and the pips start at 6, 14 or 22 in each direction. Faces 0 and 7
    // lie outside the dice and show no pips.
    const std::vector<std::vector<juce::Rectangle<int>>> pips = {
        {},
        { pip (1, 1) },
        { pip (0, 0), pip (2, 2) },
        { pip (0, 0), pip (1, 1), pip (2, 2) },
        { pip (0, 0), pip (2, 0), pip (0, 2), pip (2, 2) },
        { pip (0, 0), pip (2, 0), pip (1, 1), pip (0, 2), pip (2, 2) },
        { pip (0, 0), pip (2, 0), pip (0, 1), pip (2, 1), pip (0, 2), pip (2, 2) },
        {},
    };

    DiceButton dice;
    dice.setSize (32, 32);
    for (int face = 0; face <= 7; ++face)
    {
        dice.face = face;
        EXPECT_TRUE (interiorShows (paintComponent (dice), interior, pips[(size_t) face], ink, raised)) << face;
    }
}

TEST (DiceButton, pipSizeIsASeventhOfTheWidthButNeverBelowThree)
{
    struct Case { int size, pipSize, centrePipCorner; };
    // 32 / 7 rounds down to 4, 27 / 7 to 3 and 42 / 7 is 6, while 20 / 7 would give 2 and is
    // raised to 3. The corner is half the size less half the pip, both rounded down: for 20 that
    // is 10 - 1 = 9.
    for (auto c : { Case { 32, 4, 14 }, Case { 27, 3, 12 }, Case { 20, 3, 9 }, Case { 42, 6, 18 } })
    {
        DiceButton dice;
        dice.setSize (c.size, c.size);
        dice.face = 1;
        const auto pip = juce::Rectangle<int> (c.centrePipCorner, c.centrePipCorner, c.pipSize, c.pipSize);
        // The area is one pixel wider than the pip on each side, so a pip that is too large fails
        // as well as one that is too small.
        EXPECT_TRUE (interiorShows (paintComponent (dice), pip.expanded (1), { pip }, ink, raised)) << c.size;
    }
}

//==============================================================================
TEST (UndoButton, whileUnavailableItIgnoresPressesCompletely)
{
    UndoButton undo;
    undo.setSize (32, 32);
    int clicks = 0;
    undo.onClick = [&clicks] { ++clicks; };

    const auto before = paintComponent (undo);
    undo.mouseDown (mouseEvent (undo, inside, inside));
    EXPECT_FALSE (undo.pressed);
    EXPECT_TRUE (samePixels (paintComponent (undo), before)) << "no pressed look";
    undo.mouseUp (mouseEvent (undo, inside, inside));
    EXPECT_EQ (clicks, 0);

    // A press made while unavailable does not complete once an undo becomes available.
    undo.mouseDown (mouseEvent (undo, inside, inside));
    // The earlier press left no trace in the button, so enabling it in between gives the release
    // nothing to complete.
    undo.enabled = true;
    undo.mouseUp (mouseEvent (undo, inside, inside));
    EXPECT_EQ (clicks, 0);
}

TEST (UndoButton, faceAndArrowAreTranslucentWhileUnavailableAndOpaqueWhenAvailable)
{
    // On 32 x 32: tip at x 7, head widening to x 14 (y 9 to 23), shaft x 14 to 26, y 14 to 17.
    std::vector<juce::Rectangle<int>> arrow;
    // Column i of the head is 2 * i + 1 pixels tall and centred on y = 16: the tip is one pixel at
    // x 7, and column 7 covers y 9 to 23 at x 14.
    for (int i = 0; i < 8; ++i)
        arrow.push_back ({ 7 + i, 16 - i, 1, 2 * i + 1 });
    arrow.push_back ({ 14, 14, 13, 4 });

    // 0x8c is an alpha of about 55 percent for the face and 0x59 about 35 percent for the arrow on
    // top of it.
    const auto translucentFace = composite ({ 0x8ce9dcc0 });
    const auto translucentArrow = composite ({ 0x8ce9dcc0, 0x59463c32 });

    UndoButton undo;
    undo.setSize (32, 32);
    auto image = paintComponent (undo);
    EXPECT_EQ (argbAt (image, facePixel.x, facePixel.y), translucentFace);
    EXPECT_EQ (argbAt (image, 7, 16), translucentArrow) << "the tip";
    EXPECT_EQ (argbAt (image, 20, 15), translucentArrow) << "the shaft";
    EXPECT_EQ (argbAt (image, 14, 15), composite ({ 0x8ce9dcc0, 0x59463c32, 0x59463c32 }))
        << "where the head's base and the shaft overlap, the symbol is painted twice";
    EXPECT_TRUE (filledWith (image, { 0, 0, 32, 1 }, ink)) << "the outline stays opaque";

    undo.enabled = true;
    image = paintComponent (undo);
    // With opaque ink the double painting at x 14 no longer shows, so one symbol colour fits the
    // whole arrow.
    EXPECT_TRUE (interiorShows (image, interior, arrow, ink, raised));

    undo.mouseDown (mouseEvent (undo, inside, inside));
    EXPECT_TRUE (interiorShows (paintComponent (undo), interior, arrow, ink, pressedFace));
}

TEST (ClearButton, drawsATrashCan)
{
    // On 32 x 32: centre x 16, lid top t = 9, wall length L = 13.
    const std::vector<juce::Rectangle<int>> trash = {
        { 12, 6, 8, 2 }, { 6, 9, 20, 3 }, { 8, 14, 2, 13 }, { 22, 14, 2, 13 },
        { 8, 25, 16, 2 }, { 12, 16, 2, 7 }, { 18, 16, 2, 7 },
    };

    ClearButton clear;
    clear.setSize (32, 32);
    EXPECT_TRUE (interiorShows (paintComponent (clear), interior, trash, ink, raised));
}
