// The engine's vector kernels: every width the machine has (AVX-512, AVX2) against the plain
// code, bit for bit, and the plain code against the libm and std::complex it stands in for,
// within the tolerance each check states. The sampled tests say quickly where a difference
// lies; the exhaustive ones go through every 32-bit float of the ranges the kernels' own sin and
// cos take (about a minute of processor time, spread over the cores), so that a compiler or a
// flag that moves one bit on one path fails the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "include/baffle.h"

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

float FloatOfBits(uint32_t Bits) {
    float f;
    std::memcpy(&f, &Bits, sizeof f);
    return f;
}

uint32_t BitsOfFloat(float f) {
    uint32_t Bits;
    std::memcpy(&Bits, &f, sizeof Bits);
    return Bits;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(COMPLEX a, COMPLEX b) { return SameBits(a.real(), b.real()) && SameBits(a.imag(), b.imag()); }

// The float bit patterns Lo, Lo + Step, ... below Hi, of both signs when Signed.
std::vector<double> FloatsBetween(uint32_t Lo, uint32_t Hi, uint32_t Step, bool Signed) {
    std::vector<double> Values;
    for (uint64_t b = Lo; b < Hi; b += Step) {
        Values.push_back(FloatOfBits(static_cast<uint32_t>(b)));
        if (Signed) Values.push_back(FloatOfBits(static_cast<uint32_t>(b) | 0x80000000u));
    }
    return Values;
}

// The vector widths of this machine besides the plain code (1).
std::vector<UINT> VectorWidths() {
    std::vector<UINT> Widths;
    for (UINT Lanes : {8u, 4u}) {
        SetEngineVectorLanes(Lanes);
        if (GetEngineVectorLanes() == Lanes) Widths.push_back(Lanes);
    }
    SetEngineVectorUnits(true);
    return Widths;
}

// Runs Compute on the plain code and on every vector width, and counts the values that differ
// from the plain code's (reporting the first few).
template <typename T>
long WidthMismatches(const std::function<std::vector<T>()>& Compute) {
    SetEngineVectorLanes(1);
    const std::vector<T> Plain = Compute();
    long Mismatches = 0;
    for (UINT Lanes : VectorWidths()) {
        SetEngineVectorLanes(Lanes);
        const std::vector<T> Got = Compute();
        for (size_t i = 0; i < Plain.size(); ++i) {
            if (SameBits(Got[i], Plain[i])) continue;
            if (++Mismatches <= 5)
                ADD_FAILURE() << Lanes << " lanes, value " << i << ": " << std::hexfloat << Got[i]
                              << ", plain " << Plain[i];
        }
    }
    SetEngineVectorUnits(true);
    return Mismatches;
}

// ---- Phase factors ------------------------------------------------------------------------------

std::vector<COMPLEX> PhaseFactorsOf(const std::vector<double>& Phases, std::vector<double>* Magnitudes) {
    Magnitudes->resize(Phases.size());
    for (size_t i = 0; i < Phases.size(); ++i) (*Magnitudes)[i] = i % 3 == 0 ? 1.0 : 0.37 + 1e3 * (i % 7);
    std::vector<COMPLEX> Got(Phases.size());
    // Calls of 1000, not a multiple of any width: the padded last group is used too.
    for (size_t First = 0; First < Phases.size(); First += 1000) {
        const size_t n = std::min<size_t>(1000, Phases.size() - First);
        CalcPhaseFactors(Magnitudes->data() + First, Phases.data() + First, static_cast<DWORD>(n),
                         Got.data() + First);
    }
    return Got;
}

// The widths against the plain code, and the plain code against std::polar: each part within
// 3e-16 of the magnitude (an ulp and a half of a unit phasor; the reduction by pi/2 and the
// series each add about half an ulp), and beyond 2^20, infinities and NaN std::polar's bits.
long PhaseFactorErrors(const std::vector<double>& Phases, const std::vector<COMPLEX>& Got,
                       const std::vector<double>& Magnitudes) {
    long Mismatches = 0;
    for (size_t i = 0; i < Phases.size(); ++i) {
        const COMPLEX Want = std::polar(Magnitudes[i], Phases[i]);
        const bool Libm = !(std::fabs(Phases[i]) <= 1048576.0);
        const double Allowed = 3e-16 * Magnitudes[i];
        const bool Close = Libm ? SameBits(Got[i], Want) || (std::isnan(Want.real()) && std::isnan(Got[i].real()))
                                : std::fabs(Got[i].real() - Want.real()) <= Allowed &&
                                      std::fabs(Got[i].imag() - Want.imag()) <= Allowed;
        if (Close) continue;
        if (++Mismatches <= 5)
            ADD_FAILURE() << "phase " << std::hexfloat << Phases[i] << ": got " << Got[i]
                          << ", std::polar " << Want;
    }
    return Mismatches;
}

long PhaseFactorMismatches(const std::vector<double>& Phases) {
    std::vector<double> Magnitudes;
    long Mismatches = WidthMismatches<COMPLEX>([&] { return PhaseFactorsOf(Phases, &Magnitudes); });
    SetEngineVectorLanes(1);
    const std::vector<COMPLEX> Got = PhaseFactorsOf(Phases, &Magnitudes);
    SetEngineVectorUnits(true);
    return Mismatches + PhaseFactorErrors(Phases, Got, Magnitudes);
}

// The exhaustive checks' results of one width: the phase factors, with the libm checked on
// the plain code only.
std::vector<COMPLEX> PhaseFactorsChecked(const std::vector<double>& Phases, long* Errors) {
    std::vector<double> Magnitudes;
    std::vector<COMPLEX> Got = PhaseFactorsOf(Phases, &Magnitudes);
    if (GetEngineVectorLanes() == 1) *Errors += PhaseFactorErrors(Phases, Got, Magnitudes);
    return Got;
}

// ---- The piston factor --------------------------------------------------------------------------

// Piston factors of the float x in Xs through the pressure loop (a unit path: x is the wave
// number itself, no phase).
std::vector<double> PistonFactorsOf(const std::vector<double>& Xs) {
    PISTONPATH Path{};
    Path.a = 1.0;
    Path.SinTheta = 1.0;
    Path.EOverR = 1.0;
    Path.PhaseDistance = 0.0;
    std::vector<float> k(Xs.begin(), Xs.end());
    std::vector<COMPLEX> Got(Xs.size());
    for (size_t First = 0; First < Xs.size(); First += 999) {
        const size_t n = std::min<size_t>(999, Xs.size() - First);
        CalcPistonPressures(&Path, k.data() + First, static_cast<DWORD>(n), Got.data() + First);
    }
    std::vector<double> Factors;
    for (const COMPLEX& p : Got) Factors.push_back(p.real());
    return Factors;
}

// The widths against the plain code, and the plain code against |2 J1(x) / x| from Bessj1:
// within 1e-15 of it below 8, where the only difference is the division by x left out, and
// from 8 on within 1e-15 of the asymptotic form's envelope 2 sqrt(2 / (pi x)) / x, since the
// sin and cos of its argument move the value near the function's zeros by their own error.
long PistonFactorErrors(const std::vector<double>& Xs, const std::vector<double>& Got) {
    long Mismatches = 0;
    for (size_t i = 0; i < Xs.size(); ++i) {
        // The loop floors a tiny x, as the piston model does.
        const float k = static_cast<float>(Xs[i]);
        const double x = std::fabs(k) < 0.00001 ? 0.00001f : k;
        const double Want = std::fabs(2.0 * Bessj1(x) / x);
        const double ax = std::fabs(x);
        const double Scale = ax < 8.0 ? Want : 2.0 * std::sqrt(0.636619772 / ax) / ax;
        if (std::fabs(Got[i] - Want) <= 1e-15 * Scale) continue;
        if (++Mismatches <= 5)
            ADD_FAILURE() << "x " << std::hexfloat << x << ": got " << Got[i] << ", Bessj1 " << Want;
    }
    return Mismatches;
}

long PistonFactorMismatches(const std::vector<double>& Xs) {
    long Mismatches = WidthMismatches<double>([&] { return PistonFactorsOf(Xs); });
    SetEngineVectorLanes(1);
    const std::vector<double> Got = PistonFactorsOf(Xs);
    SetEngineVectorUnits(true);
    return Mismatches + PistonFactorErrors(Xs, Got);
}

std::vector<double> PistonFactorsChecked(const std::vector<double>& Xs, long* Errors) {
    std::vector<double> Got = PistonFactorsOf(Xs);
    if (GetEngineVectorLanes() == 1) *Errors += PistonFactorErrors(Xs, Got);
    return Got;
}

// A digest of the bits of some results.
template <typename T>
uint64_t Digest(const std::vector<T>& Values) {
    uint64_t h = 1469598103934665603ull;
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Values.data());
    for (size_t i = 0; i < Values.size() * sizeof(T); ++i) h = (h ^ Bytes[i]) * 1099511628211ull;
    return h;
}

