// Calculation primitives: the frequency grid, driver-to-microphone geometry, filter section
// responses and the rigid-piston pressure that every calculation is built from.
//
// The results have to agree with other builds of the same design to a few thousandths of a
// dB, so each value the design keeps as a 32-bit float is rounded to float where it is
// formed, and the order of every operation is kept as it stands.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/engine.h"
#include "platform/kernel.h"

namespace {

constexpr double PI = 3.141592653589793;

// Whether the vector paths of the pressure loop may be used where the processor has them.
bool VectorUnits = true;

// Speed of sound, m/s.
constexpr float SPEEDOFSOUND = 340.0f;

// Both geometry helpers see the microphone through these: the lateral offset and the
// distance in front of the driver's plane, kept away from zero so that neither the angle nor
// the distance can divide by zero.
void GetLateralAndAxialOffsets(POSITION DriverPos, POSITION MicPos, float* Hyp, float* DeltaZ) {
    float DeltaX = MicPos.fX - DriverPos.fX;
    const float DeltaY = MicPos.fY - DriverPos.fY;
    float Depth = MicPos.fZ - DriverPos.fZ;
    // On the axis itself: treat the microphone as a hair off it.
    if (std::fabs(DeltaX) < 0.0001 && std::fabs(DeltaY) < 0.0001) DeltaX = 0.00001f;
    *Hyp = std::sqrt(DeltaX * DeltaX + DeltaY * DeltaY);
    if (std::fabs(Depth) < 0.00001) Depth = 0.00001f;
    *DeltaZ = Depth;
}

}  // namespace

// ---- Frequency grid ------------------------------------------------------------------------------
// 256 bins, a logarithmic step apart, from 20 Hz to 20 kHz. The grid exists in two roundings that
// stored results depend on: in double for the nearest-bin lookup and the filter responses, in
// float for the bin frequencies of the calculations.

namespace {

double GridStartLog() { return std::log(20.0); }
double GridEndLog() { return std::log(20000.0); }
double GridLogStep() { return (GridEndLog() - GridStartLog()) / 255; }

// ln 20 rounded to float first, and the step formed from that rounded value against ln 20000 in
// double: only this way does bin 179 come out at 2552.19 Hz.
float Ln20() { return static_cast<float>(GridStartLog()); }
float LnStepSize() { return static_cast<float>((GridEndLog() - Ln20()) / 255); }

}  // namespace

float GetGridFreq(float Position) {
    // The exponent is formed in float: that is what makes bins 85, 170 and 255 come out at
    // (or just above) 200, 2000 and 20000 Hz rather than a hair below. Only exp runs in double.
    const float Exponent = Position * LnStepSize() + Ln20();
    return static_cast<float>(std::exp(static_cast<double>(Exponent)));
}

float GetBinFreq(DWORD Bin) { return GetGridFreq(static_cast<float>(Bin)); }

DWORD GetNearestFreqBinToFreq(float Freq) {
    // Response files can carry 0, negative or unreadable frequencies; all lie below the grid.
    if (!(Freq > 0.0f)) return 0;
    const double StartLog = GridStartLog();
    const double LogStepSize = GridLogStep();
    // Far outside the grid the clamp at the end decides; limiting the position first keeps
    // the truncation to an integer defined for any float.
    const double Position =
        std::clamp((std::log(static_cast<double>(Freq)) - StartLog) / LogStepSize, -2.0, 258.0);
    const int n = static_cast<int>(Position);
    const double DistUp = std::fabs(std::exp((n + 1) * LogStepSize + StartLog) - Freq);
    const double DistLow = std::fabs(std::exp(n * LogStepSize + StartLog) - Freq);
    int Bin = DistUp < DistLow ? n + 1 : n;
    if (Bin < 0) Bin = 0;
    if (Bin > FREQDIVISIONS - 1) Bin = FREQDIVISIONS - 1;
    return static_cast<DWORD>(Bin);
}

// ---- Geometry -------------------------------------------------------------------------------------

float GetAngleTheta(POSITION DriverPos, POSITION MicPos) {
    float Hyp = 0.0f;
    float DeltaZ = 0.0f;
    GetLateralAndAxialOffsets(DriverPos, MicPos, &Hyp, &DeltaZ);
    return static_cast<float>(std::atan(static_cast<double>(Hyp) / DeltaZ) / PI * 180.0);
}

float GetDistancer(POSITION DriverPos, POSITION MicPos) {
    float Hyp = 0.0f;
    float DeltaZ = 0.0f;
    GetLateralAndAxialOffsets(DriverPos, MicPos, &Hyp, &DeltaZ);
    return std::sqrt(Hyp * Hyp + DeltaZ * DeltaZ);
}

POSITION CalcMicPosition(float fHorzAngle, float fVertAngle, float fDistance, float fRelativeX,
                         float fRelativeY) {
    // The extra 0.00001 degree keeps a microphone at 0/0 just off a driver's axis.
    const double HorzRad = (static_cast<double>(fHorzAngle) + 0.00001) / 180.0 * PI;
    const double VertRad = (static_cast<double>(fVertAngle) + 0.00001) / 180.0 * PI;
    POSITION MicPos{};
    MicPos.fX = static_cast<float>(fRelativeX + fDistance * std::sin(HorzRad));
    const float Z1 = static_cast<float>(fDistance * std::cos(HorzRad));
    MicPos.fY = static_cast<float>(fRelativeY + Z1 * std::sin(VertRad));
    MicPos.fZ = static_cast<float>(Z1 * std::cos(VertRad));
    return MicPos;
}

