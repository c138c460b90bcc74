// Polar Directivity Setup, Directivity Setup and About dialogs: the fields shown from the stored
// setups, the total bandwidth and end frequency following the entries as they are typed, the
// store's refusals keeping the dialog open, a direction that must be chosen, entries that are
// not numbers, and the close box cancelling every setup dialog.
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "model/model.h"
#include "setup_dialogs_fixture.h"

namespace {

using dlgtest::Boxes;
using dlgtest::CheckedOf;
using dlgtest::DialogTest;
using dlgtest::ErrorBox;
using dlgtest::FieldText;

class PolarSetup : public DialogTest {
protected:
    int Open(std::function<void(HWND)> Script) {
        return Run("PolarSetupDlg", POLARSETUPDLGPROC, std::move(Script));
    }
};

TEST_F(PolarSetup, ShowsTheStoredSetupWithRadiusInMetresAndOriginInMillimetres) {
    POLARINFO p = GetPolarInfo();
    p.dwCalcMethod = 1;
    p.dwCurveBandwidth = 2;
    p.dwDirection = 2;
    p.fDistance = 2.5f;
    p.fOnAxisX = 0.3f;
    p.fOnAxisY = -0.0125f;
    p.bUseMicPreset = 1;
    p.uMicPreset = 5;
    ASSERT_EQ(SetPolarInfo(p), 0);
    EXPECT_EQ(Open([](HWND h) {
                  const struct {
                      int id;
                      const char* text;
                  } Fields[] = {{252, "1"},    {250, "500"}, {290, "40"},  {297, "5120"},
                                {260, "2.500"}, {261, "300"}, {262, "-12"}, {280, "Meters"},
                                {281, "mm"}};
                  for (const auto& f : Fields) EXPECT_EQ(FieldText(h, f.id), f.text) << f.id;
                  EXPECT_EQ(CheckedOf(h, 282, 283), 282);
                  EXPECT_EQ(CheckedOf(h, 284, 286), 285);
                  EXPECT_EQ(CheckedOf(h, 253, 254), 254);
                  EXPECT_EQ(CheckedOf(h, 200, 205), 204);
                  EXPECT_TRUE(IsDlgButtonChecked(h, 206));
                  ScriptClick(h, 271);
              }),
              0);
    EXPECT_EQ(GetPolarInfo().dwBandwidth, 1000u) << "Cancel stores nothing";
}

TEST_F(PolarSetup, TheEndFrequencyFollowsTheEntriesAndOkStoresTheBandwidthShown) {
    const struct {
        const char* Start;
        const char* Curves;
        int Bandwidth;
        const char* Total;
        const char* End;
        UINT Refusal;
    } Cases[] = {
        {"100", "2", 284, "12", "112", 0},          // 100 (2^(2/12) - 1) = 12.246
        {"300", "5", 285, "652", "952", 0},         // 300 (2^(20/12) - 1) = 652.44
        {"1000", "8", 286, "255000", "256000", ERR_BANDWIDTH},
        {"500", "0", 284, "29", "529", ERR_CURVESFULL},  // shown as one curve, refused as none
        {"19000", "3", 286, "132999", "151999", ERR_BANDWIDTH},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.Start) + " Hz, " + c.Curves + " curves");
        ClearShownModals();
        ASSERT_EQ(ResetPolarInfo(), 0);
        EXPECT_EQ(Open([&](HWND h) {
                      ScriptClick(h, c.Bandwidth);
                      ScriptSetText(h, 250, c.Start);
                      ScriptSetText(h, 252, c.Curves);
                      EXPECT_EQ(FieldText(h, 251), c.Total);
                      EXPECT_EQ(FieldText(h, 255), c.End);
                      if (c.Refusal) ScriptMessageBoxAnswer(IDOK);
                      ScriptClick(h, 270);
                      if (c.Refusal) {
                          EXPECT_EQ(FieldText(h, 252), c.Curves) << "kept as typed";
                          ScriptClick(h, 271);
                      }
                  }),
                  0);
        const POLARINFO p = GetPolarInfo();
        if (c.Refusal) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{ErrorBox(c.Refusal)});
            EXPECT_EQ(p.dwStartFreq, 500u);
            continue;
        }
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(std::to_string(p.dwBandwidth), c.Total);
        EXPECT_EQ(std::to_string(p.uNumCurves), c.Curves);
        EXPECT_EQ(p.dwCurveBandwidth, DWORD(c.Bandwidth - 283));
    }
}