// Runs Results (the values -> their results, adding the errors against the libm it finds to
// its count) over the float bit patterns Lo..Hi (both signs when Signed) on several threads,
// once for the plain code and once for every vector width (the width is one setting for the
// whole engine, so it changes only between the runs), and returns the errors plus the slices
// whose results on a width differ from the plain code's.
template <typename RESULTS>
long OverEveryFloat(uint32_t Lo, uint32_t Hi, bool Signed, RESULTS Results) {
    const unsigned Threads = std::max(1u, std::min(12u, std::thread::hardware_concurrency()));
    constexpr uint32_t SLICE = 1u << 20;
    const size_t Slices = (static_cast<size_t>(Hi) - Lo + SLICE - 1) / SLICE;
    std::atomic<long> Errors{0};
    std::vector<uint64_t> Plain;
    long Differ = 0;
    std::vector<UINT> Widths = VectorWidths();
    Widths.insert(Widths.begin(), 1u);
    for (UINT Lanes : Widths) {
        SetEngineVectorLanes(Lanes);
        std::vector<uint64_t> Digests(Slices);
        std::atomic<size_t> Next{0};
        std::vector<std::thread> Workers;
        for (unsigned t = 0; t < Threads; ++t)
            Workers.emplace_back([&] {
                for (size_t Slice; (Slice = Next.fetch_add(1)) < Slices;) {
                    const uint64_t First = Lo + static_cast<uint64_t>(Slice) * SLICE;
                    const uint32_t Last = static_cast<uint32_t>(std::min<uint64_t>(First + SLICE, Hi));
                    long SliceErrors = 0;
                    Digests[Slice] = Digest(
                        Results(FloatsBetween(static_cast<uint32_t>(First), Last, 1, Signed), &SliceErrors));
                    Errors += SliceErrors;
                }
            });
        for (std::thread& w : Workers) w.join();
        if (Lanes == 1) {
            Plain = Digests;
            continue;
        }
        for (size_t Slice = 0; Slice < Slices; ++Slice) {
            if (Digests[Slice] == Plain[Slice]) continue;
            if (++Differ <= 5)
                ADD_FAILURE() << Lanes << " lanes differ from the plain code in the floats from "
                              << std::hexfloat << FloatOfBits(Lo + static_cast<uint32_t>(Slice * SLICE));
        }
    }
    SetEngineVectorUnits(true);
    return Errors + Differ;
}

