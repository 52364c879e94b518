/*
 * Animates and draws a module's pixel picture on a grid of square blocks. A timer tick advances
 * phase, derives the whole-number frame from it and asks for a repaint only if the gathered Look
 * differs from the last one. paint then works out the block size and origin, mixes the shades and
 * picks a draw method by moduleType. Those methods keep no state: shapes and movement follow from
 * frame, colours and the two levels, so painting the same state again gives the same picture. They
 * place blocks through drawBlock, which depends on the geometry paint has just stored.
 */
#include "editor/Module3DIcon.h"

#include "engine/ModuleType.h"

#include <cmath>

namespace
{
    // Nearest integer with halves away from zero (the pictures' own rounding; the tremolo wave uses the
    // framework's roundToInt instead).
    int roundAway (float value)
    {
        return (int) std::round (value);
    }
}

Module3DIcon::~Module3DIcon()
{
    stopTimer();
}

void Module3DIcon::timerCallback()
{
    // With levelA from 0 to 1 the step runs from 0.05 to 0.6, so a tick never skips a frame. At
    // 0.5 it is 0.325, about three ticks per frame; reverb's factor makes that 0.029, about 34
    // ticks.
    float step = levelA * 0.55f + 0.05f;
    if (moduleType == ModuleType::reverb)
        step *= 0.09f;

    phase += step;
    // The wrap keeps the cast to int in range and the frame from going negative, which matters
    // where a draw method uses frame % n as an array index.
    if (phase > 1000000.0f)
        phase = 0.0f;

    frame = (int) phase;

    const auto look = getLook();
    if (look == lookShown)
        return;

    lookShown = look;
    repaint();
}

Module3DIcon::Look Module3DIcon::getLook() const
{
    // The order must match the fields of Look. Anything new that a picture is drawn from has to
    // join Look, this list and operator==, or its changes would not trigger a repaint.
    return { moduleType, frame, colour, levelA, levelB };
}

bool Module3DIcon::Look::operator== (const Look& other) const
{
    return moduleType == other.moduleType && frame == other.frame && colour == other.colour
        && levelA == other.levelA && levelB == other.levelB;
}

void Module3DIcon::drawBlock (juce::Graphics& g, int c, int r, juce::Colour blockColour) const
{
    // Row numbers grow downwards. In a 60 by 60 icon blocks are 4 pixels and the origin is (30,
    // 30), so block (-6, -4) has its corner at (6, 14).
    g.setColour (blockColour);
    g.fillRect (originX + c * blockSize, originY + r * blockSize, blockSize, blockSize);
}

void Module3DIcon::drawSprite (juce::Graphics& g, const juce::StringArray& rows, const Palette& palette,
                               int c0, int r0) const
{
    for (int i = 0; i < rows.size(); ++i)
    {
        int j = 0;
        for (auto p = rows[i].getCharPointer(); ! p.isEmpty(); ++j)
        {
            // getAndAdvance also moves the pointer on, so it must run once per character to keep j
            // in step. A character the palette lacks, such as the dot, leaves what was painted
            // there before.
            const auto found = palette.find (p.getAndAdvance());
            if (found != palette.end())
                drawBlock (g, c0 + j, r0 + i, found->second);
        }
    }
}

