/*
 * Runs a ModuleColumn against a real processor and checks both directions: the parameter writes
 * and gestures it sends, and the children, layout and pixels it shows. The fixture resets the
 * parameters and then builds an empty column. Tests act on the column through its menu handler,
 * style list, buttons and knobs, or change parameters from outside with setFromHost. Outside
 * changes to the type, style or mute are followed by a direct timerCallback, which brings the
 * column up to date. An event log is created or cleared after the setup steps, so that it holds
 * only the writes under test.
 */
#include <gtest/gtest.h>

#include "EditorParameterProbes.h"
#include "EditorTestSupport.h"
#include "ProcessorFixture.h"
#include "editor/ModuleColumn.h"
#include "editor/PixelKit.h"

using namespace editortest;

namespace
{
    constexpr int slot = 2;
    // Several tests use literal positions that hold only at this size. For example, 209 in the
    // empty-face test is half of 418.
    constexpr int columnWidth = 181, columnHeight = 418;
    // The factor 0.8 is 1 / (1 + 0.25), the scale of Colour::darker (0.25f). For red, 0xd6 is 214,
    // and 214 x 0.8 = 171.2 gives 171, or 0xab.
    constexpr juce::uint32 driveTextArgb = 0xffab373f;    // 0xffd6454f with each channel x 0.8, truncated
    // For red, 255 - (255 - 214) x 0.8 = 222.2 gives 222, or 0xde.
    constexpr juce::uint32 driveLeverArgb = 0xffde6a72;   // 255 - (255 - channel) x 0.8, truncated

    using Writes = std::vector<std::pair<juce::String, float>>;

    // True when the pixels around where the kit would draw this text are exactly the text's pixels in its
    // colour: the right glyphs, at the right place, and nothing else of that colour beside them.
    bool showsText (const juce::Image& picture, int x, int width, int y, const juce::String& text, int size,
                    juce::uint32 argb)
    {
        // The reference is drawn by the same kit call on an image of the same size, so the test
        // depends on the position, text and colour and not on a stored picture of the glyphs.
        const auto expected = render (picture.getWidth(), picture.getHeight(), [&] (juce::Graphics& g)
                                      { drawPixelTextCentred (g, x, width, y, text, size, juce::Colour (argb)); });
        // The margin catches extra pixels next to the glyphs, such as a further character.
        // Clipping keeps the reads inside the picture.
        const auto area = litBounds (expected).expanded (size).getIntersection (picture.getBounds());
        if (area.isEmpty())
            return false;

        // Each pixel is only asked whether it has the text colour, and both pictures must give the
        // same answer. The background may therefore differ, but it must not use the text colour
        // inside the area.
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
                if ((argbAt (expected, px, py) == argb) != (argbAt (picture, px, py) == argb))
                    return false;

        return true;
    }

    bool showsCentred (const juce::Image& picture, int y, const juce::String& text, int size, juce::uint32 argb)
    {
        return showsText (picture, 0, picture.getWidth(), y, text, size, argb);
    }

    // The span is 20 pixels wider than the knob on both sides, so a caption can be wider than its
    // knob and still share its centre. For P1 at x 21 with width 38, it runs from 1 to 79 with its
    // centre at 40.
    bool showsUnderKnob (const juce::Image& picture, const juce::Component& knob, int y, const juce::String& caption)
    {
        return showsText (picture, knob.getX() - 20, knob.getWidth() + 40, y, caption, 2, 0xff463c32);
    }