const uint32_t BITS8 = BitsOfFloat(8.0f);
const uint32_t BITS2TO20 = BitsOfFloat(1048576.0f);

TEST(PhaseFactors, AgreeAcrossWidthsAndWithPolarOnASampleAndAtTheEdges) {
    // Every 509th float up to a little past 2^20, both signs.
    std::vector<double> Phases = FloatsBetween(0, BITS2TO20 + 5000, 509, true);
    const double Edges[] = {
        0.0, -0.0, 1e-300, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<float>::denorm_min(), 1048576.0, -1048576.0, 1048575.9375,
        std::nextafter(1048576.0, 0.0), std::nextafter(1048576.0, 2e6),
        0.1, 1.0 / 3.0, 3.141592653589793, 1.5707963267948966, 4.71238898038469,
        0.7853981633974483, 2.356194490192345, 1e7, -3e9, 1e300, Inf, -Inf, NaN};
    Phases.insert(Phases.end(), std::begin(Edges), std::end(Edges));
    // The phases of the calculations: a wave number of the grid times a distance.
    for (DWORD Bin = 0; Bin < FREQDIVISIONS; ++Bin)
        for (float r : {0.00001f, 0.35f, 1.0f, 2.0000002f, 10.0f, 999.99f})
            Phases.push_back(static_cast<float>(
                static_cast<double>(CalcWaveNumber(static_cast<DWORD>(GetBinFreq(Bin)))) * r));
    EXPECT_EQ(PhaseFactorMismatches(Phases), 0);
    // Counts that leave every size of last group, on every width.
    for (UINT Lanes : {1u, 4u, 8u}) {
        SetEngineVectorLanes(Lanes);
        for (DWORD Count : {0u, 1u, 2u, 3u, 5u, 7u, 9u, 15u, 17u}) {
            std::vector<COMPLEX> Got(Count + 1, COMPLEX(7.0, 7.0));
            std::vector<double> Magnitude(Count, 2.5);
            CalcPhaseFactors(Magnitude.data(), Phases.data() + 100, Count, Got.data());
            EXPECT_EQ(Got[Count], COMPLEX(7.0, 7.0)) << "written past the end";
        }
    }
    SetEngineVectorUnits(true);
}

