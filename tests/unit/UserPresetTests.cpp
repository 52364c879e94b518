// User presets: real files in the (temporary) presets folder; scanning, saving, loading, deleting,
// and the names and files that must never be written.
#include <gtest/gtest.h>
#include "PresetFixture.h"
#include "engine/UserPresets.h"

using namespace testsupport;

namespace
{
    using UserPresets = PresetFolderTest;

    juce::StringArray programNames (VelmoraFxAudioProcessor& p)
    {
        juce::StringArray names;
        for (int i = VelmoraFxAudioProcessor::getNumFactoryPresets(); i < p.getNumPrograms(); ++i)
            names.add (p.getProgramName (i));
        return names;
    }

    juce::String paramsFile (const juce::String& root, const juce::String& children)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + root + ">\r\n" + children + "\r\n</" + root + ">\r\n";
    }
}

TEST_F (UserPresets, TheFolderIsUnderTheUserApplicationDataFolder)
{
    VelmoraFxAudioProcessor p;
    EXPECT_EQ (p.programs.presetsFolder, folder);
    EXPECT_EQ (p.programs.presetsFolder.getFileName(), "Presets");
    EXPECT_EQ (p.programs.presetsFolder.getParentDirectory().getFileName(), "KIVO FX");
    EXPECT_TRUE (p.programs.presetsFolder.getFullPathName().contains ("/.config/")) << p.programs.presetsFolder.getFullPathName();

    // A missing folder is created, with its parents, by the constructor.
    folder.getParentDirectory().deleteRecursively();
    VelmoraFxAudioProcessor second;
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (UserPresets, SavingCleansTheNameWritesTheTreeAndBecomesCurrent)
{
    VelmoraFxAudioProcessor p;
    setNormalised (p, "output_trim", 0.5f);
    EXPECT_TRUE (p.saveUserPreset ("   Lo-Fi: Keys?  "));

    EXPECT_EQ (folderContents(), juce::StringArray ("Lo-Fi Keys.xml"));
    EXPECT_EQ (p.getNumPrograms(), 32);
    EXPECT_EQ (p.getCurrentProgram(), 31);
    EXPECT_EQ (p.getProgramName (31), "Lo-Fi Keys");

    // The framework's text format: declaration, a blank line, CR LF line ends, the 41 parameters.
    const auto text = folder.getChildFile ("Lo-Fi Keys.xml").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMS>\r\n")) << text;
    EXPECT_TRUE (text.endsWith ("</PARAMS>\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 41);
    EXPECT_EQ (xml->getChildByAttribute ("id", "output_trim")->getDoubleAttribute ("value"), -9.0);

    // Saving loads nothing and changes no parameter.
    const auto before = rawValues (p);
    p.saveUserPreset ("Second");
    EXPECT_EQ (rawValues (p), before);
}

TEST_F (UserPresets, NamesThatCannotBeMadeSafeSaveNothing)
{
    VelmoraFxAudioProcessor p;
    p.setCurrentProgram (3);
    const char* names[] = { "", "   ", "\t\r\n", "???", "/", "\\/:*", ".", "..", " . . ", "...",
                            "CON", "con", "Nul", "PRN", "AUX", "COM1", "lpt9", "COM0", "CON.backup", "nul .x",
                            "CONIN$", "conout$", "\x01\x02\x7f", "\xc2\x85\xc2\x9b", "LPT\xc2\xb9" };
    for (const auto* name : names)
    {
        EXPECT_FALSE (p.saveUserPreset (juce::String::fromUTF8 (name))) << name;
        EXPECT_TRUE (folderContents().isEmpty()) << name << ": " << folderContents().joinIntoString (", ");
        EXPECT_EQ (p.getCurrentProgram(), 3) << name;
        EXPECT_EQ (p.getNumPrograms(), 31) << name;
    }
}

TEST_F (UserPresets, EveryOtherNameLandsDirectlyInsideTheFolder)
{
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "../../escape", "....escape.xml" },
        { "..\\..\\windows", "....windows.xml" },
        { "/etc/passwd", "etcpasswd.xml" },
        { "~root", "~root.xml" },
        { "~", "~.xml" },
        { "Tab\tand\nnew line", "Tabandnew line.xml" },
        { ".hidden", ".hidden.xml" },
        { "Console", "Console.xml" },
        { "COM10", "COM10.xml" },
        { "song.xml", "song.xml.xml" },
        { juce::String::repeatedString ("a", 300), juce::String::repeatedString ("a", 128) + ".xml" },
        // 128 two-byte letters are 256 bytes: kept to 100 letters so the name fits every file system.
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100) + ".xml" },
    };

    for (const auto& [typed, fileName] : cases)
    {
        VelmoraFxAudioProcessor p;
        EXPECT_TRUE (p.saveUserPreset (typed)) << typed;
        EXPECT_EQ (folderContents(), juce::StringArray (fileName)) << typed;
        EXPECT_EQ (p.getCurrentProgram(), 31) << typed;
        folder.deleteRecursively();
        folder.createDirectory();
    }

    // Nothing was written anywhere else: not beside the folder, not in the home folder, not here.
    EXPECT_EQ (folder.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("~root.xml").exists());
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("escape.xml").exists());
}

