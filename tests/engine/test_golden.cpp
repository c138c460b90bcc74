// Golden values: every number the three calculations and the piston produce for a few
// projects, compared with the values recorded in tests/data/engine/, with the engine's vector
// paths of every width and with its plain code, on one thread, two and all. Every one of those
// runs must give the same bits as the others; against the recording, a value may move by no
// more than the tolerance of its kind (below), which is how a rework for speed proves it kept
// the numbers.
//
// The values were recorded from the engine as it was before its loops were reworked for
// speed, built for plain x86-64 with glibc's libm. Since then the piston's sin and cos, and
// the polar curves' logarithms, come from the engine's own vector kernels, which lie within an
// ulp or two of the libm's instead of on its last bit; so a level moves by some 1e-14 dB at
// most where nothing cancels, a little more in a deep null, and a float result by a unit in
// its last place now and then. The tolerances allow 0.0005 dB, 0.01 degree and 0.01 % of Q,
// far below what a graph or a printed number shows, and far above those movements: a real
// fault in the model moves values by more. The build pins -ffp-contract=off, so an FMA-capable
// -march gives the same numbers. After a deliberate change of the numbers, run the tests once
// with QUORVEL_RECORD_GOLDEN=1 to write the files anew, and say in the change why they moved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/thread_pool.h"
#include "model/model.h"
#include "tests/model/model_fixture.h"

namespace {

using modeltest::Locked;

// ---- Rows of bit patterns: 8 hex digits for a float, 16 for a double ----------------------------

struct ROW {
    std::string Name;
    std::vector<std::string> Values;
};

std::string Bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    char Text[16];
    std::snprintf(Text, sizeof Text, "%08x", static_cast<unsigned>(u));
    return Text;
}

std::string Bits(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    char Text[24];
    std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(u));
    return Text;
}

// The value behind a bit pattern, for the failure message.
double Value(const std::string& Hex) {
    const unsigned long long u = std::strtoull(Hex.c_str(), nullptr, 16);
    if (Hex.size() == 8) {
        const uint32_t u32 = static_cast<uint32_t>(u);
        float f;
        std::memcpy(&f, &u32, sizeof f);
        return f;
    }
    const uint64_t u64 = u;
    double d;
    std::memcpy(&d, &u64, sizeof d);
    return d;
}

std::string GoldenPath(const std::string& File) {
    return std::string(QUORVEL_TEST_DATA) + "/engine/" + File;
}

bool Recording() {
    const char* Env = std::getenv("QUORVEL_RECORD_GOLDEN");
    return Env != nullptr && *Env != '\0' && std::strcmp(Env, "0") != 0;
}

void WriteGolden(const std::string& File, const std::vector<ROW>& Rows) {
    std::ofstream Out(GoldenPath(File));
    ASSERT_TRUE(Out) << "cannot write " << GoldenPath(File);
    Out << "# Golden engine values: one row per line, name then IEEE bit patterns in hex.\n";
    Out << "# Written by tests/engine/test_golden.cpp with QUORVEL_RECORD_GOLDEN=1.\n";
    for (const ROW& Row : Rows) {
        Out << Row.Name;
        for (const std::string& v : Row.Values) Out << ' ' << v;
        Out << '\n';
    }
}

std::map<std::string, std::vector<std::string>> ReadGolden(const std::string& File) {
    std::map<std::string, std::vector<std::string>> Rows;
    std::ifstream In(GoldenPath(File));
    std::string Line;
    while (std::getline(In, Line)) {
        if (Line.empty() || Line[0] == '#') continue;
        std::istringstream Fields(Line);
        std::string Name, v;
        Fields >> Name;
        while (Fields >> v) Rows[Name].push_back(v);
    }
    return Rows;
}

// How far a value of a row may lie from the recorded one. The head of a graph keeps its type,
// its number of sets and its curves' frequencies exactly; its range moves with its values.
enum class KIND { LEVEL, PHASE, Q, PRESSURE };

