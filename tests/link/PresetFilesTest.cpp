// Presets and the output map as files: the dialogs and the folders they
// remember, the extension rule, refused and failed files, and the name a
// one-preset file gives the live preset.  No thread runs: what a command
// sends is read from the queue.

#include "tests/link/PresetFilesFixture.h"

#include "model/DataDefine.h"
#include "platform/sys/Archive.h"
#include "platform/sys/FullDisk.h"

#include <filesystem>
#include <regex>
#include <sstream>

namespace {

using linktest::PresetFiles;

TEST_F(PresetFiles, SaveDialogsAppendTheKindsExtensionUnlessTheFileHasExactlyIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Mix", "Mix.rdds"}, {"Mix.RDDS", "Mix.RDDS.rdds"}, {"a.txt", "a.txt.rdds"}, {"b.rdds", "b.rdds"}};
    for (const auto& [typed, saved] : cases) {
        SCOPED_TRACE(typed);
        dialogs.Answer(Path(CString("Presets/") + typed));
        ASSERT_EQ(view->SavePresetFile(), 1);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(Path(CString("Presets/") + saved))));
    }
    const platform::FileDialogRequest& request = dialogs.requests.back();
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultExt, "rdds");
    EXPECT_EQ(request.filter, ".rdds|*.rdds||");
    EXPECT_EQ(request.flags, DWORD(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST)) << "a save takes a new name";
    EXPECT_TRUE(boxes.Entries().empty());
}

