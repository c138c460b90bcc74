// Edit Driver dialog: the fields of the driver in focus in millimetres, names, filters and
// responses stored on OK, the range checks and refused entries keeping the dialog open, measured
// responses loaded and unloaded on the scratch slot only, the preview drawn from the selected
// response with its titles clear of the scale labels at every size of an enlarged dialog, and
// the scratch slot's allocation failing once for the whole run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "engine/engine.h"
#include "graphs/graphs.h"
#include "model/model.h"
#include "resources/control_ids.h"
#include "resources/strings.h"
#include "setup_dialogs_fixture.h"

namespace {

using dlgtest::Boxes;
using dlgtest::DialogTest;
using dlgtest::ErrorBox;
using dlgtest::FieldText;
using dlgtest::Locked;

// Control numbers of the dialog's own OK and Cancel push buttons. They are not IDOK and IDCANCEL:
// in these tests IDOK is the answer given to a message box, while a click on 195 or 196 is what
// closes the dialog.
constexpr int IDOKBUTTON = 195;
constexpr int IDCANCELBUTTON = 196;

// Each test puts a driver into the model, plays a user in the dialog and then compares the record
// in the model with what it was or with what the engine computes. DialogBox returns once the
// dialog has closed, so a script has to end by closing it, and a refused OK has to be followed by
// Cancel.
class EditDriver : public DialogTest {
protected:
    // Returns what the dialog ended with: 1 after an accepted OK, 0 after Cancel or the close box.
    // The call blocks until then, so scripts may capture the test's locals by reference.
    int Edit(std::function<void(HWND)> Script) {
        return Run("EditDriverDlg", EDITDRIVERDLGPROC, std::move(Script));
    }

    // The responses the engine gives for a record's filters, as OK must store them.
    struct RESPONSES {
        std::vector<COMPLEX> XOver, Driver, Total;
    };
    // Works on blocks of its own, so neither the driver nor the scratch slot is touched. It reads
    // the four filters of Info and ignores the response handles and flags in it, so a measured
    // section comes out as its filters would give it.
    static RESPONSES Computed(const DRIVERINFO& Info) {
        HGLOBAL h[3];
        for (HGLOBAL& b : h) b = GlobalAlloc(GHND, FREQDIVISIONS * sizeof(COMPLEX));
        EXPECT_EQ(CalcRespOfFilters(Info.filtXOverLo, Info.filtXOverHi, h[0]), 0);
        EXPECT_EQ(CalcRespOfFilters(Info.filtDriverLo, Info.filtDriverHi, h[1]), 0);
        // The third block receives the product of the first two, so both must be filled before
        // this call.
        EXPECT_EQ(Convolve(h[1], h[0], h[2]), 0);
        // Response copies the values out, which is why the blocks can be freed on the next line
        // while the result lives on.
        RESPONSES r{Response(h[0]), Response(h[1]), Response(h[2])};
        for (HGLOBAL b : h) GlobalFree(b);
        return r;
    }

    // Scales Value by 1 to 7 in turn, so that neighbouring entries differ and a response that is
    // shifted or flattened does not compare equal. With 0.5 - 0.25i, entry 0 is 0.5 - 0.25i, entry
    // 6 is 3.5 - 1.75i and entry 7 starts again at 0.5 - 0.25i. ASSERT_TRUE leaves just this
    // helper when the lock fails; the calling test goes on.
    static void Fill(HGLOBAL hResp, COMPLEX Value) {
        Locked<COMPLEX> Resp(hResp);
        ASSERT_TRUE(Resp);
        for (int i = 0; i < FREQDIVISIONS; ++i) Resp.get()[i] = Value * double(1 + i % 7);
    }