struct TOLERANCE {
    KIND Kind;
    double Allowed;
    double Worst = 0.0;  // the largest movement seen, in the kind's unit (Q: relative)
};

// Whether value i of row Name may move, and by how much it did (NaN: not at all allowed).
double Movement(TOLERANCE& Tol, const std::vector<std::string>& Got,
                const std::vector<std::string>& Want, size_t i, bool Head) {
    if (Head && (i < 2 || i >= 4)) return Got[i] == Want[i] ? 0.0 : NAN;
    const double g = Value(Got[i]), w = Value(Want[i]);
    if (std::isnan(g) || std::isnan(w)) return std::isnan(g) && std::isnan(w) ? 0.0 : NAN;
    switch (Tol.Kind) {
        case KIND::LEVEL: return std::fabs(g - w);
        case KIND::PHASE: {
            // -180 and 180 are the same phase.
            const double d = std::fabs(g - w);
            return std::min(d, std::fabs(d - 360.0));
        }
        case KIND::Q: return w == 0.0 ? std::fabs(g) : std::fabs(g - w) / std::fabs(w);
        case KIND::PRESSURE: {
            // Real and imaginary parts in pairs: each part against the pressure's magnitude.
            const size_t Re = i & ~static_cast<size_t>(1);
            const double Size = std::hypot(Value(Want[Re]), Value(Want[Re + 1]));
            return Size == 0.0 ? std::fabs(g - w) : std::fabs(g - w) / Size;
        }
    }
    return NAN;
}

// Compares every row with the recorded one and reports the first values that moved too far.
void ExpectGolden(const std::string& File, const std::vector<ROW>& Rows,
                  const std::function<TOLERANCE(const std::string&)>& ToleranceOf) {
    if (Recording()) {
        WriteGolden(File, Rows);
        std::printf("recorded %zu rows into %s\n", Rows.size(), GoldenPath(File).c_str());
        return;
    }
    const auto Golden = ReadGolden(File);
    ASSERT_FALSE(Golden.empty()) << "no golden values in " << GoldenPath(File);
    EXPECT_EQ(Golden.size(), Rows.size()) << "rows in " << File;
    std::map<int, double> Worst;
    for (const ROW& Row : Rows) {
        const auto It = Golden.find(Row.Name);
        if (It == Golden.end()) {
            ADD_FAILURE() << Row.Name << " is not recorded in " << File;
            continue;
        }
        const std::vector<std::string>& Want = It->second;
        ASSERT_EQ(Row.Values.size(), Want.size()) << Row.Name;
        TOLERANCE Tol = ToleranceOf(Row.Name);
        const bool Head = Row.Name.size() > 5 && Row.Name.compare(Row.Name.size() - 5, 5, "/head") == 0;
        int Moved = 0;
        for (size_t i = 0; i < Want.size(); ++i) {
            const double m = Movement(Tol, Row.Values, Want, i, Head);
            if (m <= Tol.Allowed) {
                Tol.Worst = std::max(Tol.Worst, m);
                continue;
            }
            if (++Moved <= 5) {
                char Text[160];
                std::snprintf(Text, sizeof Text, "%s[%zu]: %.17g, recorded %.17g", Row.Name.c_str(),
                              i, Value(Row.Values[i]), Value(Want[i]));
                ADD_FAILURE() << Text;
            }
        }
        if (Moved > 5) ADD_FAILURE() << Row.Name << ": " << Moved << " values moved in all";
        double& w = Worst[static_cast<int>(Tol.Kind)];
        w = std::max(w, Tol.Worst);
    }
    static const char* const Units[] = {"dB", "degree", "of Q (relative)", "of |p| (relative)"};
    for (const auto& [Kind, w] : Worst)
        std::printf("%s: largest movement %.3g %s\n", File.c_str(), w, Units[Kind]);
}

