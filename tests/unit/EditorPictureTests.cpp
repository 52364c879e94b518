/*
 * Draws two sheets of editor parts off screen and saves each as a PNG. The first test runs three
 * drawing helpers over one image, each from a fixed top, so a section that grows can run into the
 * next. The second builds a ComponentStage on a real processor, checks the state of its columns,
 * then paints it twice, before and after the save panel opens. Both end in writePicture, which
 * compares only the image size after reloading, so a change in looks fails nothing here.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "editor/DragWidgets.h"
#include "editor/Module3DIcon.h"
#include "editor/ModuleCatalogue.h"
#include "editor/ModuleColumn.h"
#include "editor/PixelKit.h"
#include "editor/SavePresetPanel.h"
#include "editor/Toolbar.h"
#include "editor/VelmoraLookAndFeel.h"
#include "engine/ModuleType.h"
#include "ProcessorFixture.h"

// Renders the editor's parts into PNGs under the build folder so a person can look them over: the pixel
// art (every module icon, the knob at three positions, the column widgets and pixel text beside the pixel
// font), and the components (module columns, preset bar, save panel) on a stretch of the editor's canvas.
namespace
{
    const juce::Colour background (0xff1d1e22), caption (0xffd7dce4);

    // The origin moves first because the clip is given in the component's own coordinates. The
    // clip keeps the component from drawing over its neighbours, and the saved state puts both
    // back on return, so calls don't add up their offsets.
    void paintAt (juce::Graphics& g, juce::Component& component, int x, int y)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, y);
        g.reduceClipRegion (component.getLocalBounds());
        component.paintEntireComponent (g, true);
    }

    void drawIcons (juce::Graphics& g, int top)
    {
        constexpr int cellW = 96, cellH = 112, perRow = 9;

        for (int type = 0; type < ModuleType::count; ++type)
        {
            // Fills rows of nine from the left: type 10 lands in column 1 of row 1, at x = 104 and
            // y = top + 112. Nine cells end at x = 872 on the 880-wide sheet. With top at 8, two
            // rows end at 232, just above the knobs at 244, so a 19th type would need the later
            // sections moved down.
            const int x = 8 + (type % perRow) * cellW, y = top + (type / perRow) * cellH;
            const auto info = getModuleInfo (type);

            drawBevelBox (g, { x, y, cellW - 6, cellH - 6 }, juce::Colour (0xffc4beb0), bevelOutlineColour);

            Module3DIcon icon;
            icon.setSize (76, 76);
            icon.moduleType = type;
            icon.colour = info.colour;
            icon.frame = 6;
            icon.levelA = 0.6f;
            icon.levelB = 0.5f;
            // The box is 90 wide and the icon 76, so an inset of 7 centres it.
            paintAt (g, icon, x + 7, y + 6);

            drawPixelTextCentred (g, x, cellW - 6, y + 88, type == 0 ? juce::String ("EMPTY") : info.name, 2,
                                  bevelOutlineColour);
        }
    }

    void drawKnobsAndWidgets (juce::Graphics& g, VelmoraLookAndFeel& lf, int top)
    {
        juce::Slider slider;
        slider.setColour (juce::Slider::rotarySliderFillColourId, getModuleInfo (ModuleType::drive).colour);
        // The sweep is 1.6 pi, or 288 degrees, centred on 2 pi, so a knob at position 0.5 points
        // straight up.
        const float start = 1.2f * juce::MathConstants<float>::pi, end = 2.8f * juce::MathConstants<float>::pi;

        int x = 8;
        for (float position : { 0.0f, 0.5f, 1.0f })
        {
            lf.drawRotarySlider (g, x, top, 58, 58, position, start, end, slider);
            lf.drawRotarySlider (g, x + 62, top + 10, 38, 38, position, start, end, slider);
            drawPixelText (g, x + 10, top + 64, juce::String (juce::roundToInt (position * 100.0f)) + "%", 2, caption);
            x += 120;
        }

        // Three knob pairs of 120 pixels each have moved x from 8 to 368, where the widgets start.
        DragButton remove;
        remove.setSize (18, 16);
        remove.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffc7bfb1));
        remove.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff463c32));
        paintAt (g, remove, x, top + 4);

        MuteToggle mute;
        mute.setSize (15, 16);
        paintAt (g, mute, x + 26, top + 4);
        // One toggle is painted in both states, so the state has to change between the two paint
        // calls.
        mute.setToggleState (true, juce::dontSendNotification);
        paintAt (g, mute, x + 48, top + 4);

        drawBevelBox (g, { x, top + 30, 108, 22 }, juce::Colour (0xffd8d1c1), bevelOutlineColour);
        // Six pixels wide here and six high in the next call: thin boxes show whether the bevel
        // edges still fit when there is hardly any room between them.
        drawBevelBox (g, { x + 116, top + 30, 6, 22 }, juce::Colour (0xffd8d1c1), bevelOutlineColour);
        drawBevelBox (g, { x + 130, top + 30, 40, 6 }, juce::Colour (0xffd8d1c1), bevelOutlineColour);
    }

    void drawTextSamples (juce::Graphics& g, VelmoraLookAndFeel& lf, int top)
    {
        const juce::String kit ("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 %+/-.");
        const juce::String fontOnly (juce::CharPointer_UTF8 ("kivo fx, (a&b)! ok? it's #1 * \xe2\x80\xb9 \xe2\x80\xba \xe2\x8c\x84 <>"));

        int y = top;
        for (int size : { 1, 2, 3 })
        {
            drawPixelText (g, 8, y, kit, size, caption);
            // Glyphs are five cells high, so each line takes 5 * size pixels plus a gap of 8. From
            // 340 the three lines start at 340, 353 and 371, and the next part begins at 394.
            y += 5 * size + 8;
        }

        // The same shapes through the framework's font renderer: a cell is 125 of 850 units of height.
        for (int cellPixels : { 2, 3 })
        {
            // Gives 13.6 for 2-pixel cells and 20.4 for 3-pixel cells, so these lines can be
            // compared with the kit's sizes 2 and 3 above.
            const float height = (float) cellPixels * 850.0f / 125.0f;
            g.setColour (caption);
            g.setFont (lf.getPixelFont (height));
            // drawSingleLineText takes a baseline, not a top edge, so y first moves down by the
            // height of a capital.
            y += 5 * cellPixels;
            g.drawSingleLineText (kit, 8, y);
            y += 5 * cellPixels + 8;
            g.drawSingleLineText (fontOnly, 8, y);
            y += 10;
        }

        drawPixelText (g, 8, y, juce::String (juce::CharPointer_UTF8 ("abc ?:! \xc3\xa9 in the kit: lower case as capitals, others blank")),
                       2, caption);
    }

    // Writes the image as build/pictures/<name> and checks that it reads back.
    void writePicture (const juce::Image& image, const juce::String& name)
    {
        const auto file = juce::File (KIVO_BUILD_DIR).getChildFile ("pictures").getChildFile (name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // FileOutputStream appends to an existing file, so a picture left by an earlier run has to
        // go first.
        file.deleteFile();
        {
            // The inner scope closes the stream, so the whole file is on disk before it is read
            // back.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }

        const auto readBack = juce::ImageFileFormat::loadFrom (file);
        // An image that can't be loaded has empty bounds, so this also catches a damaged file.
        EXPECT_EQ (readBack.getBounds(), image.getBounds());
        std::cout << "picture: " << file.getFullPathName() << std::endl;
    }

    // A 1180 x 560 stretch of the editor's canvas with the preset bar and an empty, a filled and a muted
    // column where the editor places them, and the save panel (hidden until shown) over all of it.
    struct ComponentStage : public juce::Component
    {
        static constexpr int columnWidth = 181, columnHeight = 418, columnTop = 132;

        ComponentStage (VelmoraFxAudioProcessor& processorToUse, VelmoraLookAndFeel& lf)
            : processor (processorToUse), toolbar (lf, processor), savePanel (lf)
        {
            setLookAndFeel (&lf);
            setSize (1180, 560);

            // The slots are set before the columns are built because the test checks the columns
            // straight after construction, with no timer or message in between. The reset comes
            // first, as it would undo the slot settings; slot 0 keeps its default and serves as
            // the empty column.
            testsupport::resetToDefaults (processor);
            setSlotAsChosen (1, ModuleType::galaxy);
            setSlotAsChosen (2, ModuleType::tape);
            testsupport::setNormalised (processor, muteParamId (2), 1.0f);

            addAndMakeVisible (toolbar);
            toolbar.setBounds (16, 71, 268, 56);
            addChildComponent (savePanel);

            for (int slot = 0; slot < (int) columns.size(); ++slot)
            {
                columns[(size_t) slot] = std::make_unique<ModuleColumn> (processor.apvts, lf, slot);
                addAndMakeVisible (*columns[(size_t) slot]);
                // The step is 193 pixels, which puts the three columns at x = 16, 209 and 402.
                columns[(size_t) slot]->setBounds (16 + slot * (columnWidth + 12), columnTop, columnWidth, columnHeight);
            }

            savePanel.setBounds (getLocalBounds());
        }

        // Runs before the member components are destroyed and drops the pointer to a look-and-feel
        // that the stage doesn't own.
        ~ComponentStage() override { setLookAndFeel (nullptr); }

        // The slot as the type menu leaves it: the type and its defaults.
        void setSlotAsChosen (int slot, int type)
        {
            const auto info = getModuleInfo (type);
            testsupport::setSlot (processor, slot, type, info.defaultAmount, info.defaultP1, info.defaultP2,
                                  info.defaultStyle);
        }

        void showSavePanel()
        {
            savePanel.show (processor.getProgramName (processor.getCurrentProgram()));
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffb0a794)); }

        VelmoraFxAudioProcessor& processor;
        Toolbar toolbar;
        SavePresetPanel savePanel;
        std::array<std::unique_ptr<ModuleColumn>, 3> columns;
    };
}

TEST (EditorPicture, writesThePixelArtSheet)
{
    VelmoraLookAndFeel lf;
    juce::Image sheet (juce::Image::ARGB, 880, 520, true);
    {
        // The Graphics must be gone before the image is encoded, hence the inner scope.
        juce::Graphics g (sheet);
        g.fillAll (background);
        drawIcons (g, 8);
        drawKnobsAndWidgets (g, lf, 244);
        drawTextSamples (g, lf, 340);
    }

    writePicture (sheet, "editor-foundations.png");
}

TEST (EditorPicture, writesTheComponentSheet)
{
    VelmoraLookAndFeel lf;
    VelmoraFxAudioProcessor processor;
    // Declared last, so it is destroyed before the processor and the look-and-feel it refers to.
    ComponentStage stage (processor, lf);

    ASSERT_TRUE (stage.columns[0]->isEmpty);
    ASSERT_EQ (stage.columns[1]->currentType, ModuleType::galaxy);
    ASSERT_TRUE (stage.columns[2]->mutedShown);

    // The stage as it stands, and below it the same stage with the save panel open.
    constexpr int gap = 8;
    juce::Image sheet (juce::Image::ARGB, stage.getWidth(), 2 * stage.getHeight() + gap, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (background);
        paintAt (g, stage, 0, 0);
        // Must stay between the two paint calls: the upper picture needs the panel hidden, the
        // lower one needs it open.
        stage.showSavePanel();
        ASSERT_TRUE (stage.savePanel.isVisible());
        paintAt (g, stage, 0, stage.getHeight() + gap);
    }

    writePicture (sheet, "editor-components.png");
}
