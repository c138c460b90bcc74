// The Import Response dialog: its template, the band it shows and stores, and the messages that
// keep it open.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/dialogs.h"
#include "include/baffle.h"
#include "model/model.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

class ImportRespDialog : public testing::Test {
protected:
    void SetUp() override {
        ResetCurResponseFileInfo();
        SetCurRespFileName("/measurements/woofer.dat");
    }
    void TearDown() override { ResetCurResponseFileInfo(); }

    static std::string Text(HWND hDlg, int Id) {
        char Buffer[32];
        GetDlgItemText(hDlg, Id, Buffer, sizeof Buffer);
        return Buffer;
    }
    static int Run() { return DialogBox(PLATFORM_HINSTANCE, "ImportRespDlg", 0, IMPORTRESPDLGPROC); }
};

TEST_F(ImportRespDialog, ShowsTheCurrentBandAndStoresTheOneEntered) {
    std::string Shown;
    ScriptDialog([&](HWND hDlg) {
        Shown = Text(hDlg, 345) + "-" + Text(hDlg, 346);
        for (int Id : {350, 351}) EXPECT_NE(GetDlgItem(hDlg, Id), 0) << Id;
        ScriptSetText(hDlg, 345, " 500");
        ScriptSetText(hDlg, 346, "8000 Hz");
        ScriptClick(hDlg, 350);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Shown, "2000-3000");
    const RESPFILEINFO Info = GetCurRespFileInfo();
    EXPECT_EQ(Info.dwStartFreq, 500u);
    EXPECT_EQ(Info.dwEndFreq, 8000u);
    EXPECT_STREQ(Info.cFileName, "/measurements/woofer.dat") << "the rest stays";
    EXPECT_EQ(Info.dwType, 1u);
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(ShownModals()[0].text, "Import Response");
}

TEST_F(ImportRespDialog, CancelStoresNothing) {
    ScriptDialog([](HWND hDlg) {
        ScriptSetText(hDlg, 345, "100");
        ScriptClick(hDlg, 351);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetCurRespFileInfo().dwStartFreq, 2000u);

    // Escape and the close box arrive as IDCANCEL and cancel as well.
    ScriptDialog([](HWND hDlg) {
        ScriptSetText(hDlg, 345, "100");
        SendMessage(hDlg, WM_CLOSE, 0, 0);
        PumpMessages();
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetCurRespFileInfo().dwStartFreq, 2000u);
}

TEST_F(ImportRespDialog, AnOutOfRangeBandIsShownAndTheDialogStaysOpen) {
    struct Case {
        const char* start;
        const char* end;
        UINT message;
    } const kCases[] = {
        {"3000", "2000", ERR_RESPSTARTFREQ},
        {"10", "3000", ERR_RESPSTARTFREQ},
        {"-1", "3000", ERR_RESPSTARTFREQ},
        {"2000", "20001", ERR_RESPENDFREQ},
        // Past 32 bits a number saturates; it never wraps round to a valid 2000 Hz.
        {"1000", "4294969296", ERR_RESPENDFREQ},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.start + std::string("-") + c.end);
        ClearShownModals();
        bool StillOpen = false;
        ScriptDialog([&](HWND hDlg) {
            ScriptSetText(hDlg, 345, c.start);
            ScriptSetText(hDlg, 346, c.end);
            ScriptMessageBoxAnswer(IDOK);
            ScriptClick(hDlg, 350);
            StillOpen = IsWindow(hDlg);
            ScriptClick(hDlg, 351);
        });
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(StillOpen);
        ASSERT_EQ(ShownModals().size(), 2u);
        EXPECT_EQ(ShownModals()[1].caption, "ERROR!");
        char Expected[512];
        LoadString(PLATFORM_HINSTANCE, c.message, Expected, sizeof Expected);
        EXPECT_EQ(ShownModals()[1].text, Expected);
        EXPECT_EQ(GetCurRespFileInfo().dwStartFreq, 2000u);
        EXPECT_EQ(GetCurRespFileInfo().dwEndFreq, 3000u);
    }
}

TEST_F(ImportRespDialog, TextThatIsNoNumberKeepsTheStoredValue) {
    ScriptDialog([](HWND hDlg) {
        ScriptSetText(hDlg, 345, "abc");
        ScriptSetText(hDlg, 346, "2500");
        ScriptClick(hDlg, 350);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(GetCurRespFileInfo().dwStartFreq, 2000u);
    EXPECT_EQ(GetCurRespFileInfo().dwEndFreq, 2500u);
}

}  // namespace
