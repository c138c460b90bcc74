// The acoustic engine: the frequency grid, geometry, filter responses and piston radiation, and
// the amplitude, phase, polar and directivity calculations that fill the current graph.
//
// Owns: the host it reports progress to (the null host unless one is set), whether the vector
// units are used, and its worker threads (engine/thread_pool.h). Calls: the model (settings,
// drivers and their on/off states, the graph store) and the platform layer's memory blocks, from
// the calling thread only; never a window. Progress goes to the host.
#pragma once

#include "include/baffle.h"

// ================================================================================================
// engine/primitives.cpp: frequency grid, geometry, filter responses, piston radiation
// ================================================================================================
// Nothing here touches project state; only CalcRespOfFilters and Convolve lock blocks, and
// they unlock them before returning.

// Frequency of bin Bin in Hz, 32-bit; bins above 255 extrapolate the grid.
float GetBinFreq(DWORD Bin);
// The same at a fractional bin position (the polar curves' steps): GetBinFreq(Bin) ==
// GetGridFreq(Bin) for every bin.
float GetGridFreq(float Position);
// The bin nearest to Freq, always 0..255 (ties go to the lower bin; 0 for Freq <= 0 or NaN).
DWORD GetNearestFreqBinToFreq(float Freq);
// Off-axis angle of MicPos seen from DriverPos, degrees, -90..90 (negative behind the driver).
float GetAngleTheta(POSITION DriverPos, POSITION MicPos);
// Distance from DriverPos to MicPos, metres; never below about 0.00001.
float GetDistancer(POSITION DriverPos, POSITION MicPos);
// Microphone of a preset: turned fHorzAngle towards +X, then fVertAngle towards +Y, at
// fDistance from the reference point (fRelativeX, fRelativeY, 0). uSystem of the result is 0.
POSITION CalcMicPosition(float fHorzAngle, float fVertAngle, float fDistance, float fRelativeX,
                         float fRelativeY);
// Point at Angle degrees on a sweep circle of radius fRadius round (fOnAxisX, fOnAxisY, 0):
// dwPlane 1 sweeps the horizontal plane, any other value the vertical one. The caller
// replaces an angle at 0 by its own tiny angle first. uSystem of the result is 0.
POSITION CalcSweepPosition(float fOnAxisX, float fOnAxisY, float fRadius, DWORD dwPlane,
                           float Angle);
// Transfer function of one filter section at normalised frequency cs = j f / fc.
COMPLEX CalcH(DWORD dwType, UINT uOrder, COMPLEX cs, float fQ);
// Fills hDataDest (FREQDIVISIONS COMPLEX) with filtLow x filtHigh over the filter grid,
// negated when filtLow.dwFlags is 1. 0, or 100 when hDataDest cannot be locked.
ERR CalcRespOfFilters(FILTER filtLow, FILTER filtHigh, HGLOBAL hDataDest);
// hDest = hV1 x hV2 bin by bin; hDest differs from both. 0, or 101 when a lock fails
// (hDest is then unchanged).
ERR Convolve(HGLOBAL hV1, HGLOBAL hV2, HGLOBAL hDest);
// Pressure of a rigid piston of radius a in the baffle, sensitivity Efficiency dB at 1 m, at
// distance r and Theta degrees off axis; the phase is -k (r - PhaseTimeCorrection), so a
// farther point lags as a delay does.
COMPLEX CalcSoundPressure(DWORD Freq, float r, float Theta, float a, float Efficiency,
                          float PhaseTimeCorrection);
// CalcSoundPressure for the calculations' inner loops, bit for bit the same numbers: the terms
// of one driver at one microphone point are formed once by CalcPistonPath, then
// CalcPistonPressures gives the pressure at each of Count wave numbers (CalcWaveNumber of a
// whole-hertz frequency). Nothing is allocated.
struct tagPISTONPATH {
    double a;                   // piston radius, m
    double SinTheta;            // sine of the off-axis angle
    double EOverR;              // linear sensitivity over the floored distance
    double PhaseDistance;       // floored distance less the phase time correction, m
};
typedef tagPISTONPATH PISTONPATH;
PISTONPATH CalcPistonPath(float r, float Theta, float a, float Efficiency,
                          float PhaseTimeCorrection);
float CalcWaveNumber(DWORD Freq);

// ================================================================================================
// engine/piston_kernels.cpp: the piston's inner loops on the vector units
// ================================================================================================
// Every kernel gives the same bits on every vector width and the plain code, and a value does
// not depend on the others of its call nor on its place in it. Nothing is allocated. Their sin
// and cos lie within a unit or two in the last place of the libm's (the libm's own beyond 2^20
// in magnitude), their logarithms likewise.

// Bessel function of the first kind, order one, with the libm's sin and cos.
double Bessj1(double x);
void CalcPistonPressures(const PISTONPATH* Path, const float* WaveNumbers, DWORD Count,
                         COMPLEX* Pressures);
