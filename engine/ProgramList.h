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

    // Writes the state as the named preset's file, rescans and makes the file the current program. False
    // when the name was refused or the file could not be written; then nothing changed.
    bool saveUserPreset (const juce::String& name, const juce::XmlElement& state);

    // Deletes a user program's file, ignoring whether that worked, and rescans. False, doing nothing, when
    // the index names no user program.
    bool deleteUserPresetFile (int index);

    int currentProgram = 0;
    juce::File presetsFolder;
    juce::Array<juce::File> userPresets;
};
