// Benchmarks of the three calculations on a three-way project: the frequency response with
// spatial averaging, eight averaged polar curves and the high-resolution directivity. Runs
// without a display: the layer is started offscreen with a hidden host window holding the
// calculation status box and the driver check boxes, as the driver pane holds them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/baffle.h"
#include "platform/platform.h"
#include "platform/windows.h"

namespace {

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

struct DRIVERSETUP {
    const char* cName;
    POSITION posPosition;
    float fEffective;
    float fRelEfficiency;
    FILTER filtXOverLo, filtXOverHi, filtDriverLo, filtDriverHi;
};

// Woofer, midrange and tweeter on a 1 m x 0.5 m baffle, crossed at 400 Hz and 3 kHz.
const DRIVERSETUP ThreeWay[] = {
    {"woofer", {0.0f, -0.25f, 0.0f, 2}, 0.17f, 88.0f,
     {0x21, 400, 4, 0.7f, 0}, {0x14, 1, 2, 0.7f, 0},
     {0x21, 4000, 2, 0.7f, 0}, {0x11, 38, 2, 0.7f, 0}},
    {"mid", {0.02f, 0.05f, 0.0f, 2}, 0.09f, 90.0f,
     {0x21, 3000, 4, 0.7f, 1}, {0x11, 400, 4, 0.7f, 0},
     {0x21, 9000, 2, 0.7f, 0}, {0x12, 150, 2, 0.9f, 0}},
    {"tweeter", {0.0f, 0.25f, 0.0f, 2}, 0.025f, 91.0f,
     {0x24, 1, 2, 0.7f, 0}, {0x11, 3000, 4, 0.7f, 0},
     {0x21, 25000, 2, 0.7f, 0}, {0x12, 1200, 2, 1.1f, 0}},
};

// Builds the project; false (with the reason printed) when something could not be set up.
bool SetUpThreeWayProject() {
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = PLATFORM_HINSTANCE;
    wc.lpszClassName = "BenchHost";
    if (RegisterClass(&wc) == 0) return false;
    const HWND hHost = CreateWindow("BenchHost", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, 0, 0,
                                    PLATFORM_HINSTANCE, nullptr);
    if (hHost == 0) return false;
    const HWND hStatus = CreateWindow("STATIC", "", WS_CHILD | SS_LEFT, 0, 0, 200, 20, hHost, 0,
                                      PLATFORM_HINSTANCE, nullptr);
    if (hStatus == 0) return false;
    SetCalcStatusWndHndl(hStatus);
    for (unsigned d = 1; d <= DRIVERS; ++d) {
        const HWND hBox = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, 0,
                                       static_cast<int>(20 * d), 16, 16, hHost, 0,
                                       PLATFORM_HINSTANCE, nullptr);
        if (hBox == 0) return false;
        SetDriverCheckBoxWndHndl(hBox, d);
    }

    ResetAllMics();
    ResetPolarInfo();
    ResetDirInfo();
    SetCurMicNum(1);

    MICINFO Mic = GetMicInfo(1);
    Mic.bSpatialAvg = 1;  // 13 angles, -30 to +30 degrees
    Mic.iStartDeg = -30;
    Mic.iEndDeg = 30;
    Mic.dwDirection = 1;
    Mic.fDistance = 2.0f;
    Mic.fRelativeY = 0.05f;
    if (SetMicInfo(1, Mic) != 0) return false;

    POLARINFO Polar = GetPolarInfo();
    Polar.dwCalcMethod = 2;  // eight averaged curves over 200 Hz .. 15.2 kHz
    Polar.uNumCurves = 8;
    Polar.dwStartFreq = 200;
    Polar.dwBandwidth = 15000;
    Polar.fDistance = 2.0f;
    Polar.fOnAxisY = 0.05f;
    if (SetPolarInfo(Polar) != 0) return false;

