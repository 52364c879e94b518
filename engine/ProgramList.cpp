#include "engine/ProgramList.h"
#include "engine/UserPresets.h"

#include <algorithm>

namespace
{
    // The table never changes, so it is built on first use and shared by every instance.
    const std::vector<FactoryPreset>& factoryPresets()
    {
        static const auto table = buildFactoryPresets();
        return table;
    }

    // Compares two paths character by character through their upper-case forms, by code point, so
    // "apple" < "Apple2" < "banana"; paths that differ only in case fall back to an exact comparison
    // so the order never depends on the order the folder listed them in.
    int comparePathsIgnoringCase (const juce::String& a, const juce::String& b)
    {
        auto p = a.getCharPointer();
        auto q = b.getCharPointer();

        for (;;)
        {
            const auto c1 = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
            const auto c2 = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());

            if (c1 != c2)
                return c1 < c2 ? -1 : 1;
            if (c1 == 0)
                return a.compare (b);
        }
    }

    // Built from the folder's full path, never through getChildFile, which would read a leading "~"
    // as a home folder and so place the file somewhere else.
    juce::File presetFileIn (const juce::File& folder, const juce::String& safeName)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + safeName + ".xml");
    }
}

ProgramList::ProgramList (const juce::File& folder)
    : presetsFolder (folder)
{
    presetsFolder.createDirectory();
    scanUserPresets();
}

juce::File ProgramList::getDefaultPresetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("KIVO FX")
        .getChildFile ("Presets");
}

int ProgramList::getNumFactoryPresets()
{
    return (int) factoryPresets().size();
}

int ProgramList::getNumPrograms() const
{
    return getNumFactoryPresets() + userPresets.size();
}

const FactoryPreset* ProgramList::findFactoryPreset (int index)
{
    return juce::isPositiveAndBelow (index, getNumFactoryPresets()) ? &factoryPresets()[(size_t) index] : nullptr;
}

const juce::File* ProgramList::findUserPresetFile (int index) const
{
    const int position = index - getNumFactoryPresets();
    return index >= getNumFactoryPresets() && position < userPresets.size() ? &userPresets.getReference (position)
                                                                            : nullptr;
}

juce::String ProgramList::getProgramName (int index) const
{
    if (const auto* preset = findFactoryPreset (index))
        return preset->name;

    if (const auto* file = findUserPresetFile (index))
        return file->getFileNameWithoutExtension();

    return {};
}

void ProgramList::scanUserPresets()
{
    userPresets.clearQuick();

    // The extension is matched without regard to case on every platform, so the two deliverables
    // and every system list the same files.
    if (presetsFolder.isDirectory())
        for (const auto& file : presetsFolder.findChildFiles (juce::File::findFiles, false, "*"))
            if (file.getFileName().endsWithIgnoreCase (".xml"))
                userPresets.add (file);

    std::sort (userPresets.begin(), userPresets.end(), [] (const juce::File& a, const juce::File& b)
               { return comparePathsIgnoringCase (a.getFullPathName(), b.getFullPathName()) < 0; });
}

juce::File ProgramList::getFileForName (const juce::String& typedName) const
{
    const auto safeName = makeSafePresetName (typedName);
    if (safeName.isEmpty())
        return {};

    const auto file = presetFileIn (presetsFolder, safeName);
    if (file.getParentDirectory() != presetsFolder || file.getFileName() != safeName + ".xml")
        return {};

    return file;
}

juce::String ProgramList::getPresetReplacedBy (const juce::String& typedName) const
{
    const auto file = getFileForName (typedName);
    const auto* own = findUserPresetFile (currentProgram);

    if (! file.existsAsFile() || (own != nullptr && *own == file))
        return {};

    return file.getFileNameWithoutExtension();
}

ProgramList::SaveResult ProgramList::saveUserPreset (const juce::String& name, const juce::XmlElement& state)
{
    const auto file = getFileForName (name);
    if (file == juce::File() || file.isDirectory())
        return { SaveResult::nameRefused };

    if (! replaceFileAtomically (file, [&state] (juce::OutputStream& out)
                                 {
                                     state.writeTo (out);
                                     return true;
                                 }))
        return { SaveResult::folderUnwritable };

    scanUserPresets();

    // The saved file itself where the file system tells names apart by case; otherwise the entry
    // that matches it ignoring case, which is the file it replaced.
    int position = userPresets.indexOf (file);
    for (int i = 0; position < 0 && i < userPresets.size(); ++i)
        if (userPresets.getReference (i).getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            position = i;

    if (position >= 0)
        currentProgram = getNumFactoryPresets() + position;

    return { SaveResult::saved };
}

bool ProgramList::deleteUserPreset (int index)
{
    const auto* file = findUserPresetFile (index);
    if (file == nullptr || ! file->deleteFile())
        return false;

    scanUserPresets();
    return true;
}

bool ProgramList::isCurrent (int index, const juce::String& name) const
{
    return currentProgram == index && getProgramName (index) == name;
}
