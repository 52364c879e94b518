// User presets: one XML file per preset in the presets folder, listed after the factory programs.
#include "engine/UserPresets.h"
#include "engine/PluginProcessor.h"
#include "engine/StateXml.h"
#include <algorithm>

namespace
{
    // Room for ".xml" and the temporary file's decoration within the usual 255-byte name limit.
    constexpr size_t maxNameBytes = 200;

    bool isControlCharacter (juce::juce_wchar c)
    {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }

    juce::String withoutControlCharacters (const juce::String& text)
    {
        juce::String result;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (! isControlCharacter (c))
                result << c;
        }
        return result;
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

bool isReservedDeviceName (const juce::String& fileName)
{
    static const juce::StringArray reserved = []
    {
        juce::StringArray names { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
        for (const auto* prefix : { "COM", "LPT" })
        {
            for (int digit = 0; digit <= 9; ++digit)
                names.add (prefix + juce::String (digit));
            for (const auto* superscript : { "\xc2\xb9", "\xc2\xb2", "\xc2\xb3" })
                names.add (prefix + juce::String::fromUTF8 (superscript));
        }
        return names;
    }();

    // Windows matches the part before the first dot, ignoring blanks at its end.
    const auto stem = fileName.upToFirstOccurrenceOf (".", false, false).trimEnd();
    return reserved.contains (stem, true);
}

juce::String makeSafePresetName (const juce::String& typedName)
{
    auto name = juce::File::createLegalFileName (withoutControlCharacters (typedName.trim()));

    while (name.getNumBytesAsUTF8() > maxNameBytes)
        name = name.dropLastCharacters (1);

    if (! name.containsNonWhitespaceChars()
        || name.containsOnly (". ")
        || name.containsAnyOf ("/\\")
        || isReservedDeviceName (name))
        return {};

    return name;
}

bool replaceFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() || target.isDirectory())
        return false;

    // Hidden and not ending in ".xml", so a scan never lists it, even if a crash leaves it behind.
    const auto temporary = folder.getChildFile ("." + target.getFileName() + "."
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                                + ".tmp");
    juce::TemporaryFile guard (target, temporary); // removes the temporary file whatever happens

    {
        juce::FileOutputStream out (temporary);
        if (! out.openedOk())
            return false;

        out.setPosition (0);
        out.truncate();
        const bool written = write (out);
        out.flush();

        if (! written || out.getStatus().failed())
            return false;
    }

    return guard.overwriteTargetFileWithTemporary();
}

//==============================================================================
void VelmoraFxAudioProcessor::scanUserPresets()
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

bool VelmoraFxAudioProcessor::saveUserPreset (const juce::String& name)
{
    const auto safeName = makeSafePresetName (name);
    if (safeName.isEmpty())
        return false;

    const auto file = presetFileIn (presetsFolder, safeName);
    if (file.getParentDirectory() != presetsFolder || file.getFileName() != safeName + ".xml")
        return false;

    const auto xml = apvts.copyState().createXml();
    if (xml == nullptr || ! replaceFileAtomically (file, [&xml] (juce::OutputStream& out)
                                                   {
                                                       xml->writeTo (out);
                                                       return true;
                                                   }))
        return false;

    scanUserPresets();

    // The saved file itself where the file system tells names apart by case; otherwise the entry
    // that matches it ignoring case, which is the file it replaced.
    int position = userPresets.indexOf (file);
    for (int i = 0; position < 0 && i < userPresets.size(); ++i)
        if (userPresets.getReference (i).getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            position = i;

    if (position >= 0)
        currentProgram = getNumFactoryPresets() + position;

    return true;
}

void VelmoraFxAudioProcessor::deleteUserPreset (int programIndex)
{
    const int position = programIndex - getNumFactoryPresets();
    if ((unsigned int) position >= (unsigned int) userPresets.size())
        return;

    userPresets.getReference (position).deleteFile();
    scanUserPresets();
    setCurrentProgram (0);
}

bool VelmoraFxAudioProcessor::loadUserPresetFile (const juce::File& file)
{
    if (auto xml = statexml::parseFile (file))
        return replaceParameterTree (*xml);
    return false;
}
