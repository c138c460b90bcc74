// Calculation procedures: the frequency response, the polar curves and the directivity against
// frequency of the switched-on drivers, each written into the current graph (slot 0).
//
// Every calculation frees the current graph first and leaves slot 0 empty when it fails. The
// numbers have to agree with other builds of the same design to a few thousandths of a dB, so
// each quantity the design keeps as a 32-bit float is rounded where it is formed, and the
// loops, accumulations and tiny-value floors follow the design's order exactly.
#include <cmath>
#include <cstdio>

#include "include/baffle.h"
#include "platform/windows.h"

// The consistency checks compare 16-bit handles with NULL, as their texts read; the compiler's
// NULL is a pointer constant and would be reported as arithmetic on it.
#pragma GCC diagnostic ignored "-Wpointer-arith"

namespace {

constexpr double PI = 3.141592653589793;

// Angles of a polar curve: -90 to +89 degrees in 1 degree steps.
constexpr int POLARANGLES = 180;

// Frequency steps of one polar curve: a band of at most 255 bins a twelfth of an octave
// (2.17 bins) apart gives at most 118.
constexpr UINT MAXPOLARSTEPS = 128;

// Pressures worked out in one pass of the piston loop: several angles of a polar curve.
constexpr UINT POLARPASSVALUES = 1024;

constexpr DWORD RESPONSEBYTES = FREQDIVISIONS * sizeof(COMPLEX);

void ShowCalcStatus(const char* Text) { SetWindowText(GetCalcStatusWndHndl(), Text); }

// The calculation grid: frequency at (possibly fractional) bin position Position. The
// exponent is formed in float, as in GetBinFreq; only exp runs in double.
float GridFreq(float Position, float Ln20, float LnStepSize) {
    const float Exponent = Position * LnStepSize + Ln20;
    return static_cast<float>(std::exp(static_cast<double>(Exponent)));
}

// Wave numbers of the calculation grid: each bin's frequency, truncated to whole hertz as the
// piston model takes it. Formed once per calculation instead of once per driver and angle.
void CalcGridWaveNumbers(float Ln20, float LnStepSize, float* WaveNumbers) {
    for (int FreqBin = 0; FreqBin < FREQDIVISIONS; ++FreqBin)
        WaveNumbers[FreqBin] = CalcWaveNumber(
            static_cast<DWORD>(GridFreq(static_cast<float>(FreqBin), Ln20, LnStepSize)));
}

// A driver that is switched on, locked for one pass of a calculation.
struct LOCKEDDRIVER {
    HGLOBAL hDriverInfo = 0;
    DRIVERINFO* lpDriverInfo = nullptr;
    COMPLEX* lpTotalFreqResp = nullptr;
};

// Locks the record and the total response of a switched-on driver: 3 when the record cannot
// be locked, 101 (record unlocked again) when the response cannot. Nothing stays locked on
// failure.
ERR LockDriver(UINT Driver, LOCKEDDRIVER* Locked) {
    QV_ASSERT(GetDriverInfoHndl(Driver) != NULL);
    Locked->hDriverInfo = GetDriverInfoHndl(Driver);
    Locked->lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(Locked->hDriverInfo));
    if (Locked->lpDriverInfo == nullptr) return 3;
    Locked->lpTotalFreqResp =
        static_cast<COMPLEX*>(GlobalLock(Locked->lpDriverInfo->hTotalFreqResp));
    if (Locked->lpTotalFreqResp == nullptr) {
        GlobalUnlock(Locked->hDriverInfo);
        Locked->lpDriverInfo = nullptr;
        return 101;
    }
    return 0;
}

void UnlockDriver(LOCKEDDRIVER* Locked) {
    GlobalUnlock(Locked->lpDriverInfo->hTotalFreqResp);
    GlobalUnlock(Locked->hDriverInfo);
    Locked->lpTotalFreqResp = nullptr;
    Locked->lpDriverInfo = nullptr;
}

