/*
 * Binds one rack slot's parameters to its widgets and rebuilds the column when the slot's module
 * type changes. The knobs and the mute button follow their parameters through attachments, while
 * the type is polled by the timer, so a change made outside the column shows up at the next tick.
 * User choices travel the other way: the menu and list handlers write parameters as gestures, and
 * a type change then forces a refresh that reads the slot back. layoutChildren computes the text
 * rows that painting and the title strip's hit test share, so it runs on every rebuild and resize.
 */
#include "editor/ModuleColumn.h"

#include "editor/EditorParameters.h"
#include "editor/MenuDismissal.h"
#include "editor/PixelKit.h"
#include "engine/Parameters.h"


namespace
{
    // Types run from 1 to this number and double as menu item ids; type 0 is the empty slot and is
    // not offered.
    constexpr int numModuleTypes = 16;
    // The name's glyphs are 5 rows of 3 pixels, so 15 high; 3 pixels of room above and below make
    // 21.
    constexpr int titleStripHeight = 21;

    const juce::Colour emptyFaceColour { 0xffc4beb0 };
    const juce::Colour emptyTextColour { 0xff8f8778 };
    const juce::Colour captionAColour { 0xff6b6152 };

    // The module colour with its saturation raised by a quarter, then paled towards the panel colour.
    juce::Colour faceFillFor (juce::Colour colour)
    {
        // A saturation of 0.6 becomes 0.75, while 0.9 would give 1.125 and is held at 1. The
        // result then moves 42 percent of the way to the panel colour.
        float hue, saturation, brightness;
        colour.getHSB (hue, saturation, brightness);
        return juce::Colour (hue, juce::jmin (saturation * 1.25f, 1.0f), brightness, colour.getAlpha())
                   .interpolatedWith (juce::Colour (0xfff0eadd), 0.42f);
    }

    juce::Colour textColourFor (juce::Colour colour)  { return colour.darker (0.25f); }
    juce::Colour leverColourFor (juce::Colour colour) { return colour.brighter (0.25f); }

    // A choice parameter's index as the audio thread sees it; 0 when there is no such parameter.
    int readIndex (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
    {
        // The raw value is the plain index, not the 0 to 1 form the writes use: type 4 is written
        // as 0.25 and read here as 4.
        if (auto* value = apvts.getRawParameterValue (id))
            return (int) value->load();
        return 0;
    }

    float knobLevel (const juce::Slider& knob)
    {
        return (float) juce::jlimit (0.0, 1.0, knob.getValue());
    }

    // A knob's caption, centred over the knob with 20 pixels to spare on either side.
    void drawKnobCaption (juce::Graphics& g, const juce::Component& knob, int y, const juce::String& caption)
    {
        drawPixelTextCentred (g, knob.getX() - 20, knob.getWidth() + 40, y, caption, 2, bevelOutlineColour);
    }
}

ModuleColumn::ModuleColumn (juce::AudioProcessorValueTreeState& state, VelmoraLookAndFeel& laf, int slot)
    : apvts (state), lookAndFeel (laf), slotIndex (slot)
{
    // Presses on the picture go to the column, so a column drag can start from it.
    icon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (icon);

    for (auto* knob : getKnobs())
    {
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setLookAndFeel (&lookAndFeel);
        // Angles run clockwise from the top: 216 to 504 degrees, a sweep of 288 that leaves a gap
        // of 72 centred at the bottom.
        knob->setRotaryParameters (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, true);
        addAndMakeVisible (knob);
    }

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    amountAttachment = std::make_unique<SliderAttachment> (apvts, amountParamId (slotIndex), amountKnob);
    p1Attachment = std::make_unique<SliderAttachment> (apvts, p1ParamId (slotIndex), p1Knob);
    p2Attachment = std::make_unique<SliderAttachment> (apvts, p2ParamId (slotIndex), p2Knob);

    // Set after the attachments, so the initial values these push into the knobs do not run the
    // callbacks; the forced refresh below brings the icon up to date. Only the amount needs a
    // repaint, because the column itself paints its percentage.
    amountKnob.onValueChange = [this] { repaint(); updateIconLevels(); };
    p1Knob.onValueChange = [this] { updateIconLevels(); };

    styleBox.setLookAndFeel (&lookAndFeel);
    styleBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffd8d1c1));
    styleBox.setColour (juce::ComboBox::textColourId, bevelOutlineColour);
    styleBox.setColour (juce::ComboBox::arrowColourId, bevelOutlineColour);
    addAndMakeVisible (styleBox);
    // Item ids are list index + 1, since a combo box uses id 0 for no selection. That case arrives
    // as -1 and is turned away by applyStylePreset.
    styleBox.onChange = [this] { applyStylePreset (styleBox.getSelectedId() - 1); };

    removeButton.setButtonText ("X");
    removeButton.setLookAndFeel (&lookAndFeel);
    removeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffc7bfb1));
    removeButton.setColour (juce::TextButton::textColourOffId, bevelOutlineColour);
    removeButton.onClick = [this] { setModuleType (0); };
    addAndMakeVisible (removeButton);

    muteButton.setName ("mute");
    muteButton.litColour = juce::Colour (0xff5bc873);
    muteButton.setClickingTogglesState (true);
    muteButton.setTooltip ("Mute (bypass) this module");
    muteButton.onClick = [this] { updateMuteAlpha(); };
    addAndMakeVisible (muteButton);

    // Without a mute parameter the button stays unattached and only dims the column.
    if (apvts.getParameter (muteParamId (slotIndex)) != nullptr)
        muteAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            apvts, muteParamId (slotIndex), muteButton);

    startTimer (timerIntervalMs);
    // Forced, so that visibility, layout and the style list are set up before the first tick, for
    // an empty slot too.
    refresh (true);
}

