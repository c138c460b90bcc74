// The fixture of the application shell tests: the real program started with WINMAIN (a quit
// message waiting makes its loop return at once, leaving the main window and its panes alive),
// the project model put back to the state of a program start, and helpers that drive the
// windows through messages, the accelerator table and the scripted user.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "dialogs/dialogs.h"
#include "graphs/graphs.h"
#include "include/baffle.h"
#include "include/test_hooks.h"
#include "model/model.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace shelltest {

// The OK button of the Edit Driver dialog.
constexpr int EDITDRIVEROK = 195;

// "Assertion failed: <expr>, file <module>, line <n>" as a POSIX regular expression.
inline std::string AssertionText(const std::string& Expr, const std::string& Module) {
    return "Assertion failed: " + Expr + ", file " + Module + ", line [0-9]+";
}

// Locks a record for a look inside and unlocks it when the scope ends.
template <typename RECORD>
class Locked {
public:
    explicit Locked(HGLOBAL h) : h_(h), p_(static_cast<RECORD*>(GlobalLock(h))) {}
    ~Locked() {
        if (p_) GlobalUnlock(h_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    RECORD* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    HGLOBAL h_;
    RECORD* p_;
};

class ShellTest : public testing::Test {
public:
    void SetUp() override {
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        ResetModel();
        PostQuitMessage(0);
        ASSERT_EQ(WINMAIN(PLATFORM_HINSTANCE, 0, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
        hMain = GetMainWndHndl();
        hPrj = GetPrjWndHndl();
        hOlay = GetOlayWndHndl();
        hBaf = GetBafWndHndl();
        ASSERT_TRUE(IsWindow(hMain));
        ASSERT_TRUE(IsWindow(hPrj) && IsWindow(hOlay) && IsWindow(hBaf));
        hAccel = LoadAccelerators(PLATFORM_HINSTANCE, "OpenPrjAccelerators");
        RunQueue();
        KeepEditDriverScratchSlot();
        // Files of this test only: suites of several builds may run at the same time.
        TempDir = testing::TempDir() + "quorvel-shell-" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(TempDir);
        BlocksAtStart = KernelLiveBlockCount();
        ObjectsAtStart = GdiLiveObjectCount();
    }

    void TearDown() override {
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        RunQueue();
        EXPECT_EQ(KernelLockedBlockCount(), 0) << "a block was left locked";
        // A test that closed the program has deleted the panes' fonts with them.
        if (hMain != 0 && IsWindow(hMain)) {
            EXPECT_EQ(GdiLiveObjectCount(), ObjectsAtStart) << "a pen, brush, font or bitmap was left";
        }
        std::error_code Ignored;
        std::filesystem::remove_all(TempDir, Ignored);
        ResetModel();
        KeepEditDriverScratchSlot();  // a test that closed the program freed it
        EXPECT_EQ(KernelLiveBlockCount(), BlocksAtStart) << "blocks leaked";
    }

    // The model as a program start leaves it, with the presets and setups of a new project.
    static void ResetModel() {
        ResetProjectState(RESET_PROGRAMSTART);
        ResetProjectState(RESET_NEWPROJECT);
        SetOLayCheckBoxStatus(0, 0);
        SetMicPosOnBaffle(0.0f, 0.0f);
    }

    // The Edit Driver dialog allocates its scratch slot at its first opening in the process,
    // and the main window frees it when it is destroyed at the end of every test. Each test is
    // a program start for the shell but not for the dialog, so the slot is put back here: by a
    // first opening of the dialog, later by allocating it again.
    void KeepEditDriverScratchSlot() {
        static bool bOpenedOnce = false;
        if (!bOpenedOnce) {
            bOpenedOnce = true;
            ASSERT_EQ(IncCurDriverCount(), 0);
            ASSERT_EQ(AllocNewDriverInfoHndl(1), 0);
            SetDriverInFocus(1);
            ScriptDialog([](HWND hDlg) { SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0); });
            DialogBox(PLATFORM_HINSTANCE, "EditDriverDlg", hMain, EDITDRIVERDLGPROC);
            ClearShownModals();
            FreeAllMemoryForDrivers();
            ResetCurDriverCount();
            RunQueue();
        }
        if (GetDriverInfoHndl(TEMPDRIVER) == 0) {
            ASSERT_EQ(AllocNewDriverInfoHndl(TEMPDRIVER), 0);
        }
    }

    // What the message loop of WINMAIN does, until the queue is empty.
    void RunQueue() {
        MSG msg;
        for (int Guard = 0; Guard < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++Guard) {
            if (msg.message == WM_QUIT) continue;
            if (hMain && IsWindow(hMain) && TranslateAccelerator(hMain, hAccel, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    void Command(UINT uCommand) {
        SendMessage(hMain, WM_COMMAND, uCommand, 0);
        RunQueue();
    }

    // A key typed on the main window, through the accelerator table as the loop takes it.
    void Key(int VirtualKey, bool bCtrl = false, bool bShift = false) {
        SimulateKey(hMain, VirtualKey, bCtrl, bShift);
        RunQueue();
    }

    void NewProject() {
        Command(IDM_NEWPROJECT);
        ASSERT_TRUE(IsProjectOpen());
    }

    // A driver in the next slot, as Create New Driver leaves it after OK: named, placed,
    // with a flat total response of 1, its check box as On says.
    static UINT AddDriver(const char* Name, float x, float y, bool On = true, float True = 0.25f,
                          float Effective = 0.2f) {
        EXPECT_EQ(IncCurDriverCount(), 0);
        const UINT Driver = GetCurDriverCount();
        EXPECT_EQ(AllocNewDriverInfoHndl(Driver), 0);
        HGLOBAL hTotal = 0;
        {
            Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
            std::snprintf(Info->cName, sizeof Info->cName, "%s", Name);
            Info->posPosition.fX = x;
            Info->posPosition.fY = y;
            Info->diamDiameter.fTrue = True;
            Info->diamDiameter.fEffective = Effective;
            hTotal = Info->hTotalFreqResp;
        }
        auto* Total = static_cast<COMPLEX*>(GlobalLock(hTotal));
        for (int i = 0; i < FREQDIVISIONS; ++i) Total[i] = COMPLEX(1.0, 0.0);
        GlobalUnlock(hTotal);
        SetDriverCheckBoxStatus(Driver, On ? 1 : 0);
        return Driver;
    }

    static POSITION DriverPosition(UINT Driver) {
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
        return Info->posPosition;
    }

    static std::string DriverName(UINT Driver) {
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
        return Info->cName;
    }

    // The message numbers' texts and the question boxes the user saw, in order.
    static std::vector<std::string> BoxTexts() {
        std::vector<std::string> Out;
        for (const SHOWNMODAL& m : ShownModals())
            if (m.kind == "MessageBox") Out.push_back(m.text);
        return Out;
    }

    static std::vector<std::string> ModalKinds() {
        std::vector<std::string> Out;
        for (const SHOWNMODAL& m : ShownModals()) Out.push_back(m.kind);
        return Out;
    }

    static std::string CatalogueText(UINT Number) {
        char szText[512];
        LoadString(PLATFORM_HINSTANCE, Number, szText, sizeof szText);
        return szText;
    }

    static RECT WindowRect(HWND hWnd) {
        RECT r;
        GetWindowRect(hWnd, &r);
        return r;
    }

    static RECT ClientRect(HWND hWnd) {
        RECT r;
        GetClientRect(hWnd, &r);
        return r;
    }

    static int WhitePixels(const PIXELIMAGE& Image) {
        int n = 0;
        for (COLORREF c : Image.pixels) n += c == RGB(255, 255, 255);
        return n;
    }

    std::string TempPath(const std::string& Name) const { return TempDir + Name; }

    HWND hMain = 0;
    HWND hPrj = 0;
    HWND hOlay = 0;
    HWND hBaf = 0;
    HACCEL hAccel = 0;
    std::string TempDir;
    int BlocksAtStart = 0;
    int ObjectsAtStart = 0;
};

}  // namespace shelltest
