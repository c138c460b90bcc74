// Measured response import: the check pass, resampling with interpolation and phase unwrap,
// the tail, normalisation and floors, and the import's questions and dialog with the scratch
// driver of an Edit Driver dialog.
#include "engine/engine.h"
#include "files_fixture.h"
#include "model/model.h"
#include "resources/strings.h"

namespace {

using filestest::FilesTest;
using filestest::Locked;
using filestest::ResponseAt;
using filestest::WriteText;

// "Hz,dB,Degrees" points after two header lines.
std::string RespFileText(const std::vector<std::string>& Points) {
    std::string Text = "Measured with the test rig\nHz,dB,Degrees\n";
    for (const std::string& p : Points) Text += p + "\n";
    return Text;
}

// The working array the point loop leaves for these points.
std::vector<COMPLEX> ReadPoints(const std::vector<std::string>& Points) {
    const std::string Text = RespFileText(Points);
    FILE* File = fmemopen(const_cast<char*>(Text.data()), Text.size(), "r");
    std::vector<COMPLEX> Working(FREQDIVISIONS);
    if (File == nullptr) return Working;
    ReadRespPoints(File, Working.data());
    std::fclose(File);
    return Working;
}

DWORD Bin(float Freq) { return GetNearestFreqBinToFreq(Freq); }

const COMPLEX kFloorAngle(std::cos(0.001), std::sin(0.001));

TEST(RespPoints, PhasesOfOppositeSignAreInterpolatedTheShortWayRound) {
    for (auto [From, To] : {std::pair{170.0, -170.0}, std::pair{-170.0, 170.0}}) {
        SCOPED_TRACE(From);
        // A third point keeps the tail off the second one's bin.
        const auto W = ReadPoints({"1000,80," + std::to_string(From), "2000,80," + std::to_string(To),
                                   "3000,80,0"});
        const DWORD a = Bin(1000), b = Bin(2000);
        ASSERT_GT(b - a, 10u);
        const double Step = From > 0 ? 20.0 : -20.0;
        const double Hz = GetBinFreq(b) - GetBinFreq(a);
        for (DWORD k = a; k < b; ++k) {
            const double d = GetBinFreq(k) - GetBinFreq(a);
            EXPECT_NEAR(W[k].imag(), From + d * Step / Hz, 1e-3) << k;
            EXPECT_NEAR(W[k].real(), 10000.0, 1e-6);
        }
        EXPECT_GT(std::fabs(W[b - 1].imag()), 180.0) << "through 180 degrees, not through 0";
        EXPECT_EQ(W[b].imag(), To) << "the point keeps the phase as read";
    }
}

TEST(RespPoints, BinsBelowTheFirstPointRiseFromZeroAndTheLastPointsBinTakesTheTail) {
    const auto W = ReadPoints({"100,60,-90", "1000,60,-90"});
    const DWORD a = Bin(100);
    EXPECT_EQ(W[0], COMPLEX(0, 0));
    EXPECT_NEAR(W[a / 2].real(),
                1000.0 * (GetBinFreq(a / 2) - GetBinFreq(0)) / (GetBinFreq(a) - GetBinFreq(0)), 1e-6);
    EXPECT_EQ(W[a], COMPLEX(1000.0, -90.0));
    const COMPLEX Tail(1e-7 * std::cos(0.001), 1e-7 * std::sin(0.001));
    for (DWORD k = Bin(1000); k < FREQDIVISIONS; ++k) ASSERT_EQ(W[k], Tail) << k;
}

TEST(RespPoints, LaterPointsAndMissingFields) {
    // Two points in one bin: the later wins. A line with fewer fields keeps the values of the
    // line before for the fields it lacks; an empty line repeats the last point.
    const float Later = std::nextafter(1000.0f, 2000.0f);
    ASSERT_EQ(Bin(Later), Bin(1000));
    const auto W = ReadPoints({"1000,80,10", std::to_string(Later) + ",70,20", "", "1500",
                               ",,2000,, 74 ,-5 junk", "x,1,2"});
    EXPECT_NEAR(W[Bin(1000)].real(), std::pow(10.0, 70 / 20.0), 1e-9);
    EXPECT_EQ(W[Bin(1000)].imag(), 20.0);
    EXPECT_NEAR(W[Bin(1500)].real(), std::pow(10.0, 70 / 20.0), 1e-9);
    EXPECT_EQ(W[Bin(1500)].imag(), 20.0);
    // Leading and doubled commas separate like one; blanks before a number and text after it
    // are ignored.
    const double Hz = GetBinFreq(Bin(2000)) - GetBinFreq(Bin(1500));
    EXPECT_NEAR(W[Bin(2000) - 1].imag(),
                20.0 + (GetBinFreq(Bin(2000) - 1) - GetBinFreq(Bin(1500))) * (-25.0 / Hz), 1e-9);
    // An unreadable frequency keeps the one before: the last point stays in the 2000 Hz bin,
    // which the tail then takes.
    EXPECT_EQ(W[Bin(2000)].imag(), 1e-7 * std::sin(0.001));
    EXPECT_EQ(W[Bin(2000) + 1].imag(), 1e-7 * std::sin(0.001));
}

TEST(RespPoints, NormalisationMakesTheBandMeanOneAndRaisesTheFloors) {
    std::vector<COMPLEX> W(FREQDIVISIONS, COMPLEX(4.0, 90.0));
    W[10] = COMPLEX(4.0, 0.0);       // a phase of exactly 0
    W[11] = COMPLEX(0.002, -90.0);   // normalises below the floor
    W[12] = COMPLEX(-0.001, 180.0);  // a small negative amplitude is raised to +0.001
    std::vector<COMPLEX> Resp(FREQDIVISIONS);
    StoreNormalisedResp(W.data(), 2000, 3000, Resp.data());
    EXPECT_NEAR(Resp[100].real(), 0.0, 1e-12);
    EXPECT_NEAR(Resp[100].imag(), 1.0, 1e-12);
    EXPECT_NEAR(std::abs(Resp[10] - kFloorAngle), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(Resp[11] - 0.001 * COMPLEX(0, -1)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(Resp[12] - COMPLEX(-0.001, 0)), 0.0, 1e-12);

    // A band with nothing in it (bin 0 of a file starting higher) has no level to normalise to;
    // levels too large for a double are raised like the floor. Nothing stored is infinite or NaN.
    std::vector<COMPLEX> Low(FREQDIVISIONS, COMPLEX(2.0, 30.0));
    Low[0] = COMPLEX(0.0, 0.0);
    Low[5] = COMPLEX(HUGE_VAL, 30.0);
    Low[6] = COMPLEX(std::nan(""), std::nan(""));
    StoreNormalisedResp(Low.data(), 20, 21, Resp.data());
    for (const COMPLEX& v : Resp) ASSERT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
    EXPECT_NEAR(std::abs(Resp[1]), 2.0, 1e-12) << "stored as measured";
    EXPECT_NEAR(std::abs(Resp[5]), 0.001, 1e-12);
    EXPECT_NEAR(std::abs(Resp[6] - 0.001 * kFloorAngle), 0.0, 1e-12);
}

TEST(RespPoints, TheCheckPassWantsTwoHeaderLinesAndThreeNumbers) {
    struct Case {
        const char* text;
        ERR result;
    } const kCases[] = {
        {"h1\nh2\n1000,85.2,-45\n", 0},
        {"h1\nh2\n,1000, 85.2 ,-45 dB\r\n", 0},
        {"h1\nh2\n ,1000,85.2,-45\n", ERR_RESPFORMAT},  // the blank before the first comma is a field
        {"h1\nh2\n", ERR_RESPFORMAT},
        {"h1\nh2\n1000,85.2\n", ERR_RESPFORMAT},
        {"h1\nh2\n1000,85.2,\n", ERR_RESPFORMAT},
        {"h1\nh2\n1000,dB,-45\n", ERR_RESPFORMAT},
        {"h1\nh2\n1000,85.2, \n", ERR_RESPFORMAT},
        {"", ERR_RESPFORMAT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string Text = c.text;
        FILE* File = Text.empty() ? std::tmpfile()
                                  : fmemopen(const_cast<char*>(Text.data()), Text.size(), "r");
        ASSERT_NE(File, nullptr);
        EXPECT_EQ(CheckRespFileFormat(File), c.result);
        std::fclose(File);
    }
}

// The import as the Edit Driver dialog runs it, with the title edits and Load/Unload buttons.
class RespImport : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        for (int Id : {50, 51})
            CreateWindow("EDIT", "None", WS_CHILD | ES_READONLY, 300, Id * 2, 80, 20, hHost,
                         static_cast<HMENU>(Id), PLATFORM_HINSTANCE, nullptr);
        for (int Id : {190, 191, 192, 193})
            CreateWindow("BUTTON", "Load", WS_CHILD | BS_PUSHBUTTON | (Id % 2 ? WS_DISABLED : 0),
                         300, Id, 60, 20, hHost, static_cast<HMENU>(Id), PLATFORM_HINSTANCE,
                         nullptr);
        ASSERT_EQ(AllocNewDriverInfoHndl(TEMPDRIVER), 0);
        hTemp = GetDriverInfoHndl(TEMPDRIVER);
    }
    static std::string Text(HWND h, int Id) {
        char Buffer[64];
        GetDlgItemText(h, Id, Buffer, sizeof Buffer);
        return Buffer;
    }
    // Scripts the file dialog and the Import Response dialog with the band to enter.
    void ScriptImport(const std::string& File, const char* Start, const char* End) {
        ScriptFileDialogPath(File);
        ScriptDialog([=, this](HWND hDlg) {
            ShownBand = Text(hDlg, 345) + "-" + Text(hDlg, 346);
            ScriptSetText(hDlg, 345, Start);
            ScriptSetText(hDlg, 346, End);
            ScriptClick(hDlg, 350);
        });
    }
    DRIVERINFO Record() const {
        Locked<DRIVERINFO> Info(hTemp);
        return Info ? *Info : DRIVERINFO{};
    }
    HGLOBAL hTemp = 0;
    std::string ShownBand;
};

// Every bin frequency from 20 Hz to 20 kHz at a constant level.
std::vector<std::string> FlatPoints(double dB) {
    std::vector<std::string> Points;
    for (DWORD b = 0; b < FREQDIVISIONS; ++b) {
        std::string Line;
        AppendFixed(Line, b == 255 ? 20000.0 : GetBinFreq(b), 1);
        Line += ',';
        AppendFixed(Line, dB, 1);
        Points.push_back(Line + ",0");
    }
    return Points;
}

TEST_F(RespImport, AConstantLevelNormalisesToOneAndBecomesTheSelectedResponse) {
    struct Case {
        DWORD dwType;
        int TitleEdit, Load, Unload;
        DWORD Flags;
    } const kCases[] = {{2, 51, 190, 191, 0x12}, {1, 50, 192, 193, 0x21}};
    WriteText(Path("flat90.dat"), RespFileText(FlatPoints(90.0)));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.dwType);
        ASSERT_EQ(FreeDriverInfoHndl(TEMPDRIVER), 0);
        ASSERT_EQ(AllocNewDriverInfoHndl(TEMPDRIVER), 0);
        hTemp = GetDriverInfoHndl(TEMPDRIVER);
        ScriptImport(Path("flat90.dat"), "2000", "3000");
        ASSERT_EQ(LoadRespFile(hHost, hTemp, c.dwType), 0);
        EXPECT_EQ(ShownBand, "2000-3000");
        const DRIVERINFO d = Record();
        EXPECT_EQ(d.dwFlags, c.Flags);
        EXPECT_STREQ(c.dwType == 2 ? d.cXOverImpTitle : d.cDriverImpTitle, "flat90.dat");
        EXPECT_STREQ(c.dwType == 2 ? d.cDriverImpTitle : d.cXOverImpTitle, "None");
        EXPECT_EQ(Text(hHost, c.TitleEdit), "flat90.dat");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hHost, c.Load)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hHost, c.Unload)));
        const HGLOBAL hResp = c.dwType == 2 ? d.hXOverFreqResp : d.hDriverFreqResp;
        for (int b = 0; b < 255; ++b)
            ASSERT_NEAR(std::abs(ResponseAt(hResp, b) - kFloorAngle), 0.0, 1e-9) << b;
        // 20 kHz falls into the top bin, which holds the tail raised to the floor.
        EXPECT_NEAR(std::abs(ResponseAt(hResp, 255) - 0.001 * kFloorAngle), 0.0, 1e-12);
        EXPECT_EQ(std::string(GetCurRespFileInfo().cFileName), Path("flat90.dat"));
        // Load and Unload back as the template has them, for the next case.
        EnableWindow(GetDlgItem(hHost, c.Load), TRUE);
        EnableWindow(GetDlgItem(hHost, c.Unload), FALSE);
        SetDlgItemText(hHost, c.TitleEdit, "None");
    }
    const auto& Shown = ShownModals();
    EXPECT_EQ(Shown[0].kind, "GetOpenFileName");
    EXPECT_EQ(Shown[0].caption, "Import Response File");
    EXPECT_EQ(Shown[0].text, "*.dat|*.txt|*.*");
    EXPECT_EQ(Shown[0].style, 0x1804u);
    EXPECT_EQ(Shown[1].kind, "DialogBox");
    EXPECT_EQ(Shown[1].caption, "ImportRespDlg");
    EXPECT_EQ(Shown[1].text, "Import Response");
}