    // Passing false makes JUCE apply the component's own alpha, so a muted column comes out with
    // translucent pixels.
    juce::Image paintWithOpacity (juce::Component& component)
    {
        return render (component.getWidth(), component.getHeight(),
                       [&] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
    }

    juce::StringArray itemTexts (const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));
        return texts;
    }

    struct ModuleColumnTest : public ::testing::Test
    {
        // The reset comes first, so the column reads default values when it is built.
        ModuleColumnTest()
        {
            testsupport::resetToDefaults (processor);
            makeColumn();
        }

        void makeColumn()
        {
            column = std::make_unique<ModuleColumn> (processor.apvts, lookAndFeel, slot);
            // Setting the size runs the layout, which the pixel and mouse tests rely on.
            column->setSize (columnWidth, columnHeight);
        }

        // Changes the parameter without going through the column, as automation or a restored
        // state would.
        void setFromHost (const juce::String& id, float normalised) { testsupport::setNormalised (processor, id, normalised); }

        // The result is normalised from 0 to 1: type 7 reads as 7 / 16, and style 1 as 0.25.
        float valueOf (const juce::String& id) { return processor.apvts.getParameter (id)->getValue(); }

        // Calls the menu's result handler directly, so no popup has to open. The argument is the
        // chosen type, or 0 when the menu is dismissed.
        void choose (int type) { column->makeModuleMenuHandler() (type); }

        VelmoraFxAudioProcessor processor;
        VelmoraLookAndFeel lookAndFeel;
        // Declared last and so destroyed first, while the parameters and the look-and-feel handed
        // to it still exist.
        std::unique_ptr<ModuleColumn> column;
    };
}

TEST_F (ModuleColumnTest, emptySlotShowsTheAddFaceOnlyAndStaysOpaqueWhenMuted)
{
    // Mute is switched on first to show that an empty slot ignores it.
    setFromHost (muteParamId (slot), 1.0f);
    column->timerCallback();

    EXPECT_TRUE (column->isEmpty);
    for (auto* child : std::initializer_list<juce::Component*> { &column->icon, &column->amountKnob, &column->p1Knob,
                                                                  &column->p2Knob, &column->styleBox,
                                                                  &column->removeButton, &column->muteButton })
        EXPECT_FALSE (child->isVisible());

    EXPECT_EQ (column->getAlpha(), 1.0f);
    EXPECT_FALSE (column->mutedShown);

    const auto image = paintWithOpacity (*column);
    EXPECT_EQ (argbAt (image, 0, 0), 0xff463c32u);
    EXPECT_EQ (argbAt (image, 20, 100), 0xffc4beb0u);
    EXPECT_TRUE (showsCentred (image, 209 - 24, "+", 6, 0xff8f8778));
    EXPECT_TRUE (showsCentred (image, 209 + 6, "ADD", 2, 0xff8f8778));
    EXPECT_TRUE (showsCentred (image, 209 + 20, "MODULE", 2, 0xff8f8778));

    // Nothing to drag: a long drag from the face starts nothing.
    ParameterEventLog log (processor.apvts);
    // The pointer moves 50 pixels sideways, far more than the 6 that start a drag on a filled
    // column.
    column->mouseDrag (mouseEvent (*column, { 90, 300 }, { 140, 300 }));
    EXPECT_FALSE (column->dragStarted);
    EXPECT_TRUE (log.events.empty());
}

