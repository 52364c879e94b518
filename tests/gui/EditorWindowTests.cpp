#include <gtest/gtest.h>

#include "gui/GuiSupport.h"

#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"
#include "editor/SlotRecords.h"

#include <array>
#include <memory>

// The whole editor in a window on a real display: live column drags, and a host closing the editor while a
// menu is open or a drag runs. (The X atoms a bare server lacks are defined at start-up by
// ColumnDragTests.cpp, in this same program.)
using namespace guitest;

namespace
{
    using Root = VelmoraFxAudioProcessorEditor::Root;
    using Rack = std::array<float, numSlots * 6>;

    Rack rackOf (VelmoraFxAudioProcessor& p)
    {
        Rack rack {};
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto ids = slotParameterIds (slot);
            for (size_t field = 0; field < ids.size(); ++field)
                rack[(size_t) slot * 6 + field] = p.apvts.getParameter (ids[field])->getValue();
        }
        return rack;
    }

    // The rack with slots 0 to 5 moved into this order (letters A to F name the slots before the move).
    Rack reordered (const Rack& rack, const char* order)
    {
        Rack result {};
        for (int slot = 0; slot < numSlots; ++slot)
            for (int field = 0; field < 6; ++field)
                result[(size_t) (slot * 6 + field)] = rack[(size_t) ((order[slot] - 'A') * 6 + field)];
        return result;
    }

    struct EditorWindow
    {
        EditorWindow()
        {
            for (int slot = 0; slot < numSlots; ++slot)
            {
                testsupport::setSlot (processor, slot, 2 + slot * 2, 0.1f + 0.1f * (float) slot);
                testsupport::setNormalised (processor, muteParamId (slot), slot == 0 ? 1.0f : 0.0f);
            }

            editor = std::make_unique<VelmoraFxAudioProcessorEditor> (processor);
            editor->setTopLeftPosition (40, 30);
            editor->addToDesktop (0);
            editor->setVisible (true);

            // A menu closes at once unless one of the process's windows has the keyboard focus.
            pumpMessages (50);
            editor->setWantsKeyboardFocus (true);
            editor->grabKeyboardFocus();
            pumpMessagesUntil ([this] { return editor->hasKeyboardFocus (true); });
        }

        Root& root() { return editor->root; }

        // The drag image: a child of the root above its own widgets, of which the mix label is the last.
        juce::Component* dragImage()
        {
            auto* last = root().getChildren().getLast();
            return last != &root().mixLabel ? last : nullptr;
        }

        // Presses on column 0's face, drags through the rack in steps (letting the root's timer track the
        // pointer) and stops at the given point in root coordinates, the button still down.
        void dragFirstColumnTo (juce::Point<float> end)
        {
            const juce::Point<float> start = root().columns[0]->getBounds().toFloat().getTopLeft() + grab;
            press (root(), start);
            pumpMessages (20);

            for (int step = 1; step <= 12; ++step)
            {
                dragTo (root(), start + (end - start) * ((float) step / 12.0f));
                pumpMessages (20);
            }
        }

        // Lets the framework finish the drag: its image goes, then the container hears the drag has ended.
        void settle()
        {
            for (int i = 0; i < 100 && root().isDragAndDropActive(); ++i)
                pumpMessages (10);
            pumpMessages (50);
        }

        const juce::Point<float> grab { 90.0f, 40.0f };   // on the face, above the icon: the column itself
        VelmoraFxAudioProcessor processor;
        std::unique_ptr<VelmoraFxAudioProcessorEditor> editor;
    };

    // A component keeps its opacity in 8 bits.
    constexpr float alphaStep = 1.0f / 255.0f;

    int numModal()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }
}

TEST (EditorWindow, aLiveDragMovesTheFirstModuleToTheFourthSlot)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "needs a display: run under xvfb-run -a";
    EditorWindow w;
    auto& root = w.root();
    const auto before = rackOf (w.processor);

    const auto target = root.columnAreas[3].getCentre().toFloat();
    w.dragFirstColumnTo (target);
    ASSERT_TRUE (root.isDragAndDropActive());
    EXPECT_TRUE (root.dragging);
    EXPECT_FALSE (root.columns[0]->isVisible());
    EXPECT_EQ (root.dragTargetSlot, 3);

    // The image is drawn at the column's size on screen, held at the point where the column was grabbed.
    auto* image = w.dragImage();
    ASSERT_NE (image, nullptr);
    const auto imageOnScreen = image->getScreenBounds();
    const auto columnOnScreen = root.columns[3]->getScreenBounds();
    EXPECT_NEAR (imageOnScreen.getWidth(), columnOnScreen.getWidth() + 8 * 0.8, 1.5);
    EXPECT_NEAR (imageOnScreen.getHeight(), columnOnScreen.getHeight() + 10 * 0.8, 1.5);
    const auto pointer = root.localPointToGlobal (target);
    EXPECT_NEAR (imageOnScreen.getX() + w.grab.x * 0.8f, pointer.x, 2.5);
    EXPECT_NEAR (imageOnScreen.getY() + w.grab.y * 0.8f, pointer.y, 2.5);

    // The release itself moves the module and puts the columns back, while the framework still fades
    // its image out.
    release (root, target);
    EXPECT_EQ (rackOf (w.processor), reordered (before, "BCDAEF")) << "the muted module travels with its mute";
    EXPECT_FALSE (root.dragging);

    const auto columnsShowTheMove = [&root]
    {
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto& column = *root.columns[(size_t) slot];
            EXPECT_TRUE (column.isVisible()) << slot;
            EXPECT_EQ (column.getBounds(), root.columnAreas[(size_t) slot]) << slot;
            EXPECT_EQ (column.currentType, 2 + ("BCDAEF"[slot] - 'A') * 2) << slot;
            EXPECT_EQ (column.mutedShown, slot == 3) << slot;
            EXPECT_NEAR (column.getAlpha(), slot == 3 ? 0.5f : 1.0f, alphaStep) << slot;
        }
    };
    columnsShowTheMove();

    w.settle();
    EXPECT_EQ (rackOf (w.processor), reordered (before, "BCDAEF"));
    columnsShowTheMove();
}