POSITION CalcSweepPosition(float fOnAxisX, float fOnAxisY, float fRadius, DWORD dwPlane,
                           float Angle) {
    const double AngleRad = static_cast<double>(Angle) / 180.0 * PI;
    POSITION MicPos{};
    if (dwPlane == 1) {
        MicPos.fX = static_cast<float>(fOnAxisX + fRadius * std::sin(AngleRad));
        MicPos.fY = fOnAxisY;
    } else {
        MicPos.fX = fOnAxisX;
        MicPos.fY = static_cast<float>(fOnAxisY + fRadius * std::sin(AngleRad));
    }
    MicPos.fZ = static_cast<float>(fRadius * std::cos(AngleRad));
    return MicPos;
}

// ---- Filter responses --------------------------------------------------------------------------

COMPLEX CalcH(DWORD dwType, UINT uOrder, COMPLEX cs, float fQ) {
    const DWORD Kind = dwType & 0x0F;
    if (Kind == 4) return COMPLEX(1.0, 0.0);  // flat, whatever the order or section

    const COMPLEX s = cs;
    COMPLEX H(0.0, 0.0);  // an order outside 1..4 passes nothing
    if (Kind == 2) {
        const double Q = fQ;
        switch (uOrder) {
            case 1: H = 1.0 / (s + 1.0); break;
            case 2: H = 1.0 / (s * s + s / Q + 1.0); break;
            case 3: H = 1.0 / ((s * s + s / Q + 1.0) * (s + 1.0)); break;
            case 4: {
                const COMPLEX Quadratic = s * s + s / Q + 1.0;
                H = 1.0 / (Quadratic * Quadratic);
                break;
            }
            default: break;
        }
    } else {
        // Butterworth, and what any unknown kind falls back to. The second-order coefficient
        // is 1/0.707, not the square root of 2.
        switch (uOrder) {
            case 1: H = 1.0 / (s + 1.0); break;
            case 2: H = 1.0 / (s * s + 1.4144271570014144 * s + 1.0); break;
            case 3: H = 1.0 / ((s * s + s + 1.0) * (s + 1.0)); break;
            case 4: H = 1.0 / ((s * s + 1.848 * s + 1.0) * (s * s + 0.765 * s + 1.0)); break;
            default: break;
        }
    }
    // The high-pass of the same kind and order is the low-pass times s^n.
    if ((dwType & 0xF0) == 0x10) H = H * std::pow(s, static_cast<double>(uOrder));
    return H;
}

ERR CalcRespOfFilters(FILTER filtLow, FILTER filtHigh, HGLOBAL hDataDest) {
    COMPLEX* Dest = static_cast<COMPLEX*>(GlobalLock(hDataDest));
    if (Dest == nullptr) return ERR_CALCDESTLOCK;

    const double OmegacLow = static_cast<double>(filtLow.dwCutOffFreq) * 2 * PI;
    const double OmegacHigh = static_cast<double>(filtHigh.dwCutOffFreq) * 2 * PI;
    double StartLog = GridStartLog();
    const double LogStep = GridLogStep();
    const COMPLEX j(0.0, 1.0);

    for (int Index = 0; Index < FREQDIVISIONS; ++Index) {
        // Whole hertz from an accumulated logarithm: the first bin lands at 19 Hz, bins 85 and
        // 170 at 199 and 1999 Hz. Stored responses depend on exactly this grid.
        const DWORD Freq = static_cast<DWORD>(std::exp(StartLog));
        const double Omega = static_cast<double>(Freq) * 2 * PI;
        COMPLEX H = CalcH(filtLow.dwType, filtLow.uOrder, j * Omega / OmegacLow, filtLow.fQ);
        H = H * CalcH(filtHigh.dwType, filtHigh.uOrder, j * Omega / OmegacHigh, filtHigh.fQ);
        // "Invert Phase" lives on the low-pass section and flips the whole pair.
        Dest[Index] = filtLow.dwFlags == 1 ? -H : H;
        StartLog = StartLog + LogStep;
    }

    GlobalUnlock(hDataDest);
    return 0;
}

ERR Convolve(HGLOBAL hV1, HGLOBAL hV2, HGLOBAL hDest) {
    ERR Result = ERR_RESPLOCK;
    COMPLEX* V1 = nullptr;
    COMPLEX* V2 = nullptr;
    COMPLEX* Dest = nullptr;
    if ((V1 = static_cast<COMPLEX*>(GlobalLock(hV1))) == nullptr) goto done;
    if ((V2 = static_cast<COMPLEX*>(GlobalLock(hV2))) == nullptr) goto done;
    if ((Dest = static_cast<COMPLEX*>(GlobalLock(hDest))) == nullptr) goto done;

    // Two systems in cascade: a product per bin, whatever the name says.
    for (int i = 0; i < FREQDIVISIONS; ++i) Dest[i] = V1[i] * V2[i];
    Result = 0;

done:
    if (Dest != nullptr) GlobalUnlock(hDest);
    if (V2 != nullptr) GlobalUnlock(hV2);
    if (V1 != nullptr) GlobalUnlock(hV1);
    return Result;
}

// ---- Piston radiation ----------------------------------------------------------------------------

