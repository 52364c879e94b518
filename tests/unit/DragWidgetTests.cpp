/*
 * Checks how the controls inside a module column decide between their own action and starting a
 * drag of the whole column, and how the toggle, the remove button and the drag image are painted.
 * The fixture places a knob, a button and a combo box in a plain component and counts knob drag
 * ends, clicks and popups. Tests feed mouse events to one control and then read its flags, its
 * value and these counters. The flags last for one press: a release clears them, so the next press
 * decides afresh.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "editor/DragWidgets.h"

using namespace editortest;

namespace
{
    struct CountingCombo : public DragCombo
    {
        // Replaces the real popup, so a test can count openings without a menu appearing on
        // screen.
        void showPopup() override { ++popups; }
        int popups = 0;
    };

    // A stand-in column holding one of each drag-aware control. Without a drag container above it a started
    // column drag does nothing (tests/gui runs live drags), so these tests watch the controls' own decisions.
    struct DragWidgetTest : public ::testing::Test
    {
        DragWidgetTest()
        {
            column.setSize (181, 418);
            for (auto* c : std::initializer_list<juce::Component*> { &knob, &button, &combo })
                column.addAndMakeVisible (c);

            // In this style vertical movement changes the value, 250 pixels covering the whole
            // range; sideways movement is therefore free to mean a column drag.
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            knob.setRange (0.0, 1.0);
            knob.setValue (0.5, juce::dontSendNotification);
            knob.setBounds (61, 261, 58, 58);
            // Counts the ends of the knob's change gesture, which must come exactly once per press
            // whether the press turns the knob or becomes a column drag.
            knob.onDragEnd = [this] { ++knobDragEnds; };

            button.setBounds (157, 6, 18, 16);
            button.onClick = [this] { ++clicks; };
            combo.setBounds (36, 356, 108, 22);
        }

        juce::Component column;
        DragKnob knob;
        DragButton button;
        CountingCombo combo;
        int clicks = 0, knobDragEnds = 0;
    };

    // The middle of the 58 x 58 knob. Offsets are measured from here, and negative y is upward,
    // which raises the value.
    const juce::Point<float> press { 29.0f, 29.0f };

    juce::Point<float> offset (float dx, float dy) { return press + juce::Point<float> (dx, dy); }
}

TEST_F (DragWidgetTest, verticalDragTurnsTheKnob)
{
    // 25 pixels up adds 25 / 250 = 0.1 to the starting 0.5. At (2, -25) the vertical axis wins, so
    // the knob keeps turning.
    pressDragRelease (knob, press, { offset (0, -3), offset (2, -25) });
    EXPECT_NEAR (knob.getValue(), 0.5 + 25.0 / 250.0, 1.0e-9);
    EXPECT_FALSE (knob.axisDecided) << "flags are cleared after the release";
    EXPECT_EQ (knobDragEnds, 1);
}

TEST_F (DragWidgetTest, sidewaysDragBecomesAColumnDragAndTheKnobStopsFollowing)
{
    knob.mouseDown (mouseEvent (knob, press, press));
    knob.mouseDrag (mouseEvent (knob, press, offset (3, -2)));
    EXPECT_FALSE (knob.axisDecided);
    // Until the axis is decided the knob already follows the pointer: 2 pixels up adds 0.008.
    EXPECT_NEAR (knob.getValue(), 0.5 + 2.0 / 250.0, 1.0e-9) << "below 6 pixels the knob turns";

    // Sideways movement reaches 6 and exceeds the 3 pixels upward, so the press now belongs to the
    // column.
    knob.mouseDrag (mouseEvent (knob, press, offset (6, -3)));
    EXPECT_TRUE (knob.axisDecided);
    EXPECT_TRUE (knob.draggingColumn);
    EXPECT_EQ (knobDragEnds, 1) << "the knob's change gesture ends when it lets go";

    const double valueAtDecision = knob.getValue();
    // 60 pixels up would bring the knob to 0.74 if it were still following.
    knob.mouseDrag (mouseEvent (knob, press, offset (10, -60)));
    EXPECT_EQ (knob.getValue(), valueAtDecision);

    // The knob's gesture already ended at the decision, so the release must clear the flags
    // without ending it a second time.
    knob.mouseUp (mouseEvent (knob, press, offset (10, -60)));
    EXPECT_EQ (knob.getValue(), valueAtDecision);
    EXPECT_FALSE (knob.axisDecided || knob.draggingColumn);
    EXPECT_EQ (knobDragEnds, 1);
}

TEST_F (DragWidgetTest, knobAxisIsDecidedAtSixRoundedPixels)
{
    struct Case { float dx, dy; bool decided, column; };
    // The larger axis must reach 6 after rounding, and a column drag needs strictly more sideways
    // than vertical movement.
    const Case cases[] {
        { 5.4f, 0.0f, false, false },    // rounds to 5
        { 5.6f, 0.0f, true, true },      // rounds to 6
        { -6.0f, 1.0f, true, true },     // leftward too
        { 6.0f, -6.0f, true, false },    // a tie stays a knob turn
        { 4.0f, 7.0f, true, false },
        { 5.0f, 5.0f, false, false },    // diagonal distance 7, but neither axis reaches 6
    };

    for (const auto& c : cases)
    {
        knob.mouseDown (mouseEvent (knob, press, press));
        knob.mouseDrag (mouseEvent (knob, press, offset (c.dx, c.dy)));
        EXPECT_EQ (knob.axisDecided, c.decided) << c.dx << ", " << c.dy;
        EXPECT_EQ (knob.draggingColumn, c.column) << c.dx << ", " << c.dy;
        // The release clears both flags, so each case starts undecided. The knob's value drifts
        // from case to case, which does not matter because only the flags are checked.
        knob.mouseUp (mouseEvent (knob, press, offset (c.dx, c.dy)));
    }
}

TEST_F (DragWidgetTest, removeButtonClicksUnlessThePressBecameADrag)
{
    const juce::Point<float> centre { 9.0f, 8.0f };

    pressDragRelease (button, centre, {});
    EXPECT_EQ (clicks, 1);

    button.mouseDown (mouseEvent (button, centre, centre));
    // The button goes by straight-line distance, unlike the knob: 5.4 rounds to 5 and stays a
    // click, while (4, 4) is 5.66 away, rounds to 6 and counts as a drag although neither axis
    // reaches 6.
    button.mouseDrag (mouseEvent (button, centre, centre + juce::Point<float> (5.4f, 0.0f)));
    EXPECT_FALSE (button.dragStarted);
    button.mouseDrag (mouseEvent (button, centre, centre + juce::Point<float> (4.0f, 4.0f)));  // distance 5.66
    EXPECT_TRUE (button.dragStarted);
    // Released back at the centre, where a plain button would click: once set, dragStarted holds
    // until the release even if the pointer returns.
    button.mouseUp (mouseEvent (button, centre, centre));
    EXPECT_EQ (clicks, 1) << "a drag never removes the module, even released over the button";
    EXPECT_FALSE (button.dragStarted);

    pressDragRelease (button, centre, {});
    EXPECT_EQ (clicks, 2) << "the next press starts afresh";
}

TEST_F (DragWidgetTest, styleListOpensOnReleaseUnlessThePressBecameADrag)
{
    const juce::Point<float> down { 50.0f, 11.0f };

    // An ordinary ComboBox opens on mouse-down. Here opening has to wait, since the press may
    // still turn into a column drag.
    combo.mouseDown (mouseEvent (combo, down, down));
    EXPECT_EQ (combo.popups, 0) << "nothing opens on the press";
    combo.mouseUp (mouseEvent (combo, down, down));
    EXPECT_EQ (combo.popups, 1);

    pressDragRelease (combo, down, { down + juce::Point<float> (0.0f, 5.0f) });
    EXPECT_EQ (combo.popups, 2) << "five pixels is still a click";

    combo.mouseDown (mouseEvent (combo, down, down));
    // No mouseDrag comes in between, so dragStarted stays false although the pointer ends 30
    // pixels away. The release position itself does not decide.
    combo.mouseUp (mouseEvent (combo, down, down + juce::Point<float> (0.0f, 30.0f)));
    EXPECT_EQ (combo.popups, 3) << "released outside the box, it still opens";

    combo.mouseDown (mouseEvent (combo, down, down));
    combo.mouseDrag (mouseEvent (combo, down, down + juce::Point<float> (-6.0f, 0.0f)));
    EXPECT_TRUE (combo.dragStarted);
    // Back at the starting point, but the earlier 6-pixel move already made this press a drag, so
    // the popup count stays at 3.
    combo.mouseUp (mouseEvent (combo, down, down));
    EXPECT_EQ (combo.popups, 3);
    EXPECT_FALSE (combo.dragStarted);
}

TEST_F (DragWidgetTest, removeButtonFaceIsABevelBoxWithAPixelCross)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffc7bfb1));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff463c32));
    // Text is set on purpose, so the pixel check between the strokes can show that the face leaves
    // it out.
    button.setButtonText ("X");

    const auto image = paintComponent (button);
    // Top-left corners of 2 x 2 blocks. Together the strokes span x 5 .. 12 and y 5 .. 10, centred
    // in the 18 x 16 button.
    const int falling[6][2] { { 5, 5 }, { 6, 5 }, { 7, 6 }, { 8, 7 }, { 9, 8 }, { 11, 9 } };
    const int rising[6][2] { { 11, 5 }, { 10, 5 }, { 9, 6 }, { 8, 7 }, { 7, 8 }, { 5, 9 } };

    for (const auto* stroke : { falling, rising })
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE (filledWith (image, { stroke[k][0], stroke[k][1], 2, 2 }, 0xff463c32)) << k;

    EXPECT_EQ (argbAt (image, 10, 10), 0xffc7bfb1u) << "face between the strokes; no text drawn";
    EXPECT_EQ (argbAt (image, 0, 0), 0xff463c32u);

    // Too small for a cross: only the box.
    button.setSize (10, 16);
    const auto small = paintComponent (button);
    // Both pixels hold bevel tones derived from the button colour, one lighter and one darker,
    // rather than the colour of the cross.
    EXPECT_EQ (argbAt (small, 3, 7), juce::Colour (0xffc7bfb1).brighter (0.18f).getARGB());
    EXPECT_EQ (argbAt (small, 5, 7), juce::Colour (0xffc7bfb1).darker (0.22f).getARGB());
}

TEST (MuteToggle, leverIsUpAndLitWhileActiveAndDownAndGreyWhileMuted)
{
    MuteToggle toggle;
    toggle.setSize (15, 16);
    toggle.litColour = juce::Colour (0xffd6454f);

    // The toggle state means muted, so the initial off state is the active one. Two 7 x 5 halves
    // are checked, rows 3 .. 7 and rows 8 .. 12, and the lever is the half that stands out from
    // the dark slot.
    const auto active = paintComponent (toggle);
    EXPECT_TRUE (filledWith (active, { 4, 3, 7, 5 }, 0xffd6454f));
    EXPECT_TRUE (filledWith (active, { 4, 8, 7, 5 }, 0xff5b5348));
    EXPECT_EQ (argbAt (active, 0, 0), 0xff463c32u);

    toggle.setToggleState (true, juce::dontSendNotification);
    const auto muted = paintComponent (toggle);
    EXPECT_TRUE (filledWith (muted, { 4, 3, 7, 5 }, 0xff5b5348));
    // The lowered lever has its own grey and ignores litColour, which was set above.
    EXPECT_TRUE (filledWith (muted, { 4, 8, 7, 5 }, 0xff8a8378));
}

TEST (ModuleDrag, dragImageFramesTheColumnOverAShadow)
{
    struct Face : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff22a0a0)); }
    } face;
    // The image adds 8 to the width and 10 to the height, making 28 x 40. The column sits at the
    // top left, and its frame covers the outer two pixels of the column instead of lying around
    // it.
    face.setSize (20, 30);

    const auto image = createModuleDragImage (face);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 28, 40));
    EXPECT_EQ (argbAt (image, 0, 0), 0xfff6d98au);
    EXPECT_EQ (argbAt (image, 1, 1), 0xfff6d98au);
    EXPECT_EQ (argbAt (image, 18, 28), 0xfff6d98au);
    EXPECT_EQ (argbAt (image, 19, 29), 0xfff6d98au);
    EXPECT_EQ (argbAt (image, 2, 2), 0xff22a0a0u);
    EXPECT_EQ (argbAt (image, 17, 27), 0xff22a0a0u);
    // The shadow is the column's rectangle moved by (6, 9), so it covers x 6 .. 25 and y 9 .. 38.
    // That makes (25, 38) its last pixel, while (26, 39) and (5, 35) stay fully transparent.
    EXPECT_EQ (argbAt (image, 22, 35), 0x55000000u) << "shadow 6 right and 9 down";
    EXPECT_EQ (argbAt (image, 25, 38), 0x55000000u);
    EXPECT_EQ (argbAt (image, 26, 39), 0u);
    EXPECT_EQ (argbAt (image, 5, 35), 0u);

    juce::Component empty;
    // A component without size still yields an image, made of the margins alone, so the caller
    // gets a drawable result rather than an empty one.
    EXPECT_EQ (createModuleDragImage (empty).getBounds(), juce::Rectangle<int> (0, 0, 8, 10));
}
