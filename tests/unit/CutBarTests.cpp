/*
 * Drives a CutBar with synthetic mouse events and host parameter changes, then checks the
 * parameter events it causes and the pixels it paints. The fixture holds a processor and a bar
 * attached to its cut_lo and cut_hi parameters; tests press, drag and release, then read the
 * parameters, an event log or a rendered image. Where host values are set up first, the log is
 * created after them, so it holds just the bar's own writes. Most expected numbers follow from one
 * mapping: value v stands at x = 14 + v * (width - 28), so the track is 242 pixels long at width
 * 270.
 */
#include <gtest/gtest.h>

#include "EditorParameterProbes.h"
#include "EditorTestSupport.h"
#include "ProcessorFixture.h"
#include "editor/CutBar.h"
#include "editor/PixelKit.h"

#include <cmath>

using namespace editortest;
using Kind = ParameterEventLog::Kind;

namespace
{
    // Opaque ARGB values that the tests compare exactly. The two active colours are lighter in
    // each channel than their plain counterparts, which is how the tests tell a dragged handle
    // from a resting one.
    constexpr juce::uint32 outline = 0xff382a1c, well = 0xff2b2620, litBar = 0xff9fb6d8, darkBar = 0xff4a4640,
                           handleFill = 0xffdcd5c9, handleBase = 0xffe9e4dd, activeFill = 0xffe4ded5,
                           activeBase = 0xffeeeae4;

    // The bar's own drawing of a colour over another, read back from a 1 x 1 image.
    juce::uint32 blended (juce::uint32 below, juce::Colour above)
    {
        // Going through a real Graphics gives the same rounding as the bar's own painting, so a
        // translucent result can be compared for equality instead of within a tolerance.
        return argbAt (render (1, 1, [&] (juce::Graphics& g)
                               {
                                   g.fillAll (juce::Colour (below));
                                   g.setColour (above);
                                   g.fillRect (0, 0, 1, 1);
                               }),
                       0, 0);
    }

    // The bars cover x - 2 .. x + 1 and end on row 26. A handle line, two pixels wide, may cross a bar, so a bar
    // is read in its first column that shows a bar colour.
    bool isBarColour (juce::uint32 argb) { return argb == litBar || argb == darkBar; }

    int barColumn (const juce::Image& image, int x)
    {
        // A bar has four columns and a handle line hides at most two of them, so a crossed bar
        // still yields a column. If none shows a bar colour the fallback is x - 2, and a colour
        // check on that pixel then fails.
        for (int column = x - 2; column < x + 2; ++column)
            if (isBarColour (argbAt (image, column, 26)))
                return column;
        return x - 2;
    }

    juce::uint32 barColourAt (const juce::Image& image, int x) { return argbAt (image, barColumn (image, x), 26); }

    int barHeight (const juce::Image& image, int x)
    {
        const int column = barColumn (image, x);
        int b = 0;
        // Counts upward from row 26 and stops at the first well pixel, so the column must have
        // well above its bar. A bar filling rows 14 to 26 gives 13.
        while (argbAt (image, column, 26 - b) != well)
            ++b;
        return b;
    }

    struct CutBarTest : public ::testing::Test
    {
        // Width 270 puts the low end of the track at x 14 and the high end at x 256; the pixel
        // positions in the tests depend on this size.
        CutBarTest() { bar->setSize (270, 52); }

        void setHost (const juce::String& id, float v) { testsupport::setNormalised (processor, id, v); }
        float value (const juce::String& id) { return processor.apvts.getParameter (id)->getValue(); }

        juce::Image paintBar()
        {
            return render (bar->getWidth(), bar->getHeight(), [&] (juce::Graphics& g) { bar->paint (g); });
        }

        void press (float x) { bar->mouseDown (at (x)); }
        void drag (float x) { bar->mouseDrag (at (x)); }
        void release (float x) { bar->mouseUp (at (x)); }
        // Carries both the position where the button went down and the current one. Set pressX
        // before calling press, drag or release, or the event reports a stale starting point.
        juce::MouseEvent at (float x) { return mouseEvent (*bar, { pressX, 20.0f }, { x, 20.0f }); }