namespace {

// The rational approximation of J1 below 8, written once for a single value and for four
// values side by side (the pressure loop): the same operations in the same order, so both
// give the same bits. Always inlined: the four-wide form is compiled into each target's loop,
// so no call passes a vector by value and the warning about the ABI of such calls does not
// apply.
#pragma GCC diagnostic ignored "-Wpsabi"
template <typename REAL>
__attribute__((always_inline)) inline REAL Bessj1Rational(const REAL& x) {
    const REAL y = x * x;
    const REAL ans1 =
        x * (72362614232.0 +
             y * (-7895059235.0 +
                  y * (242396853.1 + y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606))))));
    const REAL ans2 =
        144725228442.0 +
        y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
    return ans1 / ans2;
}

// The asymptotic form from 8 on, given sin and cos of its argument ax - 2.356194491.
__attribute__((always_inline)) inline double Bessj1AsymptoticOf(double x, double SinArgument,
                                                                double CosArgument) {
    const double ax = std::fabs(x);
    const double z = 8.0 / ax;
    const double y = z * z;
    const double ans1 =
        1.0 + y * (0.00183105 +
                   y * (-3.516396496e-05 + y * (2.457520174e-06 + y * (-2.40337019e-07))));
    const double ans2 =
        0.04687499995 +
        y * (-0.0002002690873 + y * (8.449199096e-06 + y * (-8.8228987e-07 + y * 1.05787412e-07)));
    const double ans =
        std::sqrt(0.636619772 / ax) * (CosArgument * ans1 - z * SinArgument * ans2);
    return x < 0.0 ? -ans : ans;
}

constexpr double BESSJ1PHASE = 2.356194491;

double Bessj1Asymptotic(double x) {
    const double xx = std::fabs(x) - BESSJ1PHASE;
    return Bessj1AsymptoticOf(x, std::sin(xx), std::cos(xx));
}

// Four frequencies worked on together (as two pairs on plain x86-64, as one group with
// AVX2). Each lane rounds exactly as the same operation on a single value does: the build
// turns contraction off, so a product and a sum are never fused unless an intrinsic asks.
typedef float FLOATS4 __attribute__((vector_size(16)));
typedef double DOUBLES4 __attribute__((vector_size(32)));
typedef int64_t MASK4 __attribute__((vector_size(32)));

}  // namespace

double Bessj1(double x) {
    if (std::fabs(x) < 8.0) return Bessj1Rational(x);
    return Bessj1Asymptotic(x);
}

// ---- Phase factors -------------------------------------------------------------------------------
// Magnitude x exp(j phase) for many phases at once, bit for bit what std::polar gives (the
// libm's sincos), which was half the time of every calculation. On processors with AVX2 and
// FMA four phases are worked on together: sin and cos are computed in double-double arithmetic
// to far below a unit in the last place, and a value is taken only when everything within 0.02
// of a unit in the last place of it rounds to the same double. The libm's sin and cos are
// correctly rounded for every value that far from a rounding boundary (its wrong roundings lie
// within 0.016 of one); tests/engine/test_vectorpaths.cpp checks the outcome for every
// 32-bit float phase below 2^20 in magnitude (the calculations' phases are 32-bit floats). Any
// other phase, and every value near a boundary, goes to std::polar.

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_PHASE_AVX2 1
#define QV_AVX2FMA __attribute__((target("avx2,fma")))

QV_AVX2FMA inline void TwoSum(__m256d a, __m256d b, __m256d* s, __m256d* e) {
    const __m256d Sum = _mm256_add_pd(a, b);
    const __m256d bPart = _mm256_sub_pd(Sum, a);
    *e = _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(Sum, bPart)), _mm256_sub_pd(b, bPart));
    *s = Sum;
}

// For |a| >= |b|.
QV_AVX2FMA inline void FastTwoSum(__m256d a, __m256d b, __m256d* s, __m256d* e) {
    const __m256d Sum = _mm256_add_pd(a, b);
    *e = _mm256_sub_pd(b, _mm256_sub_pd(Sum, a));
    *s = Sum;
}

// (ah + al) x (bh + bl) as ph + pl; al x bl is below the precision kept.
QV_AVX2FMA inline void DoubleDoubleMul(__m256d ah, __m256d al, __m256d bh, __m256d bl,
                                       __m256d* ph, __m256d* pl) {
    const __m256d p = _mm256_mul_pd(ah, bh);
    __m256d e = _mm256_fmsub_pd(ah, bh, p);
    e = _mm256_fmadd_pd(ah, bl, e);
    e = _mm256_fmadd_pd(al, bh, e);
    *ph = p;
    *pl = e;
}

QV_AVX2FMA inline __m256d Broadcast(double v) { return _mm256_set1_pd(v); }