ModuleColumn::~ModuleColumn()
{
    // First, so that no tick can refresh the column or look at its menu while it is being taken
    // down.
    stopTimer();

    // The host may close the editor while one of the column's menus is open. Close them now, while the
    // look-and-feel they are drawn with still stands; their handlers then find the column gone.
    if (menuOpen || styleBox.isPopupActive())
        dismissMenusUsing (lookAndFeel);

    endOpenKnobGestures();

    for (auto* knob : getKnobs())
        knob->setLookAndFeel (nullptr);

    styleBox.setLookAndFeel (nullptr);
    removeButton.setLookAndFeel (nullptr);
}

std::array<DragKnob*, 3> ModuleColumn::getKnobs()
{
    return { &amountKnob, &p1Knob, &p2Knob };
}

void ModuleColumn::endOpenKnobGestures()
{
    // The ids must stand in the order of getKnobs, or a gesture would be ended on another knob's
    // parameter.
    const std::array<juce::String, 3> ids { amountParamId (slotIndex), p1ParamId (slotIndex), p2ParamId (slotIndex) };
    const auto knobs = getKnobs();

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->endOpenGesture (apvts, ids[i]);
}

//==============================================================================
void ModuleColumn::refresh (bool force)
{
    // Unforced calls stop here unless the type itself changed, which keeps the tick cheap. Knob,
    // style and mute changes do not come through this path.
    const int type = readIndex (apvts, typeParamId (slotIndex));
    if (! force && type == currentType)
        return;

    currentType = type;
    isEmpty = (type == 0);

    // When the slot empties, info and stylePresets keep the last module's values, which is why the
    // third knob's visibility below tests isEmpty first.
    if (! isEmpty)
    {
        info = getModuleInfo (type);

        icon.moduleType = type;
        icon.colour = info.colour;
        // Starting a running timer again would restart its interval and hold back the next frame
        // at each forced refresh.
        if (! icon.isTimerRunning())
            icon.startTimer (Module3DIcon::timerIntervalMs);
        icon.repaint();

        muteButton.litColour = leverColourFor (info.colour);

        for (auto* knob : getKnobs())
            knob->setColour (juce::Slider::rotarySliderFillColourId, info.colour);

        stylePresets = getStylePresets (type);
        // Silent, because a notification would reach applyStylePreset and write parameters in the
        // middle of a rebuild. Ids still count the entries skipped for having no name, so id - 1
        // stays the index into stylePresets.
        styleBox.clear (juce::dontSendNotification);
        for (size_t k = 0; k < stylePresets.size(); ++k)
            if (stylePresets[k].name.isNotEmpty())
                styleBox.addItem (stylePresets[k].name, (int) k + 1);

        syncStyleCombo();
        updateIconLevels();
    }

    for (auto* child : std::initializer_list<juce::Component*> { &icon, &amountKnob, &p1Knob, &styleBox,
                                                                  &removeButton, &muteButton })
        child->setVisible (! isEmpty);

    p2Knob.setVisible (! isEmpty && info.showThirdKnob);

    updateMuteAlpha();
    // Needed even when the size is unchanged: layoutChildren skips the module's rows while the
    // slot is empty, so they may be unset or out of date when a module arrives.
    layoutChildren();
    repaint();

    if (auto* parent = getParentComponent())
        parent->repaint (getBoundsInParent());
}

