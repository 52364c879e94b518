#include "editor/MeterPanel.h"

#include "editor/PixelKit.h"

namespace
{
    constexpr int numSegments = 10;
    constexpr float fallPerTick = 0.04f;

    // The gain in decibels, with silence (and anything not above zero) at the -60 dB floor.
    float decibelsAboveFloor (float gain)
    {
        const float d = gain > 0.0f ? 20.0f * std::log10 (gain) : -60.0f;
        return juce::jmax (-60.0f, d);
    }

    // A bar jumps up to a higher reading at once and otherwise falls at a fixed rate.
    void follow (float& level, float reading)
    {
        level = reading > level ? reading : juce::jmax (level - fallPerTick, 0.0f);
    }

    // The number of a bar's segments that its level lights, 0 to 10.
    int litSegmentCount (float level)
    {
        return (int) std::round (level * (float) numSegments);
    }

    juce::Colour litSegmentColour (int index, bool isGainReduction)
    {
        if (isGainReduction)
            return juce::Colour (0xffe06a3a);

        const float position = (float) index / (float) numSegments;
        if (position > 0.85f)
            return juce::Colour (0xffe5484d);
        if (position > 0.6f)
            return juce::Colour (0xffe7d64b);
        return juce::Colour (0xff5bc873);
    }
}

float gainToMeterLevel (float x)
{
    return juce::jlimit (0.0f, 1.0f, (decibelsAboveFloor (x) + 48.0f) / 48.0f);
}

float gainReductionToMeterLevel (float gain)
{
    return juce::jlimit (0.0f, 1.0f, -decibelsAboveFloor (gain) / 12.0f);
}

//==============================================================================
MeterPanel::MeterPanel (VelmoraFxAudioProcessor& p) : processor (p)
{
    // What the audio side held while no panel read it is old: a new panel shows only what comes after.
    takeHeldMeters();

    setTooltip ("Meters - input / output peak, and limiter gain-reduction (GR)");
    startTimer (timerIntervalMs);
}

MeterPanel::~MeterPanel()
{
    stopTimer();
}

MeterPanel::HeldMeters MeterPanel::takeHeldMeters()
{
    // Each read takes what the audio thread has held since the last one and leaves the neutral value,
    // so every peak between two ticks shows and an idle processor reads as silence.
    return { processor.inputPeak.exchange (0.0f), processor.outputPeak.exchange (0.0f),
             processor.limiterGain.exchange (1.0f) };
}

void MeterPanel::timerCallback()
{
    const auto shown = getLitSegmentCounts();

    const auto held = takeHeldMeters();
    follow (inLevel, gainToMeterLevel (held.inputPeak));
    follow (outLevel, gainToMeterLevel (held.outputPeak));
    follow (grLevel, gainReductionToMeterLevel (held.limiterGain));

    // The bars show whole segments: a level that moves within one changes nothing on screen.
    if (getLitSegmentCounts() != shown)
        repaint();
}

std::array<int, 3> MeterPanel::getLitSegmentCounts() const
{
    return { litSegmentCount (inLevel), litSegmentCount (outLevel), litSegmentCount (grLevel) };
}

void MeterPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.fillAll (juce::Colour (0xff2a2622));
    g.setColour (juce::Colour (0xff5b5348));
    g.drawRect (bounds.toFloat(), 2.0f);

    const int h = getHeight();
    const int barHeight = juce::jmax (0, juce::jmax (0, h - 8) - 8);

    struct Bar
    {
        int x;
        float level;
        bool isGainReduction;
        const char* label;
        int labelOffset;
    };

    const Bar bars[] = {
        { 5, inLevel, false, "IN", -1 },
        { 19, outLevel, false, "OUT", 13 },
        { 33, grLevel, true, "GR", 27 },
    };

    for (const auto& bar : bars)
    {
        drawBar (g, { bar.x, 4, 9, barHeight }, bar.level, bar.isGainReduction);

        const juce::String label (bar.label);
        drawPixelText (g, (22 - 4 * label.length()) / 2 + bar.labelOffset, h - 7, label, 1,
                       juce::Colour (0xffb0a89a));
    }
}

void MeterPanel::drawBar (juce::Graphics& g, juce::Rectangle<int> area, float level, bool isGainReduction) const
{
    const int pitch = juce::jmax (2, area.getHeight() / numSegments);
    const int lit = litSegmentCount (level);

    int y = area.getBottom() - pitch + 1;
    for (int i = 0; i < numSegments; ++i, y -= pitch)
    {
        g.setColour (i < lit ? litSegmentColour (i, isGainReduction) : juce::Colour (0xff413a33));
        g.fillRect (area.getX(), y, area.getWidth(), pitch - 1);
    }
}