// sin and cos of four phases. The result has all bits set in the lanes whose sin and cos are
// certain to be the correctly rounded values, and so the libm's.
QV_AVX2FMA __attribute__((always_inline)) inline __m256d SinCos4(__m256d Phase, __m256d* SinOut,
                                                                 __m256d* CosOut) {
    const __m256d SignBit = Broadcast(-0.0);
    const __m256d ax = _mm256_andnot_pd(SignBit, Phase);
    const __m256d Sign = _mm256_and_pd(Phase, SignBit);

    // ax = n pi/2 + r, |r| <= pi/4, with pi/2 in three parts. n x the first part is split
    // exactly by the FMA; ax less its high part is exact (the two are within a factor 2).
    // Every product whose rounding a later step relies on also feeds an FMA intrinsic, which
    // keeps the compiler from fusing it into a sum; the exhaustive tests check the code as
    // compiled.
    const __m256d n = _mm256_round_pd(_mm256_mul_pd(ax, Broadcast(0.6366197723675814)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d HalfPi1 = Broadcast(1.5707963267948966);
    const __m256d HalfPi2 = Broadcast(6.123233995736766e-17);
    const __m256d HalfPi3 = Broadcast(-1.4973849048591698e-33);
    const __m256d p1 = _mm256_mul_pd(n, HalfPi1);
    const __m256d p1Low = _mm256_fmsub_pd(n, HalfPi1, p1);
    __m256d a, aLow;
    TwoSum(_mm256_sub_pd(ax, p1), _mm256_sub_pd(_mm256_setzero_pd(), p1Low), &a, &aLow);
    const __m256d p2 = _mm256_mul_pd(n, HalfPi2);
    const __m256d p2Low = _mm256_fmsub_pd(n, HalfPi2, p2);
    __m256d rh, rl;
    TwoSum(a, _mm256_sub_pd(_mm256_setzero_pd(), p2), &rh, &rl);
    rl = _mm256_add_pd(rl, _mm256_sub_pd(aLow, p2Low));
    rl = _mm256_fnmadd_pd(n, HalfPi3, rl);
    FastTwoSum(rh, rl, &rh, &rl);

    // z = r^2.
    const __m256d zh = _mm256_mul_pd(rh, rh);
    __m256d zl = _mm256_fmsub_pd(rh, rh, zh);
    zl = _mm256_fmadd_pd(_mm256_add_pd(rh, rh), rl, zl);

    // sin r = r - r^3/6 + r^5/120 + r^7 P(z), the first three terms in double-double.
    __m256d r3h, r3l, t3h, t3l, r5h, r5l, t5h, t5l;
    DoubleDoubleMul(rh, rl, zh, zl, &r3h, &r3l);
    DoubleDoubleMul(r3h, r3l, Broadcast(-0.16666666666666666), Broadcast(-9.25185853854297e-18),
                    &t3h, &t3l);
    DoubleDoubleMul(r3h, r3l, zh, zl, &r5h, &r5l);
    DoubleDoubleMul(r5h, r5l, Broadcast(0.008333333333333333), Broadcast(1.1564823173178714e-19),
                    &t5h, &t5l);
    __m256d P = Broadcast(1.9572941063391263e-20);
    P = _mm256_fmadd_pd(P, zh, Broadcast(-8.22063524662433e-18));
    P = _mm256_fmadd_pd(P, zh, Broadcast(2.8114572543455206e-15));
    P = _mm256_fmadd_pd(P, zh, Broadcast(-7.647163731819816e-13));
    P = _mm256_fmadd_pd(P, zh, Broadcast(1.6059043836821613e-10));
    P = _mm256_fmadd_pd(P, zh, Broadcast(-2.505210838544172e-08));
    P = _mm256_fmadd_pd(P, zh, Broadcast(2.7557319223985893e-06));
    P = _mm256_fmadd_pd(P, zh, Broadcast(-0.0001984126984126984));
    const __m256d SinTail = _mm256_mul_pd(_mm256_mul_pd(r5h, zh), P);
    __m256d s1, e1, s2, e2, sh, sl;
    TwoSum(rh, t3h, &s1, &e1);
    e1 = _mm256_add_pd(e1, _mm256_add_pd(rl, t3l));
    TwoSum(s1, t5h, &s2, &e2);
    e2 = _mm256_add_pd(e2, _mm256_add_pd(e1, _mm256_add_pd(t5l, SinTail)));
    FastTwoSum(s2, e2, &sh, &sl);

    // cos r = 1 - z/2 + z^2/24 + z^3 Q(z), the first three terms in double-double.
    const __m256d hh = _mm256_mul_pd(zh, Broadcast(-0.5));
    const __m256d hl = _mm256_mul_pd(zl, Broadcast(-0.5));
    __m256d z2h, z2l, t4h, t4l;
    DoubleDoubleMul(zh, zl, zh, zl, &z2h, &z2l);
    DoubleDoubleMul(z2h, z2l, Broadcast(0.041666666666666664), Broadcast(2.3129646346357427e-18),
                    &t4h, &t4l);
    __m256d Q = Broadcast(4.110317623312165e-19);
    Q = _mm256_fmadd_pd(Q, zh, Broadcast(-1.5619206968586225e-16));
    Q = _mm256_fmadd_pd(Q, zh, Broadcast(4.779477332387385e-14));
    Q = _mm256_fmadd_pd(Q, zh, Broadcast(-1.1470745597729725e-11));
    Q = _mm256_fmadd_pd(Q, zh, Broadcast(2.08767569878681e-09));
    Q = _mm256_fmadd_pd(Q, zh, Broadcast(-2.755731922398589e-07));
    Q = _mm256_fmadd_pd(Q, zh, Broadcast(2.48015873015873e-05));
    Q = _mm256_fmadd_pd(Q, zh, Broadcast(-0.001388888888888889));
    const __m256d CosTail = _mm256_mul_pd(_mm256_mul_pd(z2h, zh), Q);
    __m256d c1, f1, c2, f2, ch, cl;
    TwoSum(Broadcast(1.0), hh, &c1, &f1);
    f1 = _mm256_add_pd(f1, _mm256_add_pd(hl, t4l));
    TwoSum(c1, t4h, &c2, &f2);
    f2 = _mm256_add_pd(f2, _mm256_add_pd(f1, CosTail));
    FastTwoSum(c2, f2, &ch, &cl);

    // Rounded to double: certain when both ends of +-0.02 units in the last place round alike.
    const __m256d Exponent = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000LL));
    const __m256d Band = Broadcast(0.02 * 0x1p-52);
    const __m256d sd = _mm256_mul_pd(_mm256_and_pd(sh, Exponent), Band);
    const __m256d SinUp = _mm256_add_pd(sh, _mm256_add_pd(sl, sd));
    const __m256d SinDown = _mm256_add_pd(sh, _mm256_sub_pd(sl, sd));
    const __m256d cd = _mm256_mul_pd(_mm256_and_pd(ch, Exponent), Band);
    const __m256d CosUp = _mm256_add_pd(ch, _mm256_add_pd(cl, cd));
    const __m256d CosDown = _mm256_add_pd(ch, _mm256_sub_pd(cl, cd));
    __m256d Certain = _mm256_and_pd(_mm256_cmp_pd(SinUp, SinDown, _CMP_EQ_OQ),
                                    _mm256_cmp_pd(CosUp, CosDown, _CMP_EQ_OQ));
    // Only below 2^20, where the reduction above is exact enough (this also refuses NaN).
    Certain = _mm256_and_pd(Certain, _mm256_cmp_pd(ax, Broadcast(1048576.0), _CMP_LT_OQ));

    // The quadrant n mod 4: odd ones swap sin and cos; sin is negative in 2 and 3, cos in 1
    // and 2; sin takes the sign of the phase.
    const __m256i Quadrant = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(n));
    const __m256i One = _mm256_set1_epi64x(1);
    const __m256i Two = _mm256_set1_epi64x(2);
    const __m256d Swap =
        _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(Quadrant, One), One));
    const __m256d SinNegative =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(Quadrant, Two), 62));
    const __m256d CosNegative = _mm256_castsi256_pd(
        _mm256_slli_epi64(_mm256_and_si256(_mm256_add_epi64(Quadrant, One), Two), 62));
    const __m256d Sin = _mm256_blendv_pd(SinUp, CosUp, Swap);
    const __m256d Cos = _mm256_blendv_pd(CosUp, SinUp, Swap);
    *SinOut = _mm256_xor_pd(Sin, _mm256_xor_pd(SinNegative, Sign));
    *CosOut = _mm256_xor_pd(Cos, CosNegative);
    return Certain;
}