TEST_F(RespImport, AnOutOfRangeBandKeepsTheDialogOpenAndTheCorrectedBandIsUsed) {
    std::vector<std::string> Points;
    for (int f = 20; f <= 10000; f = f * 11 / 10 + 1)
        Points.push_back(std::to_string(f) + (f < 2500 ? ",80,-30" : ",90,-30"));
    WriteText(Path("step.dat"), RespFileText(Points));
    ScriptFileDialogPath(Path("step.dat"));
    ScriptDialog([](HWND hDlg) {
        ScriptSetText(hDlg, 345, "3000");
        ScriptSetText(hDlg, 346, "2000");
        ScriptMessageBoxAnswer(IDOK);
        ScriptClick(hDlg, 350);
        ASSERT_TRUE(IsWindow(hDlg)) << "502 keeps the dialog open";
        ScriptSetText(hDlg, 346, "4000");
        ScriptClick(hDlg, 350);
    });
    ASSERT_EQ(LoadRespFile(hHost, hTemp, 1), 0);
    const auto& Shown = ShownModals();
    ASSERT_EQ(Shown.size(), 3u);
    EXPECT_EQ(Shown[2].caption, "ERROR!");
    EXPECT_EQ(Shown[2].text.substr(0, 24), "Start Freq. out of range");
    EXPECT_EQ(GetCurRespFileInfo().dwStartFreq, 3000u);
    EXPECT_EQ(GetCurRespFileInfo().dwEndFreq, 4000u);
    const HGLOBAL hResp = Record().hDriverFreqResp;
    EXPECT_NEAR(std::abs(ResponseAt(hResp, Bin(3500))), 1.0, 1e-9);
    EXPECT_NEAR(std::abs(ResponseAt(hResp, Bin(500))), std::pow(10.0, -10 / 20.0), 1e-9);
    EXPECT_NEAR(std::arg(ResponseAt(hResp, Bin(500))), -30.0 / 180 * 3.141592653589793, 1e-9);
}