TEST(PhaseFactors, AgreeAcrossWidthsAndWithPolarOnEveryFloatPhaseBelow2To20) {
    EXPECT_EQ(OverEveryFloat(0, BITS2TO20 + 64, true, PhaseFactorsChecked), 0);
}

TEST(PistonFactor, AgreesAcrossWidthsAndWithBessj1OnASampleOfArguments) {
    // From the floor of x to 8 (the rational form) and from 8 to past 2^20 (the asymptotic
    // form with the kernels' sin and cos, then the libm's), both signs.
    std::vector<double> Xs = FloatsBetween(BitsOfFloat(0.00001f), BITS8, 4099, true);
    const std::vector<double> Asymptotic = FloatsBetween(BITS8, BITS2TO20 + 5000, 61, true);
    Xs.insert(Xs.end(), Asymptotic.begin(), Asymptotic.end());
    for (double x : {8.0, 7.999999523162842, 1048576.0, 1048575.9375, 3e6, 0.0, 1e-9, 3.8317, 7.0156})
        Xs.push_back(x);
    EXPECT_EQ(PistonFactorMismatches(Xs), 0);
}

TEST(PistonFactor, AgreesAcrossWidthsAndWithBessj1OnEveryFloatFrom8To2To20) {
    EXPECT_EQ(OverEveryFloat(BITS8, BITS2TO20 + 64, true, PistonFactorsChecked), 0);
}

// ---- Pressures over paths and grids -------------------------------------------------------------

std::vector<PISTONPATH> SomePaths() {
    std::vector<PISTONPATH> Paths;
    for (float r : {0.0f, 0.8f, 2.5f, 40.0f})
        for (float Theta : {0.0f, 12.5f, -47.0f, 89.9f})
            for (float a : {0.006f, 0.11f, 0.38f})
                Paths.push_back(CalcPistonPath(r, Theta, a, 88.0f, r / 3.0f));
    // Beyond the kernels' range: the libm's sin and cos for the phase and for J1.
    Paths.push_back(CalcPistonPath(3000.0f, 30.0f, 600.0f, 88.0f, 0.0f));
    return Paths;
}

std::vector<float> GridWaveNumbers() {
    std::vector<float> k;
    for (DWORD Bin = 0; Bin < FREQDIVISIONS; ++Bin)
        k.push_back(CalcWaveNumber(static_cast<DWORD>(GetBinFreq(Bin))));
    return k;
}

TEST(PistonPressures, RowsAreTheRowsOneByOneOnEveryWidth) {
    const std::vector<PISTONPATH> Paths = SomePaths();
    const std::vector<float> k = GridWaveNumbers();
    for (DWORD Count : {1u, 15u, 118u, 256u}) {
        SCOPED_TRACE("rows of " + std::to_string(Count));
        const DWORD Rows = static_cast<DWORD>(Paths.size());
        const float* RowK = k.data() + (FREQDIVISIONS - Count);
        EXPECT_EQ(WidthMismatches<COMPLEX>([&] {
                      std::vector<COMPLEX> Together(Rows * Count);
                      CalcPistonPressureRows(Paths.data(), Rows, RowK, Count, Together.data());
                      for (DWORD Row = 0; Row < Rows; ++Row) {
                          std::vector<COMPLEX> Alone(Count);
                          CalcPistonPressures(&Paths[Row], RowK, Count, Alone.data());
                          for (DWORD i = 0; i < Count; ++i)
                              EXPECT_TRUE(SameBits(Together[Row * Count + i], Alone[i]))
                                  << "row " << Row << ", " << i;
                      }
                      return Together;
                  }),
                  0);
    }
}

