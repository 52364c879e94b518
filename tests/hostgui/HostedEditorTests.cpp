// The plug-in's editor as a host shows it: the built VST3 loaded through the framework's VST3 hosting,
// its editor embedded in a window on a display (ctest runs these under xvfb-run), driven by input events
// that the X server itself delivers (the XTest extension), as a user's mouse and keyboard would.
#include "host/HostSupport.h"

// After the framework and the test headers: X11 defines macros (None) that they use as names.
#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace
{
    // The connection that sends the test's input; the atoms a bare X server lacks are defined first.
    Display* const input = defineWindowManagerAtoms() ? XOpenDisplay (nullptr) : nullptr;

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Lets the plug-in run until the condition holds or five seconds have passed (a busy machine can take a
    // while to deliver input); says whether it holds.
    bool pumpUntil (const std::function<bool()>& condition)
    {
        for (int waited = 0; ! condition() && waited < 5000; waited += 20)
            pump (20);
        return condition();
    }

    struct HostedEditor
    {
        // beforeOpening runs on the prepared plug-in before its editor opens.
        explicit HostedEditor (const std::function<void (juce::AudioPluginInstance&)>& beforeOpening = {})
        {
            plugin = hostsupport::loadPlugin();
            if (plugin == nullptr)
                return;

            plugin->prepareToPlay (44100.0, 512);
            if (beforeOpening != nullptr)
                beforeOpening (*plugin);

            editor.reset (plugin->createEditorIfNeeded());
            window.addAndMakeVisible (*editor);
            window.setBounds (40, 30, editor->getWidth(), editor->getHeight());
            window.addToDesktop (0);
            window.setVisible (true);
            pump (500);
        }

        ~HostedEditor()
        {
            editor.reset();
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        // A point of the plug-in's 1180 x 560 canvas on the screen (the editor shows it at 80 %).
        juce::Point<int> onScreen (juce::Point<float> canvas) const
        {
            return editor->getScreenPosition() + (canvas * 0.8f).roundToInt();
        }

        // Input queued without letting the plug-in run: events sent together arrive together.
        void queueMove (juce::Point<float> canvas)
        {
            const auto p = onScreen (canvas);
            XTestFakeMotionEvent (input, -1, p.x, p.y, 0);
        }

        void queueButton (bool down)
        {
            XTestFakeButtonEvent (input, 1, down ? True : False, 0);
        }

        // Waits until the X server has handled the queued input, then lets the plug-in run.
        void deliver (int milliseconds = 30)
        {
            XSync (input, False);
            pump (milliseconds);
        }

        void moveTo (juce::Point<float> canvas)
        {
            queueMove (canvas);
            deliver();
        }

        void button (bool down)
        {
            queueButton (down);
            deliver();
        }

        void click (juce::Point<float> canvas)
        {
            moveTo (canvas);
            button (true);
            button (false);
            pump (100);
        }

        void key (KeySym symbol)
        {
            const auto code = XKeysymToKeycode (input, symbol);
            XTestFakeKeyEvent (input, code, True, 0);
            XTestFakeKeyEvent (input, code, False, 0);
            deliver();
        }

        // The plug-in's 41 values as the host saves them.
        std::map<juce::String, double> values() { return hostsupport::savedParameterValues (*plugin); }

        // The values once they differ from every one of these, or as they are after five seconds.
        std::map<juce::String, double> valuesOtherThan (std::initializer_list<std::map<juce::String, double>> old)
        {
            auto current = values();
            pumpUntil ([&]
            {
                current = values();
                return std::find (old.begin(), old.end(), current) == old.end();
            });
            return current;
        }

        // Presses on a canvas point, moves in steps to another and stops there, the button still down.
        void pressAndDrag (juce::Point<float> from, juce::Point<float> to)
        {
            moveTo (from);
            button (true);
            for (int step = 1; step <= 12; ++step)
                moveTo (from + (to - from) * ((float) step / 12.0f));
        }

        // The colour the screen shows at a canvas point.
        juce::uint32 pixelAt (juce::Point<float> canvas)
        {
            pump (100);
            const auto p = onScreen (canvas);
            auto* image = XGetImage (input, DefaultRootWindow (input), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
            const auto pixel = (juce::uint32) XGetPixel (image, 0, 0);
            XDestroyImage (image);
            return pixel & 0xffffffu;
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::Component window;
    };

    using Values = std::map<juce::String, double>;

    // The values with slots 0 to 5 moved into this order (letters A to F name the slots before the move).
    Values reordered (Values values, const char* order)
    {
        const auto before = values;
        for (int slot = 0; slot < 6; ++slot)
            for (const auto* suffix : { "_type", "_amt", "_p1", "_p2", "_style", "_mute" })
                values["mod" + juce::String (slot) + suffix] = before.at ("mod" + juce::String (order[slot] - 'A') + suffix);
        return values;
    }

    // Points of the canvas (1180 x 560): the control row's buttons and knobs, a column's face.
    const juce::Point<float> dice { 827.0f, 99.0f }, undo { 768.0f, 99.0f }, saveButton { 335.0f, 99.0f },
                             presetName { 150.0f, 99.0f }, mixKnob { 406.0f, 99.0f };

    juce::Point<float> columnFace (int slot)   { return { 106.0f + 193.0f * (float) slot, 172.0f }; }
    juce::Point<float> overSlot (int slot)     { return { 106.0f + 193.0f * (float) slot, 341.0f }; }

    // Records the gestures the host is told of for one parameter.
    struct GestureLog : public juce::AudioProcessorParameter::Listener
    {
        explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureLog() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

        juce::AudioProcessorParameter& parameter;
        int begun = 0, ended = 0;
    };

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }
}

TEST (HostedEditor, escapeEndsTheColumnDragForTheWholePress)
{
    ASSERT_NE (input, nullptr) << "needs a display: run under xvfb-run -a";
    HostedEditor h;
    ASSERT_NE (h.editor, nullptr);
    const auto before = h.values();

    h.pressAndDrag (columnFace (0), overSlot (3));
    h.key (XK_Escape);
    for (int step = 1; step <= 6; ++step)
        h.moveTo (overSlot (3) + (overSlot (5) - overSlot (3)) * ((float) step / 6.0f));
    h.button (false);
    pump (500);

    EXPECT_EQ (h.values(), before);
}

TEST (HostedEditor, aRollRightAfterTheDropRollsTheMovedRack)
{
    HostedEditor h;
    ASSERT_NE (h.editor, nullptr);
    const auto before = h.values();

    // The release and a click on the dice arrive together, before the framework's own end of the drag.
    h.pressAndDrag (columnFace (0), overSlot (3));
    h.queueButton (false);
    h.queueMove (dice);
    h.queueButton (true);
    h.queueButton (false);
    h.deliver();
    const auto rolled = h.valuesOtherThan ({ before, reordered (before, "BCDAEF") });
    ASSERT_NE (rolled, before) << "the roll never arrived";
    pump (500);
    EXPECT_EQ (h.values(), rolled);

    h.click (undo);
    EXPECT_EQ (h.valuesOtherThan ({ rolled }), reordered (before, "BCDAEF"));
}

TEST (HostedEditor, aMutedColumnLooksTheSameAfterOthersSlid)
{
    HostedEditor h;
    ASSERT_NE (h.editor, nullptr);
    parameterNamed (*h.plugin, "Slot 3 Mute")->setValueNotifyingHost (1.0f);
    pump (300);

    // A plain part of slot 2's face, above its caption.
    const juce::Point<float> face (402.0f + 20.0f, 132.0f + 12.0f);
    const auto muted = h.pixelAt (face);

    h.pressAndDrag (columnFace (0), overSlot (4));
    pump (300);
    h.moveTo ({ overSlot (4).x, 100.0f });
    h.button (false);
    pump (500);

    EXPECT_TRUE (pumpUntil ([&] { return h.pixelAt (face) == muted; }));
}

TEST (HostedEditor, aProgramChangeFromTheHostDisablesUndo)
{
    HostedEditor h;
    ASSERT_NE (h.editor, nullptr);

    const auto before = h.values();
    h.click (dice);
    ASSERT_NE (h.valuesOtherThan ({ before }), before) << "the roll never arrived";
    h.plugin->setCurrentProgram (5);
    pump (300);
    const auto loaded = h.values();

    h.click (undo);
    EXPECT_EQ (h.values(), loaded) << "undo writes nothing into the new program";
}

TEST (HostedEditor, everyRolledStyleIsOneTheModuleLists)
{
    HostedEditor h;
    ASSERT_NE (h.editor, nullptr);

    // The number of styles each module type's list shows.
    constexpr std::array<int, 17> listed { 1, 5, 5, 4, 4, 5, 4, 3, 3, 5, 4, 5, 4, 4, 4, 4, 4 };
    int modules = 0;
    auto values = h.values();

    for (int roll = 0; roll < 12; ++roll)
    {
        h.click (dice);
        values = h.valuesOtherThan ({ values });
        for (int slot = 0; slot < 6; ++slot)
        {
            const int type = (int) values["mod" + juce::String (slot) + "_type"];
            if (type == 0)
                continue;
            ++modules;
            EXPECT_LT (values["mod" + juce::String (slot) + "_style"], listed[(size_t) type]) << type;
        }
    }
    EXPECT_GE (modules, 24);
}

TEST (HostedEditor, closingTheEditorMidTurnOfMixEndsTheHostsGesture)
{
    HostedEditor h;
    ASSERT_NE (h.editor, nullptr);
    GestureLog log (*parameterNamed (*h.plugin, "Mix"));

    h.pressAndDrag (mixKnob, mixKnob + juce::Point<float> (0.0f, 30.0f));
    ASSERT_TRUE (pumpUntil ([&] { return log.begun == 1; }));
    EXPECT_EQ (log.ended, 0);

    h.editor.reset();
    pump (300);
    EXPECT_EQ (log.ended, 1);
    h.button (false);
}

TEST (HostedEditor, aNewEditorShowsNoPeakFromBeforeItOpened)
{
    // One full-scale sample, then silence, while no editor is open.
    HostedEditor h ([] (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        buffer.clear();
        buffer.setSample (0, 100, 1.0f);
        plugin.processBlock (buffer, midi);
        buffer.clear();
        for (int block = 0; block < 20; ++block)
            plugin.processBlock (buffer, midi);
    });
    ASSERT_NE (h.editor, nullptr);

    // The middle of the IN bar's lowest segment, and the same of the OUT bar: unlit.
    for (const auto x : { 1127.5f, 1141.5f })
        EXPECT_EQ (h.pixelAt ({ x, 42.5f }), 0x413a33u) << x;
}

TEST (HostedEditor, typingAfterAPresetMenuChoiceNamesTheNewPreset)
{
    HostedEditor h;
    ASSERT_NE (h.editor, nullptr);

    h.click (presetName);
    pump (400);
    h.click (presetName + juce::Point<float> (-60.0f, 32.0f));     // the menu's first item, "Save current as..."
    pump (400);

    for (const auto symbol : { XK_Z, XK_e, XK_d, XK_Return })
        h.key (symbol);

    const auto presets = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("KIVO FX").getChildFile ("Presets");
    EXPECT_TRUE (pumpUntil ([&] { return presets.getChildFile ("zed.xml").existsAsFile()
                                      || presets.getChildFile ("Zed.xml").existsAsFile(); }))
        << presets.getFullPathName();
}
