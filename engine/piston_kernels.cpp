// The piston's inner loops: the pressure of a driver at many wave numbers, summed with its
// response, and the levels of the sums, on the processor's vector units.
//
// Each kernel is written once over a group of N lanes with the compiler's vector types and
// compiled three times: for plain x86-64 (or any other processor), for AVX2 and for AVX-512.
// They use only sums, products, quotients, square roots and exact bit operations, each rounded
// once (the build turns the fusing of products into sums off), so every path and every lane
// width gives the same bits, and a value never depends on the values it is computed beside:
// the calculations may split their work however they like. This file is built without errno
// for the maths functions, which is what lets a square root over the lanes stay one
// instruction; no value changes by it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/engine.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// ---- Lanes ---------------------------------------------------------------------------------------
// The hot loops make no calls: a value the fast code cannot take (a phase beyond its range, a
// product that comes out NaN) only raises a flag, and the call is then finished by the careful
// code, out of line, which takes the libm or std::complex for such lanes and for the others
// repeats the same operations one lane at a time, so their bits do not change.

template <int N>
struct LANES {
    typedef double D __attribute__((vector_size(8 * N)));
    typedef float F __attribute__((vector_size(4 * N)));
    typedef int64_t I __attribute__((vector_size(8 * N)));
};

#define QV_KERNEL __attribute__((always_inline)) inline
#define QV_COLD __attribute__((noinline, cold))

// Mask's lanes or-ed together, halving it until two lanes are left.
template <typename I>
QV_KERNEL int64_t OrOfLanes(I Mask) {
    constexpr int n = sizeof(I) / sizeof(int64_t);
    if constexpr (n == 8) {
        return OrOfLanes(__builtin_shufflevector(Mask, Mask, 0, 1, 2, 3) |
                         __builtin_shufflevector(Mask, Mask, 4, 5, 6, 7));
    } else if constexpr (n == 4) {
        return OrOfLanes(__builtin_shufflevector(Mask, Mask, 0, 1) |
                         __builtin_shufflevector(Mask, Mask, 2, 3));
    } else if constexpr (n == 2) {
        return Mask[0] | Mask[1];
    } else {
        return Mask[0];
    }
}

template <typename I>
QV_KERNEL bool AnyLane(I Mask) {
    return OrOfLanes(Mask) != 0;
}

template <typename D>
QV_KERNEL D Splat(double v) {
    return D{} + v;
}

template <typename D>
QV_KERNEL D Abs(D x) {
    typedef int64_t I __attribute__((vector_size(sizeof(D))));
    return reinterpret_cast<D>(reinterpret_cast<I>(x) & INT64_MAX);
}

template <typename D>
QV_KERNEL D Sqrt(D x) {
    D r;
    for (unsigned i = 0; i < sizeof(D) / sizeof(double); ++i) r[i] = std::sqrt(x[i]);
    return r;
}

// The N values from Values, or the Count < N there are and zeros.
template <typename V, typename T>
QV_KERNEL V LoadLanes(const T* Values, unsigned Count) {
    V v{};
    if (Count == sizeof(V) / sizeof(T)) {
        std::memcpy(&v, Values, sizeof v);
    } else {
        for (unsigned i = 0; i < Count; ++i) v[i] = Values[i];
    }
    return v;
}

template <typename V, typename T>
QV_KERNEL void StoreLanes(V v, T* Values, unsigned Count) {
    if (Count == sizeof(V) / sizeof(T)) {
        std::memcpy(Values, &v, sizeof v);
    } else {
        for (unsigned i = 0; i < Count; ++i) Values[i] = v[i];
    }
}

// Groups of N lanes, the last one padded.
#define QV_GROUPS(N, Count, i, n) \
    for (DWORD i = 0, n = (Count) < (N) ? (Count) : (N); i < (Count); \
         i += (N), n = (Count) - i < (N) ? (Count) - i : (N))

// ---- sin and cos ---------------------------------------------------------------------------------
// The angle less its nearest multiple n of pi/2, with pi/2 in two parts, the first short enough
// (33 bits) that its product with any n below 2^20 is exact and the difference too; then the
// Taylor series on the quarter period, to the 17th power for sin and the 16th for cos, where the
// next terms lie below 1e-18. Within a unit or two in the last place of the libm's values.