void ModuleColumn::timerCallback()
{
    refresh (false);

    // Left out for the other types, because syncStyleCombo would put their list back on its first
    // entry at every tick.
    if (followsStyle())
        syncStyleCombo();

    updateMuteAlpha();

    if (! menuOpen)
        return;

    // Close the type menu once the pointer has left both the column and the menu by a margin.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const juce::Point<int> point ((int) mouse.x, (int) mouse.y);

    // While the pointer is within 10 pixels of the column the menu stays open, wherever the menu
    // itself lies.
    if (getScreenBounds().expanded (10).contains (point))
        return;

    // Every modal window counts, not just this menu's first one, with 6 pixels of margin. menuOpen
    // is not cleared here; the menu's result handler does that.
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* window = modal.getModalComponent (i))
            if (window->getScreenBounds().expanded (6).contains (point))
                return;

    dismissMenusUsing (lookAndFeel);
}

//==============================================================================
void ModuleColumn::setModuleType (int type)
{
    // The type goes first, then its defaults, then the refresh that shows them both. Type 0 writes
    // nothing else, so an emptied slot keeps its knob, style and mute values.
    editorparams::writeAsGesture (apvts, typeParamId (slotIndex), normalisedType (type));

    if (type != 0)
        applyModuleDefaults (type);

    refresh (true);
}

void ModuleColumn::applyModuleDefaults (int type)
{
    // Looked up by type, because info still describes the previous module until the refresh that
    // follows.
    const auto defaults = getModuleInfo (type);
    editorparams::writeClampedAsGesture (apvts, amountParamId (slotIndex), defaults.defaultAmount);
    editorparams::writeClampedAsGesture (apvts, p1ParamId (slotIndex), defaults.defaultP1);
    editorparams::writeClampedAsGesture (apvts, p2ParamId (slotIndex), defaults.defaultP2);
    editorparams::writeClampedAsGesture (apvts, styleParamId (slotIndex), normalisedStyle (defaults.defaultStyle));
    // Unmutes the slot, so a new module does not start bypassed by the mute of the one before it.
    editorparams::writeClampedAsGesture (apvts, muteParamId (slotIndex), 0.0f);
}

void ModuleColumn::applyStylePreset (int index)
{
    // Catches -1 from a list with no selection, and an index past the end of the current list.
    if (index < 0 || index >= (int) stylePresets.size())
        return;

    // A copy: the writes reach listeners that might rebuild the list.
    const auto preset = stylePresets[(size_t) index];
    editorparams::writeClampedAsGesture (apvts, p1ParamId (slotIndex), preset.p1);

    // A type that hides its third knob keeps p2 as it stands, since the user would not see it
    // change.
    if (info.showThirdKnob)
        editorparams::writeClampedAsGesture (apvts, p2ParamId (slotIndex), preset.p2);

    editorparams::writeClampedAsGesture (apvts, styleParamId (slotIndex), normalisedStyle (preset.style));
}