void Module3DIcon::paint (juce::Graphics& g)
{
    // A fifteenth of the shorter side, rounded down: 100 pixels give 6. Below 45 pixels the blocks
    // stay at 3, so a wide picture is cut off at the component's edge. Size and origin have to be
    // set before the switch, as drawBlock reads them.
    blockSize = juce::jmax (3, juce::jmin (getWidth(), getHeight()) / 15);
    originX = getWidth() / 2;
    originY = getHeight() / 2;

    const Shades shades { colour, colour.darker (0.45f), colour.brighter (0.45f) };

    switch (moduleType)
    {
        case ModuleType::drive:    drawDrive (g); break;
        case ModuleType::tremolo:  drawTremolo (g, shades); break;
        case ModuleType::digital:  drawDigital (g, shades); break;
        case ModuleType::tape:     drawTape (g); break;
        case ModuleType::filter:   drawFilter (g, shades); break;
        case ModuleType::delay:    drawDelay (g, shades); break;
        case ModuleType::reverb:   drawReverb (g, shades); break;
        case ModuleType::reverse:  drawReverse (g, shades); break;
        case ModuleType::galaxy:   drawGalaxy (g, shades); break;
        case ModuleType::chorus:   drawChorus (g, shades); break;
        case ModuleType::eq:       drawEq (g, shades); break;
        case ModuleType::wah:      drawWah (g, shades); break;
        case ModuleType::phaser:   drawPhaser (g, shades); break;
        case ModuleType::halfTime: drawHalfTime (g, shades); break;
        case ModuleType::exciter:  drawExciter (g, shades); break;
        case ModuleType::boomBap:  drawBoomBap (g, shades); break;
        default: break;
    }
}

// A flickering flame that grows with the amount: the top rows are left out at low amounts and every
// drawn row sways sideways, most at the tip.
void Module3DIcon::drawDrive (juce::Graphics& g) const
{
    const juce::StringArray rows { "...y...", "..yoy..", "..yoy..", ".oyoyo.", ".oyryo.",
                                   "oyrryyo", "orrrrro", "orrrrro", ".orrro.", "..ooo.." };
    const Palette palette { { 'y', juce::Colour (0xfffce260) },
                            { 'o', juce::Colour (0xfff08e2c) },
                            { 'r', juce::Colour (0xffca3420) } };

    // The cast drops the fraction: levelA 1 hides no row, 0.5 gives 1.75 and hides one, 0 gives
    // 3.5 and hides three.
    const int hiddenRows = juce::jlimit (0, rows.size(), (int) ((1.0f - levelA) * 3.5f));

    for (int i = hiddenRows; i < rows.size(); ++i)
    {
        // Row 0 sways by up to 2 blocks and row 9, the last, by up to 0.6, which rounds to 1.
        // drawSprite has one offset for all rows, so it can't draw this.
        const float amplitude = ((float) (9 - i) / 9.0f) * 1.4f + 0.6f;
        const int sway = roundAway (std::sin (0.8f * (float) i + 0.5f * (float) frame) * amplitude);

        int j = 0;
        for (auto p = rows[i].getCharPointer(); ! p.isEmpty(); ++j)
        {
            const auto found = palette.find (p.getAndAdvance());
            if (found != palette.end())
                drawBlock (g, j + sway - 3, i - 5, found->second);
        }
    }
}

// A travelling sine wave with a dark shadow row under it.
void Module3DIcon::drawTremolo (juce::Graphics& g, const Shades& s) const
{
    for (int c = -6; c <= 6; ++c)
    {
        // levelB sets the height of the wave, from 1.2 to 3.4 blocks either way.
        const int y = juce::roundToInt (std::sin (0.9f * (float) c + 0.6f * (float) frame) * (2.2f * levelB + 1.2f));
        drawBlock (g, c, y, s.base);
        drawBlock (g, c, y + 1, s.dark);
    }
}

// A monitor whose screen shows noise that is a pure function of the frame number.
void Module3DIcon::drawDigital (juce::Graphics& g, const Shades& s) const
{
    const juce::StringArray rows { "ddddddddd", "d.......d", "d.......d", "d.......d", "d.......d",
                                   "d.......d", "ddddddddd", "...ddd...", "..ddddd.." };
    drawSprite (g, rows, { { 'd', s.dark } }, -4, -4);

    // Seeding from the frame gives the same noise whenever that frame is painted again, for
    // instance after a level change.
    juce::Random random (frame + 1);
    for (int r = -3; r <= 2; ++r)
        for (int c = -3; c <= 3; ++c)
            drawBlock (g, c, r, random.nextFloat() < 0.5f ? s.base : s.light);
}