// Levels in dB: 0.0005 dB; phases: 0.01 degree; Q: 0.01 % of it.
TOLERANCE GraphTolerance(const std::string& Row) {
    if (Row.find(".phase/") != std::string::npos) return {KIND::PHASE, 0.01};
    return {KIND::LEVEL, 0.0005};
}
TOLERANCE QTolerance(const std::string&) { return {KIND::Q, 0.0001}; }
// The piston alone: each part within 1e-12 of the pressure, thousands of times what moves.
TOLERANCE PressureTolerance(const std::string&) { return {KIND::PRESSURE, 1e-12}; }

// The engine's vector paths of every width and its plain code must give the same bits, and so
// must every number of threads: one, two and all of the machine's; and those bits must lie
// within the tolerance of the recorded numbers.
void ExpectGoldenOnBothPaths(const std::string& File,
                             const std::function<void(std::vector<ROW>*)>& Compute,
                             const std::function<TOLERANCE(const std::string&)>& ToleranceOf) {
    const struct {
        UINT Lanes;
        UINT Threads;
    } Runs[] = {{8, 0}, {4, 0}, {1, 0}, {8, 1}, {8, 2}, {1, 2}};
    std::vector<ROW> First;
    for (const auto& Run : Runs) {
        SetEngineVectorLanes(Run.Lanes);
        SetEngineThreadCount(Run.Threads);
        SCOPED_TRACE(std::to_string(GetEngineVectorLanes()) + " lanes, " +
                     (Run.Threads == 0 ? std::string("all") : std::to_string(Run.Threads)) +
                     " threads");
        std::vector<ROW> Rows;
        Compute(&Rows);
        if (First.empty()) {
            First = Rows;
            ExpectGolden(File, Rows, ToleranceOf);
            // Recording once is enough.
            if (Recording()) break;
            continue;
        }
        ASSERT_EQ(Rows.size(), First.size());
        for (size_t r = 0; r < Rows.size(); ++r)
            EXPECT_EQ(Rows[r].Values, First[r].Values) << Rows[r].Name << ": not the same bits";
    }
    SetEngineVectorUnits(true);
    SetEngineThreadCount(0);
}

// ---- Projects -----------------------------------------------------------------------------------

struct DRIVERSETUP {
    POSITION posPosition;
    float fEffective;
    float fRelEfficiency;
    FILTER filtXOverLo, filtXOverHi, filtDriverLo, filtDriverHi;
};

// Woofer, midrange and tweeter on a 1 m x 0.5 m baffle, crossed at 400 Hz and 3 kHz; the
// midrange is wired inverted.
const DRIVERSETUP ThreeWay[] = {
    {{0.0f, -0.25f, 0.0f, 2}, 0.17f, 88.0f,
     {0x21, 400, 4, 0.7f, 0}, {0x14, 1, 2, 0.7f, 0},
     {0x21, 4000, 2, 0.7f, 0}, {0x11, 38, 2, 0.7f, 0}},
    {{0.02f, 0.05f, 0.0f, 2}, 0.09f, 90.0f,
     {0x21, 3000, 4, 0.7f, 1}, {0x11, 400, 4, 0.7f, 0},
     {0x21, 9000, 2, 0.7f, 0}, {0x12, 150, 2, 0.9f, 0}},
    {{0.0f, 0.25f, 0.0f, 2}, 0.025f, 91.0f,
     {0x24, 1, 2, 0.7f, 0}, {0x11, 3000, 4, 0.7f, 0},
     {0x21, 25000, 2, 0.7f, 0}, {0x12, 1200, 2, 1.1f, 0}},
};

