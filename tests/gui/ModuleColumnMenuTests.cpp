/*
 * Opens a real column's type menu and checks that closing it, by moving the pointer off or by
 * destroying the column, changes no parameter. ColumnWindow owns the processor, look-and-feel,
 * desktop window and column, and its constructor gets the keyboard focus and pointer into the
 * state an open menu needs. Menus are observed through the modal component manager, and parameter
 * writes through WriteCounter. Messages are pumped after each open or close, so that windows and
 * queued results are dealt with before the checks.
 */
#include <gtest/gtest.h>

#include "gui/GuiSupport.h"

#include "EditorTestSupport.h"
#include "ProcessorFixture.h"
#include "editor/ModuleColumn.h"

// The module column's type menu on a real display: it opens on screen, closes when the pointer leaves, and
// a column destroyed while its menu is open (a host closing the editor) leaves nothing behind.
namespace
{
    // Counts value changes as well as gesture starts and ends, so a gesture that leaves the value
    // alone still shows. It must be destroyed before the processor, whose parameters its
    // destructor walks; the tests ensure this by declaring it after the ColumnWindow.
    struct WriteCounter : public juce::AudioProcessorParameter::Listener
    {
        explicit WriteCounter (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~WriteCounter() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int, float) override { ++writes; }
        void parameterGestureChanged (int, bool) override { ++writes; }

        juce::AudioProcessor& processor;
        int writes = 0;
    };

    int numModal()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }

    struct ColumnWindow
    {
        ColumnWindow()
        {
            testsupport::resetToDefaults (processor);
            column = std::make_unique<ModuleColumn> (processor.apvts, *lookAndFeel, 0);
            window.addAndMakeVisible (*column);
            column->setBounds (0, 0, 181, 418);
            window.setBounds (200, 30, 181, 418);
            window.addToDesktop (0);
            window.setVisible (true);

            // A menu closes at once unless one of the process's windows has the keyboard focus.
            guitest::pumpMessages (50);
            window.setWantsKeyboardFocus (true);
            window.grabKeyboardFocus();
            guitest::pumpMessagesUntil ([this] { return window.hasKeyboardFocus (true); });
            // The column closes its menu once the pointer is away from both, so the pointer has to
            // rest on the column before a menu opens.
            juce::Desktop::setMousePosition (column->getScreenBounds().getCentre());
        }

        // Puts the pointer on a screen corner away from both the column and its open menu.
        void movePointerAway()
        {
            const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
            const auto columnArea = column->getScreenBounds().expanded (10);
            // Call this only while a menu is open: without one there is no modal component to ask
            // for its bounds.
            const auto menuArea = juce::ModalComponentManager::getInstance()->getModalComponent (0)->getScreenBounds()
                                  .expanded (6);

            for (auto corner : { screen.getTopLeft(), screen.getTopRight(), screen.getBottomLeft(),
                                 screen.getBottomRight() })
            {
                // Pulls the corner just inside the screen, as the right and bottom edges lie one
                // past the last pixel. On a 1280 by 1024 screen at the origin, (1280, 1024)
                // becomes (1278, 1022) and (0, 0) becomes (1, 1).
                const auto point = juce::Point<int> (juce::jlimit (screen.getX() + 1, screen.getRight() - 2, corner.x),
                                                     juce::jlimit (screen.getY() + 1, screen.getBottom() - 2, corner.y));
                if (! columnArea.contains (point) && ! menuArea.contains (point))
                {
                    juce::Desktop::setMousePosition (point);
                    return;
                }
            }

            // FAIL returns from this helper only; the calling test carries on with the pointer
            // where it was.
            FAIL() << "no free corner on the screen";
        }

        // Members are destroyed in reverse order, so the column goes before the window, the
        // look-and-feel and the processor it was built on. The look-and-feel is held by pointer so
        // that a test can destroy it early.
        VelmoraFxAudioProcessor processor;
        std::unique_ptr<VelmoraLookAndFeel> lookAndFeel = std::make_unique<VelmoraLookAndFeel>();
        juce::Component window;
        std::unique_ptr<ModuleColumn> column;
    };
}

TEST (ModuleColumnMenu, opensOnScreenAndClosesUnchangedWhenThePointerLeaves)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "needs a display: run under xvfb-run -a";
    ColumnWindow w;
    auto& column = *w.column;
    WriteCounter counter (w.processor);

    // An empty column opens its menu on the press.
    column.mouseDown (editortest::mouseEvent (column, { 90, 300 }, { 90, 300 }));
    guitest::pumpMessages (100);
    ASSERT_TRUE (column.menuOpen);
    ASSERT_EQ (numModal(), 1);
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    EXPECT_TRUE (menu->isShowing());
    EXPECT_EQ (&menu->getLookAndFeel(), w.lookAndFeel.get()) << "drawn with the column's look-and-feel";

    w.movePointerAway();
    // Runs the column's pointer check now instead of waiting for its timer; the pumping then lets
    // the menu finish closing.
    column.timerCallback();
    guitest::pumpMessages (100);
    EXPECT_FALSE (column.menuOpen);
    EXPECT_EQ (numModal(), 0);
    EXPECT_EQ (counter.writes, 0);

    // A filled column opens it on a click on its name row.
    testsupport::setNormalised (w.processor, typeParamId (0), 1.0f / 16.0f);
    // No messages are pumped since the type was set, so this tick by hand lets the column catch up
    // before the click.
    column.timerCallback();
    // The pointer is still in the screen corner, where the next tick would close the new menu.
    juce::Desktop::setMousePosition (column.getScreenBounds().getCentre());
    editortest::pressDragRelease (column, { 90, 225 }, {});
    guitest::pumpMessages (100);
    EXPECT_TRUE (column.menuOpen);
    EXPECT_EQ (numModal(), 1);

    w.movePointerAway();
    column.timerCallback();
    guitest::pumpMessages (100);
    EXPECT_FALSE (column.menuOpen);
    // The value is compared here instead of the counter, which also hears the test's own write to
    // the type.
    EXPECT_EQ (w.processor.apvts.getParameter (typeParamId (0))->getValue(), 1.0f / 16.0f);
}

TEST (ModuleColumnMenu, destroyingTheColumnWithItsMenuOpenLeavesNothingBehind)
{
    ColumnWindow w;
    w.column->showModuleMenu();
    guitest::pumpMessages (100);
    ASSERT_EQ (numModal(), 1);

    // Listening starts once the menu is open, so only writes caused by the teardown are counted.
    WriteCounter counter (w.processor);
    w.column.reset();
    w.lookAndFeel.reset();
    // Leaves time for any late menu result or timer to arrive after the column and look-and-feel
    // are gone.
    guitest::pumpMessages (300);

    EXPECT_EQ (numModal(), 0);
    EXPECT_EQ (counter.writes, 0);
    // An open menu is a desktop window of its own, so a leftover one would raise this count to 2.
    EXPECT_TRUE (juce::Desktop::getInstance().getNumComponents() <= 1) << "only the test's own window is left";
}