TEST_F(RespImport, CancellingAtAnyQuestionChangesNothing) {
    WriteText(Path("flat.dat"), RespFileText(FlatPoints(85.0)));
    {
        Locked<DRIVERINFO> Info(hTemp);
        Info->dwFlags = 0x12;
        std::strcpy(Info->cXOverImpTitle, "old.dat");
    }
    filestest::FillResponse(Record().hXOverFreqResp, [](int b) { return COMPLEX(b, -b); });
    const RESPFILEINFO Before = GetCurRespFileInfo();
    auto ExpectUnchanged = [&](const char* What) {
        SCOPED_TRACE(What);
        const DRIVERINFO d = Record();
        EXPECT_EQ(d.dwFlags, 0x12u);
        EXPECT_STREQ(d.cXOverImpTitle, "old.dat");
        EXPECT_EQ(ResponseAt(d.hXOverFreqResp, 77), COMPLEX(77, -77));
        EXPECT_EQ(Text(hHost, 51), "None");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hHost, 190)));
        EXPECT_EQ(GetCurRespFileInfo().dwStartFreq, Before.dwStartFreq);
        EXPECT_EQ(GetCurRespFileInfo().dwEndFreq, Before.dwEndFreq);
        EXPECT_EQ(KernelLockedBlockCount(), 0);
    };

    ScriptMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(LoadRespFile(hHost, hTemp, 2), 0);
    EXPECT_EQ(ShownModals().back().text, szReplaceXOverResp);
    EXPECT_EQ(ShownModals().back().caption, "Import Response");
    EXPECT_EQ(ShownModals().back().style, UINT(MB_OKCANCEL | MB_ICONQUESTION));
    ExpectUnchanged("the replace question");

    ScriptMessageBoxAnswer(IDOK);
    ScriptFileDialogCancel();
    EXPECT_EQ(LoadRespFile(hHost, hTemp, 2), 0);
    ExpectUnchanged("the file dialog");

    ScriptMessageBoxAnswer(IDOK);
    ScriptFileDialogPath(Path("flat.dat"));
    ScriptDialog([](HWND hDlg) {
        ScriptSetText(hDlg, 345, "100");
        ScriptClick(hDlg, 351);
    });
    EXPECT_EQ(LoadRespFile(hHost, hTemp, 2), 0);
    ExpectUnchanged("the Import Response dialog");

    // The driver response is not loaded, so nothing is asked before importing it.
    ScriptFileDialogCancel();
    EXPECT_EQ(LoadRespFile(hHost, hTemp, 1), 0);
    EXPECT_EQ(ShownModals().back().kind, "GetOpenFileName");
}