TEST_F (UserPresets, SavingAnExistingNameReplacesItsFile)
{
    VelmoraFxAudioProcessor p;
    setNormalised (p, "chain_mix", 0.2f);
    p.saveUserPreset ("Alpha");
    setNormalised (p, "chain_mix", 0.7f);
    p.saveUserPreset ("  Alpha ");

    EXPECT_EQ (folderContents(), juce::StringArray ("Alpha.xml"));
    EXPECT_EQ (p.getCurrentProgram(), 31);
    const auto xml = juce::parseXML (folder.getChildFile ("Alpha.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "chain_mix")->getDoubleAttribute ("value"), 0.7, 1e-6);

    // A name differing only in case: one file where the file system ignores case, else the new one
    // is current rather than its older near-twin.
    writePreset ("beta.xml", paramsFile ("PARAMS", ""));
    p.scanUserPresets();
    p.saveUserPreset ("Beta");
    EXPECT_EQ (p.getProgramName (p.getCurrentProgram()), "Beta");
    EXPECT_EQ (p.getNumPrograms(), juce::File::areFileNamesCaseSensitive() ? 34 : 33);
}

TEST_F (UserPresets, ScanSortsIgnoringCaseAndSavingShiftsIndexes)
{
    for (const auto* name : { "banana.xml", "Apple2.xml", "_under.xml", "apple.xml", "0digit.xml", "Zed.xml" })
        writePreset (name, paramsFile ("PARAMS", ""));

    VelmoraFxAudioProcessor p;
    // Upper-case forms by code point: digits first, '_' (after 'Z') last.
    EXPECT_EQ (programNames (p), juce::StringArray ({ "0digit", "apple", "Apple2", "banana", "Zed", "_under" }));

    // "apple" at 32 is current; "Aardvark" sorts before it, takes 32 and becomes current.
    p.setCurrentProgram (32);
    p.saveUserPreset ("Aardvark");
    EXPECT_EQ (p.getCurrentProgram(), 32);
    EXPECT_EQ (p.getProgramName (32), "Aardvark");
    EXPECT_EQ (p.getProgramName (33), "apple");
    EXPECT_EQ (p.getNumPrograms(), 38);
}

TEST_F (UserPresets, ScanListsXmlFilesOnlyDirectlyInTheFolder)
{
    writePreset ("Notes.XML", paramsFile ("PARAMS", ""));
    writePreset (".hidden.xml", paramsFile ("PARAMS", ""));
    writePreset ("garbage.xml", "not xml at all");
    writePreset ("readme.txt", "hello");
    writePreset (".left.xml.1a2b3c.tmp", paramsFile ("PARAMS", ""));
    auto sub = folder.getChildFile ("Folder.xml");
    sub.createDirectory();
    sub.getChildFile ("inner.xml").replaceWithText (paramsFile ("PARAMS", ""));

    VelmoraFxAudioProcessor p;
    EXPECT_EQ (programNames (p), juce::StringArray ({ ".hidden", "garbage", "Notes" }));

    // A folder removed after start gives an empty list, and saving does not bring it back.
    folder.deleteRecursively();
    p.scanUserPresets();
    EXPECT_EQ (p.getNumPrograms(), 31);
    EXPECT_FALSE (p.saveUserPreset ("Lost"));
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (p.getNumPrograms(), 31);
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST_F (UserPresets, LoadingReplacesTheStateOrChangesNothing)
{
    writePreset ("a lower.xml", paramsFile ("params", "<PARAM id=\"mod0_type\" value=\"16\"/><PARAM id=\"output_trim\" value=\"-12\"/>"));
    writePreset ("b preset.xml", paramsFile ("PRESET", "<PARAM id=\"mod0_type\" value=\"2\"/>"));
    writePreset ("c broken.xml", "<PARAMS><PARAM id=\"mod0_type\" value=\"2\"/>");
    writePreset ("d gone.xml", paramsFile ("PARAMS", "<PARAM id=\"mod0_type\" value=\"2\"/>"));

    VelmoraFxAudioProcessor p;
    setUnusualValues (p);
    auto before = rawValues (p);

    // Lower-case root: loads, parameters it does not name keep their values.
    p.setCurrentProgram (31);
    EXPECT_EQ (p.getCurrentProgram(), 31);
    EXPECT_EQ (raw (p, "mod0_type"), 16.0f);
    EXPECT_EQ (raw (p, "output_trim"), -12.0f);
    EXPECT_EQ (raw (p, "chain_mix"), before[37]);
    EXPECT_EQ (raw (p, "mod5_mute"), before[35]);

    // A foreign root, a broken file and a file removed since the scan: current, but nothing loaded.
    before = rawValues (p);
    folder.getChildFile ("d gone.xml").deleteFile();
    for (int index : { 32, 33, 34 })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), index);
        EXPECT_EQ (rawValues (p), before) << index;
    }
}

