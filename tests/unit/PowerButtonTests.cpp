/*
 * Drives the power button by calling its mouse handlers directly, and checks both the gestures it
 * sends to a real processor's bypass parameter and the exact pixels it paints. The fixture builds
 * the processor first and then a 36 by 50 button on its parameter tree; tests change the value
 * from either side and read back the button's flags, the parameter or an off-screen image. The
 * last three tests use no fixture and cover a button without its parameter, the rainbow palette
 * and the strip of squares painted from it.
 */
#include <gtest/gtest.h>

#include "EditorParameterProbes.h"
#include "EditorTestSupport.h"
#include "ProcessorFixture.h"
#include "editor/PowerButton.h"

using namespace editortest;
using Kind = ParameterEventLog::Kind;

namespace
{
    constexpr juce::uint32 mark = 0xfff4f1ea, activeRocker = 0xffd21f26, bypassedRocker = 0xff5a2a2b;

    // Gets the expected colour of a faint mark by letting JUCE blend the translucent mark over the
    // rocker in a one-pixel image, so the rounding matches the painted button. Alpha 0x66 is 102
    // of 255, which is 40 percent mark and 60 percent rocker.
    juce::uint32 faintMarkOver (juce::uint32 rocker)
    {
        return argbAt (render (1, 1, [&] (juce::Graphics& g)
                               {
                                   g.fillAll (juce::Colour (rocker));
                                   g.setColour (juce::Colour (0x66f4f1ea));
                                   g.fillRect (0, 0, 1, 1);
                               }),
                       0, 0);
    }

    struct PowerButtonTest : public ::testing::Test
    {
        PowerButtonTest() { button->setSize (36, 50); }

        juce::Image paintButton()
        {
            return render (36, 50, [&] (juce::Graphics& g) { button->paint (g); });
        }

        // Presses at the centre and releases at the given point, so a test varies the release
        // alone. The second event carries the press position as well.
        void click (juce::Point<float> releaseAt)
        {
            const juce::Point<float> down { 18.0f, 25.0f };
            button->mouseDown (mouseEvent (*button, down, down));
            button->mouseUp (mouseEvent (*button, down, releaseAt));
        }

        float bypass() { return processor.apvts.getParameter ("bypass")->getValue(); }

        // Declared before the button, because the button is built on this processor's parameter
        // tree and must be destroyed first.
        VelmoraFxAudioProcessor processor;
        std::unique_ptr<PowerButton> button = std::make_unique<PowerButton> (processor.apvts);
    };
}

TEST_F (PowerButtonTest, EachClickTogglesBypassAsOneCompleteGesture)
{
    ParameterEventLog log (processor.apvts, { "bypass" });

    click ({ 18.0f, 25.0f });
    EXPECT_EQ (bypass(), 1.0f);
    EXPECT_TRUE (button->bypassed);
    EXPECT_FALSE (button->pressed);

    click ({ 30.0f, 40.0f });
    EXPECT_EQ (bypass(), 0.0f);
    EXPECT_FALSE (button->bypassed);

    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ (log.events.size(), 6u);
    const Kind expected[] = { Kind::begin, Kind::value, Kind::end, Kind::begin, Kind::value, Kind::end };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (log.events[i].kind, expected[i]) << i;
    EXPECT_EQ (log.events[1].value, 1.0f);
    EXPECT_EQ (log.events[4].value, 0.0f);
}

TEST_F (PowerButtonTest, AReleaseOutsideOrWithoutAPressChangesNothing)
{
    ParameterEventLog log (processor.apvts, { "bypass" });

    // The release point counts in whole pixels: 35.6 is pixel 36, outside; 35.4 is pixel 35, inside.
    for (auto p : { juce::Point<float> (-1.0f, 10.0f), { 36.0f, 10.0f }, { 35.6f, 10.0f }, { 10.0f, -1.0f },
                    { 10.0f, 50.0f }, { 100.0f, 100.0f } })
    {
        click (p);
        EXPECT_FALSE (button->pressed);
    }

    // No press came before this release, so it must be ignored although the point is inside.
    button->mouseUp (mouseEvent (*button, { 18.0f, 25.0f }, { 18.0f, 25.0f }));
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (bypass(), 0.0f);

    // The log is empty up to here; this toggle shows that the earlier releases failed because of
    // their position. 49.4 counts as row 49, the last of 50.
    click ({ 35.4f, 49.4f });
    EXPECT_EQ (bypass(), 1.0f) << "the last pixel is inside";
}