// The same for Rows paths at once: Pressures[Row * Count + i] for path Paths[Row].
void CalcPistonPressureRows(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                            DWORD Count, COMPLEX* Pressures);
// Sum[i] += pressure i of Path times response i, the sums and responses as separate real and
// imaginary parts: the product formed as std::complex forms it, then lifted off zero (Floor
// added to its real part when both its parts lie below Floor; 0 lifts nothing). The same bits
// as CalcPistonPressures followed by AddPressureProducts.
void CalcPistonPressureSums(const PISTONPATH* Path, const float* WaveNumbers, DWORD Count,
                            const double* ResponseRe, const double* ResponseIm, double Floor,
                            double* SumRe, double* SumIm);
// The same for Rows paths at once, each at the same wave numbers and times the same
// responses: SumRe[Row * Count + i] for path Paths[Row].
void CalcPistonPressureSumRows(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                               DWORD Count, const double* ResponseRe, const double* ResponseIm,
                               double Floor, double* SumRe, double* SumIm);
// The same with every row added to the same Count sums, row after row, as one call for each
// row in turn would add them.
void CalcPistonPressureSumOfRows(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                                 DWORD Count, const double* ResponseRe, const double* ResponseIm,
                                 double Floor, double* SumRe, double* SumIm);
// Pressures[i] = Magnitudes[i] x (cos, sin) of PhaseAngles[i] for i < Count.
void CalcPhaseFactors(const double* Magnitudes, const double* PhaseAngles, DWORD Count,
                      COMPLEX* Pressures);
// Logs[i] = log10 |S| of sum i lifted off zero as above (0 lifts nothing).
void CalcSumLogs(const double* SumRe, const double* SumIm, DWORD Count, double Floor,
                 double* Logs);
// Sums[i] += Pressures[i] x Responses[i] for i < Count, each product first lifted off zero
// as above, bit for bit as std::complex does it (engine/primitives.cpp).
void AddPressureProducts(const COMPLEX* Pressures, const COMPLEX* Responses, DWORD Count,
                         double Floor, COMPLEX* Sums);
// The kernels use the processor's widest vector units (AVX-512, else AVX2 with FMA) unless
// switched off, when they run the plain code; the numbers are the same either way. Tests and
// benchmarks may ask for a width: 1 plain, 4 AVX2, 8 AVX-512 or the widest there is below it.
void SetEngineVectorUnits(bool On);
void SetEngineVectorLanes(UINT uLanes);
// The width in use: 1, 4 or 8.
UINT GetEngineVectorLanes();

// ================================================================================================
// engine/calculations.cpp: frequency response, polar and directivity calculations
// ================================================================================================
// Each frees the current graph (slot 0) first and builds it anew from the settings and every
// switched-on driver (1..GetCurDriverCount() whose check box is on; such a slot must hold a
// driver, asserted). Progress goes to the engine's host (below), which is told "" after a
// success and nothing more after a failure, so a status box keeps the last progress text. On
// any failure slot 0 is empty and nothing stays locked or allocated: 201..204 from the graph
// store, 203 graph record, 200 a data set or working block, 3 a driver record, 101 a driver's
// total response. The calculations read the model only and call no window function. They split
// their work across the engine's threads (engine/thread_pool.h): every value is the same, to
// the bit, whatever the number of threads, and the host hears from the calling thread only.

// Whoever runs the calculations tells them where progress goes: the main window shows it in
// its calculation status box; tools, benchmarks, fuzzers and tests leave the null host, which
// shows nothing.
struct tagENGINEHOST {
    // "Driver: 2", "Curve: 1 , Driver: 3" or "Angle: -15.0 , Driver: 1" as each switched-on
    // driver is taken up; "" once the graph is complete. The text lasts only for the call.
    void (*ShowProgress)(const char* lpszText);
};
typedef tagENGINEHOST ENGINEHOST;
extern const ENGINEHOST NullEngineHost;
// The host of the calculations that follow, kept until set again; nullptr (and the start
// value) is the null host. The host must outlive its use; ShowProgress is never null (asserted).
void SetEngineHost(const ENGINEHOST* lpHost);
const ENGINEHOST* GetEngineHost();

// RespType 1: level in dB of each bin at the current microphone preset (fMin/fMax set);
// 2: phase in degrees, -180..180, with the preset's distance plus offset taken off (fMin/fMax
// left as created). Any other RespType is a programming error (asserted).
ERR CalcFreqResp(DWORD RespType);
// Polar curves of the polar setup: uNumCurves data sets of 180 levels in dB, -90..89 degrees;
// fCurveInfo[n][0] is curve n's frequency in Hz.
ERR CalcCurPolarData();
// Q of each bin (a plain ratio) from a half-circle sweep of the directivity setup.
ERR CalcDirectivity();