constexpr double SINCOSLIMIT = 1048576.0;  // 2^20; beyond it, and for inf and NaN, the libm
constexpr double HALFPI1 = 1.5707963267341256;
constexpr double HALFPI2 = 6.077100506506192e-11;
constexpr double TWOOVERPI = 0.6366197723675814;
// Adding 1.5 x 2^52 rounds a value below 2^51 to an integer, which its low bits then hold.
constexpr double ROUNDER = 6755399441055744.0;

// Sin and Cos of every lane; the result marks the lanes outside the range, which the careful
// code takes from the libm.
template <int N, bool CAREFUL>
QV_KERNEL typename LANES<N>::I SinCos(typename LANES<N>::D Angle, typename LANES<N>::D* Sin,
                                      typename LANES<N>::D* Cos) {
    using D = typename LANES<N>::D;
    using I = typename LANES<N>::I;
    const D Rounded = Angle * TWOOVERPI + ROUNDER;
    const D n = Rounded - ROUNDER;
    const I Quadrant = reinterpret_cast<I>(Rounded);  // n mod 4 in the low two bits
    const D r = (Angle - n * HALFPI1) - n * HALFPI2;
    const D z = r * r;
    D S = Splat<D>(2.8114572543455206e-15);
    S = S * z + -7.647163731819816e-13;
    S = S * z + 1.6059043836821613e-10;
    S = S * z + -2.505210838544172e-08;
    S = S * z + 2.7557319223985893e-06;
    S = S * z + -0.0001984126984126984;
    S = S * z + 0.008333333333333333;
    S = S * z + -0.16666666666666666;
    const D s = r + (r * z) * S;
    D C = Splat<D>(4.779477332387385e-14);
    C = C * z + -1.1470745597729725e-11;
    C = C * z + 2.08767569878681e-09;
    C = C * z + -2.755731922398589e-07;
    C = C * z + 2.48015873015873e-05;
    C = C * z + -0.001388888888888889;
    C = C * z + 0.041666666666666664;
    C = C * z + -0.5;
    const D c = 1.0 + z * C;
    // Odd quadrants swap sin and cos; sin is negative in quadrants 2 and 3, cos in 1 and 2.
    const I Odd = (Quadrant & 1) != 0;
    const I SinSign = (Quadrant & 2) << 62;
    const I CosSign = ((Quadrant + 1) & 2) << 62;
    *Sin = reinterpret_cast<D>(reinterpret_cast<I>(Odd ? c : s) ^ SinSign);
    *Cos = reinterpret_cast<D>(reinterpret_cast<I>(Odd ? s : c) ^ CosSign);
    // Set where the angle lies beyond the limit (the difference's sign) or is no number (its
    // difference with itself is then NaN rather than 0). Formed from bits, not by comparing:
    // GCC turns a comparison of eight lanes that is combined with others into one compare per
    // lane, which made the whole loop several times slower.
    const I Outside = (reinterpret_cast<I>(SINCOSLIMIT - Abs(Angle)) & INT64_MIN) |
                      reinterpret_cast<I>(Angle - Angle);
    if constexpr (CAREFUL) {
        for (int i = 0; i < N; ++i) {
            if (!Outside[i]) continue;
            (*Sin)[i] = std::sin(Angle[i]);
            (*Cos)[i] = std::cos(Angle[i]);
        }
    }
    return Outside;
}

// ---- The piston ----------------------------------------------------------------------------------
// The rational form of J1 below 8 and the asymptotic form from 8 on, with the coefficients of
// Bessj1. The piston factor D = |2 J1(x) / x| is formed without the division by x: the rational
// form's numerator is x times a polynomial, and the asymptotic form's 1/x is taken once.

constexpr double BESSJ1PHASE = 2.356194491;

// The rational form's numerator over x and its denominator, at y = x^2.
template <typename REAL>
QV_KERNEL REAL Bessj1Numerator(const REAL& y) {
    return 72362614232.0 +
           y * (-7895059235.0 +
                y * (242396853.1 + y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606)))));
}

template <typename REAL>
QV_KERNEL REAL Bessj1Denominator(const REAL& y) {
    return 144725228442.0 +
           y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
}

// The asymptotic form's two series at y = (8/|x|)^2.
template <typename REAL>
QV_KERNEL void Bessj1AsymptoticSeries(const REAL& y, REAL* P, REAL* Q) {
    *P = 1.0 + y * (0.00183105 +
                    y * (-3.516396496e-05 + y * (2.457520174e-06 + y * (-2.40337019e-07))));
    *Q = 0.04687499995 +
         y * (-0.0002002690873 +
              y * (8.449199096e-06 + y * (-8.8228987e-07 + y * 1.05787412e-07)));
}