// Eight drivers at mixed positions, some in front of or behind the baffle plane, with every
// filter kind and order and two inverted.
const DRIVERSETUP EightDrivers[] = {
    {{-0.1f, -0.3f, 0.0f, 2}, 0.22f, 88.0f,
     {0x21, 300, 4, 0.7f, 0}, {0x11, 20, 2, 0.7f, 0},
     {0x21, 3000, 2, 0.7f, 0}, {0x12, 35, 2, 0.9f, 0}},
    {{0.1f, -0.3f, 0.0f, 2}, 0.22f, 88.0f,
     {0x22, 300, 2, 0.6f, 0}, {0x11, 20, 2, 0.7f, 0},
     {0x21, 3000, 2, 0.7f, 0}, {0x12, 35, 2, 0.9f, 0}},
    {{0.0f, 0.0f, 0.005f, 2}, 0.1f, 90.0f,
     {0x21, 2500, 3, 0.7f, 1}, {0x11, 300, 3, 0.7f, 0},
     {0x21, 12000, 1, 0.7f, 0}, {0x11, 90, 1, 0.7f, 0}},
    {{0.12f, 0.05f, -0.01f, 2}, 0.08f, 89.5f,
     {0x22, 2500, 4, 0.8f, 0}, {0x12, 300, 4, 0.55f, 0},
     {0x22, 15000, 3, 1.3f, 0}, {0x12, 120, 3, 0.5f, 0}},
    {{0.0f, 0.25f, 0.02f, 2}, 0.025f, 91.0f,
     {0x24, 1, 2, 0.7f, 0}, {0x11, 2500, 2, 0.7f, 0},
     {0x21, 25000, 1, 0.7f, 0}, {0x12, 1200, 2, 1.1f, 0}},
    {{-0.15f, 0.3f, 0.0f, 2}, 0.028f, 92.0f,
     {0x24, 1, 2, 0.7f, 1}, {0x11, 2500, 4, 0.7f, 0},
     {0x21, 30000, 2, 0.7f, 0}, {0x12, 1000, 2, 0.8f, 0}},
    {{0.2f, 0.4f, 0.0f, 2}, 0.012f, 94.0f,
     {0x21, 50000, 2, 0.7f, 0}, {0x12, 8000, 3, 0.7f, 0},
     {0x21, 40000, 1, 0.7f, 0}, {0x14, 1, 1, 0.7f, 0}},
    {{0.23f, -0.45f, -0.05f, 2}, 0.3f, 86.0f,
     {0x21, 120, 1, 0.7f, 0}, {0x11, 15, 4, 0.7f, 0},
     {0x21, 2000, 2, 0.7f, 0}, {0x11, 25, 2, 0.7f, 0}},
};

// The calculations run with the null host: progress texts are the calculation tests' concern.
class Golden : public modeltest::ModelTest {
public:
    static void AddDriver(const DRIVERSETUP& Setup) {
        ASSERT_EQ(IncCurDriverCount(), 0);
        const UINT Driver = GetCurDriverCount();
        ASSERT_EQ(AllocNewDriverInfoHndl(Driver), 0);
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
        ASSERT_TRUE(Info);
        Info->posPosition = Setup.posPosition;
        Info->diamDiameter.fEffective = Setup.fEffective;
        Info->fRelEfficiency = Setup.fRelEfficiency;
        Info->filtXOverLo = Setup.filtXOverLo;
        Info->filtXOverHi = Setup.filtXOverHi;
        Info->filtDriverLo = Setup.filtDriverLo;
        Info->filtDriverHi = Setup.filtDriverHi;
        ASSERT_EQ(CalcRespOfFilters(Info->filtXOverLo, Info->filtXOverHi, Info->hXOverFreqResp), 0);
        ASSERT_EQ(CalcRespOfFilters(Info->filtDriverLo, Info->filtDriverHi, Info->hDriverFreqResp),
                  0);
        ASSERT_EQ(Convolve(Info->hDriverFreqResp, Info->hXOverFreqResp, Info->hTotalFreqResp), 0);
        SetDriverCheckBoxStatus(Driver, 1);
    }