// A result that overflowed (a sensitivity or a response far beyond any driver's) is no graph:
// an infinity or a NaN is drawn as a line on the axis and saved as text no reader takes back.
// Checked once the values are stored, so that no value computed changes.
bool AllFinite(const float* Values, int Count) {
    for (int i = 0; i < Count; ++i)
        if (!std::isfinite(Values[i])) return false;
    return true;
}

bool BoundsFinite(const GRAPHINFO* lpGraphInfo) {
    return std::isfinite(lpGraphInfo->fMin) && std::isfinite(lpGraphInfo->fMax);
}

// A sum of pressures that cancelled to nothing still needs a level and a phase.
COMPLEX LiftFromZero(COMPLEX Value, double Floor) {
    if (std::fabs(Value.real()) < Floor && std::fabs(Value.imag()) < Floor)
        Value = COMPLEX(Value.real() + Floor, Value.imag());
    return Value;
}

}  // namespace

// ---- Frequency response -----------------------------------------------------------------------------

ERR CalcFreqResp(DWORD RespType) {
    // Type 4 or 8 would make data sets of another length than the 256 values written here.
    QV_ASSERT((RespType == 1) || (RespType == 2));

    HGLOBAL hGraphInfo = 0;
    GRAPHINFO* lpGraphInfo = nullptr;
    float* lpData = nullptr;
    HGLOBAL hSum = 0;
    COMPLEX* lpSum = nullptr;
    UINT NumAverages = 1;
    ERR Result = 0;

    FreeGraphInfoHndl(0);  // the slot is empty afterwards whatever this reports
    const MICINFO MicInfo = GetMicInfo(GetCurMicNum());
    Result = SetupGraphInfoHndl(0, RespType, 1, 1);
    if (Result != 0) return Result;

    hGraphInfo = GetGraphInfoHndl(0);
    lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) {
        Result = 203;
        goto done;
    }

    {
        POSITION MicPosition = CalcMicPosition(MicInfo.fHorzAngle, MicInfo.fVertAngle,
                                               MicInfo.fDistance, MicInfo.fRelativeX,
                                               MicInfo.fRelativeY);
        const float Ln20 = static_cast<float>(std::log(20.0));
        const float LnStepSize = static_cast<float>((std::log(20000.0) - Ln20) / 255);

        lpData = static_cast<float*>(GlobalLock(lpGraphInfo->hDataSet[0]));
        if (lpData == nullptr) {
            Result = 200;
            goto done;
        }
        hSum = GlobalAlloc(GHND, RESPONSEBYTES);
        if (hSum == 0) {
            Result = 200;
            goto done;
        }
        lpSum = static_cast<COMPLEX*>(GlobalLock(hSum));
        if (lpSum == nullptr) {
            Result = 200;
            goto done;
        }

        float WaveNumbers[FREQDIVISIONS];
        CalcGridWaveNumbers(Ln20, LnStepSize, WaveNumbers);
        COMPLEX Pressures[FREQDIVISIONS];

        for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
            if (!GetDriverCheckBoxStatus(Driver)) continue;
            char Status[40];
            std::snprintf(Status, sizeof Status, "Driver: %u", static_cast<unsigned>(Driver));
            ShowCalcStatus(Status);

            LOCKEDDRIVER Drv;
            Result = LockDriver(Driver, &Drv);
            if (Result != 0) goto done;
            const DRIVERINFO& Info = *Drv.lpDriverInfo;
            const float a = Info.diamDiameter.fEffective / 2;

            // A coherent average: the pressures of the sweep angles are summed, not their levels.
            int CurDeg = 0;
            if (MicInfo.bSpatialAvg) {
                NumAverages = static_cast<UINT>(std::ceil((MicInfo.iEndDeg - MicInfo.iStartDeg) / 5.0) + 1);
                CurDeg = MicInfo.iStartDeg;
            } else {
                NumAverages = 1;
            }
            float fHorzAngle = MicInfo.fHorzAngle;
            float fVertAngle = MicInfo.fVertAngle;

            for (UINT Avg = 0; Avg < NumAverages; ++Avg) {
                if (MicInfo.bSpatialAvg) {
                    if (MicInfo.dwDirection == 1)
                        fHorzAngle = static_cast<float>(CurDeg);
                    else
                        fVertAngle = static_cast<float>(CurDeg);
                    MicPosition = CalcMicPosition(fHorzAngle, fVertAngle, MicInfo.fDistance,
                                                  MicInfo.fRelativeX, MicInfo.fRelativeY);
                }
                const float Theta = GetAngleTheta(Info.posPosition, MicPosition);
                const float r = GetDistancer(Info.posPosition, MicPosition);
                // The phase is read relative to the microphone's own distance plus its offset,
                // so a driver at the reference point shows its filters' phase only.
                const float PhaseTimeCorrection =
                    RespType == 2 ? MicInfo.fDistance + MicInfo.fPhaseCorrection : 0.0f;

                const PISTONPATH Path =
                    CalcPistonPath(r, Theta, a, Info.fRelEfficiency, PhaseTimeCorrection);
                CalcPistonPressures(&Path, WaveNumbers, FREQDIVISIONS, Pressures);
                AddPressureProducts(Pressures, Drv.lpTotalFreqResp, FREQDIVISIONS, 0.0, lpSum);
                CurDeg = CurDeg + 5;
            }
            UnlockDriver(&Drv);
        }

        // An infinite pressure still has a finite phase angle, but not a meaningful one.
        bool PressureFinite = true;
        for (int FreqBin = 0; FreqBin < FREQDIVISIONS; ++FreqBin) {
            const COMPLEX CmplxPressure =
                LiftFromZero(lpSum[FreqBin] / static_cast<double>(NumAverages), 0.00001);
            PressureFinite = PressureFinite && std::isfinite(CmplxPressure.real()) &&
                             std::isfinite(CmplxPressure.imag());
            if (RespType == 1) {
                lpData[FreqBin] = static_cast<float>(20.0 * std::log10(std::abs(CmplxPressure)));
                if (lpData[FreqBin] > lpGraphInfo->fMax) lpGraphInfo->fMax = lpData[FreqBin];
                if (lpData[FreqBin] < lpGraphInfo->fMin) lpGraphInfo->fMin = lpData[FreqBin];
            } else {
                lpData[FreqBin] = static_cast<float>(
                    std::atan2(CmplxPressure.imag(), CmplxPressure.real()) / PI * 180.0);
            }
        }
        if (!PressureFinite || !AllFinite(lpData, FREQDIVISIONS) || !BoundsFinite(lpGraphInfo))
            Result = 110;
    }