void ModuleColumn::syncStyleCombo()
{
    // Types that do not follow the style parameter get the first entry.
    int item = 1;

    if (followsStyle())
    {
        // The item is found by position, not by the entry's own style value, so a following type's
        // entries must stand in style order. Style 2 selects id 3; in a list of two entries it is
        // held at id 2.
        const int style = readIndex (apvts, styleParamId (slotIndex)) + 1;
        if (style >= 1)
            item = juce::jmin (style, (int) stylePresets.size());
    }

    // Silent, or a style set by automation would run applyStylePreset and overwrite p1 and p2 with
    // the entry's values.
    styleBox.setSelectedId (item, juce::dontSendNotification);
}

void ModuleColumn::updateIconLevels()
{
    if (isEmpty)
        return;

    icon.levelA = knobLevel (amountKnob);
    icon.levelB = knobLevel (p1Knob);
}

void ModuleColumn::updateMuteAlpha()
{
    // An empty slot counts as unmuted whatever the button holds, so its add prompt is drawn at
    // full opacity.
    const bool muted = ! isEmpty && muteButton.getToggleState();
    if (muted == mutedShown)
        return;

    // Stored before the call below, because getShownAlpha reads it.
    mutedShown = muted;
    setAlpha (getShownAlpha());
}

bool ModuleColumn::followsStyle() const
{
    return ! isEmpty && info.styleRandomisable;
}

float ModuleColumn::getShownAlpha() const
{
    return mutedShown ? 0.5f : 1.0f;
}

//==============================================================================
void ModuleColumn::showModuleMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);

    for (int type = 1; type <= numModuleTypes; ++type)
        menu.addItem (type, getModuleInfo (type).name, true, type == currentType);

    // The menu opens against the whole column when the slot is empty, else against the name row,
    // in screen coordinates.
    const auto area = localAreaToGlobal (isEmpty ? getLocalBounds() : getTitleStrip());

    menuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area).withDeletionCheck (*this),
                        makeModuleMenuHandler());
}

std::function<void (int)> ModuleColumn::makeModuleMenuHandler()
{
    // The menu answers later, when the column may have been deleted; the pointer is then null and
    // the result is dropped.
    return [column = juce::Component::SafePointer<ModuleColumn> (this)] (int result)
    {
        if (column == nullptr)
            return;

        // Cleared for every result, including the 0 of a dismissed menu, or the timer would go on
        // trying to close it.
        column->menuOpen = false;

        // Picking the type already shown does nothing; otherwise its defaults would overwrite the
        // user's settings.
        if (result > 0 && result != column->currentType)
            column->setModuleType (result);
    };
}

juce::Rectangle<int> ModuleColumn::getTitleStrip() const
{
    // nameY is current only while the slot holds a module, so callers check isEmpty before relying
    // on the strip.
    return { 0, nameY - 3, getWidth(), titleStripHeight };
}

//==============================================================================
void ModuleColumn::mouseMove (const juce::MouseEvent& e)
{
    const bool overTitle = ! isEmpty && getTitleStrip().contains (e.getPosition());
    setMouseCursor (overTitle ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void ModuleColumn::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    // Stays false for an empty slot, so the release of that press cannot open a second menu even
    // if the slot has been filled by then.
    headerPressed = ! isEmpty && getTitleStrip().contains (e.getPosition());

    // An empty slot has nothing to drag: it offers its menu on the press, anywhere on the column.
    if (isEmpty)
        showModuleMenu();
}

void ModuleColumn::mouseDrag (const juce::MouseEvent& e)
{
    // One column drag per press: once it has started, a drag that ends early (Escape) leaves the rest of
    // the press to do nothing.
    if (isEmpty || dragStarted || e.getDistanceFromDragStart() < moduleDragThreshold)
        return;

    // Also tells mouseUp that this press was a drag, so ending it over the title does not open the
    // menu.
    dragStarted = true;
    startModuleDrag (this);
}

void ModuleColumn::mouseUp (const juce::MouseEvent& e)
{
    // Opening waits for the release, because a press on the title may still turn into a drag. Both
    // press and release must lie in the strip.
    if (! isEmpty && headerPressed && ! dragStarted && getTitleStrip().contains (e.getPosition()))
        showModuleMenu();
}

bool ModuleColumn::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.isString() && details.description.toString() == moduleReorderDescription;
}