    // The project of Name: its drivers only; the settings are set by each case.
    static void LoadProject(const std::string& Name) {
        ResetModel();
        if (Name == "threeway") {
            for (const DRIVERSETUP& d : ThreeWay) AddDriver(d);
        } else if (Name == "eight") {
            for (const DRIVERSETUP& d : EightDrivers) AddDriver(d);
        } else if (Name == "cancel") {
            // A default driver and its twin with the crossover inverted: every sum hits a floor.
            DRIVERSETUP Twin{{0.0f, 0.0f, 0.0f, 2}, 0.2f, 80.0f,
                             {0x21, 50000, 2, 0.7f, 0}, {0x11, 1, 2, 0.7f, 0},
                             {0x21, 50000, 2, 0.7f, 0}, {0x11, 1, 2, 0.7f, 0}};
            AddDriver(Twin);
            Twin.filtXOverLo.dwFlags = 1;
            AddDriver(Twin);
        } else {
            FAIL() << "no project " << Name;
        }
    }

    // The current graph as rows: its head (type, sets, range, curve frequencies), then each
    // data set.
    static void AppendCurrentGraph(const std::string& Name, std::vector<ROW>* Rows) {
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(0));
        ASSERT_TRUE(Graph);
        ROW Head{Name + "/head", {}};
        Head.Values.push_back(Bits(static_cast<float>(Graph->dwType)));
        Head.Values.push_back(Bits(static_cast<float>(Graph->uNumDataSets)));
        Head.Values.push_back(Bits(Graph->fMin));
        Head.Values.push_back(Bits(Graph->fMax));
        for (UINT n = 0; n < Graph->uNumDataSets; ++n) {
            Head.Values.push_back(Bits(Graph->fCurveInfo[n][0]));
            Head.Values.push_back(Bits(Graph->fCurveInfo[n][1]));
        }
        Rows->push_back(Head);
        for (UINT n = 0; n < Graph->uNumDataSets; ++n) {
            Locked<float> Data(Graph->hDataSet[n]);
            ASSERT_TRUE(Data);
            ROW Set{Name + "/set" + std::to_string(n), {}};
            const size_t Count = GlobalSize(Graph->hDataSet[n]) / sizeof(float);
            for (size_t i = 0; i < Count; ++i) Set.Values.push_back(Bits(Data.get()[i]));
            Rows->push_back(Set);
        }
    }

    static void SetMic(const std::function<void(MICINFO&)>& Edit, UINT MicNum = 1) {
        MICINFO Mic = GetMicInfo(MicNum);
        Edit(Mic);
        ASSERT_EQ(SetMicInfo(MicNum, Mic), 0);
    }
};

struct CASE {
    const char* Name;
    const char* Project;
    std::function<void()> Settings;
    std::function<ERR()> Calc;
};

void RunCases(const std::vector<CASE>& Cases, std::vector<ROW>* Rows) {
    for (const CASE& c : Cases) {
        SCOPED_TRACE(c.Name);
        Golden::LoadProject(c.Project);
        c.Settings();
        ASSERT_EQ(c.Calc(), 0);
        Golden::AppendCurrentGraph(c.Name, Rows);
    }
}

ERR Amplitude() { return CalcFreqResp(1); }
ERR Phase() { return CalcFreqResp(2); }

// ---- The calculations ---------------------------------------------------------------------------

TEST_F(Golden, FrequencyResponses) {
    // Spatial averaging over the whole half circle, 37 angles, as the benchmark runs it.
    const auto WideAverage = [] {
        SetMic([](MICINFO& m) {
            m.bSpatialAvg = 1;
            m.iStartDeg = -90;
            m.iEndDeg = 90;
            m.dwDirection = 1;
            m.fDistance = 2.0f;
            m.fRelativeY = 0.05f;
            m.fPhaseCorrection = 0.03f;
        });
    };
    const auto OffAxisPreset = [] {
        SetMic([](MICINFO& m) {
            m.fHorzAngle = 15.0f;
            m.fVertAngle = -10.0f;
            m.fDistance = 1.5f;
            m.fRelativeX = 0.1f;
            m.fRelativeY = 0.2f;
            m.fPhaseCorrection = -0.02f;
        }, 2);
        SetCurMicNum(2);
    };
    // A vertical sweep whose span is no multiple of 5: 16 angles, the last beyond the end.
    const auto VerticalAverage = [] {
        SetMic([](MICINFO& m) {
            m.bSpatialAvg = 1;
            m.iStartDeg = -30;
            m.iEndDeg = 42;
            m.dwDirection = 2;
            m.fHorzAngle = 5.0f;
            m.fDistance = 3.0f;
        });
    };
    const auto Defaults = [] {};
    const std::vector<CASE> Cases = {
        {"threeway.avg37.amp", "threeway", WideAverage, Amplitude},
        {"threeway.avg37.phase", "threeway", WideAverage, Phase},
        {"eight.preset2.amp", "eight", OffAxisPreset, Amplitude},
        {"eight.preset2.phase", "eight", OffAxisPreset, Phase},
        {"eight.vavg16.amp", "eight", VerticalAverage, Amplitude},
        {"eight.avg37.amp", "eight", WideAverage, Amplitude},
        {"cancel.amp", "cancel", Defaults, Amplitude},
        {"cancel.phase", "cancel", Defaults, Phase},
    };
    ExpectGoldenOnBothPaths("golden_freqresp.txt",
                            [&](std::vector<ROW>* Rows) { RunCases(Cases, Rows); },
                            GraphTolerance);
}