// The calculations split the grid among threads as every n-th bin: a pressure must not depend
// on which other wave numbers share its call, nor on its place in it.
TEST(PistonPressures, APressureIsTheSameInAnyShareOfTheGrid) {
    std::vector<PISTONPATH> Paths;
    for (float Theta : {0.0f, 31.0f, -88.5f})
        for (float a : {0.012f, 0.3f})
            Paths.push_back(CalcPistonPath(1.7f, Theta, a, 90.0f, 0.4f));
    const std::vector<float> k = GridWaveNumbers();
    for (UINT Lanes : {1u, 4u, 8u}) {
        SetEngineVectorLanes(Lanes);
        for (const PISTONPATH& Path : Paths) {
            std::vector<COMPLEX> Whole(FREQDIVISIONS);
            CalcPistonPressures(&Path, k.data(), FREQDIVISIONS, Whole.data());
            for (DWORD Shares : {2u, 3u, 7u, 15u, 64u}) {
                for (DWORD Share = 0; Share < Shares; ++Share) {
                    std::vector<float> Some;
                    for (DWORD Bin = Share; Bin < FREQDIVISIONS; Bin += Shares)
                        Some.push_back(k[Bin]);
                    std::vector<COMPLEX> Got(Some.size());
                    CalcPistonPressures(&Path, Some.data(), static_cast<DWORD>(Some.size()),
                                        Got.data());
                    for (size_t j = 0; j < Some.size(); ++j)
                        ASSERT_TRUE(SameBits(Got[j], Whole[Share + j * Shares]))
                            << Lanes << " lanes, share " << Share << " of " << Shares << ", bin "
                            << Share + j * Shares;
                }
            }
        }
    }
    SetEngineVectorUnits(true);
}

// The fused loop of the calculations is the pressures followed by their products, to the bit,
// with and without a floor, and where a response is not finite (std::complex's full rules).
TEST(PistonPressures, SumsAreThePressuresTimesTheResponsesOnEveryWidth) {
    const std::vector<PISTONPATH> Paths = SomePaths();
    const std::vector<float> k = GridWaveNumbers();
    const DWORD Rows = static_cast<DWORD>(Paths.size());
    for (bool Finite : {true, false}) {
        for (DWORD Count : {3u, 15u, 256u}) {
            std::vector<double> Re(Count), Im(Count);
            std::vector<COMPLEX> Responses(Count);
            for (DWORD i = 0; i < Count; ++i) {
                Re[i] = std::cos(0.1 * i) * 1e-3 * (i % 5);  // some products below the floor
                Im[i] = -std::sin(0.1 * i) * 1e-3 * (i % 5);
                if (!Finite && i % 7 == 3) Re[i] = i % 2 ? Inf : NaN;
                Responses[i] = COMPLEX(Re[i], Im[i]);
            }
            for (double Floor : {0.0, 0.00001}) {
                SCOPED_TRACE(std::to_string(Count) + " values, floor " + std::to_string(Floor) +
                             (Finite ? "" : ", responses not finite"));
                const float* RowK = k.data() + (FREQDIVISIONS - Count);
                std::vector<COMPLEX> Want(Rows * Count, COMPLEX(0.5, -0.25));
                std::vector<COMPLEX> Pressures(Rows * Count);
                CalcPistonPressureRows(Paths.data(), Rows, RowK, Count, Pressures.data());
                for (DWORD Row = 0; Row < Rows; ++Row)
                    AddPressureProducts(Pressures.data() + Row * Count, Responses.data(), Count,
                                        Floor, Want.data() + Row * Count);
                for (UINT Lanes : {1u, 4u, 8u}) {
                    SetEngineVectorLanes(Lanes);
                    std::vector<double> SumRe(Rows * Count, 0.5), SumIm(Rows * Count, -0.25);
                    CalcPistonPressureSumRows(Paths.data(), Rows, RowK, Count, Re.data(),
                                              Im.data(), Floor, SumRe.data(), SumIm.data());
                    long Mismatches = 0;
                    for (DWORD i = 0; i < Rows * Count; ++i) {
                        const COMPLEX Got(SumRe[i], SumIm[i]);
                        // A NaN's sign depends on the order the compiler gives the operands.
                        const bool Same = SameBits(Got, Want[i]) ||
                                          (std::isnan(Got.real()) && std::isnan(Want[i].real()));
                        if (!Same && ++Mismatches <= 3)
                            ADD_FAILURE() << Lanes << " lanes, value " << i << ": " << Got
                                          << ", pressures x responses " << Want[i];
                    }
                }
            }
        }
    }
    SetEngineVectorUnits(true);
}