// The pressures of Rows paths at Count wave numbers each, worked out a chunk of values at a
// time in passes of one kind of work each (the terms, the rational form, the asymptotic form,
// the phase factors, the products): within a pass the values are independent, so the
// processor overlaps many of them, where one long chain per value would leave it waiting.
constexpr DWORD CHUNK = 256;

// Rows up to this long have their wave numbers copied, padded, so that the terms of a short row
// are formed a whole group at a time (what a group writes past the row's end, the next row
// overwrites, or nothing reads).
constexpr DWORD PADDEDROW = 256;
constexpr DWORD PADDING = 16;

struct PISTONCHUNK {
    DWORD Count;                     // values in the chunk
    alignas(64) float k[PADDEDROW + PADDING];  // the row's wave numbers, padded with zeros
    alignas(64) double X[CHUNK + PADDING];     // |x|, floored
    alignas(64) double Phase[CHUNK + PADDING];
    alignas(64) double Scale[CHUNK + PADDING];  // the path's linear sensitivity over distance
    alignas(64) double Factor[CHUNK];
    alignas(64) double Re[CHUNK];
    alignas(64) double Im[CHUNK];
    alignas(64) double ResponseRe[CHUNK];
    alignas(64) double ResponseIm[CHUNK];
};

QV_KERNEL void PadWaveNumbers(const float* k, DWORD Count, PISTONCHUNK& c) {
    if (Count > PADDEDROW) return;
    std::memcpy(c.k, k, Count * sizeof(float));
    std::memset(c.k + Count, 0, PADDING * sizeof(float));
}

// The careful code for one value of the chunk, from its terms.
template <bool CAREFUL>
QV_KERNEL void PistonValue(PISTONCHUNK& c, DWORD i) {
    using D = LANES<1>::D;
    const D X = LoadLanes<D>(c.X + i, 1);
    const D y = X * X;
    D Factor = Abs(2.0 * Bessj1Numerator(y) / Bessj1Denominator(y));
    if (X[0] >= 8.0) {
        const D Inverse = 1.0 / X;
        const D z = 8.0 * Inverse;
        D P, Q, s, co;
        Bessj1AsymptoticSeries(z * z, &P, &Q);
        SinCos<1, CAREFUL>(X - BESSJ1PHASE, &s, &co);
        Factor = 2.0 * Sqrt(0.636619772 * Inverse) * Abs(co * P - z * s * Q) * Inverse;
    }
    const D Magnitude = c.Scale[i] * Factor;
    D s, co;
    SinCos<1, CAREFUL>(LoadLanes<D>(c.Phase + i, 1), &s, &co);
    c.Re[i] = (Magnitude * co)[0];
    c.Im[i] = (-(Magnitude * s))[0];
}

QV_COLD void PistonChunkCareful(PISTONCHUNK& c) {
    for (DWORD i = 0; i < c.Count; ++i) PistonValue<true>(c, i);
}