        // The positions of the bars present on the bottom row, from the runs of bar-coloured pixels there.
        std::vector<int> barCentres (const juce::Image& image)
        {
            std::vector<int> centres;
            for (int x = 0; x < image.getWidth();)
            {
                int end = x;
                // Consumes a whole run of bar pixels at once. The run 15 .. 18 is reported as
                // centre 17, the same convention as the x values in decorativeBarPositions.
                while (end < image.getWidth() && isBarColour (argbAt (image, end, 26)))
                    ++end;

                if (end > x)
                {
                    // A handle line over a bar would split its run and fail here, so use this
                    // helper on images whose handles stand clear of the bars.
                    EXPECT_EQ (end - x, 4) << "bar at " << x;
                    centres.push_back (x + 2);
                    x = end;
                }
                else
                {
                    ++x;
                }
            }
            return centres;
        }

        // Declared before the bar so that it is destroyed after it: the bar's attachments must let
        // go while the parameters still exist.
        VelmoraFxAudioProcessor processor;
        // Held by pointer so that a test can rebuild the bar on changed parameters or destroy it
        // in the middle of a drag.
        std::unique_ptr<CutBar> bar = std::make_unique<CutBar> (processor.apvts);
        float pressX = 0.0f;
    };

    std::vector<int> decorativeBarPositions()
    {
        std::vector<int> xs;
        // Gives (251 - 17) / 6 + 1 = 40 positions.
        for (int x = 17; x <= 251; x += 6)
            xs.push_back (x);
        return xs;
    }
}

TEST_F (CutBarTest, ShowsTheStoredValuesAtOnceAndFollowsTheHost)
{
    setHost ("cut_lo", 0.25f);
    setHost ("cut_hi", 0.75f);
    // Rebuilt after the host calls, so the values below can come only from what the parameters
    // already held, not from a change callback.
    bar = std::make_unique<CutBar> (processor.apvts);
    EXPECT_FLOAT_EQ (bar->lo, 0.25f);
    EXPECT_FLOAT_EQ (bar->hi, 0.75f);
    EXPECT_EQ (bar->activeHandle, -1);

    // Attached after construction, so repaints caused by building the bar are not counted.
    auto& counter = RepaintCounter::attachTo (*bar);
    setHost ("cut_hi", 0.5f);
    EXPECT_FLOAT_EQ (bar->hi, 0.5f);
    EXPECT_GT (counter.repaints, 0) << "a host change repaints the bar";
}

TEST_F (CutBarTest, PressPicksTheNearerHandleAndATieGoesToTheLowOne)
{
    // Defaults: the low handle at x 14, the high one at x 256, midway at 135.
    const struct { float lo, hi, x; int handle; } cases[] = {
        { 0.0f, 1.0f, 135.0f, 0 },  { 0.0f, 1.0f, 135.5f, 1 }, { 0.0f, 1.0f, 134.9f, 0 },
        { 0.0f, 1.0f, -20.0f, 0 },  { 0.0f, 1.0f, 300.0f, 1 }, { 0.5f, 0.5f, 100.0f, 0 },
        { 0.5f, 0.5f, 200.0f, 0 },  { 0.8f, 0.2f, 60.0f, 1 },  { 0.8f, 0.2f, 210.0f, 0 },
    };

    for (const auto& c : cases)
    {
        // Equal values put both handles at x 135, where every press is a tie and the low one wins
        // on either side. With 0.8 and 0.2 the low handle is at 207.6 and the high one at 62.4, so
        // a press at 60 takes the high one: the choice goes by distance, not by left and right.
        setHost ("cut_lo", c.lo);
        setHost ("cut_hi", c.hi);
        // Created anew for each case, after the host values, so the counts below start at zero and
        // cover one press.
        ParameterEventLog log (processor.apvts, { "cut_lo", "cut_hi" });

        pressX = c.x;
        press (c.x);
        EXPECT_EQ (bar->activeHandle, c.handle) << "press at " << c.x;
        const juce::String chosen = c.handle == 0 ? "cut_lo" : "cut_hi";
        const juce::String other = c.handle == 0 ? "cut_hi" : "cut_lo";
        EXPECT_EQ (log.count (chosen, Kind::begin), 1);
        EXPECT_EQ (log.count (other, Kind::begin) + log.count (other, Kind::value), 0);

        release (c.x);
        EXPECT_EQ (bar->activeHandle, -1);
    }
}