// Rows into one sum: the same bits as a call for each row in turn, whatever the row length
// (rows that share a chunk of the kernel's work, and rows longer than one).
TEST(PistonPressures, RowsIntoOneSumAreTheRowsAddedInTurn) {
    const std::vector<PISTONPATH> Paths = SomePaths();
    const std::vector<float> k = GridWaveNumbers();
    const DWORD Rows = static_cast<DWORD>(Paths.size());
    for (DWORD Count : {1u, 17u, 100u, 256u}) {
        std::vector<double> Re(Count), Im(Count);
        for (DWORD i = 0; i < Count; ++i) {
            Re[i] = 0.3 + 0.01 * i;
            Im[i] = -0.2 * (i % 3);
        }
        const float* RowK = k.data() + (FREQDIVISIONS - Count);
        EXPECT_EQ(WidthMismatches<double>([&] {
                      std::vector<double> InTurnRe(Count, 1.0), InTurnIm(Count, -1.0);
                      for (DWORD Row = 0; Row < Rows; ++Row)
                          CalcPistonPressureSums(&Paths[Row], RowK, Count, Re.data(), Im.data(),
                                                 0.00001, InTurnRe.data(), InTurnIm.data());
                      std::vector<double> OneRe(Count, 1.0), OneIm(Count, -1.0);
                      CalcPistonPressureSumOfRows(Paths.data(), Rows, RowK, Count, Re.data(),
                                                  Im.data(), 0.00001, OneRe.data(), OneIm.data());
                      for (DWORD i = 0; i < Count; ++i)
                          EXPECT_TRUE(SameBits(OneRe[i], InTurnRe[i]) &&
                                      SameBits(OneIm[i], InTurnIm[i]))
                              << Count << " values, " << i;
                      OneRe.insert(OneRe.end(), OneIm.begin(), OneIm.end());
                      return OneRe;
                  }),
                  0);
    }
}

// ---- Levels of sums ------------------------------------------------------------------------------

