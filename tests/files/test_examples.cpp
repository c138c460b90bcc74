// The example files in examples/, made with the program's own writers: a measured woofer
// response, the woofer imported from it as a driver file, a two-way and a three-way project.
// The test makes them again and compares; with QUORVEL_REGENERATE_EXAMPLES=1 it writes them
// into examples/ instead.
#include "engine/engine.h"
#include "files_fixture.h"
#include "model/model.h"

namespace {

using filestest::FileLines;
using filestest::FilesTest;
using filestest::Locked;
using filestest::ReadText;
using filestest::ResponseAt;
using filestest::WriteText;

constexpr double PI = 3.141592653589793;

// A 6.5 inch woofer in a closed box, measured on axis at 1 m with 2.83 V: the box resonance at
// 48 Hz (Q 0.8), the cone's breakup peak near 4.5 kHz and its roll-off above 6 kHz.
std::string WooferMeasurement() {
    std::string Text = "Quorvel example: 6.5 in woofer, closed box, on axis at 1 m, 2.83 V\n";
    Text += "Hz,dB,Degrees\n";
    auto Section = [](std::complex<double> s, double Q) { return s * s + s / Q + 1.0; };
    for (int Step = 0; Step <= 240; ++Step) {
        const double f = 20.0 * std::pow(2.0, Step / 24.0);
        const std::complex<double> j(0.0, 1.0);
        const std::complex<double> sBox = j * f / 48.0, sCone = j * f / 6000.0, sPeak = j * f / 4500.0;
        std::complex<double> H = sBox * sBox / Section(sBox, 0.8);
        H *= 1.0 / Section(sCone, 0.6);
        H *= Section(sPeak, 1.2) / Section(sPeak, 5.0);  // +12 dB at the peak, damped by the roll-off
        const double dB = 87.0 + 20.0 * std::log10(std::abs(H));
        const double Degrees = std::arg(H) / PI * 180.0;
        std::string Line;
        AppendFixed(Line, std::min(f, 20000.0), 1);
        Line += ',';
        AppendFixed(Line, dB, 2);
        Line += ',';
        AppendFixed(Line, Degrees, 1);
        Text += Line + "\n";
    }
    return Text;
}

FILTER Filter(DWORD dwType, DWORD dwCutOffFreq, UINT uOrder, float fQ, DWORD dwFlags = 0) {
    return FILTER{dwType, dwCutOffFreq, uOrder, fQ, dwFlags};
}

class Examples : public FilesTest {
protected:
    // The woofer of the two-way, its driver response imported from the measurement.
    void MakeWoofer(const std::string& DatFile) {
        ASSERT_EQ(AllocNewDriverInfoHndl(TEMPDRIVER), 0);
        const HGLOBAL hTemp = GetDriverInfoHndl(TEMPDRIVER);
        {
            Locked<DRIVERINFO> d(hTemp);
            std::strcpy(d->cName, "Woofer6.5");
            d->posPosition = POSITION{0.11f, 0.12f, 0.0f, 2};
            d->diamDiameter = DIAMETER{0.165f, 0.13f, 2};
            d->fRelEfficiency = 87.0f;
            d->filtXOverLo = Filter(0x21, 2400, 2, 0.7f);
        }
        ScriptFileDialogPath(DatFile);
        ScriptDialog([](HWND hDlg) {
            ScriptSetText(hDlg, 345, "200");
            ScriptSetText(hDlg, 346, "2000");
            ScriptClick(hDlg, 350);
        });
        ASSERT_EQ(LoadRespFile(hHost, hTemp, 1), 0);
        Locked<DRIVERINFO> d(hTemp);
        ASSERT_EQ(CalcRespOfFilters(d->filtXOverLo, d->filtXOverHi, d->hXOverFreqResp), 0);
        ASSERT_EQ(Convolve(d->hDriverFreqResp, d->hXOverFreqResp, d->hTotalFreqResp), 0);
    }

