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
// The piston is split for the calculations' inner loops: CalcPistonPath forms the terms of one
// driver at one microphone point, the kernels (engine/piston_kernels.cpp) run over the
// frequencies, and CalcSoundPressure is the two for one frequency, so it gives the same bits as
// the calculations.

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

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_PRODUCTS_AVX2 1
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
#ifdef QV_PRODUCTS_AVX2
    if (GetEngineVectorLanes() >= 4) {
        AddPressureProductsAvx2(Pressures, Responses, Count, Floor, Sums);
        return;
    }
#endif
    for (DWORD i = 0; i < Count; ++i) Sums[i] += LiftedProduct(Pressures[i], Responses[i], Floor);
}