// log10 |S| on every width the same bits; against the libm within two ulps (of the value, or
// of 1 for a value below 1: a dB level moves by 1e-14 dB at most), and the libm's own value
// where the square of |S| is no normal number.
TEST(SumLogs, AgreeAcrossWidthsAndWithTheLibm) {
    std::vector<double> Re, Im;
    for (int e = -160; e <= 160; e += 3)
        for (double m : {1.0, 1.4142135, 1.4142136, 0.70710678, 3.7, -2.2})
            for (double t : {0.0, 0.3, 1.0, -7.0}) {
                Re.push_back(m * std::pow(10.0, e));
                Im.push_back(t * std::pow(10.0, e));
            }
    const double Specials[][2] = {{0.0, 0.0}, {-0.0, 0.0}, {4e-6, -4e-6}, {1e-5, 0.0},
                                  {1e200, 1e200}, {1e-170, 0.0}, {Inf, 1.0}, {NaN, 1.0},
                                  {1.0, NaN}, {3e-320, 1e-321}, {1.0, 0.0}, {0.0, -1.0}};
    for (const auto& s : Specials) {
        Re.push_back(s[0]);
        Im.push_back(s[1]);
    }
    for (double Floor : {0.0, 0.00001}) {
        SCOPED_TRACE("floor " + std::to_string(Floor));
        const auto Compute = [&] {
            std::vector<double> Logs(Re.size() + 1, 7.0);
            for (size_t First = 0; First < Re.size(); First += 37)
                CalcSumLogs(Re.data() + First, Im.data() + First,
                            static_cast<DWORD>(std::min<size_t>(37, Re.size() - First)), Floor,
                            Logs.data() + First);
            EXPECT_EQ(Logs[Re.size()], 7.0) << "written past the end";
            Logs.pop_back();
            return Logs;
        };
        EXPECT_EQ(WidthMismatches<double>(Compute), 0);
        SetEngineVectorLanes(1);
        const std::vector<double> Got = Compute();
        SetEngineVectorUnits(true);
        for (size_t i = 0; i < Re.size(); ++i) {
            COMPLEX S(Re[i], Im[i]);
            if (std::fabs(S.real()) < Floor && std::fabs(S.imag()) < Floor)
                S = COMPLEX(S.real() + Floor, S.imag());
            const double Want = std::log10(std::abs(S));
            const double Square = S.real() * S.real() + S.imag() * S.imag();
            const bool Normal = Square >= std::numeric_limits<double>::min() &&
                                Square <= std::numeric_limits<double>::max();
            if (!Normal) {
                EXPECT_TRUE(SameBits(Got[i], Want) || (std::isnan(Got[i]) && std::isnan(Want)))
                    << S << ": " << Got[i] << ", libm " << Want;
            } else {
                EXPECT_NEAR(Got[i], Want, 4.5e-16 * std::max(1.0, std::fabs(Want))) << S;
            }
        }
    }
}

// ---- Sums of products ----------------------------------------------------------------------------

TEST(PressureProducts, AddAndLiftAsStdComplex) {
    // Parts that meet the floor from both sides, signed zeros, and what only the library's
    // full rules for NaN and infinity decide.
    const double Parts[] = {0.0,     -0.0,    4e-6,   -4e-6, 0.00001, -0.00001, 0.0000099,
                            1.3,     -2.75,   1e300,  -1e-300, Inf,   -Inf,     NaN};
    std::vector<COMPLEX> a, b;
    for (double ar : Parts)
        for (double ai : Parts) {
            a.push_back(COMPLEX(ar, ai));
            b.push_back(COMPLEX(ai * 0.5 + 1e-6, ar == ar ? 0.25 : ar));
            a.push_back(COMPLEX(ai, -ar));
            b.push_back(COMPLEX(1.0, 1.0));
        }
    for (bool Vector : {true, false}) {
        SetEngineVectorUnits(Vector);
        for (double Floor : {0.0, 0.00001}) {
            for (DWORD Count : {static_cast<DWORD>(a.size()), 7u, 1u}) {
                SCOPED_TRACE(std::string(Vector ? "vector units" : "plain") + ", floor " +
                             std::to_string(Floor) + ", " + std::to_string(Count) + " values");
                std::vector<COMPLEX> Sums(Count + 1, COMPLEX(0.5, -0.5));
                AddPressureProducts(a.data(), b.data(), Count, Floor, Sums.data());
                for (DWORD i = 0; i < Count; ++i) {
                    COMPLEX p = a[i] * b[i];
                    if (std::fabs(p.real()) < Floor && std::fabs(p.imag()) < Floor)
                        p = COMPLEX(p.real() + Floor, p.imag());
                    const COMPLEX Want = COMPLEX(0.5, -0.5) + p;
                    // A NaN's sign depends on the order the compiler gives the operands.
                    const auto Same = [](double x, double y) {
                        return SameBits(x, y) || (std::isnan(x) && std::isnan(y));
                    };
                    EXPECT_TRUE(Same(Sums[i].real(), Want.real()) &&
                                Same(Sums[i].imag(), Want.imag()))
                        << a[i] << " x " << b[i] << ": " << Sums[i] << ", std::complex " << Want;
                }
                EXPECT_EQ(Sums[Count], COMPLEX(0.5, -0.5)) << "written past the end";
            }
        }
    }
    SetEngineVectorUnits(true);
}

}  // namespace