TEST_F (ModuleColumnTest, choosingDriveWritesItsDefaultsAsGesturesAndShowsIt)
{
    ParameterEventLog log (processor.apvts);
    // Set by hand because no popup was opened. The handler has to clear it.
    column->menuOpen = true;
    choose (1);

    EXPECT_FALSE (column->menuOpen);
    // The comparison includes the order: the type goes first and mute last. Type 1 of 16 is
    // written as 1 / 16 = 0.0625, and the other values are Drive's defaults.
    EXPECT_EQ (log.writes(), (Writes { { typeParamId (slot), 0.0625f }, { amountParamId (slot), 0.45f },
                                       { p1ParamId (slot), 0.5f }, { p2ParamId (slot), 1.0f },
                                       { styleParamId (slot), 0.0f }, { muteParamId (slot), 0.0f } }));
    EXPECT_TRUE (log.writesAreCompleteGestures());

    EXPECT_FALSE (column->isEmpty);
    EXPECT_EQ (column->currentType, 1);
    for (auto* child : std::initializer_list<juce::Component*> { &column->icon, &column->amountKnob, &column->p1Knob,
                                                                  &column->p2Knob, &column->styleBox,
                                                                  &column->removeButton, &column->muteButton })
        EXPECT_TRUE (child->isVisible());

    const auto image = paintComponent (*column);
    // The rows 49, 82, 221 and 321 are the layout's captionAY, percentY, nameY and captionRowY at
    // this column size.
    EXPECT_TRUE (showsCentred (image, 49, "DRIVE", 2, 0xff6b6152));
    EXPECT_TRUE (showsCentred (image, 82, "45%", 3, driveTextArgb));
    EXPECT_TRUE (showsCentred (image, 221, "Drive", 3, driveTextArgb));
    EXPECT_TRUE (showsUnderKnob (image, column->amountKnob, 321, "VALUE"));
    EXPECT_TRUE (showsUnderKnob (image, column->p1Knob, 321, "TONE"));
    EXPECT_TRUE (showsUnderKnob (image, column->p2Knob, 321, "MIX"));

    EXPECT_EQ (itemTexts (column->styleBox), juce::StringArray ({ "Tube", "Console", "Germanium", "Triode", "Pentode" }));
    // Item ids start at 1, because a combo box reserves 0 for no selection. Entry k therefore has
    // id k + 1.
    EXPECT_EQ (column->styleBox.getSelectedId(), 1);
    EXPECT_EQ (column->styleBox.getText(), "Tube");

    // The module's colour reaches the icon, the knob pointers and the mute lever.
    EXPECT_EQ (column->icon.moduleType, 1);
    EXPECT_EQ (column->icon.colour.getARGB(), 0xffd6454fu);
    EXPECT_TRUE (column->icon.isTimerRunning());
    // levelA follows the amount. levelB follows P1, which is 0.5 here, and not P2, which is 1.
    EXPECT_FLOAT_EQ (column->icon.levelA, 0.45f);
    EXPECT_FLOAT_EQ (column->icon.levelB, 0.5f);
    EXPECT_EQ (column->p2Knob.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xffd6454fu);
    EXPECT_EQ (column->muteButton.litColour.getARGB(), driveLeverArgb);

    // The face: the module colour, more saturated, paled towards the panel colour.
    float hue, saturation, brightness;
    // Drive's saturation is (214 - 69) / 214 = 0.68, which becomes about 0.85, so the limit of 1
    // is not reached here. The brightness stays, and the result then moves 42 % of the way to the
    // panel colour.
    juce::Colour (0xffd6454f).getHSB (hue, saturation, brightness);
    const auto face = juce::Colour (hue, juce::jmin (1.0f, saturation * 1.25f), brightness, (juce::uint8) 0xff)
                          .interpolatedWith (juce::Colour (0xfff0eadd), 0.42f);
    EXPECT_EQ (argbAt (image, 20, 100), face.getARGB());
}

TEST_F (ModuleColumnTest, eachTypeSelectsItsDefaultStyleEntry)
{
    struct Case { int type; float style; const char* selected; };
    // The style is normalised over the steps 0 to 4, so 0.5 stands for entry 2 and 0.25 for entry
    // 1. Each row has a new type, because choosing the one already shown writes nothing.
    const Case cases[] { { 1, 0.0f, "Tube" }, { 4, 0.0f, "503 Tape" }, { 7, 0.5f, "Starfall" },
                         { 9, 0.5f, "Triple" }, { 12, 0.25f, "1/8" }, { 13, 0.25f, "Phase 90" } };

    for (const auto& c : cases)
    {
        choose (c.type);
        EXPECT_EQ (valueOf (styleParamId (slot)), c.style) << c.type;
        EXPECT_EQ (column->styleBox.getText(), c.selected) << c.type;
    }
}