TEST_F (CutBarTest, DragsKeepTheGapAndStayOnTheTrack)
{
    // Low at 0.5 sits at x 135; a high value of 0.5 sits there too.
    const struct { const char* what; float lo, hi, pressAt, dragTo; const char* id; float expected; } cases[] = {
        { "low follows the pointer", 0.0f, 1.0f, 14.0f, 135.0f, "cut_lo", 0.5f },
        { "high follows the pointer", 0.0f, 1.0f, 256.0f, 135.0f, "cut_hi", 0.5f },
        { "low stops below high", 0.0f, 0.5f, 14.0f, 260.0f, "cut_lo", 0.5f - 0.06f },
        { "high stops above low", 0.5f, 1.0f, 256.0f, 0.0f, "cut_hi", 0.5f + 0.06f },
        { "low held at the left end", 0.5f, 1.0f, 135.0f, -50.0f, "cut_lo", 0.0f },
        { "high held at the right end", 0.0f, 0.5f, 135.0f, 400.0f, "cut_hi", 1.0f },
        { "low right past the end stops below the default high", 0.0f, 1.0f, 14.0f, 400.0f, "cut_lo", 0.94f },
        { "low held at 0 when high is under the gap", 0.02f, 0.03f, 10.0f, 200.0f, "cut_lo", 0.0f },
        { "high held at 1 when low is over the gap", 0.97f, 0.98f, 270.0f, 20.0f, "cut_hi", 1.0f },
    };

    for (const auto& c : cases)
    {
        // The gap limit is applied first and the 0 .. 1 range has the last word. With high at 0.03
        // the low limit would be 0.03 - 0.06 = -0.03, so low ends at 0; with low at 0.97 the high
        // limit would be 1.03, so high ends at 1.
        setHost ("cut_lo", c.lo);
        setHost ("cut_hi", c.hi);
        const juce::String other = juce::String (c.id) == "cut_lo" ? "cut_hi" : "cut_lo";
        const float otherBefore = value (other);

        pressX = c.pressAt;
        press (c.pressAt);
        drag (c.dragTo);
        release (c.dragTo);

        EXPECT_FLOAT_EQ (value (c.id), c.expected) << c.what;
        // Compared exactly: a handle that meets its limit must not push the other one.
        EXPECT_EQ (value (other), otherBefore) << c.what;
        EXPECT_FLOAT_EQ (juce::String (c.id) == "cut_lo" ? bar->lo : bar->hi, c.expected) << c.what;
    }
}

TEST_F (CutBarTest, EachDragIsExactlyOneGestureOfItsParameter)
{
    ParameterEventLog log (processor.apvts, { "cut_lo", "cut_hi" });
    pressX = 20.0f;
    // The last move gives (80 - 14) / 242 = 66 / 242. The changing y values have no part in it,
    // and the release adds no write of its own.
    pressDragRelease (*bar, { 20.0f, 20.0f }, { { 40.0f, 20.0f }, { 60.0f, 22.0f }, { 80.0f, 30.0f } });

    EXPECT_TRUE (log.isOneGesture ("cut_lo"));
    EXPECT_EQ (log.count ("cut_lo", Kind::value), 4) << "the press and each move write";
    EXPECT_FLOAT_EQ (value ("cut_lo"), 66.0f / 242.0f);
    EXPECT_EQ (log.count ("cut_hi", Kind::begin) + log.count ("cut_hi", Kind::value), 0);
    EXPECT_EQ (bar->activeHandle, -1);

    // A click that leaves the value where it is still opens and closes its gesture, and writes nothing.
    log.events.clear();
    pressX = 256.0f;
    // x 256 maps to (256 - 14) / 242 = 1, which cut_hi already holds, so there is no change to
    // report.
    press (256.0f);
    release (256.0f);
    EXPECT_TRUE (log.isOneGesture ("cut_hi"));
    EXPECT_EQ (log.count ("cut_hi", Kind::value), 0);
}

