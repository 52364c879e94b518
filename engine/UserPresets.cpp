// User preset files: how a typed name becomes a file name, and how a file is replaced in one step.
#include "engine/UserPresets.h"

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