TEST_F (ModuleColumnTest, choosingTheShownTypeOrDismissingTheMenuWritesNothing)
{
    choose (1);
    // Moves the amount away from Drive's default of 0.45, so that writing the defaults again would
    // show.
    setFromHost (amountParamId (slot), 0.8f);

    ParameterEventLog log (processor.apvts);
    column->menuOpen = true;
    choose (1);
    EXPECT_FALSE (column->menuOpen);
    column->menuOpen = true;
    // A dismissed menu reports 0, which is also the number of the empty type. It must leave Drive
    // in place and not clear the slot.
    choose (0);
    EXPECT_FALSE (column->menuOpen);

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (valueOf (amountParamId (slot)), 0.8f);
}

TEST_F (ModuleColumnTest, menuHandlerOutlivingTheColumnDoesNothing)
{
    // A menu can deliver its result after its column has been deleted, so the handler must notice
    // that the column is gone before using it.
    const auto handler = column->makeModuleMenuHandler();
    column.reset();

    // Created after the column is gone, so events from its destruction are not counted.
    ParameterEventLog log (processor.apvts);
    handler (5);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (valueOf (typeParamId (slot)), 0.0f);
}

TEST_F (ModuleColumnTest, hostTypeChangeShowsWithinOneTickWithoutWritingDefaults)
{
    ParameterEventLog log (processor.apvts);
    setFromHost (typeParamId (slot), 7.0f / 16.0f);
    EXPECT_TRUE (column->isEmpty) << "nothing changes before the tick";

    column->timerCallback();
    EXPECT_EQ (column->currentType, 7);
    EXPECT_EQ (column->info.name, "Reverb");
    // Only a choice in the menu writes defaults. Writing them here would overwrite the values that
    // a host restores together with the type.
    EXPECT_EQ (log.writes(), (Writes { { typeParamId (slot), 7.0f / 16.0f } })) << "only the host's own write";
    EXPECT_EQ (valueOf (styleParamId (slot)), 0.0f);
    // Reverb's own default is entry 2, "Starfall". The untouched style value of 0 selects entry 0
    // instead.
    EXPECT_EQ (column->styleBox.getText(), "Room");

    const auto image = paintComponent (*column);
    EXPECT_TRUE (showsCentred (image, 221, "Reverb", 3, juce::Colour (0xff3f6bd2).darker (0.25f).getARGB()));

    // Back to empty from the host.
    setFromHost (typeParamId (slot), 0.0f);
    column->timerCallback();
    EXPECT_TRUE (column->isEmpty);
    EXPECT_FALSE (column->removeButton.isVisible());
}

TEST_F (ModuleColumnTest, removeEmptiesTheSlotAndKeepsTheOtherValues)
{
    choose (1);
    // These five values all differ from Drive's defaults of 0.45, 0.5, 1, 0 and 0, so both a reset
    // and a lost value would show below.
    setFromHost (amountParamId (slot), 0.3f);
    setFromHost (p1ParamId (slot), 0.2f);
    setFromHost (p2ParamId (slot), 0.7f);
    setFromHost (styleParamId (slot), 0.75f);
    setFromHost (muteParamId (slot), 1.0f);
    column->timerCallback();
    // A component stores its opacity in 8 bits, so one half is not held exactly.
    EXPECT_NEAR (column->getAlpha(), 0.5f, 0.01f);

    ParameterEventLog log (processor.apvts);
    pressDragRelease (column->removeButton, { 9.0f, 8.0f }, {});

    EXPECT_EQ (log.writes(), (Writes { { typeParamId (slot), 0.0f } }));
    EXPECT_TRUE (log.writesAreCompleteGestures());
    // There is no tick between the click and this check, so the button has to update the column
    // itself.
    EXPECT_TRUE (column->isEmpty);
    EXPECT_EQ (column->getAlpha(), 1.0f) << "an empty column is opaque even with mute on";
    EXPECT_EQ (valueOf (amountParamId (slot)), 0.3f);
    EXPECT_EQ (valueOf (p1ParamId (slot)), 0.2f);
    EXPECT_EQ (valueOf (p2ParamId (slot)), 0.7f);
    EXPECT_EQ (valueOf (styleParamId (slot)), 0.75f);
    EXPECT_EQ (valueOf (muteParamId (slot)), 1.0f);
}