TEST_F (CutBarTest, APressWithoutTheEarlierReleaseClosesTheEarlierGestureFirst)
{
    ParameterEventLog log (processor.apvts, { "cut_lo", "cut_hi" });
    pressX = 20.0f;
    press (20.0f);
    // No release comes between the two presses. The low handle now stands at x 20 and the high one
    // at 256, so this press switches handles, and the low gesture must end although its mouse-up
    // never arrived.
    press (250.0f);
    EXPECT_EQ (log.count ("cut_lo", Kind::end), 1);
    EXPECT_TRUE (log.isOneGesture ("cut_lo"));
    release (250.0f);
    EXPECT_TRUE (log.isOneGesture ("cut_hi"));
}

TEST_F (CutBarTest, DestroyingTheBarMidDragEndsTheGesture)
{
    ParameterEventLog log (processor.apvts, { "cut_lo", "cut_hi" });
    pressX = 20.0f;
    press (20.0f);
    drag (60.0f);
    // Shows that the gesture is still open here, so the end counted later must come from the
    // destructor.
    ASSERT_EQ (log.count ("cut_lo", Kind::end), 0);

    bar.reset();
    EXPECT_TRUE (log.isOneGesture ("cut_lo"));
    EXPECT_EQ (log.count ("cut_lo", Kind::end), 1);

    setHost ("cut_lo", 0.3f); // the attachments are gone: nothing calls back into the destroyed bar
    EXPECT_FLOAT_EQ (value ("cut_lo"), 0.3f);
}

TEST_F (CutBarTest, ABarWithNoTrackTakesNoDragsAndStillPaints)
{
    // The track is width - 28 pixels long: negative for 0 and 10, exactly zero for 28. The mapping
    // from x to value would divide by that length.
    for (int width : { 0, 10, 28 })
    {
        bar->setSize (width, 52);
        ParameterEventLog log (processor.apvts, { "cut_lo", "cut_hi" });

        for (float x : { -10.0f, 0.0f, 5.0f, 14.0f, 20.0f, 100.0f })
        {
            pressX = x;
            press (x);
            EXPECT_EQ (bar->activeHandle, -1) << width;
            drag (x + 30.0f);
            release (x + 30.0f);
        }

        bar->activeHandle = 0; // even a handle marked active writes nothing without a track
        bar->setValueFromMouse (at (50.0f));
        bar->activeHandle = -1;

        EXPECT_TRUE (log.events.empty()) << "width " << width;
        EXPECT_EQ (value ("cut_lo"), 0.0f);
        EXPECT_EQ (value ("cut_hi"), 1.0f);

        // The canvas is wider than the bar, so painting has somewhere to draw even when the bar's
        // width is 0. The picture is not checked, only that painting completes.
        render (300, 52, [&] (juce::Graphics& g) { bar->paint (g); });
    }
}