done:
    if (lpSum != nullptr) GlobalUnlock(hSum);
    if (hSum != 0) GlobalFree(hSum);
    if (lpData != nullptr) GlobalUnlock(lpGraphInfo->hDataSet[0]);
    if (lpGraphInfo != nullptr) GlobalUnlock(hGraphInfo);
    if (Result != 0) {
        // No half-made graph: after a failure there is no current graph.
        FreeGraphInfoHndl(0);
        return Result;
    }
    ShowCalcStatus("");
    return 0;
}

// ---- Polar directivity ---------------------------------------------------------------------------------

ERR CalcCurPolarData() {
    HGLOBAL hGraphInfo = 0;
    GRAPHINFO* lpGraphInfo = nullptr;
    HGLOBAL hDataSet = 0;
    float* lpData = nullptr;
    HGLOBAL hSum = 0;
    COMPLEX* lpSum = nullptr;
    ERR Result = 0;

    FreeGraphInfoHndl(0);  // the slot is empty afterwards whatever this reports
    // A copy: taking the sweep's centre from a preset does not change the stored setup.
    POLARINFO PolarInfo = GetPolarInfo();
    if (PolarInfo.bUseMicPreset) {
        const MICINFO MicInfo = GetMicInfo(PolarInfo.uMicPreset);
        PolarInfo.fOnAxisX = MicInfo.fRelativeX;
        PolarInfo.fOnAxisY = MicInfo.fRelativeY;
    }

    Result = SetupGraphInfoHndl(0, 4, PolarInfo.uNumCurves, 1);
    if (Result != 0) return Result;
    hGraphInfo = GetGraphInfoHndl(0);
    lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) {
        Result = 203;
        goto done;
    }

    {
        // The frequency plan: the band cut into equal parts measured in bins, each part
        // sampled every twelfth of an octave (the grid's bins between 20 and 40 Hz, by 12).
        const DWORD StartBin = GetNearestFreqBinToFreq(static_cast<float>(PolarInfo.dwStartFreq));
        const DWORD EndBin = GetNearestFreqBinToFreq(
            static_cast<float>(PolarInfo.dwStartFreq + PolarInfo.dwBandwidth));
        float BinsPerCurve =
            static_cast<float>(EndBin - StartBin) / static_cast<float>(PolarInfo.uNumCurves);
        const float BinsPer12thOct =
            static_cast<float>(GetNearestFreqBinToFreq(40.0f) - GetNearestFreqBinToFreq(20.0f)) /
            12.0f;
        if (BinsPerCurve < 1.0f) BinsPerCurve = 0.9f;
        UINT StepsPerCurve = static_cast<UINT>(std::ceil(BinsPerCurve / BinsPer12thOct));
        if (PolarInfo.dwCalcMethod == 1) StepsPerCurve = 1;
        // The stored setup keeps the band inside the grid, so a curve has at most 118 steps.
        QV_ASSERT(StepsPerCurve <= MAXPOLARSTEPS);

        hSum = GlobalAlloc(GHND, static_cast<DWORD>(StepsPerCurve) * POLARANGLES * sizeof(COMPLEX));
        if (hSum == 0) {
            Result = 200;
            goto done;
        }
        lpSum = static_cast<COMPLEX*>(GlobalLock(hSum));
        if (lpSum == nullptr) {
            Result = 200;
            goto done;
        }

        const float Ln20 = static_cast<float>(std::log(20.0));
        const float LnStepSize = static_cast<float>((std::log(20000.0) - Ln20) / 255);

        // The sweep: -90 to +89 degrees. Straight ahead is taken a hair off the axis; the
        // angles after it keep the extra 0.0001 degree through the accumulation.
        POSITION MicPositions[POLARANGLES];
        {
            float Angle = -90.0f;
            const float AngleStepSize = 1.0f;
            for (int AngleDivision = 0; AngleDivision < POLARANGLES; ++AngleDivision) {
                if (-0.001 < Angle && Angle < 0.001) Angle = 0.0001f;
                MicPositions[AngleDivision] =
                    CalcSweepPosition(PolarInfo.fOnAxisX, PolarInfo.fOnAxisY, PolarInfo.fDistance,
                                      PolarInfo.dwDirection, Angle);
                Angle = Angle + AngleStepSize;
            }
        }
        // Each driver's path to each point of the sweep is the same for every curve: formed
        // with the first curve, used by all.
        PISTONPATH Paths[DRIVERS][POLARANGLES];
        COMPLEX Pressures[POLARPASSVALUES];

        for (UINT CurveNum = 0; CurveNum < PolarInfo.uNumCurves; ++CurveNum) {
            hDataSet = lpGraphInfo->hDataSet[CurveNum];
            lpData = static_cast<float*>(GlobalLock(hDataSet));
            if (lpData == nullptr) {
                Result = 200;
                goto done;
            }

            // The curve's steps, each snapped to its nearest bin. Near 20 kHz a raised
            // BinsPerCurve can carry the position past the last bin; the nearest-bin lookup
            // keeps the frequency on the grid.
            DWORD StepBins[MAXPOLARSTEPS];
            float StepWaveNumbers[MAXPOLARSTEPS];
            float FirstFreq = 0.0f;
            float LastFreq = 0.0f;
            {
                float CurBin = StartBin + CurveNum * BinsPerCurve;
                for (UINT Step = 0; Step < StepsPerCurve; ++Step) {
                    float CurFreq = GridFreq(CurBin, Ln20, LnStepSize);
                    if (PolarInfo.dwCalcMethod == 1)
                        CurFreq = static_cast<float>(PolarInfo.dwFreq[CurveNum]);
                    StepBins[Step] = GetNearestFreqBinToFreq(CurFreq);
                    CurFreq = GridFreq(static_cast<float>(StepBins[Step]), Ln20, LnStepSize);
                    StepWaveNumbers[Step] = CalcWaveNumber(static_cast<DWORD>(CurFreq));
                    if (Step == 0) FirstFreq = CurFreq;
                    LastFreq = CurFreq;
                    CurBin = CurBin + BinsPer12thOct;
                }
            }
            bool Labelled = false;

            for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
                if (!GetDriverCheckBoxStatus(Driver)) continue;
                char Status[48];
                std::snprintf(Status, sizeof Status, "Curve: %u , Driver: %u",
                              static_cast<unsigned>(CurveNum + 1), static_cast<unsigned>(Driver));
                ShowCalcStatus(Status);

                LOCKEDDRIVER Drv;
                Result = LockDriver(Driver, &Drv);
                if (Result != 0) goto done;
                const DRIVERINFO& Info = *Drv.lpDriverInfo;

                // The curve's frequency: its first step's, or with averages the mean of its
                // first and last step's.
                if (!Labelled) {
                    lpGraphInfo->fCurveInfo[CurveNum][0] = FirstFreq;
                    if (PolarInfo.dwCalcMethod == 2)
                        lpGraphInfo->fCurveInfo[CurveNum][0] =
                            (lpGraphInfo->fCurveInfo[CurveNum][0] + LastFreq) / 2;
                    Labelled = true;
                }

                // The driver's response at the curve's steps.
                COMPLEX StepResponses[MAXPOLARSTEPS];
                for (UINT Step = 0; Step < StepsPerCurve; ++Step)
                    StepResponses[Step] = Drv.lpTotalFreqResp[StepBins[Step]];

                PISTONPATH* DriverPaths = Paths[Driver - 1];
                if (CurveNum == 0) {
                    const float a = Info.diamDiameter.fEffective / 2;
                    for (int AngleDivision = 0; AngleDivision < POLARANGLES; ++AngleDivision) {
                        const POSITION& MicPosition = MicPositions[AngleDivision];
                        const float Theta = GetAngleTheta(Info.posPosition, MicPosition);
                        const float r = GetDistancer(Info.posPosition, MicPosition);
                        DriverPaths[AngleDivision] =
                            CalcPistonPath(r, Theta, a, Info.fRelEfficiency, 0.0f);
                    }
                }

                // Several angles to a pass of the piston loop keep its passes long.
                const int AnglesPerPass = static_cast<int>(POLARPASSVALUES / StepsPerCurve);
                for (int First = 0; First < POLARANGLES; First += AnglesPerPass) {
                    const int Angles =
                        POLARANGLES - First < AnglesPerPass ? POLARANGLES - First : AnglesPerPass;
                    CalcPistonPressureRows(&DriverPaths[First], static_cast<DWORD>(Angles),
                                           StepWaveNumbers, StepsPerCurve, Pressures);
                    // Each step's product lifted off zero, then added.
                    for (int Angle = 0; Angle < Angles; ++Angle)
                        AddPressureProducts(Pressures + Angle * StepsPerCurve, StepResponses,
                                            StepsPerCurve, 0.00001,
                                            lpSum + (First + Angle) * StepsPerCurve);
                }
                UnlockDriver(&Drv);
            }

            // The curve is the mean of the steps' levels in dB, not of their pressures.
            for (int j = 0; j < POLARANGLES; ++j) {
                for (UINT Step = 0; Step < StepsPerCurve; ++Step) {
                    COMPLEX& S = lpSum[j * StepsPerCurve + Step];
                    const COMPLEX Lifted = LiftFromZero(S, 0.00001);
                    lpData[j] = static_cast<float>(lpData[j] + 20.0 * std::log10(std::abs(Lifted)) /
                                                                   StepsPerCurve);
                    S = COMPLEX(0.0, 0.0);
                }
                if (lpData[j] > lpGraphInfo->fMax) lpGraphInfo->fMax = lpData[j];
                if (lpData[j] < lpGraphInfo->fMin) lpGraphInfo->fMin = lpData[j];
            }
            if (!AllFinite(lpData, POLARANGLES) ||
                !AllFinite(lpGraphInfo->fCurveInfo[CurveNum], 2) || !BoundsFinite(lpGraphInfo)) {
                Result = 110;
                goto done;
            }

            GlobalUnlock(hDataSet);
            lpData = nullptr;
        }
    }