TEST_F (PowerButtonTest, RockerColoursFollowStateAndPress)
{
    // Rocker, highlight (top and left) and shadow (bottom two rows) for each state.
    const struct { bool bypassed, pressed; juce::uint32 rocker, highlight, shadow; } cases[] = {
        { false, false, 0xffd21f26, 0xffe1696e, 0xff96161b },
        { false, true, 0xffb61a21, 0xffce666b, 0xff821217 },
        { true, false, 0xff5a2a2b, 0xff7b5455, 0xff401e1e },
        { true, true, 0xff4e2425, 0xff714f50, 0xff37191a },
    };

    for (const auto& c : cases)
    {
        testsupport::setNormalised (processor, "bypass", c.bypassed ? 1.0f : 0.0f);
        if (c.pressed)
            button->mouseDown (mouseEvent (*button, { 18.0f, 25.0f }, { 18.0f, 25.0f }));

        const auto image = paintButton();
        // This point lies right of the "O", which ends at column 26, and left of the strip at
        // column 30 tested below, so no mark or highlight touches it.
        EXPECT_EQ (argbAt (image, 28, 22), c.rocker);
        EXPECT_TRUE (filledWith (image, { 4, 4, 28, 2 }, c.highlight));
        EXPECT_TRUE (filledWith (image, { 4, 4, 2, 40 }, c.highlight));
        EXPECT_TRUE (filledWith (image, { 4, 44, 28, 2 }, c.shadow));
        EXPECT_TRUE (filledWith (image, { 30, 6, 2, 38 }, c.rocker)) << "no shadow down the right side";

        // Released outside: the state stays, the plain colour returns.
        button->mouseUp (mouseEvent (*button, { 18.0f, 25.0f }, { -5.0f, -5.0f }));
        EXPECT_EQ (argbAt (paintButton(), 28, 22), c.bypassed ? bypassedRocker : activeRocker);
    }
}

TEST_F (PowerButtonTest, HousingRimAndMarksAtTheLayoutSize)
{
    const auto image = paintButton();
    EXPECT_TRUE (filledWith (image, { 0, 0, 36, 2 }, 0xff3a352c));
    EXPECT_TRUE (filledWith (image, { 0, 2, 3, 48 }, 0xff17140f));
    EXPECT_TRUE (filledWith (image, { 33, 2, 3, 48 }, 0xff17140f));
    EXPECT_TRUE (filledWith (image, { 0, 47, 36, 3 }, 0xff17140f));

    // The one-pixel rim around R = (4, 4, 28, 42).
    for (auto edge : { juce::Rectangle<int> (3, 3, 30, 1), { 3, 46, 30, 1 }, { 3, 3, 1, 44 }, { 32, 3, 1, 44 } })
        EXPECT_TRUE (filledWith (image, edge, 0xff0f0d0a)) << edge.toString();

    // "I" bright while active, at (16, 9, 4, 10), with the rocker all round it.
    EXPECT_TRUE (filledWith (image, { 16, 9, 4, 10 }, mark));
    // One pixel beyond the left, right, top and bottom of the mark, which spans columns 16 to 19
    // and rows 9 to 18.
    for (auto p : { juce::Point<int> (15, 12), { 20, 12 }, { 17, 8 }, { 17, 19 } })
        EXPECT_EQ (argbAt (image, p.x, p.y), activeRocker) << p.toString();

    // "O" faint while active: ring inside the square (9, 26, 18, 18), hole (13, 30, 10, 10) in the rocker colour.
    const auto faintRing = faintMarkOver (activeRocker);
    // Middles of the four sides of the ring, which is 4 pixels thick: the left side spans columns
    // 9 to 12, before the hole starts at 13.
    for (auto p : { juce::Point<int> (11, 35), { 24, 35 }, { 17, 28 }, { 17, 41 } })
        EXPECT_EQ (argbAt (image, p.x, p.y), faintRing) << p.toString();
    // Two points in the hole, the four corners of the square, which a round ring leaves uncovered,
    // and three points just outside the square.
    for (auto p : { juce::Point<int> (17, 34), { 18, 35 }, { 9, 26 }, { 26, 26 }, { 9, 43 }, { 26, 43 },
                    { 8, 35 }, { 27, 35 }, { 17, 25 } })
        EXPECT_EQ (argbAt (image, p.x, p.y), activeRocker) << p.toString();
}