// The chunk's values from element First of the Rows x Count values onwards: their terms (x and
// the phase angle are 32-bit floats, rounded where they are formed; on the axis 2 J1(x) / x
// tends to 1, and a tiny x gets there without trouble), and the responses they are multiplied
// by. Then their pressures.
template <int N>
QV_KERNEL void PistonChunk(const PISTONPATH* Paths, const float* k, DWORD Count,
                           const double* ResponseRe, const double* ResponseIm, DWORD First,
                           DWORD Values, PISTONCHUNK& c) {
    using D = typename LANES<N>::D;
    using F = typename LANES<N>::F;
    using I = typename LANES<N>::I;
    c.Count = Values;
    I Asymptotic{};
    const bool Padded = Count <= PADDEDROW;
    if (Padded) k = c.k;
    for (DWORD e = 0; e < Values;) {
        const PISTONPATH& Path = Paths[(First + e) / Count];
        const DWORD j0 = (First + e) % Count;
        const DWORD Segment = Count - j0 < Values - e ? Count - j0 : Values - e;
        const double a = Path.a, SinTheta = Path.SinTheta;
        if (Padded) {
            for (DWORD j = 0; j < Segment; j += N) {
                const D kd = __builtin_convertvector(LoadLanes<F>(k + j0 + j, N), D);
                const D x =
                    __builtin_convertvector(__builtin_convertvector(kd * a * SinTheta, F), D);
                const D Phase =
                    __builtin_convertvector(__builtin_convertvector(kd * Path.PhaseDistance, F), D);
                const D ax = Abs(x);
                const D X = ax < 0.00001 ? Splat<D>(static_cast<double>(0.00001f)) : ax;
                Asymptotic |= X >= 8.0;
                StoreLanes(X, c.X + e + j, N);
                StoreLanes(Phase, c.Phase + e + j, N);
                StoreLanes(Splat<D>(Path.EOverR), c.Scale + e + j, N);
            }
        }
        QV_GROUPS(N, Padded ? 0 : Segment, j, n) {
            const D kd = __builtin_convertvector(LoadLanes<F>(k + j0 + j, n), D);
            const D x = __builtin_convertvector(__builtin_convertvector(kd * a * SinTheta, F), D);
            const D Phase =
                __builtin_convertvector(__builtin_convertvector(kd * Path.PhaseDistance, F), D);
            const D ax = Abs(x);
            const D X = ax < 0.00001 ? Splat<D>(static_cast<double>(0.00001f)) : ax;
            Asymptotic |= X >= 8.0;
            StoreLanes(X, c.X + e + j, n);
            StoreLanes(Phase, c.Phase + e + j, n);
            StoreLanes(Splat<D>(Path.EOverR), c.Scale + e + j, n);
        }
        if (ResponseRe != nullptr) {
            std::memcpy(c.ResponseRe + e, ResponseRe + j0, Segment * sizeof(double));
            std::memcpy(c.ResponseIm + e, ResponseIm + j0, Segment * sizeof(double));
        }
        e += Segment;
    }
    // The last group padded with harmless values.
    for (DWORD i = Values; i % N != 0; ++i) {
        c.X[i] = 1.0;
        c.Phase[i] = c.Scale[i] = c.ResponseRe[i] = c.ResponseIm[i] = 0.0;
    }
    const DWORD Groups = (Values + N - 1) / N * N;

    I Trouble{};
    if (!AnyLane(Asymptotic)) {
        for (DWORD i = 0; i < Groups; i += N) {
            const D X = LoadLanes<D>(c.X + i, N);
            const D y = X * X;
            StoreLanes(Abs(2.0 * Bessj1Numerator(y) / Bessj1Denominator(y)), c.Factor + i, N);
        }
    } else {
        // One division a value: the rational form's, or the asymptotic form's 1/x.
        for (DWORD i = 0; i < Groups; i += N) {
            const D X = LoadLanes<D>(c.X + i, N);
            const I Far = X >= 8.0;
            // A group wholly in the asymptotic range needs no rational form.
            D Quotient;
            if (AnyLane(~Far)) {
                const D y = X * X;
                Quotient =
                    (Far ? Splat<D>(1.0) : Bessj1Numerator(y)) / (Far ? X : Bessj1Denominator(y));
            } else {
                Quotient = 1.0 / X;
            }
            D Factor = Abs(2.0 * Quotient);
            if (AnyLane(Far)) {
                const D Inverse = Quotient;
                const D z = 8.0 * Inverse;
                D P, Q, s, co;
                Bessj1AsymptoticSeries(z * z, &P, &Q);
                Trouble |= SinCos<N, false>(X - BESSJ1PHASE, &s, &co) & Far;
                const D FarFactor =
                    2.0 * Sqrt(0.636619772 * Inverse) * Abs(co * P - z * s * Q) * Inverse;
                Factor = Far ? FarFactor : Factor;
            }
            StoreLanes(Factor, c.Factor + i, N);
        }
    }
    // The propagation term lags: exp(-j phase).
    for (DWORD i = 0; i < Groups; i += N) {
        const D Magnitude = LoadLanes<D>(c.Scale + i, N) * LoadLanes<D>(c.Factor + i, N);
        D s, co;
        Trouble |= SinCos<N, false>(LoadLanes<D>(c.Phase + i, N), &s, &co);
        StoreLanes(Magnitude * co, c.Re + i, N);
        StoreLanes(-(Magnitude * s), c.Im + i, N);
    }
    if (AnyLane(Trouble)) PistonChunkCareful(c);
}

