// Shared declarations of Quorvel: records, limits, selectors, ERR and every module's functions.
//
// Sections, in module order:
//   limits and selectors          records (settings, drivers, graphs)
//   bafglob   settings store      bafprjgl  driver slots       bafgrfgl  graph store
//   bafovlay  overlays            bafcalc   grid, geometry, filters, piston
//   bafclcpr  the calculations    bafgraph  frames, curves     bafgrfpr  graph procedures
//   print     printer             baffile   text files         setupdlg  setup dialogs
//   bafdrvdl  Edit Driver dialog  bafmain   shell              bafprj    driver list
//   bafdrag   baffle window       baferr    error box
//
// Lengths are metres, frequencies whole hertz, angles degrees, levels dB. Records travel by
// value; the blocks behind the handles belong to the module that allocated them.
#pragma once

#include <complex>
#include <cstdint>

#include "platform/wintypes.h"

// 0 success, 1 cancelled by the user (never shown), else a message number of the catalogue.
typedef uint16_t ERR;

// One value of a complex response: two doubles, real part first.
typedef std::complex<double> COMPLEX;
static_assert(sizeof(COMPLEX) == 16, "a complex response value is two doubles");

// ================================================================================================
// Limits and selectors
// ================================================================================================

#define DRIVERS 8          // driver slots 1..8
#define TEMPDRIVER 9       // the scratch slot of the Edit Driver dialog
#define MAXNUMMICS 6       // microphone presets 1..6
#define MAXOVERLAYS 10     // graph slots 1..10 hold overlays, slot 0 the current graph
#define MAXDATASETS 8      // curves per graph
#define FREQDIVISIONS 256  // bins of the frequency grid, 20 Hz to 20 kHz

// Which response of a driver the preview shows.
#define RESP_DRIVER 0
#define RESP_XOVER 1
#define RESP_TOTAL 3

// How much of the main window the plotting area takes.
#define PARTSCREEN 0
#define FULLSCREEN 1

// ================================================================================================
// Records
// ================================================================================================

// One microphone preset.
struct tagMICINFO {
    char cName[10];          // zero-terminated, at most 9 characters
    int16_t bSpatialAvg;     // nonzero: average over a sweep of angles
    int16_t iStartDeg;       // sweep start, whole degrees
    int16_t iEndDeg;         // sweep end, whole degrees
    DWORD dwDirection;       // sweep plane: 1 horizontal, 2 vertical
    float fHorzAngle;        // degrees from the on-axis direction, towards +X
    float fVertAngle;        // degrees, towards +Y
    float fDistance;         // from the reference point, metres
    float fRelativeX;        // reference point on the baffle plane, metres
    float fRelativeY;
    float fPhaseCorrection;  // phase time correction offset, metres
};
typedef tagMICINFO MICINFO;

// The polar directivity setup.
struct tagPOLARINFO {
    DWORD dwFreq[8];          // single frequencies of curves 1..8, Hz
    DWORD dwStartFreq;        // start of the averaged band, Hz
    DWORD dwBandwidth;        // width of all curves together, Hz
    UINT uNumCurves;          // 1..8
    DWORD dwCurveBandwidth;   // 1 twelfth octave, 2 third octave, 3 octave
    DWORD dwDirection;        // 1 horizontal, 2 vertical
    DWORD dwCalcMethod;       // 1 entered frequencies, 2 averages
    float fDistance;          // sweep radius, metres
    int16_t bUseMicPreset;    // nonzero: on-axis origin from preset uMicPreset
    UINT uMicPreset;          // 1..6
    float fOnAxisX;           // centre of the sweep on the baffle plane, metres
    float fOnAxisY;
};
typedef tagPOLARINFO POLARINFO;

// The directivity-versus-frequency setup.
struct tagDIRINFO {
    DWORD dwType;             // 1 horizontal, every other value vertical
    int16_t bUseMicPreset;    // nonzero: on-axis origin from preset uMicPreset
    UINT uMicPreset;          // 1..6
    float fOnAxisX;           // metres
    float fOnAxisY;
    float fDistance;          // sweep radius, metres
    DWORD dwResolution;       // 1 low (15 degree steps), 2 high (2 degree steps)
};
typedef tagDIRINFO DIRINFO;

// The measured-response file being imported.
struct tagRESPFILEINFO {
    char cFileName[1024];     // full path, zero-terminated
    DWORD dwType;             // carried unchanged
    DWORD dwStartFreq;        // normalisation band, Hz
    DWORD dwEndFreq;
};
typedef tagRESPFILEINFO RESPFILEINFO;

// A point in baffle coordinates: X across, Y up, Z out towards the listener, metres.
struct tagPOSITION {
    float fX;
    float fY;
    float fZ;
    UINT uSystem;             // 2 for every driver; never read
};
typedef tagPOSITION POSITION;