TEST_F (PowerButtonTest, HostBypassRepaintsTheBypassedLook)
{
    auto& counter = RepaintCounter::attachTo (*button);
    testsupport::setNormalised (processor, "bypass", 1.0f);
    EXPECT_TRUE (button->bypassed);
    EXPECT_GT (counter.repaints, 0);

    const auto image = paintButton();
    EXPECT_EQ (argbAt (image, 28, 22), bypassedRocker);
    EXPECT_TRUE (filledWith (image, { 16, 9, 4, 10 }, faintMarkOver (bypassedRocker))) << "\"I\" faint";
    for (auto p : { juce::Point<int> (11, 35), { 24, 35 }, { 17, 28 }, { 17, 41 } })
        EXPECT_EQ (argbAt (image, p.x, p.y), mark) << "\"O\" bright at " << p.toString();
    EXPECT_EQ (argbAt (image, 18, 35), bypassedRocker) << "the hole";
}

TEST_F (PowerButtonTest, StartsFromTheStoredValueWithItsTooltipAndCursor)
{
    testsupport::setNormalised (processor, "bypass", 1.0f);
    // The new button is built before the old one is destroyed, and it must take the value at
    // construction, as no change follows to tell it.
    button = std::make_unique<PowerButton> (processor.apvts);
    EXPECT_TRUE (button->bypassed);
    EXPECT_FALSE (button->pressed);
    EXPECT_EQ (button->getTooltip(), "Bypass - toggle the whole FX chain on (I) / off (O)");
    EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

// With no bypass parameter to attach to, the button must survive a whole press and release and
// leave both flags clear.
TEST (PowerButtonWithoutParameter, ClicksDoNothing)
{
    BareProcessor processor;
    PowerButton button (processor.apvts);
    button.setSize (36, 50);
    pressDragRelease (button, { 18.0f, 25.0f }, {});
    EXPECT_FALSE (button.bypassed);
    EXPECT_FALSE (button.pressed);
}

TEST (RainbowPalette, EightColoursInOrder)
{
    const juce::uint32 expected[] = { 0xffe5484d, 0xffe5a23a, 0xffe7d64b, 0xff5bc873,
                                      0xff3fb6c9, 0xff4f7bf0, 0xff8a5cf0, 0xffd05ce0 };
    const auto palette = getRainbowPalette();
    ASSERT_EQ (palette.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (palette[i].getARGB(), expected[i]) << i;
}

TEST (DotStrip, SquaresLeftToRightAtTheLayoutSize)
{
    const juce::uint32 highlights[] = { 0xffec7c7f, 0xffecbc72, 0xffede17e, 0xff89d79b,
                                        0xff75cad8, 0xff81a0f4, 0xffab8af4, 0xffdd8ae8 };
    DotStrip strip;
    strip.setSize (160, 17);
    const auto image = paintComponent (strip);
    const auto palette = getRainbowPalette();
    constexpr juce::uint32 frame = 0xff382a1c;

    for (int i = 0; i < 8; ++i)
    {
        // Squares are 13 wide and start 21 apart. Between neighbours lie a frame column, 6 clear
        // columns and the next frame column: square 0 ends at column 12, then come 13, 14 to 19
        // and 20, and square 1 starts at 21.
        const int x = 21 * i;
        EXPECT_TRUE (filledWith (image, { x + 2, 4, 11, 11 }, palette[i].getARGB())) << i;
        EXPECT_TRUE (filledWith (image, { x, 2, 13, 2 }, highlights[i])) << i;
        EXPECT_TRUE (filledWith (image, { x, 2, 2, 13 }, highlights[i])) << i;
        EXPECT_TRUE (filledWith (image, { x, 1, 13, 1 }, frame)) << i;
        EXPECT_TRUE (filledWith (image, { x, 15, 13, 1 }, frame)) << i;
        // Square 0 starts at column 0, so its left frame would fall outside the strip.
        if (x > 0)
        {
            EXPECT_TRUE (filledWith (image, { x - 1, 1, 1, 15 }, frame)) << i;
        }
        // The last square covers columns 147 to 159, the end of the strip, so it has no right
        // frame or gap.
        if (i < 7)
        {
            EXPECT_TRUE (filledWith (image, { x + 13, 1, 1, 15 }, frame)) << i;
            EXPECT_TRUE (filledWith (image, { x + 14, 0, 6, 17 }, 0)) << "a clear gap after square " << i;
        }
    }

    EXPECT_TRUE (filledWith (image, { 0, 0, 160, 1 }, 0));
    EXPECT_TRUE (filledWith (image, { 0, 16, 160, 1 }, 0));
    EXPECT_EQ (litBounds (image), juce::Rectangle<int> (0, 1, 160, 15));
}