template <int N>
QV_KERNEL void PistonPressureRows(const PISTONPATH* Paths, DWORD Rows, const float* k,
                                  DWORD Count, COMPLEX* Pressures) {
    PISTONCHUNK c;
    PadWaveNumbers(k, Count, c);
    const DWORD Total = Rows * Count;
    for (DWORD First = 0; First < Total; First += CHUNK) {
        const DWORD Values = Total - First < CHUNK ? Total - First : CHUNK;
        PistonChunk<N>(Paths, k, Count, nullptr, nullptr, First, Values, c);
        for (DWORD i = 0; i < Values; ++i) Pressures[First + i] = COMPLEX(c.Re[i], c.Im[i]);
    }
}

// Re with Floor added where both parts lie below Floor: where the larger part does (a NaN part
// is never below, nor is the larger of it and another, nor NaN plus Floor any other NaN). One
// comparison, for the reason SinCos gives.
template <typename D>
QV_KERNEL D LiftedOffZero(D Re, D Im, D Floor) {
    const D ReSize = Abs(Re), ImSize = Abs(Im);
    const D Larger = ReSize > ImSize ? ReSize : ImSize;
    return Larger < Floor ? Re + Floor : Re;
}

// Whether every lane is finite: x - x is 0 for those, NaN for infinities and NaN.
template <typename D>
QV_KERNEL bool AllFiniteLanes(D Sum) {
    return !AnyLane(~((Sum - Sum) == 0.0));
}

// Where the chunk's value i (from element First on) is added: its own sum, or with OneSum
// the one sum of all rows, at its place in the row.
inline DWORD SumIndex(DWORD First, DWORD i, DWORD Count, bool OneSum) {
    return OneSum ? (First + i) % Count : First + i;
}

// The products with the library's full rules where a value is not finite.
QV_COLD void AddProductsCareful(const PISTONCHUNK& c, double Floor, DWORD First, DWORD Count,
                                bool OneSum, double* SumRe, double* SumIm) {
    for (DWORD i = 0; i < c.Count; ++i) {
        COMPLEX p = COMPLEX(c.Re[i], c.Im[i]) * COMPLEX(c.ResponseRe[i], c.ResponseIm[i]);
        if (std::fabs(p.real()) < Floor && std::fabs(p.imag()) < Floor)
            p = COMPLEX(p.real() + Floor, p.imag());
        SumRe[SumIndex(First, i, Count, OneSum)] += p.real();
        SumIm[SumIndex(First, i, Count, OneSum)] += p.imag();
    }
}

// Sums += the pressures times the responses, each product first lifted off zero (Floor added
// to its real part when both parts lie below Floor), as std::complex forms them: where every
// factor is finite that is the plain formula, where one is not the library's full rules decide.
// With ONESUM every row is added to the same Count sums, row after row.
template <int N, bool ONESUM>
QV_KERNEL void PistonPressureSums(const PISTONPATH* Paths, DWORD Rows, const float* k,
                                  DWORD Count, const double* ResponseRe,
                                  const double* ResponseIm, double Floor, double* SumRe,
                                  double* SumIm) {
    using D = typename LANES<N>::D;
    PISTONCHUNK c;
    PadWaveNumbers(k, Count, c);
    const D Floors = Splat<D>(Floor);
    const DWORD Total = Rows * Count;
    for (DWORD First = 0; First < Total; First += CHUNK) {
        const DWORD Values = Total - First < CHUNK ? Total - First : CHUNK;
        PistonChunk<N>(Paths, k, Count, ResponseRe, ResponseIm, First, Values, c);
        const DWORD Groups = (Values + N - 1) / N * N;
        D Check{};
        for (DWORD i = 0; i < Groups; i += N)
            Check += LoadLanes<D>(c.Re + i, N) * 0.0 + LoadLanes<D>(c.Im + i, N) * 0.0 +
                     LoadLanes<D>(c.ResponseRe + i, N) * 0.0 +
                     LoadLanes<D>(c.ResponseIm + i, N) * 0.0;
        if (!AllFiniteLanes(Check)) {
            AddProductsCareful(c, Floor, First, Count, ONESUM, SumRe, SumIm);
            continue;
        }
        for (DWORD i = 0; i < Groups; i += N) {
            const D a = LoadLanes<D>(c.Re + i, N), b = LoadLanes<D>(c.Im + i, N);
            const D r = LoadLanes<D>(c.ResponseRe + i, N), m = LoadLanes<D>(c.ResponseIm + i, N);
            const D Im = a * m + b * r;
            StoreLanes(LiftedOffZero(a * r - b * m, Im, Floors), c.Re + i, N);
            StoreLanes(Im, c.Im + i, N);
        }
        if constexpr (!ONESUM) {
            QV_GROUPS(N, Values, i, n) {
                StoreLanes(LoadLanes<D>(SumRe + First + i, n) + LoadLanes<D>(c.Re + i, n),
                           SumRe + First + i, n);
                StoreLanes(LoadLanes<D>(SumIm + First + i, n) + LoadLanes<D>(c.Im + i, n),
                           SumIm + First + i, n);
            }
        } else {
            for (DWORD e = 0; e < Values;) {
                const DWORD j0 = (First + e) % Count;
                const DWORD Segment = Count - j0 < Values - e ? Count - j0 : Values - e;
                QV_GROUPS(N, Segment, j, n) {
                    double* Re = SumRe + j0 + j;
                    double* Im = SumIm + j0 + j;
                    StoreLanes(LoadLanes<D>(Re, n) + LoadLanes<D>(c.Re + e + j, n), Re, n);
                    StoreLanes(LoadLanes<D>(Im, n) + LoadLanes<D>(c.Im + e + j, n), Im, n);
                }
                e += Segment;
            }
        }
    }
}

