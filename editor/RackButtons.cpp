/*
 * Implements three small rack buttons that share one press rule and hand the real work to
 * callbacks. The die asks onRoll for a result as soon as the click completes, then plays a timer
 * animation that ends on that face. Undo also checks its enabled flag, both at the press and at
 * the release. The symbols are drawn from filled rectangles, with positions derived from each
 * button's size.
 */
#include "editor/RackButtons.h"

#include "editor/PixelKit.h"

namespace
{
    const juce::Colour raisedFace { 0xffe9dcc0 };
    const juce::Colour pressedFace { 0xffd0c4ab };
    const juce::Colour symbolColour = bevelOutlineColour;

    juce::Colour faceColour (bool isPressed)
    {
        return isPressed ? pressedFace : raisedFace;
    }

    // The press rule the three buttons share: a press marks the button and repaints it; the matching
    // release clears the mark, repaints, and completes a click only when the button was pressed and the
    // release point lies inside it.
    void beginPress (juce::Component& button, bool& pressed)
    {
        pressed = true;
        button.repaint();
    }

    bool endPress (juce::Component& button, bool& pressed, const juce::MouseEvent& e)
    {
        const bool wasPressed = pressed;
        pressed = false;
        button.repaint();
        return wasPressed && button.getLocalBounds().contains (e.getPosition());
    }

    // The pips of each face on the die's 3 x 3 grid: three rows top to bottom, '1' for a pip.
    const char* const pipRows[6][3] = {
        { "000", "010", "000" },
        { "100", "000", "001" },
        { "100", "010", "001" },
        { "101", "000", "101" },
        { "101", "010", "101" },
        { "101", "101", "101" },
    };

    void drawPips (juce::Graphics& g, juce::Rectangle<int> r, int face, int pipSize)
    {
        // Guards the table lookup below; a face outside 1 to 6 leaves the die blank.
        if (face < 1 || face > 6)
            return;

        g.setColour (symbolColour);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (pipRows[face - 1][row][column] == '1')
                {
                    // Puts pip centres at one, two and three quarters of the side: a 40-pixel die
                    // has them at 10, 20 and 30.
                    const int cx = r.getX() + (column + 1) * r.getWidth() / 4;
                    const int cy = r.getY() + (row + 1) * r.getHeight() / 4;
                    g.fillRect (cx - pipSize / 2, cy - pipSize / 2, pipSize, pipSize);
                }
    }
}

//==============================================================================
DiceButton::DiceButton (juce::Random& randomSource) : random (randomSource)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Randomize - reroll the modules, their order, how many, and every knob value");
}

DiceButton::~DiceButton()
{
    stopTimer();
}

int DiceButton::randomFace()
{
    return random.nextInt (6) + 1;
}

void DiceButton::mouseDown (const juce::MouseEvent&)
{
    beginPress (*this, pressed);
}

void DiceButton::mouseUp (const juce::MouseEvent& e)
{
    if (! endPress (*this, pressed, e))
        return;

    // The result is fixed before the animation starts, so the tumbling faces cannot affect it. A
    // returned count is clamped to a real face: 0 shows 1 and 9 shows 6. Without a handler the die
    // picks its own face.
    const int rolled = onRoll ? onRoll() : randomFace();
    targetFace = juce::jlimit (1, 6, rolled);
    // A click during a roll starts the count again with the new target.
    framesLeft = rollFrames;
    startTimer (timerIntervalMs);
}

void DiceButton::timerCallback()
{
    // The last tick shows the target, so a count of 3 would give two random faces and then the
    // result.
    --framesLeft;
    if (framesLeft > 0)
    {
        face = randomFace();
    }
    else
    {
        face = targetFace;
        // Stopped before the repaint, so paint sees no running timer and draws the final face
        // without the shake.
        stopTimer();
    }
    repaint();
}

void DiceButton::paint (juce::Graphics& g)
{
    auto r = getLocalBounds();
    if (isTimerRunning())
    {
        // The range excludes its end, giving shifts of -2 to 2 pixels. Only the drawing moves, not
        // the bounds used for the click test. Each shaken paint also draws two numbers from the
        // same generator as the faces.
        const int dy = random.nextInt (juce::Range<int> (-2, 3));
        const int dx = random.nextInt (juce::Range<int> (-2, 3));
        r.translate (dx, dy);
    }

    drawBevelBox (g, r, faceColour (pressed), bevelOutlineColour);
    drawPips (g, r, face, juce::jmax (3, getWidth() / 7));
}

//==============================================================================
void UndoButton::mouseDown (const juce::MouseEvent&)
{
    if (enabled)
        beginPress (*this, pressed);
}

void UndoButton::mouseUp (const juce::MouseEvent& e)
{
    // endPress stands first so that it runs even when the button was disabled during the press;
    // swapping the operands could leave it drawn as pressed.
    const bool click = endPress (*this, pressed, e) && enabled;
    if (click && onClick)
        onClick();
}

void UndoButton::paint (juce::Graphics& g)
{
    const auto fill = enabled ? faceColour (pressed) : raisedFace.withAlpha (0.55f);
    drawBevelBox (g, getLocalBounds(), fill, bevelOutlineColour);

    // A left-pointing arrow: a head widening by one pixel each side per column, then the shaft.
    const int w = getWidth(), h = getHeight();
    const int n = juce::jmax (4, w / 4);
    // Places the arrow's tip. At w = 40, n is 10 and the head fills columns 9 to 18, growing from
    // 1 to 19 pixels high; the shaft starts at 18, overlapping the last column so no gap shows.
    const int x0 = w / 2 - n - 1;

    g.setColour (enabled ? symbolColour : symbolColour.withAlpha (0.35f));
    for (int i = 0; i < n; ++i)
        g.fillRect (x0 + i, h / 2 - i, 1, 2 * i + 1);
    g.fillRect (w / 2 - 2, h / 2 - 2, n + 5, 4);
}

//==============================================================================
void ClearButton::mouseDown (const juce::MouseEvent&)
{
    beginPress (*this, pressed);
}

void ClearButton::mouseUp (const juce::MouseEvent& e)
{
    if (endPress (*this, pressed, e) && onClick)
        onClick();
}

void ClearButton::paint (juce::Graphics& g)
{
    drawBevelBox (g, getLocalBounds(), faceColour (pressed), bevelOutlineColour);

    // A trash can: lid with its handle, two walls, a bottom and two ribs.
    const int h = getHeight();
    const int cx = getWidth() / 2;
    // Only vertical positions scale with the height; widths are fixed pixels around cx. At h = 40,
    // t is 12 and l is 16, so the walls run from 17 to 33 and the bottom covers their last two
    // rows.
    const int t = h * 30 / 100;
    const int l = h * 42 / 100;

    g.setColour (symbolColour);
    g.fillRect (cx - 4, t - 3, 8, 2);
    g.fillRect (cx - 10, t, 20, 3);
    g.fillRect (cx - 8, t + 5, 2, l);
    g.fillRect (cx + 6, t + 5, 2, l);
    g.fillRect (cx - 8, t + l + 3, 16, 2);
    g.fillRect (cx - 4, t + 7, 2, l - 6);
    g.fillRect (cx + 2, t + 7, 2, l - 6);
}