void ModuleColumn::itemDropped (const SourceDetails& details)
{
    // The container decides the move: pass the drop on to the first target above, in its coordinates.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        // The search ends at the first target found, even if it declines the drop.
        if (auto* target = dynamic_cast<juce::DragAndDropTarget*> (parent))
        {
            auto forwarded = details;
            forwarded.localPosition = parent->getLocalPoint (this, details.localPosition);

            if (target->isInterestedInDragSource (forwarded))
                target->itemDropped (forwarded);

            return;
        }
    }
}

//==============================================================================
void ModuleColumn::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    drawBevelBox (g, getLocalBounds(), isEmpty ? emptyFaceColour : faceFillFor (info.colour), bevelOutlineColour);

    if (isEmpty)
    {
        // The plus is 5 rows of 6 pixels, so it ends at h / 2 + 6, exactly where the first word
        // begins.
        drawPixelTextCentred (g, 0, w, h / 2 - 24, "+", 6, emptyTextColour);
        drawPixelTextCentred (g, 0, w, h / 2 + 6, "ADD", 2, emptyTextColour);
        drawPixelTextCentred (g, 0, w, h / 2 + 20, "MODULE", 2, emptyTextColour);
        return;
    }

    const auto textColour = textColourFor (info.colour);
    const auto percent = juce::String (juce::roundToInt (amountKnob.getValue() * 100.0)) + "%";

    drawPixelTextCentred (g, 0, w, captionAY, info.captionA, 2, captionAColour);
    drawPixelTextCentred (g, 0, w, percentY, percent, 3, textColour);
    drawPixelTextCentred (g, 0, w, nameY, info.name, 3, textColour);

    drawKnobCaption (g, amountKnob, captionRowY, "VALUE");
    drawKnobCaption (g, p1Knob, captionRowY, info.captionB);

    if (info.showThirdKnob)
        drawKnobCaption (g, p2Knob, captionRowY, info.captionC);
}

void ModuleColumn::resized()
{
    layoutChildren();
}

void ModuleColumn::layoutChildren()
{
    const int w = getWidth(), h = getHeight();
    // Placed before the empty check because these two do not depend on the row spacing.
    removeButton.setBounds (w - 24, 6, 18, 16);
    muteButton.setBounds (6, 6, 15, 16);

    if (isEmpty)
        return;

    // c is the vertical spacing unit: the rows spread out as the column grows taller.
    const int c = juce::jmax (4, (h - 254) / 7);
    // With h = 394, c is 20: the percentage lies at 76, the icon from 113 to 189, the name at 209,
    // the knobs start at 246 and the style list ends at 360. Below h = 282 c stays at 4 and the
    // list ends at 264, so a column shorter than that cuts it off.
    const int x = w / 2;

    captionAY = c + 26;
    percentY = 2 * c + 36;
    icon.setBounds (x - 38, 3 * c + 53, 76, 76);

    nameY = 4 * c + 129;
    const int knobRowY = 5 * c + 146;
    // The large knob spans x - 29 to x + 29, and the small ones stand 2 pixels away on either
    // side. All three captions share one row, measured from the large knob because it reaches
    // lowest.
    amountKnob.setBounds (x - 29, knobRowY, 58, 58);
    p1Knob.setBounds (x - 69, knobRowY + 12, 38, 38);
    p2Knob.setBounds (x + 31, knobRowY + 12, 38, 38);

    captionRowY = amountKnob.getBottom() + 2;
    styleBox.setBounds (x - 54, knobRowY + c + 72, 108, 22);
}
