#pragma once

#include "engine/FactoryPresets.h"

#include <juce_core/juce_core.h>

// The program list: the factory presets first, then one user preset per XML file in the presets folder,
// in sorted file order. It holds the factory table (built once), the folder and its scanned files and
// the current program's index; putting a program's values into the parameters is the processor's part.
class ProgramList
{
public:
    // Creates the folder, with any missing parents, and scans it.
    explicit ProgramList (const juce::File& folder);

    // The user application-data folder's "KIVO FX/Presets".
    static juce::File getDefaultPresetsFolder();

    static int getNumFactoryPresets();
    int getNumPrograms() const;
    juce::String getProgramName (int index) const;

    // The entry a program index names, or nullptr when it names no entry of that kind.
    static const FactoryPreset* findFactoryPreset (int index);
    const juce::File* findUserPresetFile (int index) const;

    // Rebuilds userPresets from the folder.
    void scanUserPresets();

    // What a save came to; true only when the file was written. A refused name is one that cannot be
    // made safe or whose file name a folder holds; anything else that stops the write is the folder's.
    struct SaveResult
    {
        enum Kind { saved, nameRefused, folderUnwritable };
        Kind kind;

        explicit operator bool() const noexcept { return kind == saved; }
    };

    // Writes the state as the named preset's file, rescans and makes the file the current program. When
    // the name was refused or the file could not be written, nothing changed.
    SaveResult saveUserPreset (const juce::String& name, const juce::XmlElement& state);

    // The file a typed name is saved as, or a default File when the name cannot be made safe.
    juce::File getFileForName (const juce::String& typedName) const;

    // The name, as it will be saved, of another preset whose file saving under typedName would replace;
    // empty when that file does not exist yet or is the current program's own.
    juce::String getPresetReplacedBy (const juce::String& typedName) const;

    // Deletes a user program's file and rescans. False, changing nothing, when the index names no user
    // program or the file could not be deleted.
    bool deleteUserPreset (int index);

    // True while the program at index is current and still has this name.
    bool isCurrent (int index, const juce::String& name) const;

    int currentProgram = 0;
    juce::File presetsFolder;
    juce::Array<juce::File> userPresets;
};
