/*
 * Checks how a knob, a button and a style list tell a column drag from their own gesture. Each
 * test builds a Root, whose constructor puts one Column on the desktop, then sends a press, moves
 * and a release to a single control. Root is also the drag container, so it can record how many
 * drags began, with what description and from which component. The knob's value, the button's
 * click count and the list's popup count show whether the control's own action ran too.
 */
#include <gtest/gtest.h>

#include "gui/GuiSupport.h"

#include "editor/DragWidgets.h"
#include "WindowManagerAtoms.h"

// Live column drags need a real mouse drag in progress, so these tests put a small editor-like window on
// a display (ctest runs them under xvfb-run) and feed mouse events through its peer, as the windowing
// system would.
using namespace guitest;

namespace
{
    // Before the framework opens its display.
    const bool windowManagerAtomsDefined = defineWindowManagerAtoms();

    struct CountingCombo : public DragCombo
    {
        // Counts without calling the base class, so no menu window opens and nothing modal gets in
        // the way of the next press.
        void showPopup() override { ++popups; }
        int popups = 0;
    };

    struct Column : public juce::Component
    {
        Column()
        {
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            knob.setRange (0.0, 1.0);
            knob.setValue (0.5, juce::dontSendNotification);
            remove.onClick = [this] { ++removeClicks; };

            for (auto* c : std::initializer_list<juce::Component*> { &knob, &remove, &style })
                addAndMakeVisible (c);

            knob.setBounds (61, 261, 58, 58);
            remove.setBounds (157, 6, 18, 16);
            style.setBounds (36, 356, 108, 22);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffc4beb0)); }

        DragKnob knob;
        DragButton remove;
        CountingCombo style;
        int removeClicks = 0;
    };

    struct Root : public juce::Component, public juce::DragAndDropContainer
    {
        Root()
        {
            addAndMakeVisible (column);
            column.setBounds (20, 20, 181, 418);
            setBounds (100, 100, 240, 460);
            // sendMouse delivers through the window's peer, which exists only once the component
            // is on the desktop.
            addToDesktop (0);
            setVisible (true);
        }

        void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
        {
            ++dragsStarted;
            lastDescription = details.description.toString();
            lastSource = details.sourceComponent.get();
        }

        Column column;
        int dragsStarted = 0;
        juce::String lastDescription;
        juce::Component* lastSource = nullptr;
    };
}

TEST (ColumnDrag, sidewaysKnobDragStartsOneColumnDrag)
{
    // The flag is set during static initialisation, before main starts the framework. It is false
    // when no display could be opened, and stopping here gives the reason before Root asks for a
    // window.
    ASSERT_TRUE (windowManagerAtomsDefined) << "needs a display: run under xvfb-run -a";
    Root root;
    auto& knob = root.column.knob;
    const juce::Point<float> centre (29.0f, 29.0f);

    press (knob, centre);
    dragTo (knob, centre + juce::Point<float> (3.0f, 0.0f));
    EXPECT_FALSE (root.isDragAndDropActive());

    // The 3 pixel move above was too short to decide anything; 12 across and 2 down is long enough
    // and mostly sideways.
    dragTo (knob, centre + juce::Point<float> (12.0f, 2.0f));
    ASSERT_TRUE (root.isDragAndDropActive());
    EXPECT_EQ (root.dragsStarted, 1);
    EXPECT_EQ (root.lastDescription, moduleReorderDescription);
    EXPECT_EQ (root.lastSource, &root.column);
    EXPECT_EQ (knob.getValue(), 0.5);

    // A second start while the drag runs is ignored, from the column itself or from another control.
    startModuleDrag (&root.column);
    // Going up 30 pixels would turn the knob in an ordinary drag; the value has to stay at 0.5
    // because the press now belongs to the column.
    dragTo (knob, centre + juce::Point<float> (40.0f, -30.0f));
    EXPECT_EQ (root.getNumCurrentDrags(), 1);
    EXPECT_EQ (root.dragsStarted, 1);
    EXPECT_EQ (knob.getValue(), 0.5);

    release (knob, centre + juce::Point<float> (40.0f, -30.0f));
    EXPECT_FALSE (knob.draggingColumn);
}

TEST (ColumnDrag, verticalKnobDragTurnsTheKnobWithoutADrag)
{
    Root root;
    auto& knob = root.column.knob;
    const juce::Point<float> centre (29.0f, 29.0f);

    press (knob, centre);
    // The first long move is mostly vertical and makes the gesture a turn; drifting 8 pixels
    // sideways afterwards must not change that.
    dragTo (knob, centre + juce::Point<float> (2.0f, -10.0f));
    dragTo (knob, centre + juce::Point<float> (8.0f, -50.0f));
    release (knob, centre + juce::Point<float> (8.0f, -50.0f));

    EXPECT_FALSE (root.isDragAndDropActive());
    EXPECT_GT (knob.getValue(), 0.6);
}

TEST (ColumnDrag, removeButtonClicksOnSmallMovesAndDragsOnLargeOnes)
{
    Root root;
    auto& remove = root.column.remove;
    const juce::Point<float> centre (9.0f, 8.0f);

    press (remove, centre);
    // About 3.6 pixels from the press, ending at (12, 10), still inside the 18 by 16 button.
    dragTo (remove, centre + juce::Point<float> (3.0f, 2.0f));
    release (remove, centre + juce::Point<float> (3.0f, 2.0f));
    EXPECT_EQ (root.column.removeClicks, 1) << "a move under 6 pixels released over the button clicks it";
    EXPECT_FALSE (root.isDragAndDropActive());

    press (remove, centre);
    dragTo (remove, centre + juce::Point<float> (0.0f, 6.0f));
    EXPECT_TRUE (root.isDragAndDropActive());
    // Back at the centre, this release would count as a click if the drag had not claimed the
    // press.
    release (remove, centre);
    EXPECT_EQ (root.column.removeClicks, 1) << "a drag never removes the module";
}

TEST (ColumnDrag, styleListDragOpensNoList)
{
    Root root;
    auto& style = root.column.style;
    const juce::Point<float> point (50.0f, 11.0f);

    // A plain click first proves that the counter moves; the drag below must then leave it at 1.
    press (style, point);
    release (style, point);
    EXPECT_EQ (style.popups, 1);

    press (style, point);
    dragTo (style, point + juce::Point<float> (-7.0f, 0.0f));
    EXPECT_TRUE (root.isDragAndDropActive());
    EXPECT_EQ (root.lastSource, &root.column);
    release (style, point);
    EXPECT_EQ (style.popups, 1);
}