    // A driver whose crossover response is a measured one.
    unsigned AddMeasuredXOverDriver() {
        // Flags of 0x12 instead of the 0x11 of a driver with both sections computed mark the
        // crossover as measured, while the driver section stays computed. The title is what the
        // dialog shows in field 51.
        const unsigned Driver = AddDriver([](DRIVERINFO& d) {
            d.dwFlags = 0x12;
            std::strcpy(d.cXOverImpTitle, "horn.dat");
        });
        // DriverRecord returns a copy of the record, but the handle in it still names the driver's
        // own block, so this fills the response in the model.
        Fill(DriverRecord(Driver).hXOverFreqResp, COMPLEX(0.5, -0.25));
        return Driver;
    }
};

// Compares member by member, so padding bytes play no part. The floats are compared exactly: a Q
// typed as "2.0" or shown as "0.700" must read back as the very float of the literal 2.0f or 0.7f.
bool SameFilter(const FILTER& a, const FILTER& b) {
    return a.dwType == b.dwType && a.dwCutOffFreq == b.dwCutOffFreq && a.uOrder == b.uOrder &&
           a.fQ == b.fQ && a.dwFlags == b.dwFlags;
}

// The values are picked so that a wrong field, unit or rounding shows up as a different text.
// Diameters and driver filters are left alone and show what a new driver has.
TEST_F(EditDriver, OpeningShowsTheDriverInMillimetresAndTheUnloadButtonsDisabled) {
    AddDriver([](DRIVERINFO& d) {
        std::strcpy(d.cName, "Woofer");
        // In metres: 12.5 mm shows as "12" and 0.5 mm as "0", since the dialog cuts the fraction
        // off, while -0.3 shows as "-300".
        d.posPosition = {0.0125f, -0.3f, 0.0005f, 2};
        d.fRelEfficiency = 87.5f;
        // The low digit of the type picks the list entry: 1, 2 and 4 stand for entries 0, 1 and 2.
        // So 0x22 selects Dial-A-Q in list 120 and 0x14 selects Flat Response in list 130. The
        // last member, 1, is what checks the Invert Phase button 124.
        d.filtXOverLo = {0x22, 2500, 4, 1.25f, 1};
        d.filtXOverHi = {0x14, 80, 1, 0.7f, 0};
        d.dwFlags = 0x12;
        std::strcpy(d.cXOverImpTitle, "horn.dat");
    });
    const int Result = Edit([](HWND h) {
        const struct {
            int id;
            const char* text;
        } Fields[] = {{100, "Woofer"}, {101, "12"},    {102, "-300"},  {103, "0"},
                      {110, "250"},    {111, "200"},   {115, "87.50"}, {197, "mm"},
                      {198, "mm"},     {121, "2500"},  {122, "4"},     {123, "1.250"},
                      {131, "80"},     {132, "1"},     {141, "50000"}, {151, "1"},
                      {153, "0.700"},  {51, "horn.dat"}, {50, "None"}};
        for (const auto& f : Fields) EXPECT_EQ(FieldText(h, f.id), f.text) << "control " << f.id;
        // Entries 0, 1, 2 are Butterworth, Dial-A-Q and Flat Response.
        EXPECT_EQ(SendDlgItemMessage(h, 120, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessage(h, 130, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(SendDlgItemMessage(h, 140, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessage(h, 120, CB_GETCOUNT, 0, 0), 3);
        EXPECT_TRUE(IsDlgButtonChecked(h, 124));
        for (int id : {190, 192}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, id))) << id;
        // Unload is disabled even though the crossover already holds the measured horn.dat: a
        // response has to be loaded in this opening of the dialog before it can be unloaded.
        for (int id : {191, 193}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, id))) << id;
        ScriptClick(h, IDCANCELBUTTON);
    });
    EXPECT_EQ(Result, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditDriver, LengthsAreEnteredInMillimetresAndShownAgainTruncated) {
    // Truncation is towards zero: -12.7 mm is stored as -0.0127 m and shown as "-12", where
    // rounding down would give "-13". The stored value keeps the fraction; the display alone drops
    // it.
    const struct {
        const char* Entered;
        float Metres;
        const char* ShownAgain;
    } Cases[] = {{"250", 0.25f, "250"}, {"0.5", 0.0005f, "0"}, {"-12.7", -0.0127f, "-12"}};
    const unsigned Driver = AddDriver();
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Entered);
        // A diameter takes no minus sign: the same digits without it.
        const char* Unsigned = c.Entered[0] == '-' ? c.Entered + 1 : c.Entered;
        EXPECT_EQ(Edit([&](HWND h) {
                      for (int id : {101, 102, 103}) ScriptSetText(h, id, c.Entered);
                      for (int id : {110, 111}) ScriptSetText(h, id, Unsigned);
                      ScriptClick(h, IDOKBUTTON);
                  }),
                  1);
        const DRIVERINFO Info = DriverRecord(Driver);
        // Exact comparison: the conversion from millimetres must end on the same float as the
        // literal in metres.
        EXPECT_EQ(Info.posPosition.fX, c.Metres);
        EXPECT_EQ(Info.posPosition.fZ, c.Metres);
        EXPECT_EQ(Info.diamDiameter.fEffective, std::fabs(c.Metres));
        // A second opening, because what is shown again comes from the stored record and not from
        // the text typed before.
        Edit([&](HWND h) {
            EXPECT_EQ(FieldText(h, 101), c.ShownAgain);
            EXPECT_EQ(FieldText(h, 111), c.ShownAgain[0] == '-' ? c.ShownAgain + 1 : c.ShownAgain);
            ScriptClick(h, IDCANCELBUTTON);
        });
    }
}

TEST_F(EditDriver, TheNameIsItsFirstWordCutToTheRecordAndAnEmptyFieldKeepsTheDriversName) {
    const std::string Long(40, 'A');
    // "Mid Woofer" stops at the first blank and leading blanks are skipped. Of the forty letters
    // 31 are kept. An empty field and one of blanks alone both leave the name the driver had,
    // "drv2".
    const struct {
        std::string Entered;
        std::string Stored;
    } Cases[] = {{"Mid Woofer", "Mid"}, {"  Tweeter ", "Tweeter"}, {Long, Long.substr(0, 31)},
                 {"", "drv2"}, {"   ", "drv2"}};
    // Editing driver 1 first leaves its name in the scratch slot, where no other driver
    // may pick it up.
    AddDriver();
    EXPECT_EQ(Edit([](HWND h) {
                  ScriptSetText(h, 100, "Woofer");
                  ScriptClick(h, IDOKBUTTON);
              }),
              1);
    // AddDriver moves the focus to the new driver, so the edits below go to driver 2 and driver 1
    // must keep "Woofer".
    const unsigned Second = AddDriver();
    for (const auto& c : Cases) {
        SCOPED_TRACE("\"" + c.Entered + "\"");
        EXPECT_EQ(Edit([&](HWND h) {
                      ScriptSetText(h, 100, c.Entered.c_str());
                      ScriptClick(h, IDOKBUTTON);
                  }),
                  1);
        EXPECT_EQ(std::string(DriverRecord(Second).cName), c.Stored);
        // Puts a known name back before the next case. The last two cases enter no word and expect
        // to find this "drv2" again. The lock ends with the loop body, before the dialog opens for
        // the next case.
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(Second));
        std::strcpy(Info->cName, "drv2");
    }
    EXPECT_EQ(std::string(DriverRecord(1).cName), "Woofer");
}