TEST (EditorWindow, aRollRightAfterTheReleaseRollsTheMovedRack)
{
    EditorWindow w;
    auto& root = w.root();
    const auto before = rackOf (w.processor);

    // Released over slot 3, and the dice clicked at once, before the framework has ended the drag.
    const auto target = root.columnAreas[3].getCentre().toFloat();
    w.dragFirstColumnTo (target);
    release (root, target);
    ASSERT_TRUE (root.isDragAndDropActive());
    const juce::Point<float> die (16.0f, 16.0f);
    press (root.diceButton, die);
    release (root.diceButton, die);
    const auto rolled = rackOf (w.processor);
    ASSERT_NE (rolled, reordered (before, "BCDAEF"));

    w.settle();
    EXPECT_EQ (rackOf (w.processor), rolled) << "nothing is moved over the rolled rack";

    root.undoDiceRoll();
    EXPECT_EQ (rackOf (w.processor), reordered (before, "BCDAEF")) << "undo brings back the moved rack";
}

TEST (EditorWindow, mutedColumnsStayHalfOpaqueThroughTheirSlides)
{
    EditorWindow w;
    auto& root = w.root();
    testsupport::setNormalised (w.processor, muteParamId (2), 1.0f);
    root.columns[2]->timerCallback();
    ASSERT_NEAR (root.columns[2]->getAlpha(), 0.5f, alphaStep);

    // Slot 0 toward slot 4: columns 1 to 4 slide aside. Then up over the control row, released there.
    w.dragFirstColumnTo (root.columnAreas[4].getCentre().toFloat());
    pumpMessages (200);
    EXPECT_EQ (root.columns[2]->getBounds(), root.columnAreas[1]);
    EXPECT_NEAR (root.columns[2]->getAlpha(), 0.5f, alphaStep) << "mid-drag";

    const juce::Point<float> above (root.columnAreas[4].getCentreX(), 100.0f);
    dragTo (root, above);
    release (root, above);
    w.settle();

    for (int slot = 0; slot < numSlots; ++slot)
        EXPECT_NEAR (root.columns[(size_t) slot]->getAlpha(), slot == 0 || slot == 2 ? 0.5f : 1.0f, alphaStep) << slot;
}

TEST (EditorWindow, aReleaseAboveTheRackMovesNothing)
{
    EditorWindow w;
    auto& root = w.root();
    const auto before = rackOf (w.processor);

    // Across the rack to slot 4, then up over the control row, and released there.
    w.dragFirstColumnTo (root.columnAreas[4].getCentre().toFloat());
    ASSERT_EQ (root.dragTargetSlot, 4);
    const juce::Point<float> above (root.columnAreas[4].getCentreX(), 100.0f);
    dragTo (root, above);
    release (root, above);
    w.settle();

    EXPECT_EQ (rackOf (w.processor), before);
    for (int slot = 0; slot < numSlots; ++slot)
    {
        EXPECT_TRUE (root.columns[(size_t) slot]->isVisible()) << slot;
        EXPECT_EQ (root.columns[(size_t) slot]->getBounds(), root.columnAreas[(size_t) slot]) << slot;
    }
}

TEST (EditorWindow, escapeCancelsTheDragWithTheButtonStillDown)
{
    EditorWindow w;
    auto& root = w.root();
    const auto before = rackOf (w.processor);

    const auto target = root.columnAreas[3].getCentre().toFloat();
    w.dragFirstColumnTo (target);
    auto* image = w.dragImage();
    ASSERT_NE (image, nullptr);

    // Escape reaches the drag image, which holds the keyboard focus: the framework ends the drag at once,
    // without a drop.
    EXPECT_TRUE (image->hasKeyboardFocus (false));
    w.editor->getPeer()->handleKeyPress (juce::KeyPress::escapeKey, 0);
    EXPECT_FALSE (root.isDragAndDropActive());
    EXPECT_FALSE (root.dragging);
    EXPECT_TRUE (root.columns[0]->isVisible());

    // The rest of the press starts no new drag, wherever the pointer goes before the release.
    const auto further = root.columnAreas[5].getCentre().toFloat();
    for (int step = 1; step <= 6; ++step)
    {
        dragTo (root, target + (further - target) * ((float) step / 6.0f));
        pumpMessages (20);
        EXPECT_FALSE (root.isDragAndDropActive()) << step;
    }
    release (root, further);
    w.settle();

    EXPECT_EQ (rackOf (w.processor), before);
    EXPECT_TRUE (root.columns[0]->isVisible());
    EXPECT_EQ (root.columns[3]->getBounds(), root.columnAreas[3]);
}