    unsigned AddComputedDriver(const char* Name, POSITION Pos, DIAMETER Diam, float Efficiency,
                               FILTER XOverLo, FILTER XOverHi, FILTER DriverLo, FILTER DriverHi) {
        const unsigned Driver = AddDriver([&](DRIVERINFO& d) {
            std::strcpy(d.cName, Name);
            d.posPosition = Pos;
            d.diamDiameter = Diam;
            d.fRelEfficiency = Efficiency;
            d.filtXOverLo = XOverLo;
            d.filtXOverHi = XOverHi;
            d.filtDriverLo = DriverLo;
            d.filtDriverHi = DriverHi;
            EXPECT_EQ(CalcRespOfFilters(XOverLo, XOverHi, d.hXOverFreqResp), 0);
            EXPECT_EQ(CalcRespOfFilters(DriverLo, DriverHi, d.hDriverFreqResp), 0);
            EXPECT_EQ(Convolve(d.hDriverFreqResp, d.hXOverFreqResp, d.hTotalFreqResp), 0);
        });
        SetDriverCheckBoxStatus(Driver, 1);
        return Driver;
    }

    // Positions are metres from the baffle's left edge (x) and bottom edge (y).
    static void SetMic(unsigned n, const char* Name, float Horz, float Distance, float RelX,
                       float RelY) {
        MICINFO Mic = GetMicInfo(n);
        std::strcpy(Mic.cName, Name);
        Mic.fHorzAngle = Horz;
        Mic.fDistance = Distance;
        Mic.fRelativeX = RelX;
        Mic.fRelativeY = RelY;
        ASSERT_EQ(SetMicInfo(n, Mic), 0);
    }

    // The polar and directivity sweeps turn about the design axis.
    static void SetAxisOfSweeps(float X, float Y) {
        POLARINFO Polar = GetPolarInfo();
        Polar.fOnAxisX = X;
        Polar.fOnAxisY = Y;
        ASSERT_EQ(SetPolarInfo(Polar), 0);
        DIRINFO Dir = GetDirInfo();
        Dir.fOnAxisX = X;
        Dir.fOnAxisY = Y;
        ASSERT_EQ(SetDirInfo(Dir), 0);
    }