TEST_F(RespImport, FailuresShowTheirMessageAndLeaveTheDriverAsItWas) {
    WriteText(Path("headers.dat"), RespFileText({}));
    WriteText(Path("flat.dat"), RespFileText(FlatPoints(85.0)));
    ScriptFileDialogPath(Path("headers.dat"));
    EXPECT_EQ(LoadRespFile(hHost, hTemp, 2), ERR_RESPFORMAT);

    struct Case {
        const char* what;
        int failAlloc, failLock;
        ERR result;
    } const kCases[] = {{"working array", 1, 0, ERR_IMPORTALLOC}, {"its lock", 0, 1, ERR_IMPORTLOCK},
                        {"the response array", 0, 2, ERR_RESPLOCK}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ScriptFileDialogPath(Path("flat.dat"));
        // Counted from the dialog's end: the driver record was locked before it.
        ScriptDialog([&](HWND hDlg) {
            ScriptClick(hDlg, 350);
            FailNthGlobalAlloc(c.failAlloc);
            FailNthGlobalLock(c.failLock);
        });
        EXPECT_EQ(LoadRespFile(hHost, hTemp, 2), c.result);
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        const DRIVERINFO d = Record();
        EXPECT_EQ(d.dwFlags, 0x11u);
        EXPECT_STREQ(d.cXOverImpTitle, "None");
        EXPECT_EQ(Text(hHost, 51), "None") << "no title of a file that was not loaded";
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hHost, 190)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hHost, 191)));
        EXPECT_EQ(KernelLockedBlockCount(), 0);
    }

    // 150 dB above the band's level at the top: beyond what a driver file holds, so not loaded
    // (the project it would go into could not be opened again).
    std::vector<std::string> Points = FlatPoints(85.0);
    for (size_t b = 200; b < Points.size(); ++b) {
        std::string Line;
        AppendFixed(Line, b == 255 ? 20000.0 : GetBinFreq(static_cast<DWORD>(b)), 1);
        Points[b] = Line + ",235.0,0";
    }
    WriteText(Path("shout.dat"), RespFileText(Points));
    ScriptImport(Path("shout.dat"), "2000", "3000");
    EXPECT_EQ(LoadRespFile(hHost, hTemp, 2), ERR_RESPTOOLOUD);
    const DRIVERINFO d = Record();
    EXPECT_EQ(d.dwFlags, 0x11u);
    EXPECT_STREQ(d.cXOverImpTitle, "None");
    EXPECT_EQ(KernelLockedBlockCount(), 0);
}

}  // namespace
