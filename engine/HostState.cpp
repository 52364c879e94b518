// Host state: the parameter tree saved as the framework's binary XML envelope and restored from it.
#include "engine/PluginProcessor.h"
#include "engine/StateXml.h"
#include <cmath>

namespace
{
    // An element may carry the same attribute twice. A parameter reads the first, but a save writes
    // the last, so the next restore would see another value; only the first is kept.
    void keepFirstOfEachProperty (juce::ValueTree tree)
    {
        juce::NamedValueSet firsts;
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (! firsts.contains (name))
                firsts.set (name, tree.getProperty (name));
        }

        if (firsts.size() != tree.getNumProperties())
        {
            tree.removeAllProperties (nullptr);
            for (const auto& property : firsts)
                tree.setProperty (property.name, property.value, nullptr);
        }

        for (auto child : tree)
            keepFirstOfEachProperty (child);
    }
}

void VelmoraFxAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void VelmoraFxAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (restoreStateBlock (data, sizeInBytes))
        restoredValuesToAnnounce.store (true);
}

void VelmoraFxAudioProcessor::announceRestoredValues()
{
    // A host that chooses a program and then restores a state, both off the framework's message thread
    // (Ardour reloading a session), gets the program's values from the VST3 client's parameter cache
    // after the next block, while the restore's own notifications were dropped, and sends the stale
    // values back. Telling the listeners every present value once, here, refills that cache with the
    // restored values before the block ends. This runs once per restore, allocates nothing and writes no
    // value; the framework's notification takes each parameter's listener lock, as the VST3 client's own
    // delivery of host automation does on this thread.
    if (! restoredValuesToAnnounce.exchange (false))
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

bool VelmoraFxAudioProcessor::restoreStateBlock (const void* data, int sizeInBytes)
{
    const auto xml = statexml::parseStateBlock (data, sizeInBytes);
    if (xml == nullptr || ! replaceParameterTree (*xml))
        return false;

    currentProgramChanged();
    return true;
}

bool VelmoraFxAudioProcessor::replaceParameterTree (const juce::XmlElement& xml)
{
    static const juce::Identifier stateType ("PARAMS"), parameterType ("PARAM"), idKey ("id"), valueKey ("value");

    if (! xml.getTagName().equalsIgnoreCase (stateType.toString()))
        return false;

    // The tree keeps the type "PARAMS" whatever the case of the root it came from, so the next save
    // writes the usual root again.
    const auto parsed = juce::ValueTree::fromXml (xml);
    if (! parsed.isValid())
        return false;

    juce::ValueTree tree (stateType);
    tree.copyPropertiesAndChildrenFrom (parsed, nullptr);
    keepFirstOfEachProperty (tree);

    // A value that is not a number at all ("nan") would reach the audio thread unfiltered; such a
    // child keeps the parameter's current value. Out-of-range numbers are held to the range later.
    for (auto child : tree)
    {
        if (auto* parameter = apvts.getParameter (child.getProperty (idKey).toString()))
        {
            if (const auto* value = child.getPropertyPointer (valueKey))
                if (std::isnan ((double) *value))
                    child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
        }
    }

    // The framework resets a parameter that the new tree does not name to its default; a tree that
    // names only some parameters must leave the others as they are, so they are added with their
    // current values, at the end of the tree.
    for (auto* p : getParameters())
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            if (! tree.getChildWithProperty (idKey, parameter->paramID).isValid())
            {
                juce::ValueTree child (parameterType);
                child.setProperty (idKey, parameter->paramID, nullptr);
                child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
                tree.appendChild (child, nullptr);
            }
        }
    }

    // The framework matches children by "id" and sets each named parameter, holding its value to range.
    apvts.replaceState (tree);
    matchParametersToState();
    return true;
}

void VelmoraFxAudioProcessor::matchParametersToState()
{
    // The framework passes a restored value on to a parameter only when it differs from the value the
    // parameter converts to, so a switch a host left between its steps (a mute at 0.3 reads "off", like
    // 0) would keep its fractional value, and the host would go on showing it. Every parameter is set
    // to exactly the normalised form of the value it now holds, on whatever thread the restore runs.
    for (auto* p : getParameters())
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto held = parameter->convertTo0to1 (apvts.getRawParameterValue (parameter->paramID)->load());
            if (parameter->getValue() != held)
                parameter->setValueNotifyingHost (held);
        }
    }
}
