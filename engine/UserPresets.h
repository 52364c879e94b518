#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// The file name (without ".xml") under which a typed preset name is saved, or an empty string when
// the name cannot be made safe. Blanks are trimmed, control characters and the characters the
// framework's legal-file-name step removes are dropped, the name is kept short enough for any file
// system, and a name made only of dots or one that Windows reserves for a device (CON, NUL, COM1 ...)
// is refused, so the file always lands directly inside the presets folder as an ordinary file.
juce::String makeSafePresetName (const juce::String& typedName);

// True when the part of a file name before its first dot names a Windows device (CON, PRN, AUX,
// NUL, COM0-9, LPT0-9 and their superscript forms, CONIN$, CONOUT$), in any letter case.
bool isReservedDeviceName (const juce::String& fileName);

// Writes a file by filling a hidden temporary file beside it and then moving that over the target,
// so the old file stays whole until the new one is complete. When write returns false or the stream
// fails, the temporary file is removed and the target is left as it was. Returns true on success.
bool replaceFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);