template <int N>
QV_KERNEL void PistonPressureSumRows(const PISTONPATH* Paths, DWORD Rows, const float* k,
                                     DWORD Count, const double* ResponseRe,
                                     const double* ResponseIm, double Floor, double* SumRe,
                                     double* SumIm) {
    PistonPressureSums<N, false>(Paths, Rows, k, Count, ResponseRe, ResponseIm, Floor, SumRe,
                                 SumIm);
}

template <int N>
QV_KERNEL void PistonPressureSumOfRows(const PISTONPATH* Paths, DWORD Rows, const float* k,
                                       DWORD Count, const double* ResponseRe,
                                       const double* ResponseIm, double Floor, double* SumRe,
                                       double* SumIm) {
    PistonPressureSums<N, true>(Paths, Rows, k, Count, ResponseRe, ResponseIm, Floor, SumRe,
                                SumIm);
}

QV_COLD void PhaseFactorsCareful(const double* Magnitudes, const double* PhaseAngles,
                                 DWORD Count, COMPLEX* Pressures) {
    for (DWORD i = 0; i < Count; ++i) {
        LANES<1>::D s, c;
        SinCos<1, true>(LoadLanes<LANES<1>::D>(PhaseAngles + i, 1), &s, &c);
        Pressures[i] = COMPLEX(Magnitudes[i] * c[0], Magnitudes[i] * s[0]);
    }
}

template <int N>
QV_KERNEL void PhaseFactors(const double* Magnitudes, const double* PhaseAngles, DWORD Count,
                            COMPLEX* Pressures) {
    using D = typename LANES<N>::D;
    typename LANES<N>::I Trouble{};
    QV_GROUPS(N, Count, i, n) {
        const D m = LoadLanes<D>(Magnitudes + i, n);
        D s, c;
        Trouble |= SinCos<N, false>(LoadLanes<D>(PhaseAngles + i, n), &s, &c);
        const D Re = m * c, Im = m * s;
        for (unsigned j = 0; j < n; ++j) Pressures[i + j] = COMPLEX(Re[j], Im[j]);
    }
    if (AnyLane(Trouble)) PhaseFactorsCareful(Magnitudes, PhaseAngles, Count, Pressures);
}

// ---- Levels --------------------------------------------------------------------------------------
// log10 |S| as half the logarithm of re^2 + im^2: the exponent and a mantissa m within
// sqrt(1/2)..sqrt(2), and ln m = 2 atanh((m - 1) / (m + 1)) by its series, whose terms past the
// 21st power lie below 1e-18. A square that is not a normal number (an overflow, a zero, a NaN)
// takes the libm's path through |S|.

constexpr double LN2HIGH = 0.6931471805592082;  // 40 bits: its product with any exponent is exact
constexpr double LN2LOW = 7.371002565167799e-13;
constexpr double LOG10E = 0.4342944819032518;

QV_COLD void SumLogsCareful(const double* SumRe, const double* SumIm, DWORD Count, double Floor,
                            double* Logs) {
    for (DWORD i = 0; i < Count; ++i) {
        double Re = SumRe[i];
        const double Im = SumIm[i];
        if (std::fabs(Re) < Floor && std::fabs(Im) < Floor) Re += Floor;
        const double Square = Re * Re + Im * Im;
        if (!(Square >= std::numeric_limits<double>::min() &&
              Square <= std::numeric_limits<double>::max()))
            Logs[i] = std::log10(std::abs(COMPLEX(Re, Im)));
    }
}

