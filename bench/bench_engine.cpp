// Engine benchmarks: the piston pressure over the whole grid (the inner loop of every
// calculation), one call at a time and as the calculations run it, and the response of a
// filter pair (run whenever a driver is stored or read).
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "include/baffle.h"
#include "platform/windows.h"

namespace {

void BM_CalcSoundPressureOverTheGrid(benchmark::State& state) {
    const POSITION driver{0.1f, 0.3f, 0.0f, 2};
    const POSITION mic = CalcMicPosition(15.0f, 5.0f, 2.0f, 0.25f, 0.5f);
    const float theta = GetAngleTheta(driver, mic);
    const float r = GetDistancer(driver, mic);
    DWORD freq[FREQDIVISIONS];
    for (DWORD bin = 0; bin < FREQDIVISIONS; ++bin) freq[bin] = static_cast<DWORD>(GetBinFreq(bin));

    for (auto _ : state) {
        COMPLEX sum(0.0, 0.0);
        for (int bin = 0; bin < FREQDIVISIONS; ++bin)
            sum += CalcSoundPressure(freq[bin], r, theta, 0.1f, 88.0f, 0.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["pistons"] = benchmark::Counter(
        static_cast<double>(state.iterations() * FREQDIVISIONS), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcSoundPressureOverTheGrid);

// One driver's path to a microphone off axis, for a piston of RadiusMm, and the grid's wave
// numbers: what the calculations hand the inner loop.
struct GRIDCASE {
    PISTONPATH path;
    float k[FREQDIVISIONS];
};

GRIDCASE MakeGridCase(int64_t RadiusMm) {
    const POSITION driver{0.1f, 0.3f, 0.0f, 2};
    const POSITION mic = CalcMicPosition(35.0f, 5.0f, 2.0f, 0.25f, 0.5f);
    const float a = static_cast<float>(RadiusMm) / 1000.0f;
    GRIDCASE Case{CalcPistonPath(GetDistancer(driver, mic), GetAngleTheta(driver, mic), a, 88.0f, 0.0f), {}};
    for (DWORD bin = 0; bin < FREQDIVISIONS; ++bin)
        Case.k[bin] = CalcWaveNumber(static_cast<DWORD>(GetBinFreq(bin)));
    return Case;
}

// The calculations' form of the same: the driver's path formed once, then one pass over the
// grid's wave numbers. Argument: the piston radius in mm (a large one reaches the asymptotic
// form of J1 at the top of the band).
void BM_CalcPistonPressuresOverTheGrid(benchmark::State& state) {
    const GRIDCASE Case = MakeGridCase(state.range(0));
    COMPLEX pressures[FREQDIVISIONS];

    for (auto _ : state) {
        CalcPistonPressures(&Case.path, Case.k, FREQDIVISIONS, pressures);
        benchmark::DoNotOptimize(pressures);
        benchmark::ClobberMemory();
    }
    state.counters["pistons"] = benchmark::Counter(
        static_cast<double>(state.iterations() * FREQDIVISIONS), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcPistonPressuresOverTheGrid)->Arg(25)->Arg(110);

// The calculations' inner loop itself: the same pressures times a response, added to sums, on
// the widest vector units (second argument 8), AVX2 (4) or the plain code (1).
void BM_CalcPistonPressureSumsOverTheGrid(benchmark::State& state) {
    const GRIDCASE Case = MakeGridCase(state.range(0));
    double re[FREQDIVISIONS], im[FREQDIVISIONS], sumre[FREQDIVISIONS] = {}, sumim[FREQDIVISIONS] = {};
    for (DWORD bin = 0; bin < FREQDIVISIONS; ++bin) {
        re[bin] = 0.5 + bin * 0.001;
        im[bin] = -0.25;
    }
    SetEngineVectorLanes(static_cast<UINT>(state.range(1)));
    for (auto _ : state) {
        CalcPistonPressureSums(&Case.path, Case.k, FREQDIVISIONS, re, im, 0.0, sumre, sumim);
        benchmark::DoNotOptimize(sumre);
        benchmark::ClobberMemory();
    }
    SetEngineVectorUnits(true);
    state.counters["per_piston"] = benchmark::Counter(
        static_cast<double>(state.iterations() * FREQDIVISIONS),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalcPistonPressureSumsOverTheGrid)->ArgsProduct({{25, 110}, {8, 4, 1}});

// Argument: the response kind of both sections (1 Butterworth, 2 Dial-A-Q, 4 flat).
void BM_CalcRespOfFilters(benchmark::State& state) {
    const DWORD kind = static_cast<DWORD>(state.range(0));
    const FILTER low{0x20 | kind, 2000, 4, 0.6f, 0};
    const FILTER high{0x10 | kind, 80, 2, 0.8f, 0};
    const HGLOBAL dest = GlobalAlloc(GHND, FREQDIVISIONS * sizeof(COMPLEX));
    if (dest == 0) {
        state.SkipWithError("no memory for the response");
        return;
    }
    for (auto _ : state) {
        if (CalcRespOfFilters(low, high, dest) != 0) {
            state.SkipWithError("CalcRespOfFilters failed");
            break;
        }
    }
    GlobalFree(dest);
    state.SetItemsProcessed(state.iterations() * FREQDIVISIONS);
}
BENCHMARK(BM_CalcRespOfFilters)->Arg(1)->Arg(2)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
