// The open and save file dialogs through the scripted user: default extensions, must-exist
// refusals, cancel and extended errors, buffers too small for the path or the file title; and
// the folder each kind of file was last chosen in.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "files/text_rules.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/settings_file.h"
#include "platform/windows.h"

namespace fs = std::filesystem;

namespace {

// Queues a scripted answer, runs one dialog call on a filled-in record, then reads the outcome
// from the record, the extended error code and the log of shown modals. FileDialog builds the
// record, and the fixture supplies a folder with real files for the must-exist checks to find. The
// last two tests add a kind of file: they go through RunStep and follow the folder remembered for
// that kind into the user settings. An answer has to be queued before the call that uses it.
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
// Descriptions and patterns alternate, each ended by a 0. The last written \0 and the literal's
// own terminator together form the double 0 that ends the list, so the final \0 must stay.
const char kDriverFilter[] = "Driver Files (*.drv)\0*.drv\0All Files (*.*)\0*.*\0";
const char kGraphFilter[] =
    "Overlay Files (*.ovl)\0*.ovl\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
const char kResponseFilter[] =
    "Data Files (*.dat)\0*.dat\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

int g_unscripted = 0;
// Replaces the failing handler in a test that expects refusals, so that they can be counted
// instead of failing it.
void CountUnscripted(const char*) { ++g_unscripted; }
void FailUnscripted(const char* what) {
    ADD_FAILURE() << "a modal was shown that the test did not script: " << what;
}

// A file dialog set up as the program's file operations set theirs.
struct FileDialog {
    // Carries the starting pattern in and the chosen path out. The record points at this array, so
    // a copied FileDialog would still write into the original's buffer.
    char name[128];
    // Left unconnected by the constructor; a test that wants the file title points the record here
    // itself.
    char title[16] = "";
    OPENFILENAME ofn{};
    FileDialog(const char* filter, const char* pattern, const char* defExt, DWORD flags,
               const char* caption) {
        std::strcpy(name, pattern);
        ofn.lStructSize = sizeof(OPENFILENAME);
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name;
        // The size counts the terminating 0, so the longest path that fits is 127 characters.
        ofn.nMaxFile = sizeof name;
        ofn.lpstrTitle = caption;
        ofn.Flags = flags;
        ofn.lpstrDefExt = defExt;
    }
};

class FileDialogs : public testing::Test {
protected:
    void SetUp() override {
        g_unscripted = 0;
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("qv_commdlg_" + std::to_string(getpid()));
        fs::create_directories(dir);
        for (const char* f : {"drv1.drv", "resp.dat", "a_rather_long_name.dat"})
            std::ofstream(dir / f) << "x\n";
    }
    void TearDown() override {
        // Put back after every test, because a counting handler left in place would hide
        // unexpected modals in the tests that follow.
        SetUnscriptedModalHandler(FailUnscripted);
        fs::remove_all(dir);
    }
    std::string At(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(FileDialogs, OpenCompletesATypedNameAndFillsTheRecord) {
    FileDialog d(kDriverFilter, "*.drv", "drv", kOpenFlags, "Import Driver");
    // Typed without its extension: "drv1" has to become "drv1.drv" before the must-exist check can
    // find the file made in SetUp.
    ScriptFileDialogPath(At("drv1"));
    ASSERT_TRUE(GetOpenFileName(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    std::string path = At("drv1.drv");
    EXPECT_EQ(std::string(d.name), path);
    // Both offsets index into the full path. For "/tmp/x/drv1.drv" the name starts at 7 and the
    // extension, past its dot, at 12.
    EXPECT_STREQ(d.name + d.ofn.nFileOffset, "drv1.drv");
    EXPECT_STREQ(d.name + d.ofn.nFileExtension, "drv");
    // Stops the test here if nothing was logged, since the lines below index the first entry.
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(ShownModals()[0].kind, "GetOpenFileName");
    EXPECT_EQ(ShownModals()[0].caption, "Import Driver");
    // The log keeps the filter's patterns without their descriptions, joined by a bar.
    EXPECT_EQ(ShownModals()[0].text, "*.drv|*.*");
    // The three open flags combined: 0x1000 for the file that must exist, 0x0800 for the path and
    // 0x0004 for the hidden read-only box.
    EXPECT_EQ(ShownModals()[0].style, 0x1804u);
}

// "curve" gains "grf", the default extension, although the first filter is for *.ovl. A name that
// has an extension keeps it, even one outside the graph filter. The last case also names an
// existing file with OFN_OVERWRITEPROMPT set, and the call must still succeed.
TEST_F(FileDialogs, SaveCompletesOnlyNamesWithoutExtension) {
    struct Case {
        const char* typed;
        const char* saved;
    } cases[] = {{"curve", "curve.grf"}, {"curve.ovl", "curve.ovl"}, {"drv1.drv", "drv1.drv"}};
    for (const Case& c : cases) {
        FileDialog d(kGraphFilter, "*.ovl", "grf", kSaveFlags, "Export Graph");
        ScriptFileDialogPath(At(c.typed));
        ASSERT_TRUE(GetSaveFileName(&d.ofn)) << c.typed;
        EXPECT_EQ(std::string(d.name), At(c.saved));
    }
    EXPECT_EQ(ShownModals().back().kind, "GetSaveFileName");
    // Here 0x0002, the overwrite prompt, stands in place of the 0x1000 of the open dialogs.
    EXPECT_EQ(ShownModals().back().style, 0x0806u);

    // A relative name is taken in the initial directory.
    FileDialog d(kResponseFilter, "*.dat", nullptr, kOpenFlags, "Import Response File");
    // The record stores only a pointer, so the string needs a name that outlives the dialog call.
    std::string initial = dir.string();
    d.ofn.lpstrInitialDir = initial.c_str();
    ScriptFileDialogPath("resp.dat");
    ASSERT_TRUE(GetOpenFileName(&d.ofn));
    EXPECT_EQ(std::string(d.name), At("resp.dat"));
}

TEST_F(FileDialogs, PathsTheDialogWouldRefuseAreReportedAndNothingIsChosen) {
    // A refusal reaches the unscripted-modal handler, which would otherwise fail the test.
    SetUnscriptedModalHandler(CountUnscripted);
    struct Case {
        const char* typed;
        bool save;
    } cases[] = {{"missing.drv", false}, {"nofolder/new.drv", true}, {"", false}};
    int n = 0;
    for (const Case& c : cases) {
        FileDialog d(kDriverFilter, "*.drv", "drv", c.save ? kSaveFlags : kOpenFlags,
                     "Import Driver");
        // The empty case answers with the folder itself. At("") would not do, as joining an empty
        // name leaves a separator at the end.
        ScriptFileDialogPath(std::string(c.typed).empty() ? dir.string() : At(c.typed));
        BOOL ok = c.save ? GetSaveFileName(&d.ofn) : GetOpenFileName(&d.ofn);
        EXPECT_FALSE(ok) << c.typed;
        // A refusal looks like a cancel to the caller: FALSE with no extended error, and the
        // pattern still in the buffer.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_STREQ(d.name, "*.drv");
        // Compared inside the loop, so each refusal must be reported exactly once; a total checked
        // at the end could hide one missed and one doubled.
        EXPECT_EQ(g_unscripted, ++n);
    }
}

TEST_F(FileDialogs, CancelAndDialogErrors) {
    FileDialog d(kDriverFilter, "*.drv", "drv", kOpenFlags, "Import Driver");
    // The error comes before the cancel so that the 0 read after the cancel proves the old code
    // was cleared.
    ScriptFileDialogError(CDERR_DIALOGFAILURE);
    EXPECT_FALSE(GetOpenFileName(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_DIALOGFAILURE));
    ScriptFileDialogCancel();
    EXPECT_FALSE(GetSaveFileName(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(d.name, "*.drv");

    // A record the dialog cannot use fails before anything is shown.
    d.ofn.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileName(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    // The failed and the cancelled dialog were logged; the call with the wrong structure size
    // added nothing.
    EXPECT_EQ(ShownModals().size(), 2u);
}

TEST_F(FileDialogs, PathTooLongIsRefusedAndALongFileTitleIsCutToFit) {
    FileDialog small(kDriverFilter, "*.drv", "drv", kOpenFlags, "Import Driver");
    small.ofn.nMaxFile = static_cast<DWORD>(At("drv1.drv").size());  // no room for the 0
    ScriptFileDialogPath(At("drv1.drv"));
    EXPECT_FALSE(GetOpenFileName(&small.ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_STREQ(small.name, "*.drv");

    FileDialog resp(kResponseFilter, "*.dat", nullptr, kOpenFlags, "Import Response File");
    resp.ofn.lpstrFileTitle = resp.title;
    // With 16 bytes, 15 characters and the 0 fit, so the 22-character name ends after
    // "a_rather_long_n". Unlike a path that is too long, this does not fail the call.
    resp.ofn.nMaxFileTitle = sizeof resp.title;
    ScriptFileDialogPath(At("a_rather_long_name.dat"));
    ASSERT_TRUE(GetOpenFileName(&resp.ofn));
    EXPECT_EQ(std::string(resp.name), At("a_rather_long_name.dat")) << "the path is whole";
    EXPECT_STREQ(resp.title, "a_rather_long_n") << "the label is cut to its 16-byte buffer";

    // The same record is used again while it still holds the longer path and title, so both must
    // be fully replaced.
    ScriptFileDialogPath(At("resp.dat"));
    ASSERT_TRUE(GetOpenFileName(&resp.ofn));
    EXPECT_STREQ(resp.title, "resp.dat");
    EXPECT_EQ(std::string(resp.name), At("resp.dat"));
}

// ---- The folder of each kind of file --------------------------------------------------------------

// A file step as the program's file operations run theirs, for one kind of file.
ERR RunStep(const char* kind, BOOL save, const char* title, const char* filter, const char* defExt,
            char* name) {
    // The kind comes last and is the key the folder is remembered under. The starting pattern is
    // "*.*" for every step, whatever the filter.
    const FILEDIALOGSETUP setup = {save, title, filter, "*.*", defExt, kind};
    return RunFileDialogStep(0, setup, name, nullptr, 0);
}

std::string SettingsText() {
    // If the file cannot be opened the result is an empty string, and the searches in it fail with
    // a readable message.
    std::ifstream in(GetUserSettingsPath());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each step both uses the folder left by an earlier step of its kind and leaves one for the next,
// so their order matters. The folder read after a step is where that dialog opened, not where the
// file was chosen.
TEST_F(FileDialogs, EachKindOfFileOpensWhereAFileOfItsKindWasLastChosen) {
    const std::string cwd = fs::current_path().string();
    const std::string drivers = At("drivers"), graphs = At("graphs");
    fs::create_directories(drivers);
    fs::create_directories(graphs);
    // The first step is an open with must-exist rules, so this file has to be there.
    std::ofstream(drivers + "/woofer.drv") << "x\n";
    char name[FILENAMECHARS];

    // At first each kind opens where the program has always opened it.
    ScriptFileDialogPath(drivers + "/woofer.drv");
    ASSERT_EQ(RunStep("driver", FALSE, "Import Driver", kDriverFilter, "drv", name), 0);
    EXPECT_EQ(GetFileDialogFolderForTest(), cwd);
    // Then the driver dialogs open in the drivers' folder, where a typed name is looked for;
    // another kind still opens where it did.
    ScriptFileDialogPath("woofer");
    ASSERT_EQ(RunStep("driver", TRUE, "Export Driver", kDriverFilter, "drv", name), 0);
    EXPECT_EQ(GetFileDialogFolderForTest(), drivers);
    // The bare "woofer" gets its folder from the remembered one and its extension from "drv".
    EXPECT_EQ(std::string(name), drivers + "/woofer.drv");
    ScriptFileDialogPath(graphs + "/curve");
    ASSERT_EQ(RunStep("graph", TRUE, "Export Graph", kGraphFilter, "grf", name), 0);
    EXPECT_EQ(GetFileDialogFolderForTest(), cwd);
    // A cancelled dialog changes nothing.
    ScriptFileDialogCancel();
    EXPECT_EQ(RunStep("graph", FALSE, "Import Graph", kGraphFilter, "grf", name), ERR_CANCELLED);
    // Opening in the graphs folder shows that the save before it was remembered, though no
    // curve.grf was ever written.
    EXPECT_EQ(GetFileDialogFolderForTest(), graphs);

    // One line a kind in the settings file, read again as at the next start.
    const std::string text = SettingsText();
    EXPECT_NE(text.find("last-folder-driver: " + drivers + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("last-folder-graph: " + graphs + "\n"), std::string::npos) << text;
    // Makes the answers below come from the file and not from values still held in memory.
    ReloadUserSettingsForTest();
    char folder[512];
    ASSERT_TRUE(GetLastFileFolder("driver", folder, sizeof folder));
    EXPECT_EQ(std::string(folder), drivers);
    ASSERT_TRUE(GetLastFileFolder("graph", folder, sizeof folder));
    EXPECT_EQ(std::string(folder), graphs);
    EXPECT_FALSE(GetLastFileFolder("project", folder, sizeof folder));
    // The buffer held the graphs folder a moment ago, so an unknown kind must empty it as well as
    // return FALSE.
    EXPECT_STREQ(folder, "");
}

TEST_F(FileDialogs, AFolderThatIsGoneOrCannotBeUsedOpensWhereTheDialogAlwaysDid) {
    const std::string cwd = fs::current_path().string();
    const std::string gone = At("gone");
    fs::create_directories(gone);
    // Takes the path of a file and keeps its folder. The file itself does not exist here, and the
    // call must still succeed.
    ASSERT_TRUE(RememberFileFolder("response", (gone + "/resp.dat").c_str()));
    fs::remove(gone);
    char folder[512] = "x";
    EXPECT_FALSE(GetLastFileFolder("response", folder, sizeof folder));
    EXPECT_STREQ(folder, "");
    char name[FILENAMECHARS];
    // A full path, because the dialog falls back to the current directory and would not find the
    // bare name there.
    ScriptFileDialogPath(At("resp.dat"));
    ASSERT_EQ(RunStep("response", FALSE, "Import Response File", kResponseFilter, nullptr, name), 0);
    EXPECT_EQ(GetFileDialogFolderForTest(), cwd);
    EXPECT_EQ(std::string(name), At("resp.dat"));

    const std::string kept = dir.string(), file = At("resp.dat");
    const struct {
        const char* value;  // as found in the settings file
        int buffer;
        bool used;
    } cases[] = {
        {kept.c_str(), 512, true},
        {kept.c_str(), static_cast<int>(kept.size()), false},  // no room for the 0: never cut
        {"relative/folder", 512, false},                       // not a full path
        {file.c_str(), 512, false},                            // a file, not a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Written straight into the settings, past the checks in RememberFileFolder, so that
        // reading has to reject bad values on its own.
        ASSERT_TRUE(SetUserSetting("last-folder-project", c.value));
        // Filled with x so that an empty result can only come from the call writing a 0 at the
        // start.
        std::string buffer(static_cast<size_t>(c.buffer), 'x');
        EXPECT_EQ(GetLastFileFolder("project", buffer.data(), c.buffer), c.used ? TRUE : FALSE);
        EXPECT_EQ(std::string(buffer.c_str()), c.used ? kept : std::string());
    }
    // A kind is a word: anything else is neither kept nor looked up.
    EXPECT_FALSE(RememberFileFolder("last folder", At("resp.dat").c_str()));
    EXPECT_FALSE(GetLastFileFolder("", folder, sizeof folder));
    EXPECT_FALSE(RememberFileFolder("driver", "resp.dat")) << "only a full path";
}

}  // namespace