TEST_F(EditDriver, OkStoresTheFourFiltersWithTheirSectionBitsAndRebuildsTheResponses) {
    const unsigned Driver = AddDriver();
    // Fields the script leaves alone keep the values of a new driver, which is where the orders of
    // 2, the Qs of 0.7 and the 50000 Hz below come from.
    EXPECT_EQ(Edit([](HWND h) {
                  ScriptSelectCombo(h, 120, 1);  // Dial-A-Q
                  ScriptSetText(h, 121, "2500");
                  ScriptSetText(h, 123, "2.0");
                  ScriptClick(h, 124);           // Invert Phase
                  ScriptSetText(h, 131, "80");
                  ScriptSetText(h, 132, "3");
                  ScriptSelectCombo(h, 140, 2);  // Flat Response
                  ScriptSetText(h, 151, "30");
                  ScriptSetText(h, 115, "91.25");
                  ScriptClick(h, IDOKBUTTON);
              }),
              1);
    const DRIVERINFO Info = DriverRecord(Driver);
    // The high digit of a type tells the section, 2 for a low-pass and 1 for a high-pass, and the
    // low digit comes from the list entry. Entry 1 in a low-pass list thus gives 0x22, entry 2
    // gives 0x24, and entry 0 in a high-pass list gives 0x11.
    EXPECT_TRUE(SameFilter(Info.filtXOverLo, {0x22, 2500, 2, 2.0f, 1}));
    EXPECT_TRUE(SameFilter(Info.filtXOverHi, {0x11, 80, 3, 0.7f, 0}));
    EXPECT_TRUE(SameFilter(Info.filtDriverLo, {0x24, 50000, 2, 0.7f, 0}));
    EXPECT_TRUE(SameFilter(Info.filtDriverHi, {0x11, 30, 2, 0.7f, 0}));
    EXPECT_EQ(Info.fRelEfficiency, 91.25f);
    EXPECT_EQ(Info.dwFlags, 0x11u);
    // Computed from the record just stored, by the same engine routines, so the responses can be
    // compared for exact equality with no tolerance.
    const RESPONSES Expected = Computed(Info);
    EXPECT_EQ(Response(Info.hXOverFreqResp), Expected.XOver);
    EXPECT_EQ(Response(Info.hDriverFreqResp), Expected.Driver);
    EXPECT_EQ(Response(Info.hTotalFreqResp), Expected.Total);
}

TEST_F(EditDriver, AFilterOutOfRangeInAComputedGroupIsShownAndChangesNothing) {
    // Each case spoils one field of an otherwise acceptable dialog, so the message can come from
    // that field alone. The checks do not wait for a filter type that needs the value: a new
    // driver's low-pass is Butterworth, and a Q of 0 in field 143 is still refused.
    const struct {
        int id;
        const char* text;
        UINT Message;
    } Cases[] = {{121, "0", ERR_CUTOFFFREQ}, {132, "5", ERR_FILTERORDER},
                 {143, "0", ERR_FILTERQ},    {151, "0", ERR_CUTOFFFREQ},
                 {152, "0", ERR_FILTERORDER}, {133, "-1.5", ERR_FILTERQ}};
    const unsigned Driver = AddDriver();
    // A copy by value, so it still holds the old contents if OK wrongly writes to the model.
    const DRIVERINFO Before = DriverRecord(Driver);
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.id);
        // The list of shown boxes grows through a test. Emptied here, it can be compared below
        // with exactly one message per case.
        ClearShownModals();
        EXPECT_EQ(Edit([&](HWND h) {
                      // A good entry beside the bad one: had OK stored fields as it went along,
                      // the new name would reach the driver before the filter was refused.
                      ScriptSetText(h, 100, "Changed");
                      ScriptSetText(h, c.id, c.text);
                      // The answer has to be in place before the click, because the box opens and
                      // waits for it while the click is being handled.
                      ScriptMessageBoxAnswer(IDOK);
                      ScriptClick(h, IDOKBUTTON);
                      // Still open with the entry as typed.
                      EXPECT_EQ(FieldText(h, c.id), c.text);
                      ScriptClick(h, IDCANCELBUTTON);
                  }),
                  0);
        EXPECT_EQ(Boxes(), std::vector<std::string>{ErrorBox(c.Message)});
        const DRIVERINFO After = DriverRecord(Driver);
        EXPECT_STREQ(After.cName, Before.cName);
        EXPECT_TRUE(SameFilter(After.filtXOverLo, Before.filtXOverLo));
        EXPECT_TRUE(SameFilter(After.filtDriverHi, Before.filtDriverHi));
    }
}