struct tagDIAMETER {
    float fTrue;              // the driver's true diameter, metres (drawn on the baffle)
    float fEffective;         // effective piston diameter, metres
    UINT uSystem;             // 2 for every driver; never read
};
typedef tagDIAMETER DIAMETER;

// One filter section.
struct tagFILTER {
    DWORD dwType;             // low nibble: 1 Butterworth, 2 Dial-A-Q, 4 flat;
                              // high nibble: 0x10 high-pass, 0x20 low-pass
    DWORD dwCutOffFreq;       // Hz, at least 1
    UINT uOrder;              // 1..4
    float fQ;                 // above 0, Dial-A-Q only
    DWORD dwFlags;            // bit 0 on the crossover low-pass: "Invert Phase"
};
typedef tagFILTER FILTER;

// One driver slot's record.
struct tagDRIVERINFO {
    char cName[32];
    char cDriverImpTitle[16];   // "None" unless a measured driver response is loaded
    char cXOverImpTitle[16];    // "None" unless a measured crossover response is loaded
    POSITION posPosition;       // centre of the piston
    DIAMETER diamDiameter;
    float fRelEfficiency;       // dB SPL at 1 m for 2.83 V
    FILTER filtXOverLo;
    FILTER filtXOverHi;
    FILTER filtDriverLo;
    FILTER filtDriverHi;
    HGLOBAL hDriverFreqResp;    // FREQDIVISIONS COMPLEX values each
    HGLOBAL hXOverFreqResp;
    HGLOBAL hTotalFreqResp;
    DWORD dwFlags;              // low nibble 1/2 crossover computed/measured,
                                // high nibble 0x10/0x20 driver computed/measured
};
typedef tagDRIVERINFO DRIVERINFO;

// One graph: the current graph (slot 0) or an overlay.
struct tagGRAPHINFO {
    char cName[32];
    DWORD dwType;               // 1 amplitude, 2 phase, 4 polar, 8 directivity
    DWORD dwFlags;              // carried unchanged
    float fMin;                 // smallest and largest data value, for scaling
    float fMax;
    UINT uNumDataSets;          // 1..MAXDATASETS
    HGLOBAL hDataSet[MAXDATASETS];      // float arrays: 180 values (polar) or 256
    float fCurveInfo[MAXDATASETS][2];   // [n][0]: frequency of a polar curve, Hz
};
typedef tagGRAPHINFO GRAPHINFO;

// ================================================================================================
// bafglob: settings store
// ================================================================================================

// ================================================================================================
// bafprjgl: driver slots
// ================================================================================================

// ================================================================================================
// bafgrfgl: graph store
// ================================================================================================

// ================================================================================================
// bafovlay: overlays
// ================================================================================================

// ================================================================================================
// bafcalc: frequency grid, geometry, filter responses, piston radiation
// ================================================================================================
// Nothing here touches project state; only CalcRespOfFilters and Convolve lock blocks, and
// they unlock them before returning.

// Frequency of bin Bin in Hz, 32-bit; bins above 255 extrapolate the grid.
float GetBinFreq(DWORD Bin);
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
// Bessel function of the first kind, order one.
double Bessj1(double x);
// Pressure of a rigid piston of radius a in the baffle, sensitivity Efficiency dB at 1 m, at
// distance r and Theta degrees off axis; the phase is k (r - PhaseTimeCorrection).
COMPLEX CalcSoundPressure(DWORD Freq, float r, float Theta, float a, float Efficiency,
                          float PhaseTimeCorrection);

// ================================================================================================
// bafclcpr: frequency response, polar and directivity calculations
// ================================================================================================

// ================================================================================================
// bafgraph: graph frames, grids and single curves
// ================================================================================================

// ================================================================================================
// bafgrfpr: graph procedures and palette
// ================================================================================================

// ================================================================================================
// print: printer set-up and printing
// ================================================================================================

// ================================================================================================
// baffile: driver, response, project and graph files
// ================================================================================================

// ================================================================================================
// setupdlg: baffle, microphone, polar, directivity, import-response and about dialogs
// ================================================================================================

// ================================================================================================
// bafdrvdl: Edit Driver dialog and its response preview
// ================================================================================================

// ================================================================================================
// bafmain: entry, main window, command dispatch, pane procedures
// ================================================================================================

// ================================================================================================
// bafprj: driver list painting and hit test
// ================================================================================================

// ================================================================================================
// bafdrag: baffle layout drawing, dragging and undo
// ================================================================================================

// ================================================================================================
// baferr: message catalogue and error box
// ================================================================================================

// Shows catalogue message nTextString in a box captioned "ERROR!" (OK and Cancel, no icon),
// modal to hWnd; returns the answer, which no caller uses. An unknown number shows empty.
UINT StdErr(HWND hWnd, UINT nTextString);
