// The fixture of the setup and Edit Driver dialog tests: the project model fixture (a host
// window that owns the dialogs, every model module back at a new project, no block leaked or
// left locked), the Edit Driver dialog back at the start of a run, and helpers that run a dialog
// with a script and read what the user was shown.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/model.h"
#include "tests/model/model_fixture.h"

namespace dlgtest {

using modeltest::Locked;

class DialogTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        modeltest::ModelTest::SetUp();
        ResetEditDriverDlg();
    }
    void TearDown() override {
        modeltest::ModelTest::TearDown();  // frees the scratch slot
        ResetEditDriverDlg();
    }

    // Opens the dialog owned by the host window; Script plays the user.
    int Run(const char* Template, DLGPROC Proc, std::function<void(HWND)> Script) {
        ScriptDialog(std::move(Script));
        return DialogBox(PLATFORM_HINSTANCE, Template, hHost, Proc);
    }

    // A driver in the next slot, as Create New Driver leaves it, with the focus on it.
    unsigned AddDriver(const std::function<void(DRIVERINFO&)>& Edit = nullptr) {
        EXPECT_EQ(IncCurDriverCount(), 0);
        const unsigned Driver = GetCurDriverCount();
        EXPECT_EQ(SetDriverInFocus(Driver), 0);
        EXPECT_EQ(AllocNewDriverInfoHndl(Driver), 0);
        if (Edit) {
            Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
            EXPECT_TRUE(Info);
            if (Info) Edit(*Info);
        }
        return Driver;
    }

    static DRIVERINFO DriverRecord(unsigned Driver) {
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
        EXPECT_TRUE(Info);
        return Info ? *Info : DRIVERINFO{};
    }

    static std::vector<COMPLEX> Response(HGLOBAL hResp) {
        Locked<COMPLEX> Resp(hResp);
        EXPECT_TRUE(Resp);
        return Resp ? std::vector<COMPLEX>(Resp.get(), Resp.get() + FREQDIVISIONS)
                    : std::vector<COMPLEX>();
    }
};

inline std::string FieldText(HWND hDlg, int id) {
    char Text[256];
    GetDlgItemText(hDlg, id, Text, sizeof Text);
    return Text;
}

inline std::string Catalogue(UINT n) {
    char Text[512];
    LoadString(PLATFORM_HINSTANCE, n, Text, sizeof Text);
    return Text;
}

// The message boxes shown so far, as "caption: text".
inline std::vector<std::string> Boxes() {
    std::vector<std::string> Shown;
    for (const SHOWNMODAL& m : ShownModals())
        if (m.kind == "MessageBox") Shown.push_back(m.caption + ": " + m.text);
    return Shown;
}

// What StdErr shows for message n.
inline std::string ErrorBox(UINT n) { return "ERROR!: " + Catalogue(n); }

// The number of the checked button among First..Last, 0 for none.
inline int CheckedOf(HWND hDlg, int First, int Last) {
    for (int id = First; id <= Last; ++id)
        if (IsDlgButtonChecked(hDlg, id)) return id;
    return 0;
}

}  // namespace dlgtest