// The bounds the file readers hold a driver to: what OK accepts can be saved and opened again.
TEST_F(EditDriver, APositionDiameterOrSensitivityBeyondItsBoundsIsShownAndChangesNothing) {
    // The cases lie on both sides of the limits: a sensitivity of 0 and of 200 passes while -0.01
    // does not, and a position of 5000 mm passes while -5001 does not. A diameter may be 5000 mm
    // but not negative. 1e38 still reads as a number, so it is the range check that must stop it.
    const struct {
        int id;
        const char* text;
        UINT Message;  // 0: accepted
    } Cases[] = {{115, "1000", ERR_SENSITIVITY}, {115, "-0.01", ERR_SENSITIVITY},
                 {115, "200", 0},                {115, "0", 0},
                 {101, "1e38", ERR_DRIVERPOS},   {103, "-5001", ERR_DRIVERPOS},
                 {102, "5000", 0},               {110, "1e38", ERR_DRIVERDIAM},
                 {111, "-1", ERR_DRIVERDIAM},    {111, "5000", 0}};
    const unsigned Driver = AddDriver();
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        ClearShownModals();
        // Taken again for each case, because the accepted ones before it have changed the driver.
        const DRIVERINFO Before = DriverRecord(Driver);
        Edit([&](HWND h) {
            ScriptSetText(h, 100, "Changed");
            ScriptSetText(h, c.id, c.text);
            // An accepted entry closes the dialog with OK and shows no box, so neither an answer
            // nor a Cancel may be scripted for it.
            if (c.Message != 0) ScriptMessageBoxAnswer(IDOK);
            ScriptClick(h, IDOKBUTTON);
            if (c.Message != 0) ScriptClick(h, IDCANCELBUTTON);
        });
        const DRIVERINFO After = DriverRecord(Driver);
        if (c.Message == 0) {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_STREQ(After.cName, "Changed");
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{ErrorBox(c.Message)});
            EXPECT_STREQ(After.cName, Before.cName);
            EXPECT_EQ(After.fRelEfficiency, Before.fRelEfficiency);
            EXPECT_EQ(After.posPosition.fX, Before.posPosition.fX);
            EXPECT_EQ(After.diamDiameter.fTrue, Before.diamDiameter.fTrue);
        }
    }
}
// An order of 5 and a cutoff of 0 are both refused in a computed group. Here the crossover comes
// from a measurement, so they are stored as typed and the measured values stay.
TEST_F(EditDriver, AMeasuredSectionKeepsItsResponseAndStoresItsFiltersUnchecked) {
    const unsigned Driver = AddMeasuredXOverDriver();
    const std::vector<COMPLEX> Measured = Response(DriverRecord(Driver).hXOverFreqResp);
    EXPECT_EQ(Edit([](HWND h) {
                  EXPECT_EQ(FieldText(h, 51), "horn.dat");
                  ScriptSetText(h, 122, "5");
                  ScriptSetText(h, 131, "0");
                  ScriptClick(h, IDOKBUTTON);
              }),
              1);
    EXPECT_TRUE(Boxes().empty());
    const DRIVERINFO Info = DriverRecord(Driver);
    EXPECT_EQ(Info.filtXOverLo.uOrder, 5u);
    EXPECT_EQ(Info.filtXOverHi.dwCutOffFreq, 0u);
    EXPECT_EQ(Info.dwFlags, 0x12u);
    EXPECT_STREQ(Info.cXOverImpTitle, "horn.dat");
    EXPECT_EQ(Response(Info.hXOverFreqResp), Measured);
    // The total is the driver's computed response times the measured one.
    const std::vector<COMPLEX> Driven = Computed(Info).Driver;
    const std::vector<COMPLEX> Total = Response(Info.hTotalFreqResp);
    // The two responses are multiplied frequency by frequency. A step of 51 moves two places
    // through the seven scale factors of Fill, so the samples do not all carry the same factor:
    // entry 0 is scaled by 1 and entry 51 by 3.
    for (int i = 0; i < FREQDIVISIONS; i += 51) EXPECT_EQ(Total[i], Driven[i] * Measured[i]) << i;
}

TEST_F(EditDriver, AnUnloadIsKeptOnlyByOk) {
    // An array and not a pointer to a literal, because mkdtemp writes the name it picks over the
    // six X's.
    char Dir[] = "/tmp/quorvel-dlg-XXXXXX";
    ASSERT_NE(mkdtemp(Dir), nullptr);
    const std::string Path = std::string(Dir) + "/flat.dat";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the dialog reads it. Its first line is a title, but the dialog shows the file name.
    std::ofstream(Path) << "flat measurement\nHz,dB,Degrees\n20,90,0\n1000,90,0\n19000,90,0\n";

    // Loading and unloading are the same in both rounds and the closing button alone differs, so
    // any difference in the driver is due to OK.
    for (const int Closing : {IDCANCELBUTTON, IDOKBUTTON}) {
        SCOPED_TRACE(Closing);
        ClearShownModals();
        const unsigned Driver = AddMeasuredXOverDriver();
        const std::vector<COMPLEX> Measured = Response(DriverRecord(Driver).hXOverFreqResp);
        EXPECT_EQ(Edit([&](HWND h) {
                      // The Unload button is usable once a response is loaded in this dialog.
                      ScriptMessageBoxAnswer(IDOK);  // replace the current XOver response
                      // One click on Load runs through three windows: the question whether to
                      // replace horn.dat, the file dialog and the import dialog, where button 350
                      // completes the import. All of them open inside that click, so their answers
                      // have to be lined up first.
                      ScriptFileDialogPath(Path);
                      ScriptDialog([](HWND hImport) { ScriptClick(hImport, 350); });
                      ScriptClick(h, 190);
                      EXPECT_EQ(FieldText(h, 51), "flat.dat");
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 191)));
                      ScriptMessageBoxAnswer(IDOK);
                      ScriptClick(h, 191);
                      // Unloading leads to "None", and not back to the horn.dat the dialog was
                      // opened with.
                      EXPECT_EQ(FieldText(h, 51), "None");
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, 190)));
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 191)));
                      ScriptClick(h, Closing);
                  }),
                  Closing == IDOKBUTTON ? 1 : 0);
        // The whole list is compared, in order, so closing the dialog must not raise a further
        // question.
        EXPECT_EQ(Boxes(), (std::vector<std::string>{
                               "Import Response: " + std::string(szReplaceXOverResp),
                               "Unload Xover Response: " + std::string(szUnloadXOverResp)}));
        const DRIVERINFO Info = DriverRecord(Driver);
        if (Closing == IDCANCELBUTTON) {
            // The load and the unload both took place in the scratch slot, so after Cancel the
            // driver still has its measured flag, title and values.
            EXPECT_EQ(Info.dwFlags, 0x12u);
            EXPECT_STREQ(Info.cXOverImpTitle, "horn.dat");
            EXPECT_EQ(Response(Info.hXOverFreqResp), Measured);
        } else {
            // After OK the crossover is a computed section again, and its response must be rebuilt
            // from the filters instead of keeping the values of flat.dat or horn.dat.
            EXPECT_EQ(Info.dwFlags, 0x11u);
            EXPECT_STREQ(Info.cXOverImpTitle, "None");
            EXPECT_EQ(Response(Info.hXOverFreqResp), Computed(Info).XOver);
        }
        // The next round makes a measured driver of its own, so nothing from this one may stay in
        // the model.
        ASSERT_EQ(DeleteDriver(Driver), 0);
    }
    // rmdir removes empty directories only, so the file has to go first.
    unlink(Path.c_str());
    rmdir(Dir);
}

