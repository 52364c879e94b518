#include <gtest/gtest.h>

#include "EditorParameterProbes.h"
#include "EditorTestSupport.h"
#include "ProcessorFixture.h"
#include "editor/MeterPanel.h"
#include "editor/PixelKit.h"

#include <vector>

using namespace editortest;
using namespace testsupport;

namespace
{
    constexpr juce::uint32 background = 0xff2a2622, unlit = 0xff413a33;
    constexpr juce::uint32 green = 0xff5bc873, yellow = 0xffe7d64b, red = 0xffe5484d, orange = 0xffe06a3a;

    enum Bar { inBar = 5, outBar = 19, grBar = 33 };

    // At the panel's 46-pixel height the segments are 2 pixels tall on a 3-pixel pitch, the lowest at y 32.
    juce::Rectangle<int> segment (Bar bar, int index)
    {
        return { (int) bar, 32 - 3 * index, 9, 2 };
    }

    // The colours of a bar's lit segments, bottom first; every segment must be one solid colour and the
    // lit ones must form one run from the bottom.
    std::vector<juce::uint32> litSegments (const juce::Image& image, Bar bar)
    {
        std::vector<juce::uint32> lit;
        bool runEnded = false;
        for (int i = 0; i < 10; ++i)
        {
            const auto area = segment (bar, i);
            const auto colour = argbAt (image, area.getX(), area.getY());
            EXPECT_TRUE (filledWith (image, area, colour)) << "segment " << i;
            if (colour == unlit)
            {
                runEnded = true;
                continue;
            }
            EXPECT_FALSE (runEnded) << "lit segment " << i << " above an unlit one";
            lit.push_back (colour);
        }
        return lit;
    }

    size_t litCount (MeterPanel& panel, Bar bar)
    {
        return litSegments (paintComponent (panel), bar).size();
    }

    struct MeterPanelTest : public ::testing::Test
    {
        MeterPanelTest()
        {
            resetToDefaults (processor);
            panel.setSize (46, 46);
        }

        // One poll with the three meter values as the audio thread left them.
        void tickWith (float inputPeak, float outputPeak, float limiterGain)
        {
            processor.inputPeak = inputPeak;
            processor.outputPeak = outputPeak;
            processor.limiterGain = limiterGain;
            panel.timerCallback();
        }

        VelmoraFxAudioProcessor processor;
        MeterPanel panel { processor };
    };

    float decibels (float dB) { return juce::Decibels::decibelsToGain (dB, -1000.0f); }
}