// Magnitude x (cos, sin) of four phases into four complex values; the result is the mask of
// the certain ones (bit i for value i).
QV_AVX2FMA __attribute__((always_inline)) inline int PhaseFactors4(const double* Magnitudes,
                                                                  const double* Phase,
                                                                  COMPLEX* Pressures) {
    __m256d Sin, Cos;
    const __m256d Phases = _mm256_loadu_pd(Phase);
    // Only the checked phases: values of 32-bit floats.
    const __m256d IsFloat =
        _mm256_cmp_pd(_mm256_cvtps_pd(_mm256_cvtpd_ps(Phases)), Phases, _CMP_EQ_OQ);
    const int Certain = _mm256_movemask_pd(_mm256_and_pd(SinCos4(Phases, &Sin, &Cos), IsFloat));
    const __m256d Magnitude = _mm256_loadu_pd(Magnitudes);
    const __m256d Re = _mm256_mul_pd(Magnitude, Cos);
    const __m256d Im = _mm256_mul_pd(Magnitude, Sin);
    const __m256d Low = _mm256_unpacklo_pd(Re, Im);   // values 0 and 2
    const __m256d High = _mm256_unpackhi_pd(Re, Im);  // values 1 and 3
    double* Out = reinterpret_cast<double*>(Pressures);
    _mm256_storeu_pd(Out, _mm256_permute2f128_pd(Low, High, 0x20));
    _mm256_storeu_pd(Out + 4, _mm256_permute2f128_pd(Low, High, 0x31));
    return Certain;
}

QV_AVX2FMA void PhaseFactorsAvx2(const double* Magnitudes, const double* PhaseAngles, DWORD Count,
                                 COMPLEX* Pressures) {
    // All groups first, without a branch, so that the long calculations of neighbouring
    // groups overlap; then the uncertain values from std::polar.
    constexpr DWORD GROUPS = 64;
    unsigned char Certain[GROUPS];
    for (DWORD First = 0; First < Count; First += 4 * GROUPS) {
        const DWORD n = Count - First < 4 * GROUPS ? Count - First : 4 * GROUPS;
        DWORD Groups = 0;
        for (; 4 * Groups + 4 <= n; ++Groups) {
            const DWORD i = First + 4 * Groups;
            Certain[Groups] = static_cast<unsigned char>(
                PhaseFactors4(Magnitudes + i, PhaseAngles + i, Pressures + i));
        }
        for (DWORD g = 0; g < Groups; ++g) {
            if (Certain[g] == 15) continue;
            for (DWORD j = 0; j < 4; ++j) {
                const DWORD i = First + 4 * g + j;
                if (!(Certain[g] & (1 << j)))
                    Pressures[i] = std::polar(Magnitudes[i], PhaseAngles[i]);
            }
        }
        const DWORD Rest = n - 4 * Groups;
        if (Rest > 0) {
            // A short last group, padded with phase 0.
            double Magnitude[4] = {0.0, 0.0, 0.0, 0.0};
            double Phase[4] = {0.0, 0.0, 0.0, 0.0};
            COMPLEX Pressure[4];
            const DWORD i = First + 4 * Groups;
            for (DWORD j = 0; j < Rest; ++j) {
                Magnitude[j] = Magnitudes[i + j];
                Phase[j] = PhaseAngles[i + j];
            }
            const int LastCertain = PhaseFactors4(Magnitude, Phase, Pressure);
            for (DWORD j = 0; j < Rest; ++j)
                Pressures[i + j] = (LastCertain & (1 << j)) ? Pressure[j]
                                                            : std::polar(Magnitude[j], Phase[j]);
        }
    }
}

