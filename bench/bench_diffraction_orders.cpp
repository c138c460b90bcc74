// Edge diffraction of order two and up: one driver at one microphone over the whole grid, for the
// 300 mm box and the thin plate, and the whole response (first order and higher) of eight drivers
// at one microphone, the amplitude response's workload; summed from the driver's end, a further
// microphone and the whole of a directivity and a polar sweep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "engine/diffraction.h"
#include "engine/diffraction_orders.h"
#include "engine/engine.h"
#include "engine/thread_pool.h"

namespace {

std::vector<float> GridWaveNumbers() {
    std::vector<float> k(FREQDIVISIONS);
    for (DWORD bin = 0; bin < FREQDIVISIONS; ++bin)
        k[bin] = static_cast<float>(2 * 3.14159265358979323846 * GetBinFreq(bin) / 344.0);
    return k;
}

// One driver-microphone pair; the body's edge network is built on the first pass and cached, as
// it is for every driver of a calculation. Same microphone every pass: the orders summed back
// from it are kept, and each pass costs what one more driver there costs. NewMic: the microphone
// moves every pass, as the points of a polar or directivity sweep do, and each pass sums the
// orders afresh.
void HigherOrdersOverTheGrid(benchmark::State& state, double Depth, bool NewMic) {
    const DIFFBODY Body = MakeDiffractionBody(0.5, 1.0, Depth);
    const DIFFPOINT Source = {0.25, 0.75, 0.0};
    DIFFPOINT Mic = {0.3, 0.7, 2.0};
    const std::vector<float> k = GridWaveNumbers();
    std::vector<std::complex<double>> Relative(FREQDIVISIONS);
    for (auto _ : state) {
        if (NewMic) Mic.x += 1e-3;
        AddHigherOrderDiffraction(Body, Source, 0.05, Mic, k.data(), FREQDIVISIONS,
                                  Relative.data());
        benchmark::DoNotOptimize(Relative.data());
    }
}

void BM_HigherOrdersBox(benchmark::State& state) { HigherOrdersOverTheGrid(state, 0.3, false); }
void BM_HigherOrdersPlate(benchmark::State& state) { HigherOrdersOverTheGrid(state, 0.0, false); }
void BM_HigherOrdersBoxNewMic(benchmark::State& state) {
    HigherOrdersOverTheGrid(state, 0.3, true);
}
void BM_HigherOrdersPlateNewMic(benchmark::State& state) {
    HigherOrdersOverTheGrid(state, 0.0, true);
}

// Eight drivers on the box's front face at one microphone 2 m away: every order. NewMic: a new
// microphone each pass (a new calculation), so its orders are summed once per pass, not once for
// the run.
void EightDrivers(benchmark::State& state, bool NewMic) {
    const DIFFBODY Body = MakeDiffractionBox(0.5, 1.0, 0.3);
    DIFFPOINT Mic = {0.25, 0.6, 2.0};
    const std::vector<float> k = GridWaveNumbers();
    std::vector<std::complex<double>> Relative(FREQDIVISIONS);
    for (auto _ : state) {
        if (NewMic) Mic.x += 1e-3;
        for (int d = 0; d < 8; d++) {
            const DIFFPOINT Source = {0.15 + 0.2 * (d % 2), 0.1 + 0.11 * d, 0.0};
            CalcDiffractionResponse(Body, Source, 0.05, Mic, k.data(), FREQDIVISIONS,
                                    Relative.data());
            benchmark::DoNotOptimize(Relative.data());
        }
    }
}

void BM_DiffractionResponseEightDrivers(benchmark::State& state) { EightDrivers(state, false); }
void BM_DiffractionResponseEightDriversNewMic(benchmark::State& state) {
    EightDrivers(state, true);
}

// The same new microphone each pass, summed from the driver's end: a further point of a sweep.
void HigherOrdersNewMicDriverEnd(benchmark::State& state, double Depth) {
    const DIFFBODY Body = MakeDiffractionBody(0.5, 1.0, Depth);
    const DIFFPOINT Source = {0.25, 0.75, 0.0};
    DIFFPOINT Mic = {0.3, 0.7, 2.0};
    const std::vector<float> k = GridWaveNumbers();
    std::vector<std::complex<double>> Relative(FREQDIVISIONS);
    // The driver's orders are summed once, outside the timing.
    AddHigherOrderDiffraction(Body, Source, 0.05, Mic, k.data(), FREQDIVISIONS, Relative.data(),
                              DIFFSUMEND::DRIVER);
    for (auto _ : state) {
        Mic.x += 1e-3;
        AddHigherOrderDiffraction(Body, Source, 0.05, Mic, k.data(), FREQDIVISIONS, Relative.data(),
                                  DIFFSUMEND::DRIVER);
        benchmark::DoNotOptimize(Relative.data());
    }
}

void BM_HigherOrdersBoxNewMicDriverEnd(benchmark::State& state) {
    HigherOrdersNewMicDriverEnd(state, 0.3);
}
void BM_HigherOrdersPlateNewMicDriverEnd(benchmark::State& state) {
    HigherOrdersNewMicDriverEnd(state, 0.0);
}

// A whole sweep from the driver's end: Points microphones on a circle 2 m round the front's
// centre (in the horizontal plane from -90 to 90 degrees, or all round), eight drivers at each,
// over Bins wave numbers spread across the grid. The drivers move a little every pass, so each
// pass is a new calculation and sums every driver's orders afresh.
void Sweep(benchmark::State& state, double Depth, int Points, bool AllRound, int Bins) {
    const DIFFBODY Body = MakeDiffractionBody(0.5, 1.0, Depth);
    const std::vector<float> Grid = GridWaveNumbers();
    std::vector<float> k;
    for (int b = 0; b < Bins; b++)
        k.push_back(Grid[b * (FREQDIVISIONS - 1) / std::max(1, Bins - 1)]);
    std::vector<std::complex<double>> Relative(k.size());
    double Shift = 0;
    for (auto _ : state) {
        Shift += 1e-4;
        for (int p = 0; p < Points; p++) {
            const double Span = AllRound ? 2 * 3.14159265358979323846 : 3.14159265358979323846;
            const double a =
                (AllRound ? 0.0 : -0.5 * Span) + Span * p / (AllRound ? Points : Points - 1);
            const DIFFPOINT Mic = {0.25 + 2 * std::sin(a), 0.5, 2 * std::cos(a)};
            for (int d = 0; d < 8; d++) {
                const DIFFPOINT Source = {0.15 + 0.2 * (d % 2) + Shift, 0.1 + 0.11 * d, 0.0};
                AddHigherOrderDiffraction(Body, Source, 0.05, Mic, k.data(),
                                          static_cast<int>(k.size()), Relative.data(),
                                          DIFFSUMEND::DRIVER);
                benchmark::DoNotOptimize(Relative.data());
            }
        }
    }
}

// The directivity's workload: 91 points, 8 drivers, the whole grid.
void BM_DirectivitySweepBox(benchmark::State& state) {
    Sweep(state, 0.3, 91, false, FREQDIVISIONS);
}
void BM_DirectivitySweepPlate(benchmark::State& state) {
    Sweep(state, 0.0, 91, false, FREQDIVISIONS);
}
// The polar curves' workload: 180 points all round, 8 drivers, 10 wave numbers.
void BM_PolarSweepBox(benchmark::State& state) { Sweep(state, 0.3, 180, true, 10); }
void BM_PolarSweepPlate(benchmark::State& state) { Sweep(state, 0.0, 180, true, 10); }

// The sweeps as the calculations run them: eight drivers' orders combined once, then each pass
// one more point of the sweep (a new microphone) hearing all of them through one last hop.
struct EIGHTDRIVERS {
    DIFFPOINT Sources[8];
    double Radii[8];
    std::vector<std::vector<std::complex<double>>> Weights{8};
    const std::complex<double>* Rows[8];
    EIGHTDRIVERS() {
        for (int d = 0; d < 8; d++) {
            Sources[d] = {0.15 + 0.2 * (d % 2), 0.1 + 0.11 * d, 0.0};
            Radii[d] = 0.05;
            Weights[d].assign(FREQDIVISIONS, std::complex<double>(0.5, 0.1 * d));
            Rows[d] = Weights[d].data();
        }
    }
};

void CombinedPoint(benchmark::State& state, double Depth) {
    const DIFFBODY Body = MakeDiffractionBody(0.5, 1.0, Depth);
    const std::vector<float> k = GridWaveNumbers();
    const EIGHTDRIVERS Drivers;
    const auto Combined = CombineDriverOrders(Body, Drivers.Sources, Drivers.Radii, Drivers.Rows,
                                              8, k.data(), FREQDIVISIONS);
    std::vector<std::complex<double>> Sums(FREQDIVISIONS);
    DIFFPOINT Mic = {0.3, 0.7, 2.0};
    for (auto _ : state) {
        Mic.x += 1e-3;
        AddCombinedOrders(*Combined, Mic, Sums.data());
        benchmark::DoNotOptimize(Sums.data());
    }
}
void BM_CombinedEightDriversNewPointBox(benchmark::State& state) { CombinedPoint(state, 0.3); }
void BM_CombinedEightDriversNewPointPlate(benchmark::State& state) { CombinedPoint(state, 0.0); }

// The series of eight drivers combined over the whole grid, one driver moved each pass (as a
// drag with Live Update asks), on the engine's threads as the calculations use them.
void CombineSeries(benchmark::State& state, double Depth) {
    const DIFFBODY Body = MakeDiffractionBody(0.5, 1.0, Depth);
    const std::vector<float> k = GridWaveNumbers();
    EIGHTDRIVERS Drivers;
    SetEngineThreadCount(static_cast<UINT>(state.range(0)));
    for (auto _ : state) {
        Drivers.Sources[3].x += 1e-4;
        benchmark::DoNotOptimize(CombineDriverOrders(Body, Drivers.Sources, Drivers.Radii,
                                                     Drivers.Rows, 8, k.data(), FREQDIVISIONS));
    }
    SetEngineThreadCount(0);
}
void BM_CombineEightDriversBox(benchmark::State& state) { CombineSeries(state, 0.3); }
void BM_CombineEightDriversPlate(benchmark::State& state) { CombineSeries(state, 0.0); }

BENCHMARK(BM_CombineEightDriversBox)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CombineEightDriversPlate)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CombinedEightDriversNewPointBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombinedEightDriversNewPointPlate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HigherOrdersBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HigherOrdersPlate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HigherOrdersBoxNewMic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HigherOrdersPlateNewMic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffractionResponseEightDrivers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffractionResponseEightDriversNewMic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HigherOrdersBoxNewMicDriverEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HigherOrdersPlateNewMicDriverEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectivitySweepBox)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DirectivitySweepPlate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PolarSweepBox)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PolarSweepPlate)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