TEST_F (UserPresets, SavedPresetLoadsBackEveryValue)
{
    VelmoraFxAudioProcessor p;
    setUnusualValues (p);
    const auto saved = rawValues (p);
    p.saveUserPreset ("Everything");
    p.setCurrentProgram (9);
    ASSERT_NE (rawValues (p), saved);

    // Another instance, as the other deliverable would, finds it at its first scan.
    VelmoraFxAudioProcessor other;
    EXPECT_EQ (other.getCurrentProgram(), 0);
    ASSERT_EQ (other.getProgramName (31), "Everything");
    other.setCurrentProgram (31);
    EXPECT_EQ (rawValues (other), saved);
}

TEST_F (UserPresets, DeleteRemovesOnlyAUserPresetAndLoadsFloating)
{
    VelmoraFxAudioProcessor p;
    p.saveUserPreset ("One");
    p.saveUserPreset ("Two");

    // A factory program or an index past the list: nothing happens.
    p.setCurrentProgram (5);
    for (int index : { 5, 0, -1, 33, 1000 })
    {
        p.deleteUserPreset (index);
        EXPECT_EQ (folderContents(), juce::StringArray ({ "One.xml", "Two.xml" })) << index;
        EXPECT_EQ (p.getCurrentProgram(), 5) << index;
    }

    // The current user preset: its file goes, the list shrinks, "Floating" is loaded.
    p.setCurrentProgram (32);
    setNormalised (p, "bypass", 1.0f);
    p.deleteUserPreset (32);
    EXPECT_EQ (folderContents(), juce::StringArray ("One.xml"));
    EXPECT_EQ (p.getNumPrograms(), 32);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (raw (p, "mod0_type"), 4.0f);
    EXPECT_EQ (raw (p, "bypass"), 0.0f);

    // A write-protected file in a folder that can be changed, or a file already gone: removed from the
    // list, back on "Floating".
    folder.getChildFile ("One.xml").setReadOnly (true);
    p.setCurrentProgram (31);
    p.deleteUserPreset (31);
    EXPECT_TRUE (folderContents().isEmpty());
    EXPECT_EQ (p.getCurrentProgram(), 0);

    p.saveUserPreset ("Three");
    folder.getChildFile ("Three.xml").deleteFile();
    setNormalised (p, "mod0_type", 0.5f);
    p.deleteUserPreset (31);
    EXPECT_EQ (p.getNumPrograms(), 31);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (raw (p, "mod0_type"), 4.0f);
}

TEST_F (UserPresets, AFailedSaveLeavesTheOldFileWhole)
{
    const auto target = writePreset ("Keep.xml", "old content");

    // The writer fails half way: the target keeps its old content and no temporary file stays behind.
    EXPECT_FALSE (replaceFileAtomically (target, [] (juce::OutputStream& out)
                                         {
                                             out << "half of the new con";
                                             return false;
                                         }));
    EXPECT_EQ (target.loadFileAsString(), "old content");
    EXPECT_EQ (folderContents(), juce::StringArray ("Keep.xml"));

    // A name taken by a folder is not replaced.
    auto taken = folder.getChildFile ("Taken.xml");
    taken.createDirectory();
    EXPECT_FALSE (replaceFileAtomically (taken, [] (juce::OutputStream& out) { out << "x"; return true; }));
    EXPECT_TRUE (taken.isDirectory());

    // A writer that succeeds replaces the content in one step.
    EXPECT_TRUE (replaceFileAtomically (target, [] (juce::OutputStream& out) { out << "new content"; return true; }));
    EXPECT_EQ (target.loadFileAsString(), "new content");
    EXPECT_EQ (folderContents(), juce::StringArray ({ "Keep.xml", "Taken.xml" }));

    // Through the processor: saving under the folder's name leaves the folder and lists nothing new.
    VelmoraFxAudioProcessor p;
    EXPECT_FALSE (p.saveUserPreset ("Taken"));
    EXPECT_TRUE (taken.isDirectory());
    EXPECT_EQ (programNames (p), juce::StringArray ("Keep"));
}

