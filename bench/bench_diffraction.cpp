// Edge diffraction: one microphone over the whole grid for the 300 mm box and the thin plate,
// first order alone and with the edge-to-edge sound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

#include "engine/diffraction.h"
#include "engine/engine.h"

namespace {

void DiffractionOverTheGrid(benchmark::State& state, double Depth, bool SecondOrder) {
    const DIFFBODY Body = MakeDiffractionBody(0.5, 1.0, Depth);
    const DIFFPOINT Source = {0.25, 0.75, 0.0}, Mic = {0.3, 0.7, 2.0};
    double k[FREQDIVISIONS];
    for (DWORD bin = 0; bin < FREQDIVISIONS; ++bin)
        k[bin] = 2 * 3.14159265358979323846 * GetBinFreq(bin) / 344.0;
    for (auto _ : state) {
        std::complex<double> Sum = 0;
        for (int bin = 0; bin < FREQDIVISIONS; ++bin)
            Sum += CalcDiffractionRelative(Body, Source, Mic, k[bin], {}, SecondOrder);
        benchmark::DoNotOptimize(Sum);
    }
}

void BM_DiffractionBoxFirstOrder(benchmark::State& state) {
    DiffractionOverTheGrid(state, 0.3, false);
}
void BM_DiffractionPlateFirstOrder(benchmark::State& state) {
    DiffractionOverTheGrid(state, 0.0, false);
}
void BM_DiffractionPlateSecondOrder(benchmark::State& state) {
    DiffractionOverTheGrid(state, 0.0, true);
}
BENCHMARK(BM_DiffractionBoxFirstOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffractionPlateFirstOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffractionPlateSecondOrder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