TEST_F(EditDriver, AFieldThatIsNotANumberIsRefusedByNameAndChangesNothing) {
    // Button is OK or one of the preview buttons 180 to 182, since both ways of reading the fields
    // must refuse the same text. An empty sensitivity is an error, unlike an empty name. "-5" must
    // not turn into a huge unsigned cutoff, and "1e999", too large for a floating-point number,
    // counts as no number.
    const struct {
        int id;
        const char* text;
        int Button;
        const char* Box;
    } Cases[] = {
        {101, "abc", IDOKBUTTON, "The field \"X\" must hold a number."},
        {115, "", IDOKBUTTON, "The field \"SPL at 1M,2.83V\" must hold a number."},
        {131, "-5", IDOKBUTTON,
         "The field \"XOver high-pass Cutoff (Hz)\" must hold a whole number of 0 or more."},
        {143, "q", IDOKBUTTON, "The field \"Driver low-pass Q\" must hold a number."},
        {152, "two", 182, "The field \"Driver high-pass Order\" must hold a whole number of 0 or more."},
        {123, "1e999", 180, "The field \"XOver low-pass Q\" must hold a number."},
        // A decimal comma would read as the digits before it: 12 mm, a Q of 0.
        {101, "12,5", IDOKBUTTON,
         "The field \"X\" must hold a number written with a decimal point (0.25, not 0,25)."},
        {153, "0,7", 181,
         "The field \"Driver high-pass Q\" must hold a number written with a decimal point "
         "(0.25, not 0,25)."},
        {121, "2,500", IDOKBUTTON,
         "The field \"XOver low-pass Cutoff (Hz)\" must hold a whole number without a comma."},
    };
    const unsigned Driver = AddDriver();
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.id);
        ClearShownModals();
        Edit([&](HWND h) {
            // A valid X next to the bad field, which would reach the driver as 0.25 if the fields
            // were stored one by one. When the bad field is X itself, the next line overwrites it.
            ScriptSetText(h, 101, "250");
            ScriptSetText(h, c.id, c.text);
            StartGdiWindowRecording(h);
            ScriptMessageBoxAnswer(IDOK);
            ScriptClick(h, c.Button);
            EXPECT_TRUE(GdiWindowRecording(h).empty()) << "nothing is drawn";
            StopGdiWindowRecording(h);
            ScriptClick(h, IDCANCELBUTTON);
        });
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Invalid Entry: ") + c.Box});
        // 0 is the X of a new driver, so no case has stored anything.
        EXPECT_EQ(DriverRecord(Driver).posPosition.fX, 0.0f);
    }
}

// ---- Preview -------------------------------------------------------------------------------------

// The strokes of a recording: what was drawn, in logical units, in order.
std::vector<std::string> Strokes(const std::vector<GDICALL>& Calls) {
    // Logical units do not depend on the size of the window, so a preview in the dialog can be
    // compared with the same graph drawn on another window. Pens, texts and fills are left out.
    std::vector<std::string> s;
    for (const GDICALL& c : Calls)
        if ((c.op == "MoveTo" || c.op == "LineTo") && c.logical.size() >= 2)
            s.push_back(c.op + " " + std::to_string(c.logical[0]) + "," +
                        std::to_string(c.logical[1]));
    return s;
}

// The two single-curve graphs of Values, as drawn on any context.
std::vector<std::string> GraphStrokes(HWND hWnd, const std::vector<COMPLEX>& Values) {
    // Values may hold at most FREQDIVISIONS entries, the size of the block they are copied to. The
    // amplitude graph is drawn before the phase graph, and a preview must keep that order to
    // compare equal, because the strokes are compared as a sequence.
    const HGLOBAL h = GlobalAlloc(GHND, FREQDIVISIONS * sizeof(COMPLEX));
    {
        // The inner block ends the lock before the graph routines are given the handle.
        Locked<COMPLEX> Resp(h);
        std::copy(Values.begin(), Values.end(), Resp.get());
    }
    const HDC hDC = GetDC(hWnd);
    StartGdiRecording(hDC);
    GraphFreqAmpResp(hDC, h);
    GraphFreqPhaseResp(hDC, h);
    std::vector<std::string> s = Strokes(GdiRecording(hDC));
    StopGdiRecording(hDC);
    ReleaseDC(hWnd, hDC);
    GlobalFree(h);
    return s;
}