TEST_F(PolarSetup, OkStoresEveryFieldAndTheRadioButtons) {
    EXPECT_EQ(Open([](HWND h) {
                  for (int n = 0; n < 8; ++n)
                      ScriptSetText(h, 290 + n, std::to_string(100 * (n + 1)).c_str());
                  ScriptClick(h, 282);
                  ScriptClick(h, 254);
                  ScriptSetText(h, 260, "3.25");
                  ScriptSetText(h, 261, "150");
                  ScriptSetText(h, 262, "-75.5");
                  ScriptClick(h, 206);
                  ScriptClick(h, 203);
                  ScriptClick(h, 270);
              }),
              0);
    const POLARINFO p = GetPolarInfo();
    for (int n = 0; n < 8; ++n) EXPECT_EQ(p.dwFreq[n], DWORD(100 * (n + 1)));
    EXPECT_EQ(p.dwCalcMethod, 1u);
    EXPECT_EQ(p.dwDirection, 2u);
    EXPECT_EQ(p.fDistance, 3.25f);
    EXPECT_EQ(p.fOnAxisX, 0.15f);
    EXPECT_EQ(p.fOnAxisY, -0.0755f);
    EXPECT_EQ(p.bUseMicPreset, 1);
    EXPECT_EQ(p.uMicPreset, 4u);
}

TEST_F(PolarSetup, AnEntryThatIsNotANumberBlanksTheFiguresAndIsRefusedByName) {
    const struct {
        int id;
        const char* text;
        bool Blanks;
        const char* Box;
    } Cases[] = {
        {250, "", true, "The field \"Starting Frequency\" must hold a whole number of 0 or more."},
        {252, "many", true, "The field \"# of Curves\" must hold a whole number of 0 or more."},
        {293, "-320", false, "The field \"Frequency 4\" must hold a whole number of 0 or more."},
        {260, "far", false, "The field \"Radius\" must hold a number."},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.id);
        ClearShownModals();
        EXPECT_EQ(Open([&](HWND h) {
                      ScriptSetText(h, c.id, c.text);
                      EXPECT_EQ(FieldText(h, 251).empty(), c.Blanks);
                      EXPECT_EQ(FieldText(h, 255).empty(), c.Blanks);
                      ScriptMessageBoxAnswer(IDOK);
                      ScriptClick(h, 270);
                      ScriptClick(h, 271);
                  }),
                  0);
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Invalid Entry: ") + c.Box});
        EXPECT_EQ(GetPolarInfo().dwBandwidth, 1000u);
    }
}

// ---- Directivity Setup ------------------------------------------------------------------------------

class DirSetup : public DialogTest {
protected:
    int Open(std::function<void(HWND)> Script) {
        return Run("DirSetupDlg", DIRSETUPDLGPROC, std::move(Script));
    }
};

TEST_F(DirSetup, ShowsAndStoresTheSetup) {
    EXPECT_EQ(Open([](HWND h) {
                  EXPECT_EQ(CheckedOf(h, 320, 321), 320);
                  EXPECT_EQ(CheckedOf(h, 333, 334), 334);
                  EXPECT_EQ(FieldText(h, 327), "10.000");
                  EXPECT_EQ(FieldText(h, 332), "mm");
                  EXPECT_EQ(CheckedOf(h, 200, 205), 200);
                  ScriptClick(h, 321);
                  ScriptClick(h, 333);
                  ScriptSetText(h, 327, "2.5");
                  ScriptSetText(h, 325, "300");
                  ScriptSetText(h, 326, "-40");
                  ScriptClick(h, 206);
                  ScriptClick(h, 205);
                  ScriptClick(h, 330);
              }),
              0);
    const DIRINFO d = GetDirInfo();
    EXPECT_EQ(d.dwType, 2u);
    EXPECT_EQ(d.dwResolution, 2u);
    EXPECT_EQ(d.fDistance, 2.5f);
    EXPECT_EQ(d.fOnAxisX, 0.3f);
    EXPECT_EQ(d.fOnAxisY, -0.04f);
    EXPECT_EQ(d.bUseMicPreset, 1);
    EXPECT_EQ(d.uMicPreset, 6u);
}

