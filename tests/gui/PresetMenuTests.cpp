#include <gtest/gtest.h>

#include "gui/GuiSupport.h"

#include "editor/Toolbar.h"

#include <memory>

// The preset menu on a real display: a host may close the editor while the menu is open. (The X atoms
// a bare server lacks are defined at start-up by ColumnDragTests.cpp, in this same program.)
namespace
{
    // Stands in for the editor: it owns the look-and-feel and the bar, and deleting it deletes both.
    struct BarWindow : public juce::Component
    {
        explicit BarWindow (VelmoraFxAudioProcessor& processor)
            : bar (lookAndFeel, processor)
        {
            addAndMakeVisible (bar);
            setBounds (100, 100, 268, 40);
            bar.setBounds (getLocalBounds());
            addToDesktop (0);
            setVisible (true);
            toFront (true); // an open menu closes itself while no window of the program has the focus
        }

        VelmoraLookAndFeel lookAndFeel;
        Toolbar bar;
    };
}

TEST (PresetMenuOnScreen, closingTheEditorWhileTheMenuIsOpenClosesTheMenuAndChangesNothing)
{
    VelmoraFxAudioProcessor processor;
    processor.setCurrentProgram (3);

    auto window = std::make_unique<BarWindow> (processor);
    guitest::pumpMessages (50);
    window->bar.showPresetMenu();
    guitest::pumpMessages (100);

    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_EQ (modal.getNumModalComponents(), 1);
    juce::Component::SafePointer<juce::Component> menu (modal.getModalComponent (0));
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->isShowing());
    EXPECT_EQ (&menu->getLookAndFeel(), &window->lookAndFeel);

    // Closed at once, not later by the framework's check for a vanished target: nothing may draw it with
    // the deleted look-and-feel.
    window.reset();
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (menu->isVisible());
    EXPECT_FALSE (modal.isModal (menu));

    guitest::pumpMessages (100);

    EXPECT_EQ (modal.getNumModalComponents(), 0);
    EXPECT_EQ (menu, nullptr) << "the menu window is gone";
    EXPECT_EQ (processor.getCurrentProgram(), 3);
}