    // Writes every example into Where.
    void MakeExamples(const std::string& Where) {
        WriteText(Where + "/woofer-6in.dat", WooferMeasurement());
        MakeWoofer(Where + "/woofer-6in.dat");

        // Two-way bookshelf: the measured woofer and a 1 inch dome, 2nd-order crossover at
        // 2.4 kHz with the tweeter's polarity inverted.
        SetBaffleWidth(0.22f);
        SetBaffleHeight(0.36f);
        AddDriver();
        ASSERT_EQ(CopyTempDriverInfoToDriver(1), 0);
        SetDriverCheckBoxStatus(1, 1);
        ScriptFileDialogPath(Where + "/woofer-6in.drv");
        ASSERT_EQ(ExportDriverToFile(hHost, GetDriverInfoHndl(1)), 0);
        AddComputedDriver("Tweeter1in", POSITION{0.11f, 0.29f, 0.0f, 2}, DIAMETER{0.1f, 0.026f, 2},
                          90.0f, Filter(0x21, 50000, 2, 0.7f, 1), Filter(0x11, 2400, 2, 0.7f),
                          Filter(0x21, 50000, 2, 0.7f), Filter(0x12, 900, 2, 0.8f));
        SetMic(1, "OnAxis", 0.0f, 2.0f, 0.11f, 0.22f);
        SetMic(2, "Off30deg", 30.0f, 2.0f, 0.11f, 0.22f);
        SetMic(3, "Near", 0.0f, 0.5f, 0.11f, 0.22f);
        SetAxisOfSweeps(0.11f, 0.22f);
        ScriptFileDialogPath(Where + "/two-way.prj");
        ASSERT_EQ(SaveProject(hHost, 0), 0);

        // Three-way floor-stander: 8 inch woofer, 5 inch midrange, 1 inch dome; crossovers at
        // 350 Hz and 3 kHz, the midrange inverted.
        ResetModel();
        SetBaffleWidth(0.26f);
        SetBaffleHeight(1.0f);
        AddComputedDriver("Woofer8in", POSITION{0.13f, 0.35f, 0.0f, 2}, DIAMETER{0.21f, 0.165f, 2},
                          89.0f, Filter(0x21, 350, 4, 0.7f), Filter(0x11, 1, 2, 0.7f),
                          Filter(0x21, 2500, 2, 0.7f), Filter(0x12, 32, 2, 0.7f));
        AddComputedDriver("Mid5in", POSITION{0.13f, 0.68f, 0.0f, 2}, DIAMETER{0.13f, 0.1f, 2}, 88.0f,
                          Filter(0x21, 3000, 2, 0.7f, 1), Filter(0x11, 350, 2, 0.7f),
                          Filter(0x22, 7000, 2, 1.1f), Filter(0x12, 80, 2, 0.6f));
        AddComputedDriver("Tweeter1in", POSITION{0.13f, 0.84f, 0.0f, 2}, DIAMETER{0.1f, 0.026f, 2},
                          90.5f, Filter(0x21, 50000, 2, 0.7f), Filter(0x11, 3000, 2, 0.7f),
                          Filter(0x21, 50000, 2, 0.7f), Filter(0x12, 900, 2, 0.8f));
        SetMic(1, "Seated", 0.0f, 3.0f, 0.13f, 0.78f);
        SetMic(2, "Off30deg", 30.0f, 3.0f, 0.13f, 0.78f);
        SetMic(3, "Standing", 0.0f, 3.0f, 0.13f, 1.0f);
        SetAxisOfSweeps(0.13f, 0.78f);
        SetCurMicNum(1);
        POLARINFO Polar = GetPolarInfo();
        Polar.dwStartFreq = 250;
        Polar.dwBandwidth = 4000;
        Polar.uNumCurves = 4;
        Polar.dwCurveBandwidth = 2;
        ASSERT_EQ(SetPolarInfo(Polar), 0);
        DIRINFO Dir = GetDirInfo();
        Dir.dwResolution = 2;
        SetDirInfo(Dir);
        ScriptFileDialogPath(Where + "/three-way.prj");
        ASSERT_EQ(SaveProject(hHost, 0), 0);
    }
};

const char* const kExamples[] = {"woofer-6in.dat", "woofer-6in.drv", "two-way.prj",
                                 "three-way.prj"};

TEST_F(Examples, AreMadeByTheProgramsOwnWriters) {
    const std::string Shipped = std::string(QUORVEL_SOURCE_DIR) + "/examples";
    const bool Regenerate = std::getenv("QUORVEL_REGENERATE_EXAMPLES") != nullptr;
    MakeExamples(Regenerate ? Shipped : Dir);
    if (Regenerate) GTEST_SKIP() << "examples written to " << Shipped;
    for (const char* Name : kExamples) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(ReadText(Path(Name)), ReadText(Shipped + "/" + Name))
            << "run the test with QUORVEL_REGENERATE_EXAMPLES=1 to make them again";
    }
}

TEST_F(Examples, OpenAsTheyShip) {
    const std::string Shipped = std::string(QUORVEL_SOURCE_DIR) + "/examples";
    ScriptFileDialogPath(Shipped + "/two-way.prj");
    ASSERT_EQ(OpenProject(hHost), 0);
    ASSERT_EQ(GetCurDriverCount(), 2u);
    {
        Locked<DRIVERINFO> Woofer(GetDriverInfoHndl(1));
        EXPECT_EQ(Woofer->dwFlags, 0x21u);
        EXPECT_STREQ(Woofer->cDriverImpTitle, "woofer-6in.dat");
        // Normalised over its pass band; the breakup peak stands well above it.
        EXPECT_NEAR(std::abs(ResponseAt(Woofer->hDriverFreqResp, GetNearestFreqBinToFreq(1000))),
                    1.0, 0.15);
        EXPECT_GT(std::abs(ResponseAt(Woofer->hDriverFreqResp, GetNearestFreqBinToFreq(4500))),
                  2.0);
    }
    ResetModel();
    ScriptFileDialogPath(Shipped + "/three-way.prj");
    ASSERT_EQ(OpenProject(hHost), 0);
    EXPECT_EQ(GetCurDriverCount(), 3u);
    EXPECT_EQ(GetBaffleHeight(), 1.0f);
    EXPECT_EQ(GetPolarInfo().uNumCurves, 4u);
    const unsigned Driver = AddDriver();
    ScriptFileDialogPath(Shipped + "/woofer-6in.drv");
    EXPECT_EQ(ImportDriverFromFile(hHost, GetDriverInfoHndl(Driver)), 0);
}

}  // namespace