TEST (EditorWindow, closingTheEditorMidDragLeavesNothingRunning)
{
    EditorWindow w;
    const auto before = rackOf (w.processor);
    w.dragFirstColumnTo (w.root().columnAreas[2].getCentre().toFloat());
    ASSERT_TRUE (w.root().isDragAndDropActive());
    ASSERT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating());

    w.editor.reset();
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating());

    // The button comes up over another window of the program; nothing of the drag is left to hear it.
    juce::Component other;
    other.setBounds (40, 30, 200, 200);
    other.addToDesktop (0);
    other.setVisible (true);
    release (other, { 100.0f, 100.0f });
    pumpMessages (300);

    EXPECT_EQ (rackOf (w.processor), before);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 1) << "only that window is left";
}

TEST (EditorWindow, closingTheEditorWithAMenuOpenCrashesNothing)
{
    for (const auto* menu : { "a column's type menu", "the preset menu" })
    {
        EditorWindow w;
        const auto before = rackOf (w.processor);
        const int program = w.processor.getCurrentProgram();

        if (juce::String (menu) == "the preset menu")
            w.root().toolbar.showPresetMenu();
        else
        {
            // The column closes its menu by itself once the pointer is away from both.
            juce::Desktop::setMousePosition (w.root().columns[2]->getScreenBounds().getCentre());
            w.root().columns[2]->showModuleMenu();
        }

        pumpMessages (100);
        ASSERT_EQ (numModal(), 1) << menu;
        juce::Component::SafePointer<juce::Component> window (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        EXPECT_TRUE (window->isShowing()) << menu;
        EXPECT_EQ (&window->getLookAndFeel(), &w.editor->lookAndFeel) << menu;

        w.editor.reset();
        pumpMessages (300);

        EXPECT_EQ (numModal(), 0) << menu;
        EXPECT_EQ (window, nullptr) << menu;
        EXPECT_EQ (rackOf (w.processor), before) << menu;
        EXPECT_EQ (w.processor.getCurrentProgram(), program) << menu;
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0) << menu;
    }
}

namespace
{
    // Clicks the menu item at this index (counting every item, separators too) in the open menu window.
    void clickMenuItem (int index)
    {
        juce::Component::SafePointer<juce::Component> menu (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (menu, nullptr);
        pumpMessages (300);     // a release in a menu's first 250 ms does not choose

        auto* item = menu->getChildComponent (index);
        ASSERT_NE (item, nullptr);
        const auto point = menu->getLocalPoint (item, item->getLocalBounds().getCentre()).toFloat();
        release (*menu, point);
        pumpMessages (150);
        press (*menu, point);
        pumpMessages (50);

        if (menu != nullptr)
            release (*menu, point);
    }

    // Types into whatever has the keyboard focus, as key events from the window's peer.
    void typeText (juce::Component& window, const juce::String& text)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        for (auto c : text)
            peer->handleKeyPress ((int) c, c);
        peer->handleKeyPress (juce::KeyPress::returnKey, 0);
    }
}

TEST (EditorWindow, theSavePanelTakesTheTypingAfterAMenuChoice)
{
    for (const auto* way : { "the preset menu's save entry", "the SAVE button after a module menu choice" })
    {
        EditorWindow w;
        auto& root = w.root();
        juce::StringArray saved;
        root.savePanel.onSave = [&saved] (const juce::String& name) { saved.add (name); return ProgramList::SaveResult { ProgramList::SaveResult::saved }; };

        if (juce::String (way).contains ("preset menu"))
        {
            root.toolbar.showPresetMenu();
            clickMenuItem (0);
        }
        else
        {
            juce::Desktop::setMousePosition (root.columns[2]->getScreenBounds().getCentre());
            root.columns[2]->showModuleMenu();
            clickMenuItem (4);
            pumpMessages (300);
            root.saveButton.triggerClick();
        }

        pumpMessages (500);
        ASSERT_TRUE (root.savePanel.isVisible()) << way;
        EXPECT_TRUE (root.savePanel.nameEditor.hasKeyboardFocus (false)) << way;

        typeText (*w.editor, "Zed");
        pumpMessages (50);
        EXPECT_EQ (saved, juce::StringArray ("Zed")) << way;
        EXPECT_FALSE (root.savePanel.isVisible()) << way;
    }
}