// The dialog asks about the name as typed; a file the extension rule names
// instead is not replaced unless the user says so.
TEST_F(PresetFiles, ANameTheExtensionRuleMadeIsNotReplacedUnasked) {
    // Each case pairs a typed name with the name the extension rule makes from it, and each
    // command has its own extension: .rdds for one preset, .rdda for all presets and .vxvc for the
    // map. The typed names end in another extension or in a different case, so the made name is
    // one the dialog never checked.
    const CString presets = Path("Presets");
    struct Case {
        CString typed, made;
        std::function<int()> run;
    };
    const Case cases[] = {
        {"/Mix.RDDS", "/Mix.RDDS.rdds", [&] { return view->SavePresetFile(); }},
        {"/all.txt", "/all.txt.rdda", [&] { return view->BrowseAllPresetsFile(); }},
        {"/map.RDDS", "/map.RDDS.vxvc", [&] { return view->SaveOutputMapFile(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        {
            // A file with the made name is written before each command, holding the marker bytes
            // "kept", so an unwanted overwrite would show when it is read back.
            QFile existing(QString::fromStdString(presets + c.made));
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("kept");
        }
        // A sentinel in g_strAllPresetsPath shows that a refused BrowseAllPresetsFile stores no
        // path.
        g_strAllPresetsPath = "before";
        {
            // The recorder answers every message box with IDNO while it is in scope and records
            // each one; the inner scope ends it before the IDYES recorder is made.
            platform::RecordingMessageBox no(IDNO);
            dialogs.Answer(presets + c.typed);
            EXPECT_EQ(c.run(), 0);
            ASSERT_EQ(no.Entries().size(), 1u);
            EXPECT_EQ(no.Entries()[0].text, "The file already exists. Replace it?");
            EXPECT_EQ(no.Entries()[0].type, UINT(MB_YESNO));
        }
        // After No the made file still holds its marker, so the command wrote nothing.
        QFile kept(QString::fromStdString(presets + c.made));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "kept");
        EXPECT_EQ(g_strAllPresetsPath, "before");
        // Yes replaces it.
        dialogs.Answer(presets + c.typed);
        platform::RecordingMessageBox yes(IDYES);
        // With IDYES the same command returns 1, having asked exactly once.
        EXPECT_EQ(c.run(), 1);
        EXPECT_EQ(yes.Entries().size(), 1u);
    }
}

TEST_F(PresetFiles, EachCommandStartsInItsFolderAndRemembersTheChosenOneButTheOnePresetSave) {
    const CString documents = Path("Documents"), presets = Path("Presets");
    struct Case {
        const char* name;
        std::function<int()> run;
        const char* value;
        CString file;
        bool remembers;
    };
    {
        // CPresetJson writes the two input files that the load cases open; the scope ends the
        // writer before any command runs.
        CPresetJson json;
        ASSERT_TRUE(json.WritePresetFile(g_DeviceSettings, g_DeviceImage, presets + "/in.rdds"));
        ASSERT_TRUE(json.WriteAllPresetsFile(presets + "/in.rdda"));
    }
    // Only the "save one" case expects File_Path to stay at the documents folder after a
    // successful save into Presets. The one-preset load, using the same value, does store the
    // folder.
    const Case cases[] = {
        {"save one", [&] { return view->SavePresetFile(); }, "File_Path", presets + "/one", false},
        {"load one", [&] { return view->LoadPresetFile(); }, "File_Path", presets + "/in.rdds", true},
        {"browse all", [&] { return view->BrowseAllPresetsFile(); }, "AllFile_Path", presets + "/all", true},
        {"load all", [&] { return view->LoadAllPresetsFile(); }, "AllFile_Path", presets + "/in.rdda", true},
        {"save map", [&] { return view->SaveOutputMapFile(); }, "Map_Path", presets + "/map", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh key: every folder starts as the documents folder.
        RegDeleteKey(HKEY_CURRENT_USER, linktest::kFolderKey);
        dialogs.Answer(c.file);
        ASSERT_EQ(c.run(), 1);
        EXPECT_EQ(dialogs.requests.back().initialDir, documents);
        // Folder reads back the value the command stored under the key.
        EXPECT_EQ(Folder(c.value), c.remembers ? presets : documents);
    }
    // The browse case stored "all" with the rule's ".rdda" appended, and the later "load all" case
    // left that path unchanged.
    EXPECT_EQ(g_strAllPresetsPath, presets + "/all.rdda");
    // A remembered folder deleted since is replaced by the documents folder.
    dialogs.Answer(presets + "/in.rdds");
    // This load stores Presets as File_Path; the folder is then removed, so the remembered folder
    // no longer exists when the next dialog opens.
    ASSERT_EQ(view->LoadPresetFile(), 1);
    std::filesystem::remove_all(presets);
    // An empty answer cancels the dialog; only its request and the rewritten folder value are
    // checked.
    dialogs.Answer("");
    view->LoadPresetFile();
    EXPECT_EQ(dialogs.requests.back().initialDir, documents);
    EXPECT_EQ(Folder("File_Path"), documents);
}

TEST_F(PresetFiles, RefusedFilesGiveTheirMessageAndChangeNothing) {
    // The link has no communication thread, so anything a refused load queued would stay in the
    // queue and show in TakeQueue.
    ConnectWithoutThread();
    const CString presets = Path("Presets");
    CPresetJson json;
    ASSERT_TRUE(json.WritePresetFile(g_DeviceSettings, g_DeviceImage, presets + "/one.rdds"));
    ASSERT_TRUE(json.WriteAllPresetsFile(presets + "/all.rdda"));
    dialogs.Answer(presets + "/map.vxvc");
    ASSERT_EQ(view->SaveOutputMapFile(), 1);
    // The bytes of one valid one-preset file are the base for most of the refused files below.
    const QByteArray one = FileBytes(presets + "/one.rdds");
    {
        // Another maker's file: the same preset under another brand.
        std::string text = one.toStdString();
        // Scramble is applied before and after the edit, so the regex works on readable JSON and
        // the file is written scrambled again; ASSERT_NE proves the pattern matched.
        CPresetJson::Scramble(text);
        const std::string before = text;
        text = std::regex_replace(text, std::regex("(\"company_brand\":\\s*\")19\""), "$0120\"");
        ASSERT_NE(text, before);
        CPresetJson::Scramble(text);
        WriteBytes(presets + "/brand.rdds", QByteArray::fromStdString(text));
    }
    // The files below are refused for different reasons: text that is not a preset, half a file, a
    // file of the other kind, a map cut to 20 bytes, a preset saved as a map, and a directory
    // named like a preset.
    WriteBytes(presets + "/garbage.rdds", "{ this is no preset");
    WriteBytes(presets + "/truncated.rdds", one.left(one.size() / 2));
    WriteBytes(presets + "/one-as-all.rdda", one);
    WriteBytes(presets + "/all-as-one.rdds", FileBytes(presets + "/all.rdda"));
    WriteBytes(presets + "/short.vxvc", FileBytes(presets + "/map.vxvc").left(20));
    WriteBytes(presets + "/preset.vxvc", one);
    std::filesystem::create_directory(presets + "/folder.rdds");

    // Distinct memories, so anything a refused file wrote would show.
    {
        // Under the model lock, the live image, a stored preset, a speaker type and a crossover
        // entry get values no file holds, so any partial load would change the snapshot.
        CModelLock lock(true);
        for (int i = 0; i < kDeviceImageSize; ++i)
            g_DeviceImage[i] = BYTE(i * 13);
        g_PresetImages[3][100] = 0x5A;
        g_DeviceSettings.SpeakerTypes[2] = 9;
        g_CrossoverTable[4][0] = 0x77;
    }
    const auto before = Snapshot();
    // allControlsUpdated counts form refreshes; a refused load must not add one.
    const int updates = syncForm.allControlsUpdated;
    struct Case {
        CString file;
        int (CTALQ50View::*load)();
        const char* message;
    };
    // truncated.rdds and folder.rdds are tried against a second command as well, to show that each
    // command refuses them with its own message; missing.rdds never exists.
    const Case cases[] = {
        {"garbage.rdds", &CTALQ50View::LoadPresetFile, "Read presets file  error!"},
        {"truncated.rdds", &CTALQ50View::LoadPresetFile, "Read presets file  error!"},
        {"brand.rdds", &CTALQ50View::LoadPresetFile, "Read presets file  error!"},
        {"all-as-one.rdds", &CTALQ50View::LoadPresetFile, "Read presets file  error!"},
        {"folder.rdds", &CTALQ50View::LoadPresetFile, "Read presets file  error!"},
        {"missing.rdds", &CTALQ50View::LoadPresetFile, "Read presets file  error!"},
        {"one-as-all.rdda", &CTALQ50View::LoadAllPresetsFile, "Read all presets file error!"},
        {"truncated.rdds", &CTALQ50View::LoadAllPresetsFile, "Read all presets file error!"},
        {"short.vxvc", &CTALQ50View::LoadOutputMapFile, "Read output map error!"},
        {"preset.vxvc", &CTALQ50View::LoadOutputMapFile, "Read output map error!"},
        {"folder.rdds", &CTALQ50View::LoadOutputMapFile, "Read output map error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::size_t shown = boxes.Entries().size();
        dialogs.Answer(presets + "/" + c.file);
        // The member pointer calls the case's load command on the view; 0 means the file was
        // refused.
        EXPECT_EQ((view.get()->*c.load)(), 0);
        ASSERT_EQ(boxes.Entries().size(), shown + 1);
        EXPECT_EQ(boxes.Entries().back().text, c.message);
        // The English messages carry helpId -3, while the Chinese message below carries -2.
        EXPECT_EQ(boxes.Entries().back().helpId, -3);
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(syncForm.allControlsUpdated, updates);
        EXPECT_TRUE(TakeQueue().empty());
    }
    // Setting g_bChinese makes the same refusal show its Chinese text.
    g_bChinese = 1;
    dialogs.Answer(presets + "/garbage.rdds");
    view->LoadPresetFile();
    EXPECT_EQ(boxes.Entries().back().text, "读场景文件错误!");
    EXPECT_EQ(boxes.Entries().back().helpId, -2);
}

TEST_F(PresetFiles, FailedSavesSayWhichFileWasNotWrittenAndKeepTheEarlierFile) {
    const CString presets = Path("Presets");
    struct Case {
        const char* file;
        std::function<int()> run;
        const char* message;
    };
    const Case cases[] = {
        {"one.rdds", [&] { return view->SavePresetFile(); }, "Save presets file error!"},
        {"all.rdda", [&] { return view->BrowseAllPresetsFile() && view->SaveAllPresetsFile(); },
         "Save all presets file error!"},
        {"map.vxvc", [&] { return view->SaveOutputMapFile(); }, "Save output map error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto failsWithItsMessage = [&] {
            const std::size_t shown = boxes.Entries().size();
            EXPECT_EQ(c.run(), 0);
            ASSERT_EQ(boxes.Entries().size(), shown + 1);
            EXPECT_EQ(boxes.Entries().back().text, c.message);
        };
        // A path inside a folder that does not exist makes each save fail before any file of that
        // name exists.
        dialogs.Answer(Path("gone/x"));
        failsWithItsMessage();

        // The user's earlier file, then a save the disk runs out of room
        // for: at its first byte or part-way.
        const CString path = presets + "/" + c.file;
        dialogs.Answer(path);
        ASSERT_EQ(c.run(), 1);
        // The successful save gives the earlier file; ASSERT_GT keeps the part-way room below at
        // 10 bytes or more.
        const QByteArray earlier = FileBytes(path);
        ASSERT_GT(earlier.size(), 20);
        // The listing includes hidden files, so a temporary file left behind by a failed save
        // would change it.
        const QStringList entries =
            QDir(QString::fromStdString(presets)).entryList(QDir::Files | QDir::Hidden);
        // A room of 0 fails at the first byte, and half the earlier size fails part-way through
        // the write.
        for (const std::size_t room : {std::size_t(0), std::size_t(earlier.size() / 2)}) {
            SCOPED_TRACE(room);
            // The delay follows room: 0 gives 3, and a room of 150 would give 153, so each failing
            // save carries bytes that differ from the earlier file.
            model.GetOutput(1)->SetDelay(int(room % 200) + 3); // new bytes to save
            // FullDisk is given the room allowed, and its saves count is expected to be exactly
            // one per failing command.
            platform::FullDisk disk(room);
            dialogs.Answer(path);
            failsWithItsMessage();
            EXPECT_EQ(disk.saves, 1);
            EXPECT_EQ(FileBytes(path), earlier);
            EXPECT_EQ(QDir(QString::fromStdString(presets)).entryList(QDir::Files | QDir::Hidden), entries)
                << "nothing left beside the file";
        }
    }
}

// The map is built whole before its file is written: the file holds the
// document's archive byte for byte.
TEST_F(PresetFiles, ASavedOutputMapHoldsTheDocumentsArchive) {
    g_DeviceSettings.SpeakerTypes[4] = 7;
    // The expected bytes come from SerializeOutputMap into a binary string stream; the scope ends
    // the archive before expected.str() is compared.
    std::ostringstream expected(std::ios::binary);
    {
        CArchive ar(expected);
        ASSERT_TRUE(doc.SerializeOutputMap(ar));
    }
    dialogs.Answer(Path("Presets/map.vxvc"));
    ASSERT_EQ(view->SaveOutputMapFile(), 1);
    EXPECT_EQ(FileBytes(Path("Presets/map.vxvc")).toStdString(), expected.str());
}

TEST_F(PresetFiles, CancelledDialogsChangeNothing) {
    ConnectWithoutThread();
    g_strAllPresetsPath = "kept";
    g_bPresetNamePending = 0;
    view->ReadFolderSetting(1); // the key exists
    const auto before = Snapshot();
    // The three remembered folders are captured once the key exists, so any value a cancelled
    // command rewrote would differ.
    const CString folders[] = {Folder("File_Path"), Folder("AllFile_Path"), Folder("Map_Path")};
    // No dialog answer is queued, so every one of the six dialogs is cancelled and each command
    // must return 0.
    for (int (CTALQ50View::*command)() :
         {&CTALQ50View::SavePresetFile, &CTALQ50View::LoadPresetFile, &CTALQ50View::BrowseAllPresetsFile,
          &CTALQ50View::LoadAllPresetsFile, &CTALQ50View::SaveOutputMapFile, &CTALQ50View::LoadOutputMapFile})
        EXPECT_EQ((view.get()->*command)(), 0);
    // Six requests show that each command did open its dialog before it gave up.
    EXPECT_EQ(dialogs.requests.size(), 6u);
    EXPECT_TRUE(boxes.Entries().empty());
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(g_strAllPresetsPath, "kept");
    EXPECT_EQ(g_bPresetNamePending, 0);
    EXPECT_TRUE(TakeQueue().empty());
    EXPECT_EQ((std::array{Folder("File_Path"), Folder("AllFile_Path"), Folder("Map_Path")}),
              (std::array{folders[0], folders[1], folders[2]}));
}

TEST_F(PresetFiles, OfflineALoadedPresetReachesTheFormAndSendsNothing) {
    // The title "Sub bass 2024 final" is cut to the 13 bytes "Sub bass 2024", which becomes the
    // live name checked below.
    const CString file = Path("Presets/Sub bass 2024 final.rdds");
    model.GetOutput(5)->SetDelay(0x22);
    dialogs.Answer(file);
    ASSERT_EQ(view->SavePresetFile(), 1);
    // The delay is cleared and packed into the image, so only the load can bring 0x22 back.
    model.GetOutput(5)->SetDelay(0);
    model.PackToImage();
    dialogs.Answer(file);
    ASSERT_EQ(view->LoadPresetFile(), 1);
    EXPECT_EQ(model.GetOutput(5)->GetDelay(), 0x22);
    // A successful load refreshes the form exactly once.
    EXPECT_EQ(syncForm.allControlsUpdated, 1);
    EXPECT_EQ(BytesToString(g_DeviceImage, kPresetNameSize), "Sub bass 2024");
    EXPECT_TRUE(TakeQueue().empty());
    EXPECT_TRUE(boxes.Entries().empty());
}

TEST_F(PresetFiles, AFileTitleNamesTheLivePresetByItsWholeCharactersInThirteenBytes) {
    ConnectWithoutThread(); // offline no name waits to be sent
    struct Case {
        const char* title;
        const char* name; // in the live image
        const char* shown;
    };
    // For titles with Chinese characters the stored image and the shown name differ. "Club 低音 bas"
    // fills exactly 13 bytes when each of those characters takes two, and "abcdefghijkl低" would
    // need 14, so the last character is dropped whole. An empty title stores "Custom" in the image
    // and shows nothing.
    const Case cases[] = {
        {"Front stage A", "Front stage A", "Front stage A"},
        {"Front stage A2", "Front stage A", "Front stage A"},
        {"前台舞台", "Custom", "前台舞台"},
        {"Club 低音 bass", "Club  bas", "Club 低音 bas"},
        {"abcdefghijkl低", "abcdefghijkl", "abcdefghijkl"}, // a character cut by the limit
        {"A時B", "AB", "A時B"},                             // 時 is 95 72: no stray "r"
        {"", "Custom", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        g_bPresetNamePending = 0;
        view->SetPresetNameFromFile(c.title);
        EXPECT_EQ(BytesToString(g_DeviceImage, kPresetNameSize), c.name);
        EXPECT_EQ(GetShownPresetName(), c.shown);
        // Every title, the empty one included, sets the name pending.
        EXPECT_EQ(g_bPresetNamePending, 1);
    }
    // The change tracking renamed the live preset: its notice asks for the name once more.
    g_bPresetNamePending = 0;
    // The handler is called directly; the notice sets the pending flag again after it was cleared.
    view->HandleMessage(UM_PRESET_NAME_CHANGED, 0, 0);
    EXPECT_EQ(g_bPresetNamePending, 1);
}

TEST_F(PresetFiles, ANameFromAFileOutlivesTheRenameAnEarlierEditAskedFor) {
    // An edit of the live preset was sent just before the file was saved or
    // loaded; the communication thread picks again before the load's own
    // transfer is queued.
    g_bNameCheckPending = 1;
    view->SetPresetNameFromFile("Front stage A");
    // Three picks of SendNextDirtyBlock give the earlier rename several chances to overwrite the
    // file's name.
    for (int pick = 0; pick < 3; ++pick)
        model.SendNextDirtyBlock();
    EXPECT_EQ(BytesToString(g_DeviceImage, kPresetNameSize), "Front stage A");
    EXPECT_EQ(GetShownPresetName(), "Front stage A");
}

} // namespace