TEST_F (ModuleColumnTest, stylePresetWritesItsKnobsAsGesturesAndKnobPresetPicksStayShown)
{
    choose (4);
    ParameterEventLog log (processor.apvts);
    // Id 2 is entry 1, "Studio Reel". Its two knob values are written before the style, and the
    // amount is left alone.
    column->styleBox.setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (log.writes(), (Writes { { p1ParamId (slot), 0.08f }, { p2ParamId (slot), 0.92f },
                                       { styleParamId (slot), 0.0f } }));
    EXPECT_TRUE (log.writesAreCompleteGestures());
    EXPECT_FLOAT_EQ ((float) column->p1Knob.getValue(), 0.08f) << "the knobs follow through their attachments";

    // This type's entries share style 0, so a list that followed the style parameter would jump
    // back to entry 0 on a tick and lose the pick.
    column->timerCallback();
    column->timerCallback();
    EXPECT_EQ (column->styleBox.getText(), "Studio Reel");

    // Nothing selected asks for no entry.
    log.events.clear();
    // A combo box reports index -1 when nothing is selected, and 4 lies past the end of this list.
    // Neither may write a parameter.
    column->applyStylePreset (-1);
    column->applyStylePreset (4);
    EXPECT_TRUE (log.events.empty());
}

TEST_F (ModuleColumnTest, styleFollowingListTracksTheStyleParameterOnEachTick)
{
    choose (7);
    struct Case { float style; const char* shown; };
    // The style times 4 gives the entry: 0.25 is entry 1 and 0 is entry 0. 0.75 and 1 give 3 and
    // 4, past Reverb's three entries, and are held at the last one.
    for (const auto& c : { Case { 0.25f, "Spring" }, Case { 0.0f, "Room" }, Case { 0.75f, "Starfall" },
                           Case { 1.0f, "Starfall" } })
    {
        setFromHost (styleParamId (slot), c.style);
        column->timerCallback();
        EXPECT_EQ (column->styleBox.getText(), c.shown) << c.style;
    }
}

TEST_F (ModuleColumnTest, readoutRoundsHalvesToEven)
{
    choose (1);
    struct Case { float amount; const char* text; };
    // Eighths are exact in binary, so these are true halves: 12.5 goes to 12, 37.5 to 38 and 62.5
    // to 62. Rounding halves up would show 13 and 63.
    for (const auto& c : { Case { 0.0f, "0%" }, Case { 1.0f, "100%" }, Case { 0.125f, "12%" },
                           Case { 0.375f, "38%" }, Case { 0.625f, "62%" } })
    {
        setFromHost (amountParamId (slot), c.amount);
        // Painted without a tick, so the amount has to reach the readout and the icon as soon as
        // the parameter changes.
        EXPECT_TRUE (showsCentred (paintComponent (*column), 82, c.text, 3, driveTextArgb)) << c.text;
        EXPECT_FLOAT_EQ (column->icon.levelA, c.amount);
    }
}

TEST_F (ModuleColumnTest, mutedColumnIsDrawnAtHalfOpacityAndTheLeverStillWorks)
{
    choose (1);
    // Taken before muting, as the reference for the colours below.
    const auto opaque = paintWithOpacity (*column);

    ParameterEventLog log (processor.apvts);
    pressDragRelease (column->muteButton, { 7.0f, 8.0f }, {});
    EXPECT_EQ (valueOf (muteParamId (slot)), 1.0f);
    EXPECT_NEAR (column->getAlpha(), 0.5f, 0.01f);

    const auto muted = paintWithOpacity (*column);
    // The three points lie on the bare face, at the centre of the amount knob and just inside the
    // style list's corner, so the children have to fade together with the column.
    for (auto point : { juce::Point<int> (20, 100), juce::Point<int> (90, 290), juce::Point<int> (37, 357) })
    {
        // Face, amount knob and style list alike: the same colour at half opacity.
        const auto before = opaque.getPixelAt (point.x, point.y), after = muted.getPixelAt (point.x, point.y);
        // getPixelAt returns the colour without its alpha multiplied in, so red and blue can be
        // compared directly with the opaque picture. The tolerances absorb 8-bit rounding.
        EXPECT_NEAR (after.getAlpha(), 128, 1) << point.toString();
        EXPECT_NEAR (after.getRed(), before.getRed(), 2) << point.toString();
        EXPECT_NEAR (after.getBlue(), before.getBlue(), 2) << point.toString();
    }

    pressDragRelease (column->muteButton, { 7.0f, 8.0f }, {});
    EXPECT_EQ (valueOf (muteParamId (slot)), 0.0f);
    EXPECT_EQ (column->getAlpha(), 1.0f);
    EXPECT_EQ (log.writes(), (Writes { { muteParamId (slot), 1.0f }, { muteParamId (slot), 0.0f } }));
    EXPECT_TRUE (log.writesAreCompleteGestures());
}