TEST (MeterScales, peaksSpanMinus48DecibelsToFullScaleAndGainReductionTwelveDecibels)
{
    EXPECT_EQ (gainToMeterLevel (1.0f), 1.0f);
    EXPECT_EQ (gainToMeterLevel (4.0f), 1.0f);
    EXPECT_NEAR (gainToMeterLevel (0.5f), 0.8746f, 1.0e-4f);
    EXPECT_NEAR (gainToMeterLevel (decibels (-24.0f)), 0.5f, 1.0e-6f);
    for (float silent : { 0.0f, -1.0f, decibels (-48.0f), decibels (-70.0f), std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ (gainToMeterLevel (silent), 0.0f) << silent;

    EXPECT_EQ (gainReductionToMeterLevel (1.0f), 0.0f);
    EXPECT_EQ (gainReductionToMeterLevel (1.5f), 0.0f) << "a gain above 1 shows nothing";
    EXPECT_NEAR (gainReductionToMeterLevel (0.5f), 0.502f, 1.0e-3f);
    EXPECT_EQ (gainReductionToMeterLevel (decibels (-12.0f)), 1.0f);
    EXPECT_EQ (gainReductionToMeterLevel (0.0f), 1.0f);
}

TEST_F (MeterPanelTest, peaksLightTheirSegmentsGreenYellowAndRed)
{
    struct Case { float peak; size_t lit; };
    for (auto c : { Case { 1.0f, 10 }, Case { 2.0f, 10 }, Case { 0.5f, 9 }, Case { decibels (-24.0f), 5 },
                    Case { decibels (-48.0f), 0 }, Case { 0.0f, 0 } })
    {
        MeterPanel fresh { processor };
        fresh.setSize (46, 46);
        processor.inputPeak = c.peak;
        processor.outputPeak = c.peak;
        fresh.timerCallback();

        const auto image = paintComponent (fresh);
        const auto in = litSegments (image, inBar);
        EXPECT_EQ (in.size(), c.lit) << c.peak;
        EXPECT_EQ (litSegments (image, outBar), in) << c.peak;
        EXPECT_TRUE (litSegments (image, grBar).empty());
    }

    tickWith (1.0f, 0.0f, 1.0f);
    const std::vector<juce::uint32> full = { green, green, green, green, green, green, green, yellow, yellow, red };
    EXPECT_EQ (litSegments (paintComponent (panel), inBar), full);
}

TEST_F (MeterPanelTest, limiterGainLightsOrangeSegments)
{
    tickWith (0.0f, 0.0f, 0.5f);
    EXPECT_EQ (litSegments (paintComponent (panel), grBar), std::vector<juce::uint32> (5, orange));

    MeterPanel unlimited { processor };
    unlimited.setSize (46, 46);
    processor.limiterGain = 1.0f;
    unlimited.timerCallback();
    EXPECT_TRUE (litSegments (paintComponent (unlimited), grBar).empty());
}

TEST_F (MeterPanelTest, barsJumpUpAtOnceAndFallByAFixedStepPerTick)
{
    tickWith (1.0f, 1.0f, 0.25f);
    for (int tick = 1; tick <= 27; ++tick)
    {
        tickWith (0.0f, 0.0f, 1.0f);

        // The level after a tick is 1 - 0.04 * tick: 10 segments after the first, 9 after the second,
        // the last one out at the 24th.
        const auto expected = (size_t) std::lround (juce::jmax (0, 25 - tick) * 0.4);
        EXPECT_EQ (litCount (panel, inBar), expected) << tick;
        EXPECT_EQ (litCount (panel, outBar), expected) << tick;
        EXPECT_EQ (litCount (panel, grBar), expected) << tick;
        if (tick >= 25)
            EXPECT_EQ (panel.inLevel, 0.0f) << tick;
        else
            EXPECT_GT (panel.inLevel, 0.0f) << tick;
    }

    tickWith (0.5f, 0.0f, 1.0f);
    EXPECT_EQ (litCount (panel, inBar), 9u) << "a new peak shows at once";
}

TEST_F (MeterPanelTest, aTickRepaintsOnlyWhenABarLightsAnotherSegmentCount)
{
    auto& counter = RepaintCounter::attachTo (panel);

    tickWith (0.0f, 0.0f, 1.0f);
    tickWith (0.0f, 0.0f, 1.0f);
    EXPECT_EQ (counter.repaints, 0) << "silence keeps every bar dark";

    tickWith (decibels (-24.0f), 0.0f, 1.0f);
    EXPECT_EQ (counter.repaints, 1) << "the input bar rises to 5 segments";

    tickWith (0.0f, 0.0f, 1.0f);
    EXPECT_EQ (counter.repaints, 1) << "it falls to 0.46, still 5 segments";

    tickWith (0.0f, 0.0f, 1.0f);
    EXPECT_EQ (counter.repaints, 2) << "0.42: 4 segments";

    tickWith (0.0f, decibels (-24.0f), decibels (-6.0f));
    EXPECT_EQ (counter.repaints, 3) << "the output and gain-reduction bars rise together";
}

TEST_F (MeterPanelTest, segmentsAndLabelsSitAtTheirPixels)
{
    tickWith (1.0f, 1.0f, 0.0f);
    const auto image = paintComponent (panel);

    for (Bar bar : { inBar, outBar, grBar })
    {
        const int x = (int) bar;
        EXPECT_TRUE (filledWith (image, { x, 4, 9, 1 }, background)) << "above the top segment";
        EXPECT_EQ (litSegments (image, bar).size(), 10u);
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE (filledWith (image, { x, 34 - 3 * i, 9, 1 }, background)) << "gap below segment " << i;
        EXPECT_TRUE (filledWith (image, { x - 1, 5, 1, 29 }, background)) << "left of bar " << x;
        EXPECT_TRUE (filledWith (image, { x + 9, 5, 1, 29 }, background)) << "right of bar " << x;
    }
    EXPECT_TRUE (filledWith (image, { 0, 0, 46, 2 }, 0xff5b5348)) << "the frame";

    // Below the bars only the labels show, centred under their bars.
    const auto labels = render (46, 46, [] (juce::Graphics& g) {
        g.fillAll (juce::Colour (background));
        drawPixelText (g, 6, 39, "IN", 1, juce::Colour (0xffb0a89a));
        drawPixelText (g, 18, 39, "OUT", 1, juce::Colour (0xffb0a89a));
        drawPixelText (g, 34, 39, "GR", 1, juce::Colour (0xffb0a89a));
    });
    const juce::Rectangle<int> band { 2, 35, 42, 9 };
    EXPECT_TRUE (samePixels (image.getClippedImage (band).createCopy(), labels.getClippedImage (band).createCopy()));
}

//==============================================================================
// The audio thread holds the largest peaks and the lowest limiter gain until the panel reads them, so a
// tick shows everything that happened since the last one, however many blocks ran in between.
namespace
{
    struct BlockTrace
    {
        std::vector<float> inputPeaks, outputPeaks, limiterGains;
    };

    // A 64-sample burst at twice full scale, then quiet for most of a tick, in blocks of the given length;
    // records each block's input and output peak and the limiter gain after it.
    BlockTrace runBurstThenQuiet (VelmoraFxAudioProcessor& processor, int blockSize)
    {
        auto signal = constantBuffer (1344, 0.01f);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (signal.getWritePointer (c), 2.0f, 64);

        BlockTrace trace;
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, blockSize);
            trace.inputPeaks.push_back (block.getMagnitude (0, blockSize));
            processBlock (processor, block);
            trace.outputPeaks.push_back (block.getMagnitude (0, blockSize));
            trace.limiterGains.push_back (processor.chain.limiter.gain);
        }
        return trace;
    }

    float largest (const std::vector<float>& v) { return *std::max_element (v.begin(), v.end()); }
    float smallest (const std::vector<float>& v) { return *std::min_element (v.begin(), v.end()); }

    void prepareAtDefaults (VelmoraFxAudioProcessor& processor)
    {
        resetToDefaults (processor);
        prepareProcessor (processor, 48000.0, 64);
    }
}