// sin and cos of the arguments of Bessj1's asymptotic form, |x| - 2.356194491 for the 32-bit
// float x from 8 to 2^20 (tests check every one of them); Certain[i] tells which are the
// libm's values.
QV_AVX2FMA void BesselSinCosAvx2(const double* Arguments, DWORD Count, double* Sin, double* Cos,
                                 unsigned char* Certain) {
    for (DWORD First = 0; First < Count; First += 4) {
        const DWORD n = Count - First < 4 ? Count - First : 4;
        const double* Argument = Arguments + First;
        double Padded[4] = {0.0, 0.0, 0.0, 0.0};
        if (n < 4) {
            for (DWORD j = 0; j < n; ++j) Padded[j] = Argument[j];
            Argument = Padded;
        }
        __m256d SinValues, CosValues;
        const int Mask =
            _mm256_movemask_pd(SinCos4(_mm256_loadu_pd(Argument), &SinValues, &CosValues));
        alignas(32) double S[4], C[4];
        _mm256_store_pd(S, SinValues);
        _mm256_store_pd(C, CosValues);
        for (DWORD j = 0; j < n; ++j) {
            Sin[First + j] = S[j];
            Cos[First + j] = C[j];
            Certain[First + j] = static_cast<unsigned char>((Mask >> j) & 1);
        }
    }
}

bool HaveAvx2Fma() {
    static const bool Have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return Have;
}
#endif

}  // namespace

void SetEngineVectorUnits(bool On) { VectorUnits = On; }

namespace {

// sin and cos for Bessj1's asymptotic form in the pressure loop; false where no vector path.
bool BesselSinCos(const double* Arguments, DWORD Count, double* Sin, double* Cos,
                  unsigned char* Certain) {
#ifdef QV_PHASE_AVX2
    if (VectorUnits && HaveAvx2Fma()) {
        BesselSinCosAvx2(Arguments, Count, Sin, Cos, Certain);
        return true;
    }
#endif
    (void)Arguments, (void)Count, (void)Sin, (void)Cos, (void)Certain;
    return false;
}

}  // namespace

void CalcPhaseFactors(const double* Magnitudes, const double* PhaseAngles, DWORD Count,
                      COMPLEX* Pressures) {
#ifdef QV_PHASE_AVX2
    if (VectorUnits && HaveAvx2Fma()) {
        PhaseFactorsAvx2(Magnitudes, PhaseAngles, Count, Pressures);
        return;
    }
#endif
    for (DWORD i = 0; i < Count; ++i) Pressures[i] = std::polar(Magnitudes[i], PhaseAngles[i]);
}

// The piston is split for the calculations' inner loops: CalcPistonPath forms the terms of one
// driver at one microphone point, CalcPistonPressures (CalcPistonPressureRows for several
// paths) runs over the frequencies, and CalcSoundPressure is the two for one frequency. Every
// value is formed by the same expression, in the same order and precision, as the piston
// model evaluated in one go, so the split changes no bit of any result.

PISTONPATH CalcPistonPath(float r, float Theta, float a, float Efficiency,
                          float PhaseTimeCorrection) {
    const float ThetaRad = static_cast<float>(Theta / 180.0 * PI);
    if (std::fabs(r) < 0.00001) r = 0.00001f;
    const float E = static_cast<float>(std::pow(10.0, Efficiency / 20.0));
    PISTONPATH Path{};
    Path.a = a;
    Path.SinTheta = std::sin(static_cast<double>(ThetaRad));
    Path.EOverR = static_cast<double>(E) / r;
    Path.PhaseDistance = static_cast<double>(r) - PhaseTimeCorrection;
    return Path;
}

float CalcWaveNumber(DWORD Freq) { return static_cast<float>(Freq * 2.0 * PI / SPEEDOFSOUND); }