TEST_F(Golden, PolarCurves) {
    const auto Polar = [](const std::function<void(POLARINFO&)>& Edit) {
        return [Edit] {
            POLARINFO p = GetPolarInfo();
            Edit(p);
            ASSERT_EQ(SetPolarInfo(p), 0);
        };
    };
    const std::vector<CASE> Cases = {
        // The default entered frequencies, 40 Hz to 5120 Hz.
        {"eight.entered8", "eight", Polar([](POLARINFO& p) {
             p.dwCalcMethod = 1;
             p.uNumCurves = 8;
             p.fDistance = 2.0f;
         }), CalcCurPolarData},
        // One averaged curve over the whole band: 118 steps.
        {"eight.wholeband", "eight", Polar([](POLARINFO& p) {
             p.dwStartFreq = 20;
             p.dwBandwidth = 19980;
             p.dwDirection = 2;
             p.fDistance = 3.0f;
             p.fOnAxisX = 0.05f;
             p.fOnAxisY = 0.1f;
         }), CalcCurPolarData},
        // Eight averaged curves centred on a preset's reference point.
        {"eight.averaged8.preset", "eight", Polar([](POLARINFO& p) {
             SetMic([](MICINFO& m) { m.fRelativeX = 0.1f; m.fRelativeY = 0.2f; }, 2);
             p.uNumCurves = 8;
             p.dwStartFreq = 200;
             p.dwBandwidth = 15000;
             p.fDistance = 2.0f;
             p.bUseMicPreset = 1;
             p.uMicPreset = 2;
         }), CalcCurPolarData},
        // Less than a bin per curve near 20 kHz: the positions run past the grid.
        {"eight.narrowtop", "eight", Polar([](POLARINFO& p) {
             p.uNumCurves = 8;
             p.dwStartFreq = 19990;
             p.dwBandwidth = 10;
         }), CalcCurPolarData},
        {"eight.method3.vertical", "eight", Polar([](POLARINFO& p) {
             p.dwCalcMethod = 3;
             p.uNumCurves = 3;
             p.dwDirection = 2;
             p.fDistance = 1.0f;
         }), CalcCurPolarData},
        {"threeway.default", "threeway", [] {}, CalcCurPolarData},
        {"cancel.default", "cancel", [] {}, CalcCurPolarData},
    };
    ExpectGoldenOnBothPaths("golden_polar.txt",
                            [&](std::vector<ROW>* Rows) { RunCases(Cases, Rows); },
                            GraphTolerance);
}