template <int N>
QV_KERNEL void SumLogs(const double* SumRe, const double* SumIm, DWORD Count, double Floor,
                       double* Logs) {
    using D = typename LANES<N>::D;
    using I = typename LANES<N>::I;
    I Trouble{};
    const D Floors = Splat<D>(Floor);
    QV_GROUPS(N, Count, i, n) {
        D Re = LoadLanes<D>(SumRe + i, n);
        const D Im = LoadLanes<D>(SumIm + i, n);
        Re = LiftedOffZero(Re, Im, Floors);
        const D Square = Re * Re + Im * Im;
        const I Bits = reinterpret_cast<I>(Square);
        const D Mantissa1 =
            reinterpret_cast<D>((Bits & 0x000FFFFFFFFFFFFFLL) | 0x3FF0000000000000LL);
        const I High = Mantissa1 > 1.4142135623730951;
        const D m = High ? Mantissa1 * 0.5 : Mantissa1;
        const I Exponent = (Bits >> 52) - High;  // biased; High is -1 where set
        const D e =
            reinterpret_cast<D>(Exponent | 0x4330000000000000LL) - (4503599627370496.0 + 1023.0);
        const D t = (m - 1.0) / (m + 1.0);
        const D w = t * t;
        D P = Splat<D>(0.09523809523809523);
        P = P * w + 0.10526315789473684;
        P = P * w + 0.11764705882352941;
        P = P * w + 0.13333333333333333;
        P = P * w + 0.15384615384615385;
        P = P * w + 0.18181818181818182;
        P = P * w + 0.2222222222222222;
        P = P * w + 0.2857142857142857;
        P = P * w + 0.4;
        P = P * w + 0.6666666666666666;
        const D LnM = t * (2.0 + w * P);
        const D Log = 0.5 * ((e * LN2HIGH + (LnM + e * LN2LOW)) * LOG10E);
        // A square that is not a normal number has the exponent field 0 (zero, subnormal) or
        // all ones (infinity, NaN): set where one of the two differences is negative. Padded
        // lanes are zeros, not normal, but no trouble.
        const I Field = (Bits >> 52) & 0x7FF;
        I Abnormal = ((Field - 1) | (0x7FE - Field)) & INT64_MIN;
        if (n < N)
            for (unsigned j = n; j < N; ++j) Abnormal[j] = 0;
        Trouble |= Abnormal;
        StoreLanes(Log, Logs + i, n);
    }
    if (AnyLane(Trouble)) SumLogsCareful(SumRe, SumIm, Count, Floor, Logs);
}

// ---- The three builds of each kernel, and the choice among them ----------------------------------

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_X86 1
#define QV_AVX2 __attribute__((target("avx2,fma")))
#define QV_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma")))
#endif

#ifdef QV_X86
#define QV_BUILDS(NAME, PARAMS, ARGS)                      \
    void NAME##Plain PARAMS { NAME<2> ARGS; }              \
    QV_AVX2 void NAME##Avx2 PARAMS { NAME<4> ARGS; }       \
    QV_AVX512 void NAME##Avx512 PARAMS { NAME<8> ARGS; }
#else
#define QV_BUILDS(NAME, PARAMS, ARGS) \
    void NAME##Plain PARAMS { NAME<2> ARGS; }
#endif

QV_BUILDS(PistonPressureRows,
          (const PISTONPATH* Paths, DWORD Rows, const float* k, DWORD Count, COMPLEX* Pressures),
          (Paths, Rows, k, Count, Pressures))
QV_BUILDS(PistonPressureSumRows,
          (const PISTONPATH* Paths, DWORD Rows, const float* k, DWORD Count,
           const double* ResponseRe, const double* ResponseIm, double Floor, double* SumRe,
           double* SumIm),
          (Paths, Rows, k, Count, ResponseRe, ResponseIm, Floor, SumRe, SumIm))
QV_BUILDS(PistonPressureSumOfRows,
          (const PISTONPATH* Paths, DWORD Rows, const float* k, DWORD Count,
           const double* ResponseRe, const double* ResponseIm, double Floor, double* SumRe,
           double* SumIm),
          (Paths, Rows, k, Count, ResponseRe, ResponseIm, Floor, SumRe, SumIm))