namespace {

// Frequencies worked on at a time by the magnitude step, and phases gathered for one pass of
// the phase factors (several short rows together keep the pass long).
constexpr DWORD MAGNITUDEBLOCK = 64;
constexpr DWORD PHASEBUFFER = 512;

// The magnitude and phase angle of the pressure at Count (at most MAGNITUDEBLOCK) wave
// numbers of one path, one kind of work at a time: the frequencies are independent, so the
// arithmetic units stay busy.
__attribute__((always_inline)) inline void PistonMagnitudes(const PISTONPATH* Path,
                                                            const float* k, DWORD Count,
                                                            double* Magnitude,
                                                            double* PhaseAngle) {
    const double a = Path->a;
    const double SinTheta = Path->SinTheta;
    const double EOverR = Path->EOverR;
    const double PhaseDistance = Path->PhaseDistance;
    alignas(32) double X[MAGNITUDEBLOCK];
    DWORD i = 0;
    MASK4 Asymptotic4 = {0, 0, 0, 0};
    for (; i + 4 <= Count; i += 4) {
        FLOATS4 k4;
        std::memcpy(&k4, k + i, sizeof k4);
        const DOUBLES4 kd = __builtin_convertvector(k4, DOUBLES4);
        const FLOATS4 x = __builtin_convertvector(kd * a * SinTheta, FLOATS4);
        const DOUBLES4 xd = __builtin_convertvector(x, DOUBLES4);
        const DOUBLES4 axd = xd < 0.0 ? -xd : xd;
        // On the axis 2 J1(x) / x tends to 1; a tiny x gets there without dividing by zero.
        const DOUBLES4 Floored = axd < 0.00001 ? 0.00001f : xd;
        Asymptotic4 |= axd >= 8.0;
        std::memcpy(X + i, &Floored, sizeof Floored);
        const DOUBLES4 Phase =
            __builtin_convertvector(__builtin_convertvector(kd * PhaseDistance, FLOATS4), DOUBLES4);
        std::memcpy(PhaseAngle + i, &Phase, sizeof Phase);
    }
    bool Asymptotic = (Asymptotic4[0] | Asymptotic4[1] | Asymptotic4[2] | Asymptotic4[3]) != 0;
    for (; i < Count; ++i) {
        float x = static_cast<float>(static_cast<double>(k[i]) * a * SinTheta);
        if (std::fabs(x) < 0.00001) x = 0.00001f;
        if (std::fabs(x) >= 8.0f) Asymptotic = true;
        X[i] = x;
        PhaseAngle[i] = static_cast<float>(static_cast<double>(k[i]) * PhaseDistance);
    }

    // The piston factor D = |2 J1(x) / x|: the magnitude only, so that side lobes keep the
    // phase of the main lobe. The rational form everywhere first; from 8 on the asymptotic
    // form replaces it.
    const MASK4 NoSign = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    for (i = 0; i + 4 <= Count; i += 4) {
        DOUBLES4 x;
        std::memcpy(&x, X + i, sizeof x);
        DOUBLES4 D = 2.0 * Bessj1Rational(x) / x;
        D = reinterpret_cast<DOUBLES4>(reinterpret_cast<MASK4>(D) & NoSign);
        const DOUBLES4 m = EOverR * D;
        std::memcpy(Magnitude + i, &m, sizeof m);
    }
    for (; i < Count; ++i) Magnitude[i] = EOverR * std::fabs(2.0 * Bessj1Rational(X[i]) / X[i]);
    if (!Asymptotic) return;

    // Their sin and cos four at a time where the processor can, up to 2^20.
    DWORD Index[MAGNITUDEBLOCK];
    double Argument[MAGNITUDEBLOCK], SinArgument[MAGNITUDEBLOCK], CosArgument[MAGNITUDEBLOCK];
    unsigned char Certain[MAGNITUDEBLOCK];
    DWORD m = 0;
    for (i = 0; i < Count; ++i) {
        const double ax = std::fabs(X[i]);
        if (ax < 8.0) continue;
        if (ax < 1048576.0) {
            Index[m] = i;
            Argument[m++] = ax - BESSJ1PHASE;
        } else {
            Magnitude[i] = EOverR * std::fabs(2.0 * Bessj1Asymptotic(X[i]) / X[i]);
        }
    }
    const bool Vector = BesselSinCos(Argument, m, SinArgument, CosArgument, Certain);
    for (DWORD j = 0; j < m; ++j) {
        const double x = X[Index[j]];
        const double J = Vector && Certain[j]
                             ? Bessj1AsymptoticOf(x, SinArgument[j], CosArgument[j])
                             : Bessj1Asymptotic(x);
        Magnitude[Index[j]] = EOverR * std::fabs(2.0 * J / x);
    }
}

// The propagation term lags, exp(-j phase), as the filter sections and measured responses do:
// the factors are formed as exp(+j phase) and conjugated, so the angle, its sin and cos and
// every product round exactly as before and only the sign of the imaginary part turns.
void LaggingPhaseFactors(const double* Magnitudes, const double* PhaseAngles, DWORD Count,
                         COMPLEX* Pressures) {
    CalcPhaseFactors(Magnitudes, PhaseAngles, Count, Pressures);
    // Two values at a time, turning the sign bit of each imaginary part as std::conj does.
    const MASK4 ImaginarySigns = {0, INT64_MIN, 0, INT64_MIN};
    double* Parts = reinterpret_cast<double*>(Pressures);
    DWORD i = 0;
    for (; i + 2 <= Count; i += 2) {
        MASK4 Pair;
        std::memcpy(&Pair, Parts + 2 * i, sizeof Pair);
        Pair ^= ImaginarySigns;
        std::memcpy(Parts + 2 * i, &Pair, sizeof Pair);
    }
    for (; i < Count; ++i) Pressures[i] = std::conj(Pressures[i]);
}

// The pressure loop over Rows paths, compiled once for plain x86-64 and once for AVX2 (without
// FMA).
__attribute__((always_inline)) inline void PistonPressureRows(const PISTONPATH* Paths, DWORD Rows,
                                                              const float* WaveNumbers,
                                                              DWORD Count, COMPLEX* Pressures) {
    alignas(32) double Magnitude[PHASEBUFFER];
    alignas(32) double PhaseAngle[PHASEBUFFER];
    DWORD Buffered = 0;  // values waiting for their phase factors, for Pressures onwards
    for (DWORD Row = 0; Row < Rows; ++Row) {
        for (DWORD Start = 0; Start < Count; Start += MAGNITUDEBLOCK) {
            const DWORD n = Count - Start < MAGNITUDEBLOCK ? Count - Start : MAGNITUDEBLOCK;
            if (Buffered + n > PHASEBUFFER) {
                LaggingPhaseFactors(Magnitude, PhaseAngle, Buffered, Pressures);
                Pressures += Buffered;
                Buffered = 0;
            }
            PistonMagnitudes(Paths + Row, WaveNumbers + Start, n, Magnitude + Buffered,
                             PhaseAngle + Buffered);
            Buffered += n;
        }
    }
    if (Buffered > 0) LaggingPhaseFactors(Magnitude, PhaseAngle, Buffered, Pressures);
}

#ifdef QV_PHASE_AVX2
__attribute__((target("avx2"))) void PistonPressureRowsAvx2(const PISTONPATH* Paths, DWORD Rows,
                                                             const float* WaveNumbers, DWORD Count,
                                                             COMPLEX* Pressures) {
    PistonPressureRows(Paths, Rows, WaveNumbers, Count, Pressures);
}
#endif

void PistonPressureRowsPlain(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                             DWORD Count, COMPLEX* Pressures) {
    PistonPressureRows(Paths, Rows, WaveNumbers, Count, Pressures);
}

}  // namespace