TEST_F (ModuleColumnTest, layoutFollowsTheColumnSize)
{
    choose (1);
    struct Case
    {
        int w, h;
        int captionAY, percentY, nameY, captionRowY;
        juce::Rectangle<int> icon, a, b, c, style, remove;
    };
    // The rows share one spacing: 23 at height 418, 49 at 600 and the minimum of 4 at 200. The
    // first caption is 26 plus that spacing, giving 49, 75 and 30. Nothing is held inside a small
    // column: at 100 x 200, P1 starts at x -19 and the style list ends at 264.
    const Case cases[] {
        { 181, 418, 49, 82, 221, 321, { 52, 122, 76, 76 }, { 61, 261, 58, 58 }, { 21, 273, 38, 38 },
          { 121, 273, 38, 38 }, { 36, 356, 108, 22 }, { 157, 6, 18, 16 } },
        // Too short for the spacing: it stays at 4.
        { 100, 200, 30, 44, 145, 226, { 12, 65, 76, 76 }, { 21, 166, 58, 58 }, { -19, 178, 38, 38 },
          { 81, 178, 38, 38 }, { -4, 242, 108, 22 }, { 76, 6, 18, 16 } },
        { 200, 600, 75, 134, 325, 451, { 62, 200, 76, 76 }, { 71, 391, 58, 58 }, { 31, 403, 38, 38 },
          { 131, 403, 38, 38 }, { 46, 512, 108, 22 }, { 176, 6, 18, 16 } },
    };

    for (const auto& c : cases)
    {
        column->setSize (c.w, c.h);
        EXPECT_EQ (column->captionAY, c.captionAY);
        EXPECT_EQ (column->percentY, c.percentY);
        EXPECT_EQ (column->nameY, c.nameY);
        EXPECT_EQ (column->captionRowY, c.captionRowY);
        // The strip starts 3 pixels above the name and is 21 high, so at nameY 221 it covers rows
        // 218 to 238.
        EXPECT_EQ (column->getTitleStrip(), juce::Rectangle<int> (0, c.nameY - 3, c.w, 21));
        EXPECT_EQ (column->icon.getBounds(), c.icon);
        EXPECT_EQ (column->amountKnob.getBounds(), c.a);
        EXPECT_EQ (column->p1Knob.getBounds(), c.b);
        EXPECT_EQ (column->p2Knob.getBounds(), c.c);
        EXPECT_EQ (column->styleBox.getBounds(), c.style);
        EXPECT_EQ (column->removeButton.getBounds(), c.remove);
        EXPECT_EQ (column->muteButton.getBounds(), juce::Rectangle<int> (6, 6, 15, 16));
    }

    // An empty column places only its two buttons.
    column->setModuleType (0);
    column->setSize (240, 500);
    EXPECT_EQ (column->removeButton.getBounds(), juce::Rectangle<int> (216, 6, 18, 16));
    // The bounds left by the last case, 200 x 600, show that the hidden knob was not moved.
    EXPECT_EQ (column->amountKnob.getBounds(), juce::Rectangle<int> (71, 391, 58, 58));
}