// A cassette whose two reel spokes turn a quarter clockwise per frame.
void Module3DIcon::drawTape (juce::Graphics& g) const
{
    const juce::StringArray rows { "ddddddddddddd", "d...........d", "d.wwwwwwwww.d", "d.wwwwwwwww.d",
                                   "d.wwwwwwwww.d", "d...........d", "d.d.d...d.d.d", "ddddddddddddd" };
    drawSprite (g, rows, { { 'd', juce::Colour (0xff60482f) }, { 'w', juce::Colour (0xffeee2ca) } }, -6, -4);

    // Right, down, left, up: clockwise because rows grow downwards. The hubs sit in row -1, so a
    // spoke stays within the light label, rows -2 to 0.
    static constexpr int spokes[4][2] { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    const auto& spoke = spokes[frame % 4];
    const juce::Colour hubColour (0xff3a2c1e);

    for (int hub : { -3, 3 })
    {
        drawBlock (g, hub, -1, hubColour);
        drawBlock (g, hub + spoke[0], spoke[1] - 1, hubColour);
    }
}

// A falling slope with one lit row walking down it.
void Module3DIcon::drawFilter (juce::Graphics& g, const Shades& s) const
{
    const juce::StringArray rows { "##.......", "###......", ".###.....", "..###....",
                                   "...###...", "....####.", ".....####" };
    drawSprite (g, rows, { { '#', s.base } }, -4, -3);

    // 7 is the number of rows, so both must change together. Frame 9 lights row 2.
    const int lit = frame % 7;
    drawSprite (g, { rows[lit] }, { { '#', s.light } }, -4, lit - 3);
}

// An hourglass with one grain falling through its neck.
void Module3DIcon::drawDelay (juce::Graphics& g, const Shades& s) const
{
    const juce::StringArray rows { "#######", ".#####.", "..###..", "...#...", "..###..", ".#####.", "#######" };
    drawSprite (g, rows, { { '#', s.base } }, -3, -3);
    drawBlock (g, 0, (frame % 5) - 2, s.light);
}

// Three nested diamonds; the highlight moves outward ring by ring.
void Module3DIcon::drawReverb (juce::Graphics& g, const Shades& s) const
{
    static constexpr int radii[3] { 3, 5, 7 };

    for (int k = 0; k < 3; ++k)
    {
        const int rk = radii[k];
        const auto ring = (frame % 3 == k) ? s.light : s.base;

        for (int c = -rk; c <= rk; ++c)
        {
            // A ring is the blocks where |c| + |r| equals rk: for radius 3, column 1 gets rows -2
            // and 2.
            drawBlock (g, c, -(rk - std::abs (c)), ring);
            drawBlock (g, c, rk - std::abs (c), ring);
        }
    }

    drawBlock (g, 0, 0, s.light);
}

// A left arrow with a light band running leftward across it.
void Module3DIcon::drawReverse (juce::Graphics& g, const Shades& s) const
{
    const juce::StringArray rows { "...#.....", "..##.....", ".###.....", "#########",
                                   ".###.....", "..##.....", "...#....." };

    // The centre moves half a block left per frame, from 5 to -5.5, and restarts after 22 frames.
    // Frame 6 gives 2, so columns 1 to 3 are light; at -5.5 the band has left the arrow.
    const float bandCentre = 5.0f - std::fmod (0.5f * (float) frame, 11.0f);

    for (int i = 0; i < rows.size(); ++i)
    {
        int j = 0;
        for (auto p = rows[i].getCharPointer(); ! p.isEmpty(); ++j)
        {
            if (p.getAndAdvance() != '#')
                continue;

            const int c = j - 4;
            drawBlock (g, c, i - 3, std::abs ((float) c - bandCentre) < 1.5f ? s.light : s.base);
        }
    }
}

// A small cross-shaped core with three stars on flattened orbits.
void Module3DIcon::drawGalaxy (juce::Graphics& g, const Shades& s) const
{
    drawBlock (g, 0, 0, s.light);
    drawBlock (g, 1, 0, s.base);
    drawBlock (g, -1, 0, s.base);
    drawBlock (g, 0, 1, s.base);
    drawBlock (g, 0, -1, s.base);

    const juce::Colour starColours[3] { s.light, s.base, s.dark };

    for (int k = 0; k < 3; ++k)
    {
        // 2.094 is about a third of a turn in radians, which spaces the stars evenly. Their orbits
        // reach 4, 6 and 8 blocks sideways, and levelB opens the height from 0.45 to 0.65 of that.
        const float t = 2.094f * (float) k + 0.4f * (float) frame;
        const float q = (float) (4 + 2 * k);
        const int x = roundAway (std::cos (t) * q);
        const int y = roundAway (std::sin (t) * q * (0.2f * levelB + 0.45f));
        drawBlock (g, x, y, starColours[k]);
    }
}

// Two waves drifting against each other.
void Module3DIcon::drawChorus (juce::Graphics& g, const Shades& s) const
{
    const float height = 1.6f * levelA + 1.4f;
    const float f = (float) frame;

    for (int c = -6; c <= 6; ++c)
    {
        const float fc = (float) c;
        // The frame terms have opposite signs, so this wave drifts left and the next one right.
        // The light wave is drawn second and wins where they meet.
        drawBlock (g, c, roundAway (std::sin (0.28f * f + 0.6f * fc) * height), s.base);
        drawBlock (g, c, roundAway (std::sin (0.6f * fc - 0.22f * f + 1.0f) * height), s.light);
    }
}

// Five bouncing bars with light tops.
void Module3DIcon::drawEq (juce::Graphics& g, const Shades& s) const
{
    for (int k = 0; k < 5; ++k)
    {
        const int c = -4 + 2 * k;
        // The sine is mapped to 0 to 1 and scaled. Frame 0, bar 0, levelA 0.5 gives 0.5 * 3.25 =
        // 1.625, so n is 2 and the bar fills rows 3 to 0. With n at 0 it still has two blocks.
        const int n = roundAway ((0.5f * std::sin (0.3f * (float) frame + 1.35f * (float) k) + 0.5f)
                                 * (2.5f * levelA + 2.0f));

        for (int r = 3; r >= 2 - n; --r)
            drawBlock (g, c, r, r == 2 - n ? s.light : s.base);
    }
}

// A bell-shaped bump sweeping left and right.
void Module3DIcon::drawWah (juce::Graphics& g, const Shades& s) const
{
    const float centre = std::sin ((0.3f * levelA + 0.28f) * (float) frame) * (2.0f * levelA + 3.5f);

    for (int c = -6; c <= 6; ++c)
    {
        const float d = (float) c - centre;
        // The centre gives 4, and one, two and three columns away give 3, 1 and 0. A column with 0
        // still gets a light block in row 3, which forms the ground line.
        const int n = roundAway (std::exp (-0.45f * d * d) * 4.0f);

        for (int r = 3; r >= 3 - n; --r)
            drawBlock (g, c, r, r == 3 - n ? s.light : s.base);
    }
}

// Columns whose heights form a travelling wave.
void Module3DIcon::drawPhaser (juce::Graphics& g, const Shades& s) const
{
    for (int c = -6; c <= 6; ++c)
    {
        const int n = roundAway ((0.5f * std::sin (0.7f * (float) c - 0.35f * (float) frame) + 0.5f)
                                 * (2.5f * levelA + 2.5f));

        // The loop includes n, so a column at its lowest keeps one light block in row 3.
        for (int j = 0; j <= n; ++j)
            drawBlock (g, c, 3 - j, j == n ? s.light : s.base);
    }
}

// A fast dark wave behind a wave at half its speed and frequency.
void Module3DIcon::drawHalfTime (juce::Graphics& g, const Shades& s) const
{
    const float f = (float) frame;

    for (int c = -6; c <= 6; ++c)
    {
        const float fc = (float) c;
        // Drawn first so that the front wave covers it. Both waves drift left by a third of a
        // column per frame, as the front one halves both factors.
        drawBlock (g, c, roundAway (2.0f * std::sin (0.3f * f + 0.9f * fc)), s.dark);

        const int y = roundAway (std::sin (0.15f * f + 0.45f * fc) * (2.0f * levelA + 2.0f));
        drawBlock (g, c, y, s.base);
        drawBlock (g, c, y + 1, s.light);
    }
}

// A disc with a light core and eight pulsing rays.
void Module3DIcon::drawExciter (juce::Graphics& g, const Shades& s) const
{
    const int radius = roundAway (2.0f * levelA) + 2;
    const int core = roundAway ((float) radius * levelA);

    // The extra 1 in the limit fills out the edge: at radius 3 it keeps block (3, 1), whose sum is
    // 10, so (3, 0) does not stick out alone.
    for (int r = -radius; r <= radius; ++r)
        for (int c = -radius; c <= radius; ++c)
            if (c * c + r * r <= radius * radius + 1)
                drawBlock (g, c, r, c * c + r * r > core * core ? s.dark : s.light);

    drawBlock (g, 0, 0, s.light);

    // The final 1 is added after rounding, so a ray has at least one block. At levelA 0.5 the
    // length swings between 2 and 3.
    const int rayLength = roundAway ((0.3f * std::sin (0.4f * (float) frame) + 0.7f) * (2.6f * levelA + 0.6f)) + 1;
    static constexpr int directions[8][2] { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 },
                                            { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 } };

    for (const auto& d : directions)
        for (int k = 1; k <= rayLength; ++k)
            drawBlock (g, (radius + k) * d[0], (radius + k) * d[1], k == rayLength ? s.light : s.dark);
}