void CalcPistonPressureRows(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                            DWORD Count, COMPLEX* Pressures) {
#ifdef QV_PHASE_AVX2
    if (VectorUnits && HaveAvx2Fma()) {
        PistonPressureRowsAvx2(Paths, Rows, WaveNumbers, Count, Pressures);
        return;
    }
#endif
    PistonPressureRowsPlain(Paths, Rows, WaveNumbers, Count, Pressures);
}

void CalcPistonPressures(const PISTONPATH* Path, const float* WaveNumbers, DWORD Count,
                         COMPLEX* Pressures) {
    CalcPistonPressureRows(Path, 1, WaveNumbers, Count, Pressures);
}

COMPLEX CalcSoundPressure(DWORD Freq, float r, float Theta, float a, float Efficiency,
                          float PhaseTimeCorrection) {
    const PISTONPATH Path = CalcPistonPath(r, Theta, a, Efficiency, PhaseTimeCorrection);
    const float k = CalcWaveNumber(Freq);
    COMPLEX Pressure;
    CalcPistonPressures(&Path, &k, 1, &Pressure);
    return Pressure;
}

// ---- Sums of pressures --------------------------------------------------------------------------

namespace {

// The product of two complex values exactly as std::complex forms it (ar br - ai bi,
// ar bi + ai br; where both parts come out NaN the library's full rules decide), then lifted
// off zero as the calculations lift a cancelled sum.
__attribute__((always_inline)) inline COMPLEX LiftedProduct(COMPLEX a, COMPLEX b, double Floor) {
    COMPLEX p = a * b;
    if (std::fabs(p.real()) < Floor && std::fabs(p.imag()) < Floor)
        p = COMPLEX(p.real() + Floor, p.imag());
    return p;
}

#ifdef QV_PHASE_AVX2
// Two values at a time. Without FMA in the target the products and sums round one by one, as
// the single ones do.
__attribute__((target("avx2"))) void AddPressureProductsAvx2(const COMPLEX* Pressures,
                                                              const COMPLEX* Responses,
                                                              DWORD Count, double Floor,
                                                              COMPLEX* Sums) {
    const double* a = reinterpret_cast<const double*>(Pressures);
    const double* b = reinterpret_cast<const double*>(Responses);
    double* s = reinterpret_cast<double*>(Sums);
    const __m256d SignBit = _mm256_set1_pd(-0.0);
    const __m256d Floors = _mm256_set1_pd(Floor);
    const __m256d RealLanes = _mm256_castsi256_pd(_mm256_set_epi64x(0, -1, 0, -1));
    DWORD i = 0;
    for (; i + 2 <= Count; i += 2) {
        const __m256d A = _mm256_loadu_pd(a + 2 * i);
        const __m256d B = _mm256_loadu_pd(b + 2 * i);
        const __m256d ARe = _mm256_movedup_pd(A);        // ar ar
        const __m256d AIm = _mm256_permute_pd(A, 0xF);   // ai ai
        const __m256d BSwapped = _mm256_permute_pd(B, 0x5);  // bi br
        // ar br - ai bi, ar bi + ai br
        const __m256d p = _mm256_addsub_pd(_mm256_mul_pd(ARe, B), _mm256_mul_pd(AIm, BSwapped));
        const __m256d IsNaN = _mm256_cmp_pd(p, p, _CMP_UNORD_Q);
        if (_mm256_movemask_pd(IsNaN) != 0) {
            for (DWORD j = i; j < i + 2; ++j)
                Sums[j] += LiftedProduct(Pressures[j], Responses[j], Floor);
            continue;
        }
        // Floor is added to the real part of a value whose two parts both lie below it.
        const __m256d Small = _mm256_cmp_pd(_mm256_andnot_pd(SignBit, p), Floors, _CMP_LT_OQ);
        const __m256d Lift =
            _mm256_and_pd(_mm256_and_pd(Small, _mm256_permute_pd(Small, 0x5)), RealLanes);
        const __m256d Lifted = _mm256_blendv_pd(p, _mm256_add_pd(p, Floors), Lift);
        _mm256_storeu_pd(s + 2 * i, _mm256_add_pd(_mm256_loadu_pd(s + 2 * i), Lifted));
    }
    for (; i < Count; ++i) Sums[i] += LiftedProduct(Pressures[i], Responses[i], Floor);
}
#endif

}  // namespace

void AddPressureProducts(const COMPLEX* Pressures, const COMPLEX* Responses, DWORD Count,
                         double Floor, COMPLEX* Sums) {
#ifdef QV_PHASE_AVX2
    if (VectorUnits && HaveAvx2Fma()) {
        AddPressureProductsAvx2(Pressures, Responses, Count, Floor, Sums);
        return;
    }
#endif
    for (DWORD i = 0; i < Count; ++i) Sums[i] += LiftedProduct(Pressures[i], Responses[i], Floor);
}
