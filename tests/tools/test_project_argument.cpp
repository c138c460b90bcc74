// The window program's optional project argument (a file manager opening a .prj): the project
// opens as Open Project opens it, a bad one is reported and leaves no project open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "files/files.h"
#include "include/baffle.h"
#include "model/model.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

namespace {

namespace fs = std::filesystem;

const std::string Example = std::string(QUORVEL_SOURCE_DIR) + "/examples/two-way.prj";

class ProjectArgument : public testing::Test {
protected:
    void SetUp() override {
        ResetModel();
        Dir = fs::path(testing::TempDir()) / ("quorvel-arg-" + std::to_string(getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Dir, ec);
        ResetModel();
    }

    static void ResetModel() {
        ResetProjectState(RESET_PROGRAMSTART);
        ResetProjectState(RESET_NEWPROJECT);
    }

    // The program started with this command line; a quit waiting ends its loop at once and
    // leaves the main window alive.
    static HWND Start(std::string CmdLine) {
        PostQuitMessage(0);
        EXPECT_EQ(WINMAIN(PLATFORM_HINSTANCE, 0, CmdLine.data(), SW_SHOWNORMAL), 0);
        return GetMainWndHndl();
    }

    static std::string Caption(HWND hWnd) {
        char Text[256] = "";
        GetWindowText(hWnd, Text, sizeof Text);
        return Text;
    }

    fs::path Dir;
};

TEST_F(ProjectArgument, OpensTheNamedProjectAsOpenProjectDoes) {
    const HWND hMain = Start(Example);
    ASSERT_TRUE(IsWindow(hMain));
    EXPECT_TRUE(IsProjectOpen());
    EXPECT_TRUE(HasValidProjectPath()) << "Save goes back to the file opened";
    EXPECT_EQ(Caption(hMain), Example);
    EXPECT_STREQ(szProjName, Example.c_str());
    EXPECT_EQ(GetCurDriverCount(), 2u);
    EXPECT_TRUE(AreThereAnyDriversOn());
    EXPECT_TRUE(ShownModals().empty());
}

TEST_F(ProjectArgument, NoArgumentStartsWithNoProject) {
    const HWND hMain = Start("");
    ASSERT_TRUE(IsWindow(hMain));
    EXPECT_FALSE(IsProjectOpen());
    EXPECT_EQ(Caption(hMain), "Quorvel");
    EXPECT_TRUE(ShownModals().empty());
}

TEST_F(ProjectArgument, ABadProjectIsReportedAndNothingStaysOpen) {
    { std::ofstream(Dir / "damaged.prj") << "CURDRIVERCOUNT: 2\nDRIVERNAME: Half\n"; }
    const std::string Damaged = (Dir / "damaged.prj").string();
    const std::string Missing = (Dir / "missing.prj").string();
    const std::string Long = "/" + std::string(130, 'a') + ".prj";
    // The catalogue text, then where: the file and the line, or why it did not open.
    const struct {
        std::string path;
        std::string message;
    } Cases[] = {
        {Damaged, "Bad file format!!\nFile: " + Damaged + "\nLine 3: missing line (POSITION expected)"},
        {Missing, "Unable to open file!!!\nFile: " + Missing + "\nNo such file or directory"},
        // Save could not write back to a name this long.
        {Long, "Unable to open file!!!\nFile: " + Long + "\nThe path is longer than 127 characters."},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.path);
        ClearShownModals();
        ScriptMessageBoxAnswer(IDOK);
        const HWND hMain = Start(c.path);
        ASSERT_TRUE(IsWindow(hMain));
        ASSERT_EQ(ShownModals().size(), 1u);
        EXPECT_EQ(ShownModals()[0].caption, "ERROR!");
        EXPECT_EQ(ShownModals()[0].text, c.message);
        EXPECT_FALSE(IsProjectOpen());
        EXPECT_EQ(GetCurDriverCount(), 0u);
        EXPECT_EQ(Caption(hMain), "Quorvel");
        PlatformResetForTest();
        ResetModel();
    }
}

}  // namespace