// A pad sampler: a display with a blinking line, two knobs and four pads that light up in turn.
void Module3DIcon::drawBoomBap (juce::Graphics& g, const Shades& s) const
{
    const juce::StringArray rows { "hhhhhhhhhhhh", "bbbbbbbbbbbb", "bbbbbbbbbbbb", "bbbbbbbbbbbb",
                                   "bbbbbbbbbbbb", "bbbbbbbbbbbb", "bbbbbbbbbbbb", "dddddddddddd" };
    drawSprite (g, rows, { { 'h', s.light }, { 'b', s.base }, { 'd', s.dark } }, -6, -4);

    for (int r = -3; r <= -2; ++r)
        for (int c = -5; c <= -2; ++c)
            drawBlock (g, c, r, juce::Colour (0xff2c2824));

    // The seed changes every third frame, so the choice to show the line holds for three frames
    // while frame % 2 moves it between the two display rows.
    juce::Random lineRandom (frame / 3);
    if (lineRandom.nextFloat() < 0.75f)
        for (int c = -5; c <= -2; ++c)
            drawBlock (g, c, (frame % 2) - 3, juce::Colour (0xff8fd07a));

    drawBlock (g, 3, -3, juce::Colour (0xffd0473e));
    drawBlock (g, 4, -3, juce::Colour (0xffd0473e));

    drawBlock (g, -5, 1, s.light);
    drawBlock (g, -4, 2, s.dark);

    // Integer division keeps the same pads lit for four frames. The two draws can pick the same
    // pad, so one or two are lit at a time.
    juce::Random padRandom (frame / 4);
    const int litA = padRandom.nextInt (4);
    const int litB = padRandom.nextInt (4);
    static constexpr int pads[4][2] { { 1, -2 }, { 4, -2 }, { 1, 1 }, { 4, 1 } };

    for (int p = 0; p < 4; ++p)
    {
        const auto padColour = (p == litA || p == litB) ? s.light : s.dark;
        const int x = pads[p][0], y = pads[p][1];
        drawBlock (g, x, y, padColour);
        drawBlock (g, x + 1, y, padColour);
        drawBlock (g, x, y + 1, padColour);
        drawBlock (g, x + 1, y + 1, padColour);
    }
}