QV_BUILDS(PhaseFactors,
          (const double* Magnitudes, const double* PhaseAngles, DWORD Count, COMPLEX* Pressures),
          (Magnitudes, PhaseAngles, Count, Pressures))
QV_BUILDS(SumLogs,
          (const double* SumRe, const double* SumIm, DWORD Count, double Floor, double* Logs),
          (SumRe, SumIm, Count, Floor, Logs))

// The widest lanes the processor (and its operating system) offers: 8, 4 or 1.
UINT MachineLanes() {
#ifdef QV_X86
    static const UINT Lanes = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
            __builtin_cpu_supports("avx512vl"))
            return 8u;
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return 4u;
        return 1u;
    }();
    return Lanes;
#else
    return 1u;
#endif
}

// The lanes asked for; the kernels use the widest the machine has up to that.
UINT LanesAsked = 8;

UINT Lanes() {
    const UINT Machine = MachineLanes();
    return LanesAsked < Machine ? LanesAsked : Machine;
}

#ifdef QV_X86
#define QV_DISPATCH(NAME, ARGS)               \
    switch (Lanes()) {                        \
        case 8: return NAME##Avx512 ARGS;     \
        case 4: return NAME##Avx2 ARGS;       \
        default: return NAME##Plain ARGS;     \
    }
#else
#define QV_DISPATCH(NAME, ARGS) return NAME##Plain ARGS;
#endif

}  // namespace

void SetEngineVectorUnits(bool On) { LanesAsked = On ? 8 : 1; }

void SetEngineVectorLanes(UINT uLanes) { LanesAsked = uLanes; }

UINT GetEngineVectorLanes() {
    const UINT n = Lanes();
    return n >= 8 ? 8 : n >= 4 ? 4 : 1;
}

void CalcPistonPressureRows(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                            DWORD Count, COMPLEX* Pressures) {
    QV_DISPATCH(PistonPressureRows, (Paths, Rows, WaveNumbers, Count, Pressures))
}

void CalcPistonPressures(const PISTONPATH* Path, const float* WaveNumbers, DWORD Count,
                         COMPLEX* Pressures) {
    CalcPistonPressureRows(Path, 1, WaveNumbers, Count, Pressures);
}

void CalcPistonPressureSumRows(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                               DWORD Count, const double* ResponseRe, const double* ResponseIm,
                               double Floor, double* SumRe, double* SumIm) {
    QV_DISPATCH(PistonPressureSumRows,
                (Paths, Rows, WaveNumbers, Count, ResponseRe, ResponseIm, Floor, SumRe, SumIm))
}

void CalcPistonPressureSumOfRows(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                                 DWORD Count, const double* ResponseRe, const double* ResponseIm,
                                 double Floor, double* SumRe, double* SumIm) {
    QV_DISPATCH(PistonPressureSumOfRows,
                (Paths, Rows, WaveNumbers, Count, ResponseRe, ResponseIm, Floor, SumRe, SumIm))
}

void CalcPistonPressureSums(const PISTONPATH* Path, const float* WaveNumbers, DWORD Count,
                            const double* ResponseRe, const double* ResponseIm, double Floor,
                            double* SumRe, double* SumIm) {
    CalcPistonPressureSumRows(Path, 1, WaveNumbers, Count, ResponseRe, ResponseIm, Floor, SumRe,
                              SumIm);
}

void CalcPhaseFactors(const double* Magnitudes, const double* PhaseAngles, DWORD Count,
                      COMPLEX* Pressures) {
    QV_DISPATCH(PhaseFactors, (Magnitudes, PhaseAngles, Count, Pressures))
}

void CalcSumLogs(const double* SumRe, const double* SumIm, DWORD Count, double Floor,
                 double* Logs) {
    QV_DISPATCH(SumLogs, (SumRe, SumIm, Count, Floor, Logs))
}

// ---- One value at a time, with the libm -------------------------------------------------------------

double Bessj1(double x) {
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        return x * Bessj1Numerator(y) / Bessj1Denominator(y);
    }
    const double z = 8.0 / ax;
    double P, Q;
    Bessj1AsymptoticSeries(z * z, &P, &Q);
    const double xx = ax - BESSJ1PHASE;
    const double ans = std::sqrt(0.636619772 / ax) * (std::cos(xx) * P - z * std::sin(xx) * Q);
    return x < 0.0 ? -ans : ans;
}