TEST_F (ModuleColumnTest, titleStripPressesOpenNothingWhenReleasedElsewhereOrDragged)
{
    choose (1);
    const juce::Point<float> title (90.0f, 225.0f), face (90.0f, 100.0f);

    // The release is at y 242, below the strip's last row of 238. The press flag stays set until
    // the next press.
    pressDragRelease (*column, title, { title + juce::Point<float> (0.0f, 17.0f) });   // released below the strip
    EXPECT_TRUE (column->headerPressed);
    // Coming back to the starting point does not turn a drag into a click: once dragStarted is
    // set, a release inside the strip opens nothing.
    pressDragRelease (*column, title, { title + juce::Point<float> (6.0f, 0.0f), title });
    EXPECT_TRUE (column->dragStarted);
    // A press on the face clears both flags left by the earlier presses, so a release over the
    // title counts for nothing.
    column->mouseDown (mouseEvent (*column, face, face));                               // pressed off the strip
    column->mouseUp (mouseEvent (*column, face, title));
    EXPECT_FALSE (column->headerPressed);
    EXPECT_FALSE (column->dragStarted);

    EXPECT_FALSE (column->menuOpen);
    // An open popup menu would count as a modal component, so zero shows that no menu appeared,
    // whatever menuOpen says.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The pointer becomes a hand over the strip only: its bottom row is the name's row + 17.
    column->mouseMove (mouseEvent (*column, { 10.0f, 238.0f }, { 10.0f, 238.0f }));
    EXPECT_TRUE (column->getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    column->mouseMove (mouseEvent (*column, { 10.0f, 239.0f }, { 10.0f, 239.0f }));
    EXPECT_TRUE (column->getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (ModuleColumnTest, acceptsOnlyColumnReorderDrags)
{
    using Details = juce::DragAndDropTarget::SourceDetails;
    // The source component is null in all three cases, so the answer has to come from the
    // description alone.
    EXPECT_TRUE (column->isInterestedInDragSource (Details (juce::var ("moduleReorder"), nullptr, {})));
    EXPECT_FALSE (column->isInterestedInDragSource (Details (juce::var ("somethingElse"), nullptr, {})));
    EXPECT_FALSE (column->isInterestedInDragSource (Details (juce::var (0), nullptr, {})));
}

TEST_F (ModuleColumnTest, knobGestureOpenWhenTheColumnGoesIsEnded)
{
    choose (1);
    ParameterEventLog log (processor.apvts);
    auto& knob = column->amountKnob;
    const juce::Point<float> centre (29.0f, 29.0f);

    // The mouse is pressed and dragged but not released, which leaves the knob's gesture open.
    // Moving up by 20 pixels raises the value.
    knob.mouseDown (mouseEvent (knob, centre, centre));
    knob.mouseDrag (mouseEvent (knob, centre, centre + juce::Point<float> (0.0f, -20.0f)));
    EXPECT_EQ (log.openGestures (amountParamId (slot)), 1);
    EXPECT_GT (valueOf (amountParamId (slot)), 0.45f);

    // The column must close the gesture as it goes, or the host would go on treating the parameter
    // as held by the user.
    column.reset();
    EXPECT_EQ (log.openGestures (amountParamId (slot)), 0);
    EXPECT_EQ (log.events.back().kind, ParameterEventLog::Kind::end);

    // A finished turn is closed once, by the knob's own release, and not again when the column goes.
    makeColumn();
    log.events.clear();
    pressDragRelease (column->p1Knob, { 19.0f, 19.0f }, { { 19.0f, 9.0f } });
    column.reset();
    EXPECT_EQ (log.openGestures (p1ParamId (slot)), 0);
    // The log was cleared before this turn, so exactly one end event means that the destructor
    // adds no second one.
    EXPECT_EQ (std::count_if (log.events.begin(), log.events.end(),
                              [] (const auto& e) { return e.kind == ParameterEventLog::Kind::end; }), 1);
}
