// Calculation primitives: the frequency grid, driver-to-microphone geometry, filter section
// responses and the rigid-piston pressure that every calculation is built from.
//
// The results have to agree with other builds of the same design to a few thousandths of a
// dB, so each value the design keeps as a 32-bit float is rounded to float where it is
// formed, and the order of every operation is kept as it stands.
#include <algorithm>
#include <cmath>

#include "include/baffle.h"
#include "platform/windows.h"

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

float GetBinFreq(DWORD Bin) {
    const float Ln20 = static_cast<float>(std::log(20.0));
    const float LnStepSize = static_cast<float>((std::log(20000.0) - Ln20) / 255);
    // The exponent is formed in float: that is what makes bins 85, 170 and 255 come out at
    // (or just above) 200, 2000 and 20000 Hz rather than a hair below.
    const float Exponent = static_cast<float>(Bin) * LnStepSize + Ln20;
    return static_cast<float>(std::exp(static_cast<double>(Exponent)));
}

DWORD GetNearestFreqBinToFreq(float Freq) {
    // Response files can carry 0, negative or unreadable frequencies; all lie below the grid.
    if (!(Freq > 0.0f)) return 0;
    const double StartLog = std::log(20.0);
    const double EndLog = std::log(20000.0);
    const double LogStepSize = (EndLog - StartLog) / 255;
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
    if (Dest == nullptr) return 100;

    const double OmegacLow = static_cast<double>(filtLow.dwCutOffFreq) * 2 * PI;
    const double OmegacHigh = static_cast<double>(filtHigh.dwCutOffFreq) * 2 * PI;
    double StartLog = std::log(20.0);
    const double EndLog = std::log(20000.0);
    const double LogStep = (EndLog - StartLog) / 255;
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
    ERR Result = 101;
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

double Bessj1(double x) {
    const double ax = std::fabs(x);
    if (ax < 8.0) {
        const double y = x * x;
        const double ans1 =
            x * (72362614232.0 +
                 y * (-7895059235.0 +
                      y * (242396853.1 +
                           y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606))))));
        const double ans2 =
            144725228442.0 +
            y * (2300535178.0 +
                 y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
        return ans1 / ans2;
    }
    const double z = 8.0 / ax;
    const double y = z * z;
    const double xx = ax - 2.356194491;
    const double ans1 =
        1.0 + y * (0.00183105 +
                   y * (-3.516396496e-05 + y * (2.457520174e-06 + y * (-2.40337019e-07))));
    const double ans2 =
        0.04687499995 +
        y * (-0.0002002690873 + y * (8.449199096e-06 + y * (-8.8228987e-07 + y * 1.05787412e-07)));
    const double ans = std::sqrt(0.636619772 / ax) * (std::cos(xx) * ans1 - z * std::sin(xx) * ans2);
    return x < 0.0 ? -ans : ans;
}

COMPLEX CalcSoundPressure(DWORD Freq, float r, float Theta, float a, float Efficiency,
                          float PhaseTimeCorrection) {
    const float ThetaRad = static_cast<float>(Theta / 180.0 * PI);
    const float k = static_cast<float>(Freq * 2.0 * PI / SPEEDOFSOUND);
    float x = static_cast<float>(static_cast<double>(k) * a * std::sin(static_cast<double>(ThetaRad)));
    // On the axis 2 J1(x) / x tends to 1; a tiny x gets there without dividing by zero.
    if (std::fabs(x) < 0.00001) x = 0.00001f;
    if (std::fabs(r) < 0.00001) r = 0.00001f;
    const float E = static_cast<float>(std::pow(10.0, Efficiency / 20.0));
    // The magnitude only: side lobes keep the phase of the main lobe.
    const double D = std::fabs(2.0 * Bessj1(x) / x);
    const float PhaseAngle =
        static_cast<float>(static_cast<double>(k) * (static_cast<double>(r) - PhaseTimeCorrection));
    return std::polar(static_cast<double>(E) / r * D, static_cast<double>(PhaseAngle));
}