TEST_F (UserPresets, AWriteThatFailsReportsItAndChangesNothing)
{
    VelmoraFxAudioProcessor p;
    ASSERT_TRUE (p.saveUserPreset ("Kept"));
    ASSERT_EQ (p.getCurrentProgram(), 31);

    // A presets "folder" that is a regular file, or lies under one: the folder cannot be written (even
    // as root). The list is not rescanned (which would empty it) and the current program stays.
    const auto blocker = writePreset ("blocker", "a file, not a folder");
    for (const auto& unwritable : { blocker, blocker.getChildFile ("Presets") })
    {
        p.programs.presetsFolder = unwritable;
        EXPECT_FALSE (p.saveUserPreset ("New")) << unwritable.getFullPathName();
        EXPECT_EQ (programNames (p), juce::StringArray ("Kept"));
        EXPECT_EQ (p.getCurrentProgram(), 31);
    }

    EXPECT_EQ (folderContents(), juce::StringArray ({ "Kept.xml", "blocker" }));
}

TEST (PresetNames, ReservedDeviceNamesAreFoundWhateverFollowsThem)
{
    for (const auto* name : { "CON", "con.xml", "Aux.tar.gz", "NUL ", "com7", "LPT3.xml", "CONIN$" })
        EXPECT_TRUE (isReservedDeviceName (name)) << name;
    for (const auto* name : { "CONSOLE", "icon", "COM", "COM10", "LPT", "xCON", "NULL.xml", "" })
        EXPECT_FALSE (isReservedDeviceName (name)) << name;
}

TEST_F (UserPresets, ADeleteThatFailsSaysSoAndChangesNothing)
{
    VelmoraFxAudioProcessor p;
    ASSERT_TRUE (p.saveUserPreset ("keep"));
    setNormalised (p, "chain_mix", 0.4f);
    const auto before = rawValues (p);

    {
        ScopedUnwritableFolder unwritable (folder);
        EXPECT_FALSE (p.deleteUserPreset (31));
    }

    EXPECT_EQ (folderContents(), juce::StringArray ("keep.xml"));
    EXPECT_EQ (p.getNumPrograms(), 32);
    EXPECT_EQ (p.getCurrentProgram(), 31);
    EXPECT_EQ (rawValues (p), before);

    // Once the folder can be changed again the same delete goes through.
    EXPECT_TRUE (p.deleteUserPreset (31));
    EXPECT_TRUE (folderContents().isEmpty());
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST_F (UserPresets, AFailedSaveSaysWhetherTheNameOrTheFolderStoppedIt)
{
    VelmoraFxAudioProcessor p;
    folder.getChildFile ("Taken.xml").createDirectory();
    const auto blocker = writePreset ("blocker", "a file, not a folder");

    struct Case { const char* typed; ProgramList::SaveResult::Kind kind; };
    for (const auto& c : { Case { "CON", ProgramList::SaveResult::nameRefused },
                           Case { "???", ProgramList::SaveResult::nameRefused },
                           Case { "Taken", ProgramList::SaveResult::nameRefused } })
        EXPECT_EQ (p.saveUserPreset (c.typed).kind, c.kind) << c.typed;

    {
        ScopedUnwritableFolder unwritable (folder);
        EXPECT_EQ (p.saveUserPreset ("Fresh").kind, ProgramList::SaveResult::folderUnwritable);
    }

    p.programs.presetsFolder = blocker;
    EXPECT_EQ (p.saveUserPreset ("Fresh").kind, ProgramList::SaveResult::folderUnwritable);
    EXPECT_EQ (folderContents(), juce::StringArray ({ "Taken.xml", "blocker" }));
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST_F (UserPresets, ASaveNamesTheOtherPresetItWouldReplace)
{
    writePreset ("Lead.xml", paramsFile ("PARAMS", ""));
    writePreset ("ab.xml", paramsFile ("PARAMS", ""));
    VelmoraFxAudioProcessor p;

    // On a factory program every existing file is another preset's; the name is the cleaned one.
    struct Case { const char* typed; const char* replaced; };
    for (const auto& c : { Case { "Lead", "Lead" }, Case { "Lead?", "Lead" }, Case { "  Lead ", "Lead" },
                           Case { "a/b", "ab" }, Case { "Fresh", "" }, Case { "CON", "" }, Case { "???", "" } })
        EXPECT_EQ (p.programs.getPresetReplacedBy (c.typed), c.replaced) << c.typed;

    // The current user preset's own file is replaced without a question.
    p.setCurrentProgram (32);
    ASSERT_EQ (p.getProgramName (32), "Lead");
    EXPECT_EQ (p.programs.getPresetReplacedBy ("Lead?"), "");
    EXPECT_EQ (p.programs.getPresetReplacedBy ("ab"), "ab");
}
