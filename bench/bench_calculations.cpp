// Benchmarks of the three calculations at the largest workload a project allows: eight drivers
// switched on; the frequency response averaged over -90..90 degrees (37 angles); one averaged
// polar curve over the whole band (118 steps) and eight of them; the directivity at high
// resolution (91 angles). Each runs on one thread and on all of the machine's, on the widest
// vector units the processor has; the two heaviest also on AVX2 and the plain code. The same
// workloads with the baffle's edge diffraction follow, the array moved onto a 0.5 m x 1 m
// baffle. Runs without a display and without a window: the drivers' on/off states are the
// model's, and the calculations report their progress to the null host.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/eight_drivers.h"
#include "engine/diffraction.h"
#include "engine/engine.h"
#include "engine/thread_pool.h"
#include "include/baffle.h"
#include "model/model.h"
#include "platform/platform.h"
#include "platform/windows.h"

namespace {

// Builds the project; false when something could not be set up.
bool SetUpEightDriverProject() {
    if (ResetProjectState(RESET_NEWPROJECT) != 0) return false;

    MICINFO Mic = GetMicInfo(1);
    Mic.bSpatialAvg = 1;  // the whole half circle: 37 angles
    Mic.iStartDeg = -90;
    Mic.iEndDeg = 90;
    Mic.dwDirection = 1;
    Mic.fDistance = 2.0f;
    Mic.fRelativeY = 0.05f;
    if (SetMicInfo(1, Mic) != 0) return false;

    DIRINFO Dir = GetDirInfo();
    Dir.dwResolution = 2;
    Dir.fDistance = 2.0f;
    Dir.fOnAxisY = 0.05f;
    SetDirInfo(Dir);

    return benchproject::AddEightDrivers(0.0f, 0.0f);
}

// Averaged polar curves over the whole band, 20 Hz to 20 kHz.
bool SetWholeBandPolar(UINT uNumCurves) {
    POLARINFO Polar = GetPolarInfo();
    Polar.dwCalcMethod = 2;
    Polar.uNumCurves = uNumCurves;
    Polar.dwStartFreq = 20;
    Polar.dwBandwidth = 19980;
    Polar.fDistance = 2.0f;
    Polar.fOnAxisY = 0.05f;
    return SetPolarInfo(Polar) == 0;
}

// Frequency steps of each averaged curve, as the polar calculation plans them.
int64_t PolarStepsPerCurve() {
    const POLARINFO Polar = GetPolarInfo();
    const DWORD StartBin = GetNearestFreqBinToFreq(static_cast<float>(Polar.dwStartFreq));
    const DWORD EndBin =
        GetNearestFreqBinToFreq(static_cast<float>(Polar.dwStartFreq + Polar.dwBandwidth));
    const float BinsPerCurve =
        static_cast<float>(EndBin - StartBin) / static_cast<float>(Polar.uNumCurves);
    return static_cast<int64_t>(std::ceil(BinsPerCurve / (26.0f / 12.0f)));
}

// Runs Calc on the benchmark's number of threads (its argument) and reports piston evaluations
// (one driver, one microphone point, one frequency) per second of the run, and the time of
// each, all threads together.
void RunCalculation(benchmark::State& state, ERR (*Calc)(), int64_t PistonEvaluations) {
    SetEngineThreadCount(static_cast<UINT>(state.range(0)));
    for (auto _ : state) {
        if (Calc() != 0) {
            state.SkipWithError("the calculation failed");
            break;
        }
    }
    SetEngineThreadCount(0);
    const double Evaluations = static_cast<double>(state.iterations() * PistonEvaluations);
    state.counters["pistons"] = benchmark::Counter(Evaluations, benchmark::Counter::kIsRate);
    state.counters["per_piston"] = benchmark::Counter(
        Evaluations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_calc"] = static_cast<double>(PistonEvaluations);
}

// Every calculation on one thread (one core, as the goals count), on eight (the machine the
// all-cores goals name) where there are more, and on all of the machine's; wall-clock time,
// since the work is spread over threads.
void OneAndAllThreads(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1);
    if (GetEngineMachineThreads() > 8) b->Arg(8);
    if (GetEngineMachineThreads() > 1) b->Arg(GetEngineMachineThreads());
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

constexpr int64_t Drivers = DRIVERS;
constexpr int64_t AveragingAngles = 37;
constexpr int64_t PolarAngles = 180;
constexpr int64_t DirectivityAngles = 91;

ERR AmplitudeResponse() { return CalcFreqResp(1); }
ERR PhaseResponse() { return CalcFreqResp(2); }

// Drivers x averaging angles x bins.
void BM_CalcFreqRespAmplitude37Angles(benchmark::State& state) {
    RunCalculation(state, AmplitudeResponse, Drivers * AveragingAngles * FREQDIVISIONS);
}
BENCHMARK(BM_CalcFreqRespAmplitude37Angles)->Apply(OneAndAllThreads);

void BM_CalcFreqRespPhase37Angles(benchmark::State& state) {
    RunCalculation(state, PhaseResponse, Drivers * AveragingAngles * FREQDIVISIONS);
}
BENCHMARK(BM_CalcFreqRespPhase37Angles)->Apply(OneAndAllThreads);

// Curves x drivers x 180 angles x steps per curve.
void BM_CalcCurPolarDataWholeBandOneCurve(benchmark::State& state) {
    if (!SetWholeBandPolar(1)) {
        state.SkipWithError("the polar setup was refused");
        return;
    }
    RunCalculation(state, CalcCurPolarData, 1 * Drivers * PolarAngles * PolarStepsPerCurve());
}
BENCHMARK(BM_CalcCurPolarDataWholeBandOneCurve)->Apply(OneAndAllThreads);

void BM_CalcCurPolarDataWholeBandEightCurves(benchmark::State& state) {
    if (!SetWholeBandPolar(8)) {
        state.SkipWithError("the polar setup was refused");
        return;
    }
    RunCalculation(state, CalcCurPolarData, 8 * Drivers * PolarAngles * PolarStepsPerCurve());
}
BENCHMARK(BM_CalcCurPolarDataWholeBandEightCurves)->Apply(OneAndAllThreads);

// Angles x drivers x bins.
void BM_CalcDirectivityHighResolution(benchmark::State& state) {
    RunCalculation(state, CalcDirectivity, DirectivityAngles * Drivers * FREQDIVISIONS);
}
BENCHMARK(BM_CalcDirectivityHighResolution)->Apply(OneAndAllThreads);

// The two heaviest again on AVX2 alone, as on a processor without AVX-512 (the widest there is
// where it lacks AVX2 too).
void BM_Avx2CalcCurPolarDataWholeBandEightCurves(benchmark::State& state) {
    SetEngineVectorLanes(4);
    BM_CalcCurPolarDataWholeBandEightCurves(state);
    SetEngineVectorUnits(true);
}
BENCHMARK(BM_Avx2CalcCurPolarDataWholeBandEightCurves)->Apply(OneAndAllThreads);

void BM_Avx2CalcDirectivityHighResolution(benchmark::State& state) {
    SetEngineVectorLanes(4);
    BM_CalcDirectivityHighResolution(state);
    SetEngineVectorUnits(true);
}
BENCHMARK(BM_Avx2CalcDirectivityHighResolution)->Apply(OneAndAllThreads);

// The two heaviest again with the engine's plain code, as on a processor without AVX2 and FMA.
void BM_PlainCodeCalcCurPolarDataWholeBandEightCurves(benchmark::State& state) {
    SetEngineVectorUnits(false);
    BM_CalcCurPolarDataWholeBandEightCurves(state);
    SetEngineVectorUnits(true);
}
BENCHMARK(BM_PlainCodeCalcCurPolarDataWholeBandEightCurves)->Apply(OneAndAllThreads);

void BM_PlainCodeCalcDirectivityHighResolution(benchmark::State& state) {
    SetEngineVectorUnits(false);
    BM_CalcDirectivityHighResolution(state);
    SetEngineVectorUnits(true);
}
BENCHMARK(BM_PlainCodeCalcDirectivityHighResolution)->Apply(OneAndAllThreads);

// ---- With edge diffraction: the same workloads, the array moved onto a 0.5 m x 1 m baffle ------

// Moves every driver (into the plane of the front face) and every sweep's centre by (dx, dy).
void MoveProject(float dx, float dy, bool bIntoFace) {
    for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
        auto* Info = static_cast<DRIVERINFO*>(GlobalLock(GetDriverInfoHndl(Driver)));
        if (Info == nullptr) continue;
        Info->posPosition.fX += dx;
        Info->posPosition.fY += dy;
        if (bIntoFace) Info->posPosition.fZ = 0.0f;
        GlobalUnlock(GetDriverInfoHndl(Driver));
    }
    MICINFO Mic = GetMicInfo(1);
    Mic.fRelativeX += dx;
    Mic.fRelativeY += dy;
    SetMicInfo(1, Mic);
    POLARINFO Polar = GetPolarInfo();
    Polar.fOnAxisX += dx;
    Polar.fOnAxisY += dy;
    SetPolarInfo(Polar);
    DIRINFO Dir = GetDirInfo();
    Dir.fOnAxisX += dx;
    Dir.fOnAxisY += dy;
    SetDirInfo(Dir);
}

// Runs Calc with the edges of a box Depth deep (0: the thin plate), the project as before
// afterwards apart from the drivers' Z.
void RunWithDiffraction(benchmark::State& state, ERR (*Calc)(), int64_t PistonEvaluations,
                        float Depth) {
    MoveProject(benchproject::BAFFLEMIDX, benchproject::BAFFLEMIDY, true);
    SetEdgeDiffraction(TRUE);
    SetCabinetDepth(Depth);
    RunCalculation(state, Calc, PistonEvaluations);
    SetEdgeDiffraction(FALSE);
    MoveProject(-benchproject::BAFFLEMIDX, -benchproject::BAFFLEMIDY, false);
}

// The headline workload: eight drivers at one microphone, no averaging.
ERR AmplitudeAtOneMicrophone() {
    MICINFO Mic = GetMicInfo(1);
    Mic.bSpatialAvg = 0;
    SetMicInfo(1, Mic);
    const ERR Result = CalcFreqResp(1);
    Mic.bSpatialAvg = 1;
    SetMicInfo(1, Mic);
    return Result;
}

void BM_DiffractionBoxAmplitudeOneMicrophone(benchmark::State& state) {
    RunWithDiffraction(state, AmplitudeAtOneMicrophone, Drivers * FREQDIVISIONS, 0.3f);
}
BENCHMARK(BM_DiffractionBoxAmplitudeOneMicrophone)->Apply(OneAndAllThreads);

void BM_DiffractionPlateAmplitudeOneMicrophone(benchmark::State& state) {
    RunWithDiffraction(state, AmplitudeAtOneMicrophone, Drivers * FREQDIVISIONS, 0.0f);
}
BENCHMARK(BM_DiffractionPlateAmplitudeOneMicrophone)->Apply(OneAndAllThreads);

void BM_NoDiffractionAmplitudeOneMicrophone(benchmark::State& state) {
    RunCalculation(state, AmplitudeAtOneMicrophone, Drivers * FREQDIVISIONS);
}
BENCHMARK(BM_NoDiffractionAmplitudeOneMicrophone)->Apply(OneAndAllThreads);

void BM_DiffractionBoxAmplitude37Angles(benchmark::State& state) {
    RunWithDiffraction(state, AmplitudeResponse, Drivers * AveragingAngles * FREQDIVISIONS, 0.3f);
}
BENCHMARK(BM_DiffractionBoxAmplitude37Angles)->Apply(OneAndAllThreads);

void BM_DiffractionBoxPhase37Angles(benchmark::State& state) {
    RunWithDiffraction(state, PhaseResponse, Drivers * AveragingAngles * FREQDIVISIONS, 0.3f);
}
BENCHMARK(BM_DiffractionBoxPhase37Angles)->Apply(OneAndAllThreads);

void BM_DiffractionBoxPolarWholeBandOneCurve(benchmark::State& state) {
    if (!SetWholeBandPolar(1)) return state.SkipWithError("the polar setup was refused");
    RunWithDiffraction(state, CalcCurPolarData, Drivers * PolarAngles * PolarStepsPerCurve(), 0.3f);
}
BENCHMARK(BM_DiffractionBoxPolarWholeBandOneCurve)->Apply(OneAndAllThreads);

void BM_DiffractionBoxPolarWholeBandEightCurves(benchmark::State& state) {
    if (!SetWholeBandPolar(8)) return state.SkipWithError("the polar setup was refused");
    RunWithDiffraction(state, CalcCurPolarData, 8 * Drivers * PolarAngles * PolarStepsPerCurve(),
                       0.3f);
}
BENCHMARK(BM_DiffractionBoxPolarWholeBandEightCurves)->Apply(OneAndAllThreads);

void BM_DiffractionBoxDirectivityHighResolution(benchmark::State& state) {
    RunWithDiffraction(state, CalcDirectivity, DirectivityAngles * Drivers * FREQDIVISIONS, 0.3f);
}
BENCHMARK(BM_DiffractionBoxDirectivityHighResolution)->Apply(OneAndAllThreads);

void BM_DiffractionPlateDirectivityHighResolution(benchmark::State& state) {
    RunWithDiffraction(state, CalcDirectivity, DirectivityAngles * Drivers * FREQDIVISIONS, 0.0f);
}
BENCHMARK(BM_DiffractionPlateDirectivityHighResolution)->Apply(OneAndAllThreads);

// The same with nothing kept from the last calculation: the first plot after the drivers, their
// filters or the baffle changed forms every series again.
template <ERR (*Calc)()>
ERR Cold() {
    ForgetDiffractionOrders();
    return Calc();
}

void BM_ColdDiffractionBoxAmplitudeOneMicrophone(benchmark::State& state) {
    RunWithDiffraction(state, Cold<AmplitudeAtOneMicrophone>, Drivers * FREQDIVISIONS, 0.3f);
}
BENCHMARK(BM_ColdDiffractionBoxAmplitudeOneMicrophone)->Apply(OneAndAllThreads);

void BM_ColdDiffractionBoxAmplitude37Angles(benchmark::State& state) {
    RunWithDiffraction(state, Cold<AmplitudeResponse>, Drivers * AveragingAngles * FREQDIVISIONS,
                       0.3f);
}
BENCHMARK(BM_ColdDiffractionBoxAmplitude37Angles)->Apply(OneAndAllThreads);

void BM_ColdDiffractionBoxPhase37Angles(benchmark::State& state) {
    RunWithDiffraction(state, Cold<PhaseResponse>, Drivers * AveragingAngles * FREQDIVISIONS,
                       0.3f);
}
BENCHMARK(BM_ColdDiffractionBoxPhase37Angles)->Apply(OneAndAllThreads);

void BM_ColdDiffractionBoxPolarWholeBandEightCurves(benchmark::State& state) {
    if (!SetWholeBandPolar(8)) return state.SkipWithError("the polar setup was refused");
    RunWithDiffraction(state, Cold<CalcCurPolarData>,
                       8 * Drivers * PolarAngles * PolarStepsPerCurve(), 0.3f);
}
BENCHMARK(BM_ColdDiffractionBoxPolarWholeBandEightCurves)->Apply(OneAndAllThreads);

void BM_ColdDiffractionBoxDirectivityHighResolution(benchmark::State& state) {
    RunWithDiffraction(state, Cold<CalcDirectivity>, DirectivityAngles * Drivers * FREQDIVISIONS,
                       0.3f);
}
BENCHMARK(BM_ColdDiffractionBoxDirectivityHighResolution)->Apply(OneAndAllThreads);

}  // namespace

// BENCHMARK_MAIN() with the layer started first: offscreen unless a platform was chosen.
int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformInit(argc, argv);
    if (!SetUpEightDriverProject()) {
        std::fprintf(stderr, "bench_calculations: the eight-driver project could not be set up\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ResetProjectState(RESET_PROGRAMSTART);
    return 0;
}