// Run as many 64-sample blocks, or as one long block that the processor splits into 64-sample chunks.
struct MeterHoldTest : public ::testing::TestWithParam<int>
{
    MeterHoldTest()
    {
        prepareAtDefaults (processor);
        prepareAtDefaults (reference);
        panel.setSize (46, 46);
        inSixtyFours = runBurstThenQuiet (reference, 64);
        trace = runBurstThenQuiet (processor, GetParam());
    }

    VelmoraFxAudioProcessor processor, reference;
    MeterPanel panel { processor };
    BlockTrace inSixtyFours, trace;
};

TEST_P (MeterHoldTest, aTickShowsTheLoudestPeakAndDeepestLimitingSinceTheLastTick)
{
    panel.timerCallback();

    EXPECT_EQ (panel.inLevel, gainToMeterLevel (largest (inSixtyFours.inputPeaks)));
    EXPECT_EQ (panel.outLevel, gainToMeterLevel (largest (inSixtyFours.outputPeaks)));
    EXPECT_EQ (panel.grLevel, gainReductionToMeterLevel (smallest (inSixtyFours.limiterGains)));
    EXPECT_EQ (litCount (panel, inBar), 10u);
    EXPECT_EQ (litCount (panel, outBar), 10u);
    EXPECT_EQ (litCount (panel, grBar), 5u) << "the burst's 6.3 dB of limiting";

    // The last 64-sample block, or the limiter's state after the last chunk, would have shown much less.
    EXPECT_LT (gainToMeterLevel (inSixtyFours.inputPeaks.back()), 0.2f);
    EXPECT_LT (gainToMeterLevel (inSixtyFours.outputPeaks.back()), 0.2f);
    EXPECT_LT (gainReductionToMeterLevel (trace.limiterGains.back()), panel.grLevel - 0.1f);
}

TEST_P (MeterHoldTest, withoutBlocksBetweenTicksTheBarsFall)
{
    panel.timerCallback();
    const float in = panel.inLevel, out = panel.outLevel, gr = panel.grLevel;

    panel.timerCallback();
    EXPECT_EQ (processor.inputPeak.load(), 0.0f) << "an idle processor reads as silence";
    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
    EXPECT_EQ (processor.limiterGain.load(), 1.0f);
    EXPECT_EQ (panel.inLevel, in - 0.04f);
    EXPECT_EQ (panel.outLevel, out - 0.04f);
    EXPECT_EQ (panel.grLevel, gr - 0.04f);
}

INSTANTIATE_TEST_SUITE_P (BlockLengths, MeterHoldTest, ::testing::Values (64, 1344));

TEST (MeterPanelOpening, aNewPanelShowsOnlyWhatCameAfterItOpened)
{
    // The burst plays while no panel reads the meters; the audio side holds its peaks and its limiting.
    VelmoraFxAudioProcessor processor;
    prepareAtDefaults (processor);
    runBurstThenQuiet (processor, 64);
    ASSERT_EQ (processor.inputPeak.load(), 2.0f);

    MeterPanel panel (processor);
    panel.setSize (46, 46);
    panel.timerCallback();
    EXPECT_EQ (panel.inLevel, 0.0f);
    EXPECT_EQ (panel.outLevel, 0.0f);
    EXPECT_EQ (panel.grLevel, 0.0f);
    EXPECT_EQ (litCount (panel, inBar), 0u);

    // What plays after it opened shows as usual.
    runBurstThenQuiet (processor, 64);
    panel.timerCallback();
    EXPECT_EQ (panel.inLevel, 1.0f);
    EXPECT_EQ (litCount (panel, grBar), 5u);
}