TEST_F(DirSetup, AStoredPlaneOtherThanTheTwoChecksNeitherAndOkAsksForOne) {
    DIRINFO d = GetDirInfo();
    d.dwType = 4;
    ASSERT_EQ(SetDirInfo(d), 0);
    EXPECT_EQ(Open([](HWND h) {
                  EXPECT_EQ(CheckedOf(h, 320, 321), 0);
                  ScriptMessageBoxAnswer(IDOK);
                  ScriptClick(h, 330);
                  ScriptClick(h, 320);
                  ScriptSetText(h, 327, "");
                  ScriptMessageBoxAnswer(IDOK);
                  ScriptClick(h, 330);
                  ScriptSetText(h, 327, "4");
                  ScriptClick(h, 330);
              }),
              0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Invalid Entry: Please choose a Direction: \"Horizontal\" or "
                           "\"Vertical\".",
                           "Invalid Entry: The field \"Distance\" must hold a number."}));
    EXPECT_EQ(GetDirInfo().dwType, 1u);
    EXPECT_EQ(GetDirInfo().fDistance, 4.0f);
}

// ---- About and closing ----------------------------------------------------------------------------------

TEST_F(DialogTest, AboutShowsTheProductAndItsRelease) {
    EXPECT_EQ(Run("AboutQuorvelDlg", ABOUTQUORVELDLGPROC,
                  [](HWND h) {
                      char Caption[64];
                      GetWindowText(h, Caption, sizeof Caption);
                      EXPECT_STREQ(Caption, "About Quorvel");
                      ScriptClick(h, 360);
                  }),
              0);
}

TEST_F(DialogTest, TheCloseBoxCancelsEverySetupDialog) {
    const struct {
        const char* Template;
        DLGPROC Proc;
        int Field;
    } Cases[] = {{"BaffleSetupDlg", BAFFLESETUPDLGPROC, 300},
                 {"FreqRespSetupDlg", FREQRESPSETUPDLGPROC, 217},
                 {"PolarSetupDlg", POLARSETUPDLGPROC, 260},
                 {"DirSetupDlg", DIRSETUPDLGPROC, 327},
                 {"AboutQuorvelDlg", ABOUTQUORVELDLGPROC, 0}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Template);
        EXPECT_EQ(Run(c.Template, c.Proc,
                      [&](HWND h) {
                          if (c.Field) ScriptSetText(h, c.Field, "2");
                          PostMessage(h, WM_CLOSE, 0, 0);
                      }),
                  0);
    }
    EXPECT_EQ(GetBaffleHeight(), 1.0f);
    EXPECT_EQ(GetMicInfo(1).fDistance, 1.0f);
    EXPECT_EQ(GetPolarInfo().fDistance, 10.0f);
    EXPECT_EQ(GetDirInfo().fDistance, 10.0f);
    EXPECT_TRUE(Boxes().empty());
}

// Radius and on-axis origin of both sweeps are held to the bounds the project reader holds them
// to; a refused one keeps the dialog open and the setup as it was.
TEST_F(DialogTest, SweepRadiusAndOriginBeyondTheirBoundsAreShownAndStoreNothing) {
    const struct {
        const char* Dialog;
        DLGPROC Proc;
        int Field;
        const char* Text;
        UINT Message;
        int Ok, Cancel;
    } Cases[] = {
        {"PolarSetupDlg", POLARSETUPDLGPROC, 260, "0", ERR_DISTANCE, 270, 271},
        {"PolarSetupDlg", POLARSETUPDLGPROC, 260, "100.5", ERR_DISTANCE, 270, 271},
        {"PolarSetupDlg", POLARSETUPDLGPROC, 261, "5001", ERR_ONAXISORIGIN, 270, 271},
        {"PolarSetupDlg", POLARSETUPDLGPROC, 262, "-1e38", ERR_ONAXISORIGIN, 270, 271},
        {"DirSetupDlg", DIRSETUPDLGPROC, 327, "1e38", ERR_DISTANCE, 330, 331},
        {"DirSetupDlg", DIRSETUPDLGPROC, 325, "-6000", ERR_ONAXISORIGIN, 330, 331},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.Dialog) + " " + std::to_string(c.Field) + " " + c.Text);
        ClearShownModals();
        EXPECT_EQ(Run(c.Dialog, c.Proc,
                      [&](HWND h) {
                          ScriptSetText(h, c.Field, c.Text);
                          ScriptMessageBoxAnswer(IDOK);
                          ScriptClick(h, c.Ok);
                          EXPECT_EQ(FieldText(h, c.Field), c.Text) << "still open";
                          ScriptClick(h, c.Cancel);
                      }),
                  0);
        EXPECT_EQ(Boxes(), std::vector<std::string>{ErrorBox(c.Message)});
        EXPECT_EQ(GetPolarInfo().fDistance, 10.0f);
        EXPECT_EQ(GetPolarInfo().fOnAxisX, 0.0f);
        EXPECT_EQ(GetDirInfo().fDistance, 10.0f);
        EXPECT_EQ(GetDirInfo().fOnAxisX, 0.0f);
    }
}

}  // namespace