    DIRINFO Dir = GetDirInfo();
    Dir.dwResolution = 2;
    Dir.fDistance = 2.0f;
    Dir.fOnAxisY = 0.05f;
    SetDirInfo(Dir);

    for (const DRIVERSETUP& Setup : ThreeWay) {
        if (IncCurDriverCount() != 0) return false;
        const UINT Driver = GetCurDriverCount();
        if (AllocNewDriverInfoHndl(Driver) != 0) return false;
        auto* Info = static_cast<DRIVERINFO*>(GlobalLock(GetDriverInfoHndl(Driver)));
        if (Info == nullptr) return false;
        std::strncpy(Info->cName, Setup.cName, sizeof Info->cName - 1);
        Info->posPosition = Setup.posPosition;
        Info->diamDiameter.fEffective = Setup.fEffective;
        Info->fRelEfficiency = Setup.fRelEfficiency;
        Info->filtXOverLo = Setup.filtXOverLo;
        Info->filtXOverHi = Setup.filtXOverHi;
        Info->filtDriverLo = Setup.filtDriverLo;
        Info->filtDriverHi = Setup.filtDriverHi;
        const bool Built =
            CalcRespOfFilters(Info->filtXOverLo, Info->filtXOverHi, Info->hXOverFreqResp) == 0 &&
            CalcRespOfFilters(Info->filtDriverLo, Info->filtDriverHi, Info->hDriverFreqResp) == 0 &&
            Convolve(Info->hDriverFreqResp, Info->hXOverFreqResp, Info->hTotalFreqResp) == 0;
        GlobalUnlock(GetDriverInfoHndl(Driver));
        if (!Built) return false;
        SetDriverCheckBoxStatus(Driver, 1);
    }
    return true;
}

void RunCalculation(benchmark::State& state, ERR (*Calc)(), int64_t PistonEvaluations) {
    for (auto _ : state) {
        const ERR Result = Calc();
        if (Result != 0) {
            state.SkipWithError("the calculation failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * PistonEvaluations);
}

constexpr int64_t Drivers = 3;

ERR AmplitudeResponse() { return CalcFreqResp(1); }
ERR PhaseResponse() { return CalcFreqResp(2); }

// Items are piston evaluations: drivers x averaging angles x bins.
void BM_CalcFreqRespAmplitudeSpatialAverage(benchmark::State& state) {
    RunCalculation(state, AmplitudeResponse, Drivers * 13 * FREQDIVISIONS);
}
BENCHMARK(BM_CalcFreqRespAmplitudeSpatialAverage)->Unit(benchmark::kMicrosecond);

void BM_CalcFreqRespPhaseSpatialAverage(benchmark::State& state) {
    RunCalculation(state, PhaseResponse, Drivers * 13 * FREQDIVISIONS);
}
BENCHMARK(BM_CalcFreqRespPhaseSpatialAverage)->Unit(benchmark::kMicrosecond);

// Drivers x curves x 180 angles x 10 steps per curve (20 bins a curve, a twelfth octave apart).
void BM_CalcCurPolarDataEightAveragedCurves(benchmark::State& state) {
    RunCalculation(state, CalcCurPolarData, Drivers * 8 * 180 * 10);
}
BENCHMARK(BM_CalcCurPolarDataEightAveragedCurves)->Unit(benchmark::kMillisecond);

// Drivers x 91 angles x bins.
void BM_CalcDirectivityHighResolution(benchmark::State& state) {
    RunCalculation(state, CalcDirectivity, Drivers * 91 * FREQDIVISIONS);
}
BENCHMARK(BM_CalcDirectivityHighResolution)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN() with the layer started first: offscreen unless a platform was chosen.
int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformInit(argc, argv);
    if (!SetUpThreeWayProject()) {
        std::fprintf(stderr, "bench_calculations: the three-way project could not be set up\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeAllMemoryForGraphs();
    FreeAllMemoryForDrivers();
    return 0;
}