TEST_F(Golden, Directivity) {
    const auto Dir = [](DWORD Plane, DWORD Resolution, bool FromPreset) {
        return [=] {
            SetMic([](MICINFO& m) { m.fRelativeX = -0.05f; m.fRelativeY = 0.15f; }, 3);
            DIRINFO d = GetDirInfo();
            d.dwType = Plane;
            d.dwResolution = Resolution;
            d.fDistance = 2.0f;
            d.fOnAxisY = 0.1f;
            d.bUseMicPreset = FromPreset ? 1 : 0;
            d.uMicPreset = 3;
            ASSERT_EQ(SetDirInfo(d), 0);
        };
    };
    const std::vector<CASE> Cases = {
        {"eight.high.horizontal", "eight", Dir(1, 2, false), CalcDirectivity},
        {"eight.high.vertical", "eight", Dir(2, 2, false), CalcDirectivity},
        {"eight.low.horizontal", "eight", Dir(1, 1, false), CalcDirectivity},
        {"eight.low.vertical.preset", "eight", Dir(2, 1, true), CalcDirectivity},
        {"threeway.high.horizontal", "threeway", Dir(1, 2, true), CalcDirectivity},
        {"cancel.high", "cancel", Dir(1, 2, false), CalcDirectivity},
    };
    ExpectGoldenOnBothPaths("golden_directivity.txt",
                            [&](std::vector<ROW>* Rows) { RunCases(Cases, Rows); },
                            QTolerance);
}

// ---- The piston alone, over the whole-hertz grid and beyond -------------------------------------

TEST(GoldenPiston, PressureOverTheGrid) {
    struct { float r, Theta, a, Efficiency, PhaseTimeCorrection; } Configs[] = {
        {1.0f, 0.0f, 0.1f, 80.0f, 0.0f},        // on the axis: x floored
        {2.5f, 37.5f, 0.17f, 88.0f, 0.0f},      // through the main lobe into the side lobes
        {0.0f, 12.0f, 0.05f, 90.0f, 0.0f},      // r floored
        {1.3f, 89.9f, 0.2f, 85.0f, 1.25f},      // along the baffle, phase referenced
        {0.7f, -63.0f, 0.3f, 92.0f, -0.1f},     // behind the driver's plane
        {100.0f, 5.0f, 0.5f, 70.0f, 99.0f},     // far away: large phase angles
        {3.0f, -0.0001f, 0.0f, -3.0f, 0.0f},    // no piston at all
    };
    std::vector<DWORD> Freqs;
    for (DWORD Bin = 0; Bin < FREQDIVISIONS; ++Bin)
        Freqs.push_back(static_cast<DWORD>(GetBinFreq(Bin)));
    for (DWORD f : {0u, 1u, 7u, 25000u, 100000u}) Freqs.push_back(f);

    // One frequency at a time through CalcSoundPressure, as recorded, and all of them at once
    // through the calculations' loop, which must give the same bits.
    std::vector<float> WaveNumbers;
    for (DWORD f : Freqs) WaveNumbers.push_back(CalcWaveNumber(f));
    ExpectGoldenOnBothPaths("golden_piston.txt", [&](std::vector<ROW>* Rows) {
        for (size_t c = 0; c < std::size(Configs); ++c) {
            const auto& k = Configs[c];
            ROW Row{"piston" + std::to_string(c), {}};
            const PISTONPATH Path =
                CalcPistonPath(k.r, k.Theta, k.a, k.Efficiency, k.PhaseTimeCorrection);
            std::vector<COMPLEX> Together(Freqs.size());
            CalcPistonPressures(&Path, WaveNumbers.data(), static_cast<DWORD>(Freqs.size()),
                                Together.data());
            for (size_t i = 0; i < Freqs.size(); ++i) {
                const COMPLEX p = CalcSoundPressure(Freqs[i], k.r, k.Theta, k.a, k.Efficiency,
                                                    k.PhaseTimeCorrection);
                Row.Values.push_back(Bits(p.real()));
                Row.Values.push_back(Bits(p.imag()));
                EXPECT_EQ(Bits(Together[i].real()), Bits(p.real())) << Row.Name << ", " << Freqs[i];
                EXPECT_EQ(Bits(Together[i].imag()), Bits(p.imag())) << Row.Name << ", " << Freqs[i];
            }
            Rows->push_back(Row);
        }
    }, PressureTolerance);
}

}  // namespace