TEST_F (CutBarTest, AOnePixelTrackWritesOnlyFiniteValuesInRange)
{
    // 29 - 28 leaves one pixel, the shortest track that accepts drags. Here x 14.4 means about
    // 0.4, while -5 and 40 lie far outside and must be clamped.
    bar->setSize (29, 52);
    ParameterEventLog log (processor.apvts, { "cut_lo", "cut_hi" });

    for (float x : { -5.0f, 14.0f, 14.4f, 15.0f, 40.0f })
    {
        pressX = x;
        press (x);
        drag (x - 1.0f);
        drag (x + 1.0f);
        release (x + 1.0f);
    }

    for (const auto& e : log.events)
        EXPECT_TRUE (std::isfinite (e.value) && e.value >= 0.0f && e.value <= 1.0f) << e.value;

    // Five presses give five gestures, whichever handle each one takes. Equal begin and end counts
    // show that none stays open.
    EXPECT_EQ (log.count ("cut_lo", Kind::begin) + log.count ("cut_hi", Kind::begin), 5);
    EXPECT_EQ (log.count ("cut_lo", Kind::end) + log.count ("cut_hi", Kind::end), 5);
    render (29, 52, [&] (juce::Graphics& g) { bar->paint (g); });
}

TEST_F (CutBarTest, LayoutSizeWithDefaultsLightsEveryBarBetweenHandlesAtTheTrackEnds)
{
    const auto image = paintBar();

    EXPECT_EQ (barCentres (image), decorativeBarPositions()) << "40 bars, x 17 .. 251";
    for (int x : decorativeBarPositions())
        EXPECT_EQ (barColourAt (image, x), litBar) << x;

    // Frame and well, away from the handles.
    EXPECT_TRUE (filledWith (image, { 20, 11, 220, 2 }, outline));
    EXPECT_TRUE (filledWith (image, { 20, 28, 220, 2 }, outline));
    // Columns 15 .. 254 lie between the two handle lines, and bars reach no higher than row 14, so
    // this row shows bare well.
    EXPECT_TRUE (filledWith (image, { 15, 13, 240, 1 }, well));

    // Low handle: tip at (14, 28) pointing up, its tip pixel on the well's bottom row.
    EXPECT_EQ (argbAt (image, 14, 28), handleFill);
    EXPECT_EQ (argbAt (image, 14, 27), outline);
    EXPECT_TRUE (filledWith (image, { 8, 34, 13, 1 }, handleBase));
    EXPECT_TRUE (filledWith (image, { 8, 35, 13, 1 }, outline));

    // High handle: tip at (w - 14, 12) pointing down, its tip pixel on the well's top row.
    EXPECT_EQ (argbAt (image, 256, 12), handleFill);
    EXPECT_EQ (argbAt (image, 256, 13), outline);
    EXPECT_TRUE (filledWith (image, { 250, 6, 13, 1 }, handleBase));
    EXPECT_TRUE (filledWith (image, { 250, 5, 13, 1 }, outline));
    EXPECT_EQ (argbAt (image, 249, 6), outline) << "the slanted sides are outlined";
    EXPECT_EQ (argbAt (image, 263, 6), outline);

    // The handle lines across the well.
    const auto line = blended (well, juce::Colour (outline).withAlpha (0.85f));
    // Row 20 is inside the well, where the line is translucent; the pixels beside the tips checked
    // above are the opaque handle outline.
    EXPECT_EQ (argbAt (image, 14, 20), line);
    EXPECT_EQ (argbAt (image, 255, 20), line);
}

TEST_F (CutBarTest, LabelIsCentredUnderTheTrack)
{
    const auto image = paintBar();
    const auto label = image.getClippedImage ({ 0, 36, 270, 16 });
    // The clip starts at row 36, so y 7 here is row 43 of the bar. The text is 22 wide, and 124 +
    // 11 = 135 is the middle of the track.
    EXPECT_EQ (litBounds (label), juce::Rectangle<int> (124, 7, 22, 9)) << "\"CUT\" at (124, 43), its last row cut";

    const auto expected = render (270, 52, [] (juce::Graphics& g)
                                  { drawPixelText (g, 124, 43, "CUT", 2, juce::Colour (outline)); });
    // Comparing whole rows against a picture holding nothing but the label also proves that
    // nothing else is painted below row 35.
    for (int y = 36; y < 52; ++y)
        for (int x = 0; x < 270; ++x)
            ASSERT_EQ (argbAt (image, x, y), argbAt (expected, x, y)) << x << ", " << y;
}