TEST_F(EditDriver, EachPreviewButtonDrawsItsResponseAsTheFieldsStandWithTitles) {
    const struct {
        int Button;
        const char* Kind;
    } Cases[] = {{180, "XOver"}, {181, "Driver"}, {182, "Total"}};
    const unsigned Driver = AddDriver();
    // Counted before the first preview and compared after the third, so a drawing object left
    // behind by any of the three shows up.
    const int LiveObjects = GdiLiveObjectCount();
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Kind);
        std::vector<GDICALL> Calls;
        std::vector<std::string> Expected;
        EXPECT_EQ(Edit([&](HWND h) {
                      ScriptSetText(h, 100, "Woofer 12 inch long");
                      ScriptSetText(h, 121, "500");  // XOver low-pass, 4th order at 500 Hz
                      ScriptSetText(h, 122, "4");
                      ScriptSetText(h, 151, "100");  // driver roll-off below 100 Hz
                      StartGdiWindowRecording(h);
                      ScriptClick(h, c.Button);
                      Calls = GdiWindowRecording(h);
                      StopGdiWindowRecording(h);
                      // What the fields give, drawn by the single-curve routines.
                      DRIVERINFO Fields = DriverRecord(Driver);
                      Fields.filtXOverLo = {0x21, 500, 4, 0.7f, 0};
                      Fields.filtDriverHi = {0x11, 100, 2, 0.7f, 0};
                      const RESPONSES r = Computed(Fields);
                      // Drawn on the host window, so the recording of the dialog is not disturbed.
                      Expected = GraphStrokes(hHost, c.Button == 180   ? r.XOver
                                                     : c.Button == 181 ? r.Driver
                                                                       : r.Total);
                      ScriptClick(h, IDCANCELBUTTON);
                  }),
                  0);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(Strokes(Calls), Expected);
        ASSERT_FALSE(Calls.empty());
        // The black band over the bottom 35 % of the 630 x 400 pixel client area comes first.
        EXPECT_EQ(Calls.front().op, "Rectangle");
        // Corners as left, bottom, right, top. 35 % of 400 is 140, which puts the top of the band
        // at 400 - 140 = 260. Painted first, the band wipes out an earlier preview; painted later,
        // it would cover the graphs.
        EXPECT_EQ(Calls.front().device, (std::vector<int>{0, 400, 630, 260}));
        // Each title stands on its graph's top line; where the whole of it has no room beside
        // the amplitude graph's scale it ends in an ellipsis.
        std::vector<std::string> Titles;
        // The titles are told from the other texts by their alignment; the count of two checked
        // below would fail if a scale label shared it.
        for (const GDICALL& g : Calls)
            if (g.op == "TextOut" && g.textAlign == UINT(TA_CENTER | TA_BOTTOM)) {
                Titles.push_back(g.text);
                EXPECT_EQ(g.device[1], 275);
                EXPECT_EQ(g.textColor, RGB(0, 255, 0));
            }
        // The preview takes the raw text of the field, blanks included, whereas OK would store
        // just the first word, "Woofer".
        const std::string Name = "Woofer 12 inch ";  // the first 15 characters of the field
        const std::string Full[2] = {std::string(c.Kind) + " Amp. Response for Driver " + Name,
                                     std::string(c.Kind) + " Phase Response for Driver " + Name};
        ASSERT_EQ(Titles.size(), 2u);
        for (int n = 0; n < 2; ++n) {
            // The ellipsis is one character but three bytes in UTF-8, hence the 3 taken off the
            // end below.
            const std::string Ellipsis = "\xE2\x80\xA6";
            const bool Cut = Titles[n].size() > Ellipsis.size() &&
                             Titles[n].compare(Titles[n].size() - Ellipsis.size(),
                                               Ellipsis.size(), Ellipsis) == 0;
            const std::string Kept = Cut ? Titles[n].substr(0, Titles[n].size() - 3) : Titles[n];
            EXPECT_EQ(Full[n].substr(0, Kept.size()), Kept) << Titles[n];
            // A title that is shortened must say so: without the ellipsis nothing less than the
            // full text is accepted.
            EXPECT_TRUE(Cut || Kept == Full[n]) << Titles[n];
        }
        // The driver itself changes only on OK.
        EXPECT_EQ(DriverRecord(Driver).filtXOverLo.dwCutOffFreq, 50000u);
    }
    EXPECT_EQ(GdiLiveObjectCount(), LiveObjects) << "the preview deletes its brush";
}

// ---- An enlarged dialog ------------------------------------------------------------------------------