done:
    if (lpData != nullptr) GlobalUnlock(hDataSet);
    if (lpSum != nullptr) GlobalUnlock(hSum);
    if (hSum != 0) GlobalFree(hSum);
    if (lpGraphInfo != nullptr) GlobalUnlock(hGraphInfo);
    if (Result != 0) {
        FreeGraphInfoHndl(0);
        return Result;
    }
    ShowCalcStatus("");
    return 0;
}

// ---- Directivity versus frequency ------------------------------------------------------------------------

ERR CalcDirectivity() {
    HGLOBAL hGraphInfo = 0;
    GRAPHINFO* lpGraphInfo = nullptr;
    float* lpData = nullptr;
    HGLOBAL hSum = 0;
    COMPLEX* lpSum = nullptr;
    HGLOBAL hPressSum = 0;
    float* lpPressSum = nullptr;
    ERR Result = 0;

    FreeGraphInfoHndl(0);  // the slot is empty afterwards whatever this reports
    DIRINFO DirInfo = GetDirInfo();
    if (DirInfo.bUseMicPreset) {
        const MICINFO MicInfo = GetMicInfo(DirInfo.uMicPreset);
        DirInfo.fOnAxisX = MicInfo.fRelativeX;
        DirInfo.fOnAxisY = MicInfo.fRelativeY;
    }

    Result = SetupGraphInfoHndl(0, 8, 1, 1);
    if (Result != 0) return Result;
    hGraphInfo = GetGraphInfoHndl(0);
    lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) {
        Result = 203;
        goto done;
    }

    {
        const float Ln20 = static_cast<float>(std::log(20.0));
        const float LnStepSize = static_cast<float>((std::log(20000.0) - Ln20) / 255);

        lpData = static_cast<float*>(GlobalLock(lpGraphInfo->hDataSet[0]));
        if (lpData == nullptr) {
            Result = 200;
            goto done;
        }
        hSum = GlobalAlloc(GHND, RESPONSEBYTES);
        if (hSum == 0) {
            Result = 200;
            goto done;
        }
        lpSum = static_cast<COMPLEX*>(GlobalLock(hSum));
        if (lpSum == nullptr) {
            Result = 200;
            goto done;
        }
        // Two floats per bin: the weighted intensity over all angles, then the on-axis one.
        hPressSum = GlobalAlloc(GHND, 2 * FREQDIVISIONS * sizeof(float));
        if (hPressSum == 0) {
            Result = 200;
            goto done;
        }
        lpPressSum = static_cast<float*>(GlobalLock(hPressSum));
        if (lpPressSum == nullptr) {
            Result = 200;
            goto done;
        }

        float Angle = -90.0f;
        const float DeltaAngle = DirInfo.dwResolution == 2 ? 2.0f : 15.0f;
        const int TotalSteps = static_cast<int>(180 / DeltaAngle);

        float WaveNumbers[FREQDIVISIONS];
        CalcGridWaveNumbers(Ln20, LnStepSize, WaveNumbers);
        COMPLEX Pressures[FREQDIVISIONS];

        for (int AngleStep = 0; AngleStep <= TotalSteps; ++AngleStep) {
            // The on-axis intensity comes from this replaced angle.
            if (-0.00001 < Angle && Angle < 0.00001) Angle = 0.00001f;
            const POSITION MicPosition = CalcSweepPosition(DirInfo.fOnAxisX, DirInfo.fOnAxisY,
                                                           DirInfo.fDistance, DirInfo.dwType,
                                                           Angle);

            // "Angle: %.1f , Driver: %u", the angle formatted once for all its drivers.
            char Status[64];
            const int AngleTextLength = std::snprintf(
                Status, sizeof Status, "Angle: %.1f , Driver: ", static_cast<double>(Angle));
            for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
                if (!GetDriverCheckBoxStatus(Driver)) continue;
                std::snprintf(Status + AngleTextLength, sizeof Status - AngleTextLength, "%u",
                              static_cast<unsigned>(Driver));
                ShowCalcStatus(Status);

                LOCKEDDRIVER Drv;
                Result = LockDriver(Driver, &Drv);
                if (Result != 0) goto done;
                const DRIVERINFO& Info = *Drv.lpDriverInfo;
                const float Theta = GetAngleTheta(Info.posPosition, MicPosition);
                const float r = GetDistancer(Info.posPosition, MicPosition);
                const float a = Info.diamDiameter.fEffective / 2;

                const PISTONPATH Path = CalcPistonPath(r, Theta, a, Info.fRelEfficiency, 0.0f);
                CalcPistonPressures(&Path, WaveNumbers, FREQDIVISIONS, Pressures);
                AddPressureProducts(Pressures, Drv.lpTotalFreqResp, FREQDIVISIONS, 0.0, lpSum);
                UnlockDriver(&Drv);
            }

            // The half space as rings round the sweep's axis: each angle weighs by its ring's
            // circumference.
            const double RingWeight = std::fabs(std::sin(Angle / 57.3));
            const bool OnAxis = std::fabs(Angle) < 0.1;
            for (int FreqBin = 0; FreqBin < FREQDIVISIONS; ++FreqBin) {
                const COMPLEX P = LiftFromZero(lpSum[FreqBin], 0.0000001);
                const float Pressure = static_cast<float>(std::norm(P));
                if (OnAxis) lpPressSum[2 * FreqBin + 1] = Pressure;
                lpPressSum[2 * FreqBin] =
                    static_cast<float>(lpPressSum[2 * FreqBin] + Pressure * RingWeight);
                lpSum[FreqBin] = COMPLEX(0.0, 0.0);
            }
            Angle = Angle + DeltaAngle;
        }

        for (int FreqBin = 0; FreqBin < FREQDIVISIONS; ++FreqBin) {
            // An on-axis null gives a small Q, never a division by zero.
            if (std::fabs(lpPressSum[2 * FreqBin]) < 0.0000001) lpPressSum[2 * FreqBin] = 0.0000001f;
            const float Q = static_cast<float>((TotalSteps + 1.5) * 4.0 * lpPressSum[2 * FreqBin + 1] /
                                               (lpPressSum[2 * FreqBin] * 3.141593));
            lpData[FreqBin] = Q;
            if (Q > lpGraphInfo->fMax) lpGraphInfo->fMax = Q;
            if (Q < lpGraphInfo->fMin) lpGraphInfo->fMin = Q;
        }
        if (!AllFinite(lpData, FREQDIVISIONS) || !BoundsFinite(lpGraphInfo)) Result = 110;
    }

done:
    if (lpPressSum != nullptr) GlobalUnlock(hPressSum);
    if (hPressSum != 0) GlobalFree(hPressSum);
    if (lpSum != nullptr) GlobalUnlock(hSum);
    if (hSum != 0) GlobalFree(hSum);
    if (lpData != nullptr) GlobalUnlock(lpGraphInfo->hDataSet[0]);
    if (lpGraphInfo != nullptr) GlobalUnlock(hGraphInfo);
    if (Result != 0) {
        FreeGraphInfoHndl(0);
        return Result;
    }
    ShowCalcStatus("");
    return 0;
}