TEST_F (CutBarTest, OnlyBarsBetweenTheHandlesAreLitAndTheSkylineNeverMoves)
{
    const auto atDefaults = paintBar();

    // Handles exactly on the bars at x 89 and 179: both of those are lit.
    setHost ("cut_lo", 75.0f / 242.0f);
    // 14 + 75 = 89 and 14 + 165 = 179, so both handles land on bar centres and test the inclusive
    // ends of the lit range.
    setHost ("cut_hi", 165.0f / 242.0f);
    const auto image = paintBar();
    ASSERT_EQ (argbAt (image, 89, 28), handleFill);
    ASSERT_EQ (argbAt (image, 179, 12), handleFill);

    for (int x : decorativeBarPositions())
    {
        EXPECT_EQ (barColourAt (image, x), (x >= 89 && x <= 179) ? litBar : darkBar) << x;
        // Heights must not depend on the handles: they are compared with the picture taken before
        // the host values changed.
        EXPECT_EQ (barHeight (image, x), barHeight (atDefaults, x)) << x;
        EXPECT_GE (barHeight (image, x), 2);
        EXPECT_LE (barHeight (image, x), 13);
    }

    EXPECT_GT (barHeight (image, 17), barHeight (image, 251)) << "a falling skyline";
    EXPECT_TRUE (samePixels (paintBar(), image)) << "the same picture at every paint";
}

TEST_F (CutBarTest, HostValuesCrossedAreShownAsTheyAreWithNothingLit)
{
    setHost ("cut_lo", 0.8f);
    setHost ("cut_hi", 0.2f);
    EXPECT_FLOAT_EQ (bar->lo, 0.8f);
    EXPECT_FLOAT_EQ (bar->hi, 0.2f);

    const auto image = paintBar();
    EXPECT_EQ (argbAt (image, 208, 28), handleFill) << "low tip at roundToInt (242 * 0.8) + 14";
    EXPECT_EQ (argbAt (image, 62, 12), handleFill) << "high tip at roundToInt (242 * 0.2) + 14";

    // To be lit, a bar would have to lie right of x 208 and left of x 62 at once, which none does.
    for (int x : decorativeBarPositions())
        EXPECT_EQ (barColourAt (image, x), darkBar) << x;
}

TEST_F (CutBarTest, TheDraggedHandleIsDrawnBrighterUntilRelease)
{
    auto& counter = RepaintCounter::attachTo (*bar);
    pressX = 14.0f;
    // x 14 maps to 0, the value cut_lo already has, so this repaint cannot come from a value
    // change and must come from the handle becoming active.
    press (14.0f);
    EXPECT_GT (counter.repaints, 0) << "the press repaints even when the value stays";

    auto image = paintBar();
    EXPECT_EQ (argbAt (image, 14, 28), activeFill);
    EXPECT_TRUE (filledWith (image, { 8, 34, 13, 1 }, activeBase));
    EXPECT_EQ (argbAt (image, 256, 12), handleFill);

    // Cleared so that the next check sees only repaints caused by the release.
    counter.repaints = 0;
    release (14.0f);
    EXPECT_GT (counter.repaints, 0);
    image = paintBar();
    EXPECT_EQ (argbAt (image, 14, 28), handleFill);
    EXPECT_TRUE (filledWith (image, { 8, 34, 13, 1 }, handleBase));
}

TEST (CutBarWithoutParameters, TakesNoDragsAndPaints)
{
    BareProcessor processor;
    CutBar bar (processor.apvts);
    bar.setSize (270, 52);

    // With no parameters to attach to, the press must not even mark a handle active, and lo and hi
    // keep the full range 0 .. 1.
    pressDragRelease (bar, { 20.0f, 20.0f }, { { 100.0f, 20.0f } });
    EXPECT_EQ (bar.activeHandle, -1);
    EXPECT_EQ (bar.lo, 0.0f);
    EXPECT_EQ (bar.hi, 1.0f);
    EXPECT_FALSE (isBlank (paintComponent (bar)));
}