// The pixels a recorded text covers, as TextOut places it: its width and height measured with
// the dialog's font. The recording does not tell a font's ascent, so a text standing on its
// baseline is taken to reach a whole height above and below it.
struct CELL {
    // For a text, right and bottom lie one pixel past the area covered. StrokeBounds uses the same
    // type for the outermost points themselves.
    int left, top, right, bottom;
};
CELL TextCell(HWND hDlg, const GDICALL& g) {
    const HDC hDC = GetDC(hDlg);
    // The result packs the width into the low word and the height into the high word.
    const DWORD Extent = GetTextExtent(hDC, g.text.c_str(), static_cast<int>(g.text.size()));
    ReleaseDC(hDlg, hDC);
    const int w = LOWORD(Extent), h = HIWORD(Extent), x = g.device[0], y = g.device[1];
    // TA_CENTER contains the bit of TA_RIGHT, so it is tested first and as a whole. A text 40
    // pixels wide at x = 100 covers 80 to 120 when centred, 60 to 100 when right-aligned and 100
    // to 140 otherwise.
    const int left = (g.textAlign & TA_CENTER) == TA_CENTER ? x - w / 2
                     : (g.textAlign & TA_RIGHT)             ? x - w
                                                            : x;
    // TA_BASELINE contains the bit of TA_BOTTOM in the same way, so the baseline case has to come
    // before it.
    if ((g.textAlign & TA_BASELINE) == TA_BASELINE) return {left, y - h, left + w, y + h};
    if (g.textAlign & TA_BOTTOM) return {left, y - h, left + w, y};
    return {left, y, left + w, y + h};
}
// Cells that merely touch do not overlap: a title ending at 50 may stand beside a label starting
// at 50.
bool Overlap(const CELL& a, const CELL& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Resizes the dialog as the window system does when its frame is dragged (nothing is
// invalidated) and lets it lay itself out.
void Resize(HWND hDlg, int Width, int Height) {
    RECT Frame{};
    GetWindowRect(hDlg, &Frame);
    MoveWindow(hDlg, Frame.left, Frame.top, Width, Height, FALSE);
    // Handles the messages that the move left waiting, so callers find the new layout and drawing
    // finished.
    PumpMessages();
}

// Where the preview's strokes lie, in pixels.
CELL StrokeBounds(const std::vector<GDICALL>& Calls) {
    // Starts inside out, so that the first point sets all four sides. Without any stroke it stays
    // that way, with left greater than right.
    CELL b{32767, 32767, -32768, -32768};
    for (const GDICALL& c : Calls)
        if ((c.op == "MoveTo" || c.op == "LineTo") && c.device.size() >= 2) {
            b.left = std::min(b.left, c.device[0]);
            b.right = std::max(b.right, c.device[0]);
            b.top = std::min(b.top, c.device[1]);
            b.bottom = std::max(b.bottom, c.device[1]);
        }
    return b;
}

TEST_F(EditDriver, AnEnlargedDialogGrowsItsPreviewAndNoTitleRunsIntoAScaleLabel) {
    // The first size is the dialog's own and has to stay first, because the later ones are
    // compared with what it measured. The names cover no text, a usual one, a very wide one and
    // one whose letters take more than one byte each.
    const struct {
        int Width, Height;
    } Sizes[] = {{630, 400}, {700, 420}, {800, 520}, {1100, 700}, {1600, 1000}};
    // The title shows at most the field's first 15 characters.
    const char* const Names[] = {"", "Woofer6.5", "WWWWWWWWWWWWWWW",
                                 "Tiefton\xC3\xA4\xC3\xB6\xC3\xBC"};
    AddDriver();
    CELL OwnSize{};
    for (const auto& Size : Sizes)
        for (const char* Name : Names) {
            SCOPED_TRACE(std::to_string(Size.Width) + " x " + std::to_string(Size.Height) + " " +
                         Name);
            std::vector<GDICALL> Calls;
            RECT Client{};
            std::vector<CELL> Cells;
            std::vector<std::string> Texts;
            Edit([&](HWND h) {
                ScriptSetText(h, 100, Name);
                ScriptSetText(h, 121, "2000");  // an XOver low-pass, so that the scale spans 50 dB
                // Resized before the recording starts, so the calls recorded come from the click
                // on the Total button.
                Resize(h, Size.Width, Size.Height);
                GetClientRect(h, &Client);
                StartGdiWindowRecording(h);
                ScriptClick(h, 182);
                Calls = GdiWindowRecording(h);
                StopGdiWindowRecording(h);
                for (const GDICALL& g : Calls)
                    if (g.op == "TextOut") {
                        // Measured while the dialog is still open, because the text extent is
                        // taken from its device context.
                        Cells.push_back(TextCell(h, g));
                        Texts.push_back(g.text);
                    }
                ScriptClick(h, IDCANCELBUTTON);
            });
            EXPECT_EQ(Client.right, Size.Width);
            EXPECT_EQ(Client.bottom, Size.Height);
            ASSERT_FALSE(Calls.empty());
            // The top of the band stays at 260 at every size, under controls that do not move; the
            // extra height goes to the graphs.
            EXPECT_EQ(Calls.front().device, (std::vector<int>{0, Size.Height, Size.Width, 260}));
            // The graphs fill the band under the controls and grow with the dialog.
            const CELL Strokes = StrokeBounds(Calls);
            EXPECT_GE(Strokes.left, 0);
            EXPECT_LT(Strokes.right, Size.Width);
            EXPECT_GE(Strokes.top, 260);
            EXPECT_LT(Strokes.bottom, Size.Height);
            if (Size.Width == 630) OwnSize = Strokes;
            if (Size.Width > 630) {
                EXPECT_GT(Strokes.right - Strokes.left, OwnSize.right - OwnSize.left);
                EXPECT_GT(Strokes.bottom - Strokes.top, OwnSize.bottom - OwnSize.top);
            }
            int nTitles = 0;
            for (size_t t = 0; t < Texts.size(); ++t) {
                // Searching backwards from position 0 finds the word at the very start or not at
                // all, so this is a test for a prefix.
                if (Texts[t].rfind("Total ", 0) != 0) continue;  // the two titles
                ++nTitles;
                const CELL& c = Cells[t];
                EXPECT_GE(c.left, 0) << Texts[t];
                EXPECT_LE(c.right, Size.Width) << Texts[t];
                // The band control begins at 256, four pixels above the black rectangle, and a
                // title may reach up to there.
                EXPECT_GE(c.top, 256) << Texts[t] << ": over the controls";
                for (size_t o = 0; o < Texts.size(); ++o)
                    if (o != t)
                        EXPECT_FALSE(Overlap(c, Cells[o]))
                            << "\"" << Texts[t] << "\" [" << c.left << ", " << c.right
                            << "] runs into \"" << Texts[o] << "\" [" << Cells[o].left << ", "
                            << Cells[o].right << "]";
            }
            // Without this count the checks above would pass for a preview that drew no title at
            // all.
            EXPECT_EQ(nTitles, 2);
        }
}

TEST_F(EditDriver, ResizingDrawsThePreviewOnShowAgainAndNeverGoesBelowTheDialogsOwnSize) {
    AddDriver();
    Edit([&](HWND h) {
        // Before any preview the band is black to the new corner.
        Resize(h, 760, 480);
        RECT Band{}, Frame{};
        // In screen coordinates, so the checks use differences: 760 wide, and 480 - 256 = 224
        // high.
        GetWindowRect(GetDlgItem(h, IDC_PREVIEWBAND), &Band);
        GetWindowRect(h, &Frame);
        EXPECT_EQ(Band.right - Band.left, 760);
        EXPECT_EQ(Band.bottom - Band.top, 480 - 256);
        // The last pixel of a client area of 760 x 480, which the old size did not reach.
        EXPECT_EQ(GetWindowImage(h).at(759, 479), RGB(0, 0, 0));

        ScriptClick(h, 181);
        // Started after the click, so what is recorded was drawn by the resize alone.
        StartGdiWindowRecording(h);
        Resize(h, 900, 600);
        std::vector<GDICALL> Calls = GdiWindowRecording(h);
        ASSERT_FALSE(Calls.empty());
        EXPECT_EQ(Calls.front().device, (std::vector<int>{0, 600, 900, 260}));
        int Titles = 0;
        for (const GDICALL& g : Calls) Titles += g.op == "TextOut" && g.text.rfind("Driver ", 0) == 0;
        EXPECT_EQ(Titles, 2) << "the driver response again";

        // A field that does not read leaves the band black and shows nothing.
        ScriptSetText(h, 101, "far");
        // The recording starts afresh, because the last one already holds the titles of the 900 x
        // 600 drawing.
        StopGdiWindowRecording(h);
        StartGdiWindowRecording(h);
        Resize(h, 1000, 640);
        for (const GDICALL& g : GdiWindowRecording(h)) EXPECT_NE(g.op, "TextOut");
        StopGdiWindowRecording(h);
        EXPECT_EQ(GetWindowImage(h).at(999, 639), RGB(0, 0, 0));

        // Asking for less than 630 x 400 gives exactly that size, in both directions.
        Resize(h, 300, 200);
        RECT Client{};
        GetClientRect(h, &Client);
        EXPECT_EQ(Client.right, 630);
        EXPECT_EQ(Client.bottom, 400);
        ScriptClick(h, IDCANCELBUTTON);
    });
    // No answer was scripted for a box: the unreadable field met during a resize must stay silent,
    // while the same text on a click of OK or a preview button is reported.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditDriver, APreviewOfABadComputedGroupShowsItsMessageAndDrawsNothing) {
    AddDriver();
    Edit([](HWND h) {
        // A cutoff of 0 reads as a number, so it passes the entry check and is stopped by the
        // range check, before the band is painted.
        ScriptSetText(h, 121, "0");
        StartGdiWindowRecording(h);
        ScriptMessageBoxAnswer(IDOK);
        ScriptClick(h, 180);
        EXPECT_TRUE(GdiWindowRecording(h).empty());
        StopGdiWindowRecording(h);
        ScriptClick(h, IDCANCELBUTTON);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{ErrorBox(ERR_CUTOFFFREQ)});
}

TEST_F(EditDriver, TheXOverPreviewOfAMeasuredResponseIgnoresTheFilterFields) {
    const unsigned Driver = AddMeasuredXOverDriver();
    const std::vector<COMPLEX> Measured = Response(DriverRecord(Driver).hXOverFreqResp);
    std::vector<GDICALL> Calls;
    Edit([&](HWND h) {
        ScriptSetText(h, 121, "0");  // would be refused were the response computed
        StartGdiWindowRecording(h);
        ScriptClick(h, 180);
        Calls = GdiWindowRecording(h);
        StopGdiWindowRecording(h);
        ScriptClick(h, IDCANCELBUTTON);
    });
    EXPECT_TRUE(Boxes().empty());
    // The graphs must come from the measured values. A response computed from the filters would
    // neither get past the cutoff of 0 nor match these strokes.
    EXPECT_EQ(Strokes(Calls), GraphStrokes(hHost, Measured));
}

TEST_F(EditDriver, APreviewOfAnUnknownResponseIsAProgrammingError) {
    // The call runs in a child process, which the assertion ends, so the test program itself goes
    // on. 2 is none of the three known responses, and the check must fire with no dialog open.
    EXPECT_DEATH(ShowRespInDriverDlg(0, 2),
                 modeltest::AssertionText(
                     "(Resp == RESP_XOVER) || (Resp == RESP_DRIVER) || (Resp == RESP_TOTAL)",
                     "edit_driver.cpp"));
}

// ---- Opening and closing ---------------------------------------------------------------------------

TEST_F(EditDriver, AFailedScratchAllocationIsReportedAtEveryOpeningOfTheRun) {
    const unsigned Driver = AddDriver();
    // Set after AddDriver, which allocates blocks too; the next allocation is then the one for the
    // scratch slot.
    FailNthGlobalAlloc(1);
    ScriptMessageBoxAnswer(IDOK);
    // Called directly and not through Edit, because a dialog that never opens would leave its
    // script waiting for the next one.
    EXPECT_EQ(DialogBox(PLATFORM_HINSTANCE, "EditDriverDlg", hHost, EDITDRIVERDLGPROC), 0);
    ScriptMessageBoxAnswer(IDOK);
    // The allocation is not tried again although it would now succeed, so this opening fails at
    // locking the empty slot and shows the other message. The fixture resets this state between
    // tests.
    EXPECT_EQ(DialogBox(PLATFORM_HINSTANCE, "EditDriverDlg", hHost, EDITDRIVERDLGPROC), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{ErrorBox(ERR_DRIVERALLOC), ErrorBox(ERR_DRIVERLOCK)}));
    for (const SHOWNMODAL& m : ShownModals()) EXPECT_NE(m.kind, "DialogBox") << "never shown";
    // The scratch slot has stayed empty, and the failure has not cost the driver its own slot.
    EXPECT_EQ(GetDriverSlotStatus(TEMPDRIVER), 0u);
    EXPECT_EQ(GetDriverSlotStatus(Driver), 1u);
}

TEST_F(EditDriver, TheCloseBoxCancels) {
    const unsigned Driver = AddDriver();
    EXPECT_EQ(Edit([](HWND h) {
                  ScriptSetText(h, 101, "250");
                  // Posted and not sent, so the dialog's message loop handles it like a click on
                  // the close box. The X typed before must be dropped, as with Cancel.
                  PostMessage(h, WM_CLOSE, 0, 0);
              }),
              0);
    EXPECT_EQ(DriverRecord(Driver).posPosition.fX, 0.0f);
}

}  // namespace
