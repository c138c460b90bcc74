// Shared declarations of Quorvel: records, limits, selectors, ERR and every module's functions.
//
// Sections, in module order (each names the file that defines its functions):
//   limits and selectors                     records (settings, drivers, graphs)
//   model/settings      settings store       model/drivers       driver slots
//   model/graph_store   graph store          model/overlays      overlays
//   engine/primitives   grid, geometry, filters, piston
//   engine/calculations the calculations     graphs/frames       frames, curves
//   graphs/graph_procs  graph procedures     graphs/print        printer
//   files/*             text files           dialogs/setup_dialogs  setup dialogs
//   dialogs/edit_driver Edit Driver dialog   app/main_window     shell
//   app/panes           driver list          app/layout_window   baffle window
//   app/error_box       error box
//
// Lengths are metres, frequencies whole hertz, angles degrees, levels dB. Records travel by
// value; the blocks behind the handles belong to the module that allocated them.
#pragma once

#include <complex>
#include <cstdint>
#include <cstdio>

#include "platform/wintypes.h"
#include "resources/messages.h"

// ERR: 0 success, a silent result (ERR_CANCELLED, ERR_SHOWN, ERR_NOUNDO, ERR_NOTHINGTODO: all 1,
// never shown), else a message number of the catalogue; resources/messages.h names every one.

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
// model/project_state.cpp: the project record
// ================================================================================================
// Settings, driver slots with their on/off states, the graph store and the overlays live in one
// record behind the getters and setters below; ResetProjectState is the only way back.

// What a reset puts back; the windows registered with the model stay registered either way and
// the check boxes show the restored states. RESET_PROGRAMSTART: every value as the program
// starts, every block freed (the scratch driver slot and the current graph too).
// RESET_NEWPROJECT: what New and Open Project start from: the start values, with the presets,
// setups and response band at their defaults, microphone 1 current and the current graph's
// slot on; the baffle, the scratch slot, the current graph, the selected overlay line, the
// overlay naming counter and the last response file name stay.
constexpr UINT RESET_PROGRAMSTART = 0;
constexpr UINT RESET_NEWPROJECT = 1;
// Returns the first failure of freeing the drivers (3); the rest is reset all the same.
ERR ResetProjectState(UINT uScope);

// ================================================================================================
// model/settings.cpp: settings store
// ================================================================================================
// Every setting lives in the module and travels by value. A Set that refuses a value stores
// nothing and returns the message to show. Bounds are inclusive and compared in float with the
// float nearest to each bound, so that a typed bound (5.0, 89.99, 0.001) passes; NaN fails.

// The main window and the calculation status box; registered once, never 0 (asserted).
ERR SetMainWndHndl(HWND hNewHndl);
HWND GetMainWndHndl();
ERR SetCalcStatusWndHndl(HWND hNewHndl);
HWND GetCalcStatusWndHndl();

// Baffle size in metres, 0.01..5.0 each; 40 otherwise. Starts at 1.0 high and 0.5 wide; a new
// project keeps it, only a reset to program start puts it back.
ERR SetBaffleHeight(float NewHeight);
float GetBaffleHeight();
ERR SetBaffleWidth(float NewWidth);
float GetBaffleWidth();

// Presets Mic1..Mic6: on axis, 1 m, sweep -90..90 horizontal, averaging off.
ERR ResetAllMics();
// MicNum 1..MAXNUMMICS (asserted). Checks angles (50), distance (51), sweep (52), reference
// point (76) and phase offset (77), in that order.
ERR SetMicInfo(unsigned MicNum, MICINFO NewMicInfo);
MICINFO GetMicInfo(unsigned MicNum);
// NewMicNum 1..MAXNUMMICS (asserted).
ERR SetCurMicNum(UINT NewMicNum);
UINT GetCurMicNum();

ERR ResetPolarInfo();
// Checks all eight single frequencies (60), start (61), bandwidth (62), band end (64) and the
// number of curves (63), then the sweep radius (65) and the on-axis origin (78).
ERR SetPolarInfo(POLARINFO NewPolarInfo);
POLARINFO GetPolarInfo();

ERR ResetDirInfo();
// Checks the sweep radius (65) and the on-axis origin (78); the rest is stored as given.
ERR SetDirInfo(DIRINFO NewDirInfo);
DIRINFO GetDirInfo();

// Keeps the file name; type 1, normalisation band 2000..3000 Hz.
ERR ResetCurResponseFileInfo();
// Start 20..20000 and below the end (502), end 20..20000 (503).
ERR SetCurRespFileInfo(RESPFILEINFO NewRespFileInfo);
RESPFILEINFO GetCurRespFileInfo();
// Copies the path into the record, cut to the field's 1023 characters; other fields stay.
ERR SetCurRespFileName(LPCSTR cFileName);

// ================================================================================================
// model/drivers.cpp: driver slots
// ================================================================================================
// Slots 1..DRIVERS hold the drivers, packed from 1 up to the count; TEMPDRIVER is the Edit
// Driver dialog's scratch copy. Slot numbers are plain unsigned so that a slot 0 wraps in the
// range checks and is caught. A driver's on/off state belongs to its slot number.

// Allocates the record and its three response arrays with the defaults ("drv%u", unfiltered,
// 80 dB); the blocks are unlocked on return. 5 occupied slot, 2/4 allocation, 3 lock failed;
// a failure leaves the slot empty and nothing allocated.
ERR AllocNewDriverInfoHndl(unsigned Driver);
// Frees the record and its arrays; 0 for an empty slot. 3 (slot unchanged) when the lock fails.
ERR FreeDriverInfoHndl(unsigned Driver);
HGLOBAL GetDriverInfoHndl(unsigned Driver);
// 1 occupied, 0 empty.
UINT GetDriverSlotStatus(unsigned Driver);
// Frees Driver (1..DRIVERS) and moves the drivers above it down one slot with their on/off
// states; the top slot is switched off and the count drops. An empty slot changes nothing.
ERR DeleteDriver(unsigned Driver);
// Frees slots 1..DRIVERS, stopping at the first failure; the scratch slot stays.
ERR FreeAllMemoryForDrivers();
// Copies every field of a driver record but its three array handles, which stay the target's.
void CopyDriverRecord(DRIVERINFO* lpTo, const DRIVERINFO* lpFrom);
// Copies the scratch slot's record fields and array contents into Driver's own blocks (the
// handles stay). 3 when a record cannot be locked, 101 when an array cannot; a failure
// changes nothing.
ERR CopyTempDriverInfoToDriver(unsigned Driver);
// Forgets the scratch slot's handle without freeing it.
ERR ClearTempDriverInfoHndl();
// 70 cutoff 0, 71 order outside 1..4, 72 Q not above 0, in that order.
ERR CheckFilterInfo(FILTER Filter);

UINT GetCurDriverCount();
// 6 when DRIVERS drivers exist.
ERR IncCurDriverCount();
// 7 when there are none.
ERR DecCurDriverCount();
ERR ResetCurDriverCount();

// 20 (focus kept) outside 1..DRIVERS.
ERR SetDriverInFocus(unsigned Driver);
UINT GetDriverInFocus();
// 1 when DriverSelect (1..DRIVERS) has the focus.
UINT GetDriverSelectStatus(unsigned DriverSelect);

// The on/off states are kept in the model. The driver pane registers a check box per slot (never
// 0), which is set to show the state; the pane writes a click back with SetDriverCheckBoxStatus.
ERR SetDriverCheckBoxWndHndl(HWND hNewWndHndl, unsigned Driver);
// The registered box of a slot, 0 for none.
HWND GetDriverCheckBoxWndHndl(unsigned Driver);
ERR SetDriverCheckBoxStatus(unsigned Driver, int Status);
BOOL GetDriverCheckBoxStatus(unsigned Driver);
ERR ResetAllDriverCheckBoxes();
// 1 when any of the eight check boxes is on, empty slots included.
BOOL AreThereAnyDriversOn();

// ================================================================================================
// model/graph_store.cpp: graph store
// ================================================================================================
// Slot 0 is the current graph, slots 1..MAXOVERLAYS the overlays; 0 is an empty slot. Readers
// lock a record and its data sets within one operation and report 203 (record) or 200 (data
// set) when a lock fails.

// NewArea PARTSCREEN or FULLSCREEN (asserted).
ERR SetScreenArea(UINT NewArea);
UINT GetScreenArea();
// The kind the main window redraws: 0 none, else 1, 2, 4 or 8; stored unchecked.
ERR SetCurGraphType(DWORD NewType);
DWORD GetCurGraphType();

// Creates a graph in an empty slot: uNumDataSets zero-filled data sets (180 floats for type 4,
// 256 for 1, 2 and 8), fMin 100000, fMax -100000; slot 0 is named "Current Graph", other names
// are the caller's (empty until set). Asserts the slot, 1..MAXDATASETS sets and the type.
// 201 occupied, 202/204 allocation, 203 lock; a failure leaves the slot empty.
ERR SetupGraphInfoHndl(UINT uGraphNum, DWORD dwType, UINT uNumDataSets, DWORD dwFlags);
// Frees a graph and empties its slot; 0 for an empty slot. When the record cannot be locked
// it is freed anyway (its data sets are lost) and 203 is returned.
ERR FreeGraphInfoHndl(UINT uGraphNum);
// Moves the handle From -> To and empties From. 220 From empty, 221 To occupied (no change).
ERR CopyGraphHndlToHndl(UINT From, UINT To);
HGLOBAL GetGraphInfoHndl(UINT uGraphNum);
// Frees slots 0..MAXOVERLAYS, stopping at the first failure.
ERR FreeAllMemoryForGraphs();

// ================================================================================================
// model/overlays.cpp: overlays
// ================================================================================================
// Overlays fill graph slots 1..GetOverlayCount() without gaps. A slot's on/off state, shown
// by its check box in the overlay pane, stays with the slot when graphs move.

// The overlay pane shows one line per graph slot, 0..MAXOVERLAYS, over 1000 logical units of
// height: line k runs from k * OLAYPOINTSPERLINE to (k + 1) * OLAYPOINTSPERLINE (truncated).
// Painting, the click test and the check boxes (at k * client height / OLAYLINES + 2 pixels)
// all use this spacing.
constexpr int OLAYLINES = MAXOVERLAYS + 1;
constexpr double OLAYPOINTSPERLINE = 1000.0 / OLAYLINES;

UINT GetOverlayCount();
// 222 when MAXOVERLAYS overlays exist; used before importing into the next slot.
ERR IncOverlayCount();
// Takes back an IncOverlayCount; the count must be above 0 (asserted).
ERR DecOverlayCount();
// Count 0, slots 1..MAXOVERLAYS freed and unchecked; slot 0 and the naming counter stay.
ERR ResetOverlays();
// Moves the current graph into the next overlay slot and names it "Overlay%u" with the number
// of overlays ever saved. 222 full, 220 no current graph, 221 target occupied (no change);
// 203 when the moved record cannot be locked to be named (the move stands).
ERR SaveCurrentGraphAsOverlay();
// Frees overlay Overlay (1..MAXOVERLAYS, asserted), unchecks its box and moves the overlays
// above it down one slot; their check box states stay with the slots. An empty slot: no change.
ERR DeleteOverlay(UINT Overlay);

// OLay 0..MAXOVERLAYS (asserted); the handle is never 0 (asserted). The states are kept in the
// model; a registered box shows its slot's state and the overlay pane writes a click back.
ERR SetOLayCheckBoxWndHndl(HWND hNewWndHndl, UINT OLay);
// The registered box of a slot, 0 for none.
HWND GetOLayCheckBoxWndHndl(UINT OLay);
ERR SetOLayCheckBoxStatus(UINT OLay, int Status);
BOOL GetOLayCheckBoxStatus(UINT OLay);
// Unchecks slots 1..MAXOVERLAYS.
ERR ResetAllOLayCheckBoxes();
// 1 when any of slots 1..MAXOVERLAYS is checked; slot 0 is not looked at.
BOOL AreThereAnyOLaysOn();

// The selected line, 0..MAXOVERLAYS; starts at 1.
ERR SetOLayInFocus(UINT OLay);
UINT GetOLayInFocus();
UINT GetOLaySelectStatus(UINT OLaySelect);
// The line under the mouse position lParam (y in the high word, client pixels of hWnd); 0 for
// a position below the last line.
UINT WhichOLaySelected(HWND hWnd, LPARAM lParam);
// Paints the lines of slots 0..MAXOVERLAYS on the overlay pane's context (1000 x 1000 logical
// units over the client area). 0, or 203 when a graph's record could not be read for its name
// (the line is painted without it).
ERR UpdateOLayGraphics(HDC hDC);
ERR PaintOLayTextLine(HDC hDC, UINT OLay, BOOL Highlight);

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
// Bessel function of the first kind, order one.
double Bessj1(double x);
// Pressure of a rigid piston of radius a in the baffle, sensitivity Efficiency dB at 1 m, at
// distance r and Theta degrees off axis; the phase is k (r - PhaseTimeCorrection).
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
void CalcPistonPressures(const PISTONPATH* Path, const float* WaveNumbers, DWORD Count,
                         COMPLEX* Pressures);
// The same for Rows paths at once: Pressures[Row * Count + i] for path Paths[Row].
void CalcPistonPressureRows(const PISTONPATH* Paths, DWORD Rows, const float* WaveNumbers,
                            DWORD Count, COMPLEX* Pressures);
// Pressures[i] = std::polar(Magnitudes[i], PhaseAngles[i]) for i < Count, bit for bit, faster.
void CalcPhaseFactors(const double* Magnitudes, const double* PhaseAngles, DWORD Count,
                      COMPLEX* Pressures);
// Sums[i] += Pressures[i] x Responses[i] for i < Count, each product first lifted off zero
// (Floor added to its real part when both its parts lie below Floor; 0 lifts nothing), bit
// for bit as std::complex does it.
void AddPressureProducts(const COMPLEX* Pressures, const COMPLEX* Responses, DWORD Count,
                         double Floor, COMPLEX* Sums);
// The loops above use the processor's vector units (AVX2, FMA) where it has them; switched
// off, they run the plain code. Either way the numbers are the same; tests compare the two.
void SetEngineVectorUnits(bool On);

// ================================================================================================
// engine/calculations.cpp: frequency response, polar and directivity calculations
// ================================================================================================
// Each frees the current graph (slot 0) first and builds it anew from the settings and every
// switched-on driver (1..GetCurDriverCount() whose check box is on; such a slot must hold a
// driver, asserted). Progress goes to the engine's host (below), which is told "" after a
// success and nothing more after a failure, so a status box keeps the last progress text. On
// any failure slot 0 is empty and nothing stays locked or allocated: 201..204 from the graph
// store, 203 graph record, 200 a data set or working block, 3 a driver record, 101 a driver's
// total response. The calculations read the model only and call no window function.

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

// ================================================================================================
// graphs/frames.cpp: graph frames, grids and single curves
// ================================================================================================
// Logical coordinates: frequency graphs x 0..8192 for 20 Hz..20 kHz (bin i at 32 i), y 0..1000
// upwards; polar graphs x -500..500, y 0..1000 (a point at radius r, angle t lies at
// (r cos t, 2 r sin t)). The frame routines draw grid, axes and labels only: the caller has set
// the mapping, text colour and background mode. ColorMode 1 is colour, any other value black
// and white (every line black). Each routine deletes the pens it makes, selects the previous
// ones back and leaves the text alignment it set last (centre/top for the frequency frames).

// A real value as a 16-bit logical coordinate: truncated toward zero, held to -32768..32767,
// NaN as 0.
int TruncToCoord(double Value);
// Clears the plotting area of the main window (GetMainWndHndl): black in colour mode, else
// white, with a one-pixel black outline; its size follows GetScreenArea().
ERR EraseMainWndGraphArea(UINT ColorMode);
// The dB scale: a range of 25 dB or more becomes 50 dB below the next multiple of 10 at or
// above the largest value, a narrower one 25 dB below the next multiple of 5 above it.
ERR ApplydBScaleRule(float* lpMaxdB, float* lpMindB);
// The 15 dotted frequency lines from 20 Hz to 10 kHz, labelled 20, 100, 1k, 10k and 20k.
ERR DrawLogFreqLines(HDC hDC, UINT ColorMode);
ERR CreateAmpRespGraph(HDC hDC, float fMin, float fMax, UINT ColorMode);
ERR CreatePhaseRespGraph(HDC hDC, UINT ColorMode);
// fMax is the largest Q shown (the caller makes it at least 5); fMin is not used.
ERR CreateDirGraph(HDC hDC, float fMin, float fMax, UINT ColorMode);
// Five half rings from fMin (the centre) to fMax (the outer ring) and radial lines every 15
// degrees.
ERR CreatePolarGrid(HDC hDC, float fMin, float fMax, UINT ColorMode);
// One curve of a response array (FREQDIVISIONS COMPLEX) with its own grid, for the driver
// preview; the caller has set MM_ANISOTROPIC with window extent (256, -1000), the viewport and
// the text colour. Always colour-mode colours; a bin of magnitude 0 lies on the bottom line.
// 0, or 200 when hData cannot be locked.
ERR GraphFreqAmpResp(HDC hDC, HGLOBAL hData);
ERR GraphFreqPhaseResp(HDC hDC, HGLOBAL hData);

// ================================================================================================
// graphs/graph_procs.cpp: graph procedures and palette
// ================================================================================================

// The colour of graph slot n, for its curves and its sample line in the overlay pane.
COLORREF SelectColor(UINT n);

// The style and colour curve k of graph slot n, a graph of kind dwType, is drawn with on the
// screen in colour mode. The graph procedures draw with it and the overlay pane draws each
// overlay's sample with the pen of its first curve, so the two always agree.
struct tagCURVEPEN {
    int iStyle;  // PS_SOLID, PS_DOT...
    COLORREF Colour;
};
typedef tagCURVEPEN CURVEPEN;
CURVEPEN SelectCurvePen(UINT n, DWORD dwType, UINT k);

// Draw the current graph and every switched-on overlay of one kind (1 amplitude, 2 phase,
// 4 polar, 8 directivity) with frame and captions. hWnd is the main window; GraphMode 1 draws
// on it, 2 prints one page; ColorMode 1 colour, 2 black and white. Nothing shown: 0 and the
// screen is left as it was. 203 a graph record, 200 a data set could not be locked (a partly
// drawn graph stays); 400 the print job did not start, 401 the printed page could not be
// written (a file printed to before is kept). They end with SetMicPosOnBaffle and give the
// focus to hWnd.
ERR GraphAmpRespProc(HWND hWnd, UINT GraphMode, UINT ColorMode);
ERR GraphPhaseRespProc(HWND hWnd, UINT GraphMode, UINT ColorMode);
// A data set that cannot be locked leaves out the rest of that graph's curves; the result is
// 200 only when that happened to the last record drawn (the current graph, when it exists).
ERR GraphPolarDirProc(HWND hWnd, UINT GraphMode, UINT ColorMode);
ERR GraphDirProc(HWND hWnd, UINT GraphMode, UINT ColorMode);

// ================================================================================================
// graphs/print.cpp: printer set-up and printing
// ================================================================================================
// The default printer is the profile's "device" entry of "windows", "device,driver,port". The
// settings chosen in the set-up (landscape and one copy to begin with) last for the run.

// Reads and splits the entry and loads "<system directory>\<driver>.DRV". 600 when the entry
// lacks a device, driver or port part, or the driver does not load.
ERR SetupPrinterGlobals();
// Unloads the driver; 0.
ERR FreePrinterGlobals();
// Shows the driver's set-up dialog for the default printer, starting from the settings of the
// run; its answer, Cancel included, is not examined. 0, or 600 "Unable to load printer driver."
ERR RunPrinterSetup(HWND hWnd);
// The printer surface for one page, 0 when there is none. Only one at a time (asserted); the
// first request of a run (until a set-up has run) opens the set-up first.
HDC GetPrinterDC(HWND hWnd);
// Deletes the surface of GetPrinterDC, if any; 0.
ERR FreePrinterDC();

// The project file that printed pages name, NULL or "" for a project not saved yet (then
// "Untitled"); kept until set again. The print command sets it before each print.
ERR SetPrintedProjectFile(LPCSTR lpszPath);
// Starts the print job of a graph of type dwType on hDC: the document is called "<project> -
// <graph kind>", and Print to File proposes "<project>-<kind>.pdf" in the project's folder.
// The result of the STARTDOC escape (negative: no job).
int StartGraphPrintJob(HDC hDC, DWORD dwType);
// Notes the project file and today's date in the page's lower right corner, ends the page and
// the job: 0, or 401 when the page could not be written.
ERR EndGraphPrintJob(HDC hDC);
// The document name and the proposed file of a print of dwType, cut to fit their buffers.
void GetPrintJobName(DWORD dwType, char* lpszName, int cbName);
void GetPrintFileProposal(DWORD dwType, char* lpszPath, int cbPath);
// A colour as it goes on white paper: one with too little contrast with white (below 4.5:1,
// yellow, light green, light grey...) is darkened, keeping its hue; others stay.
COLORREF PaperColor(COLORREF Colour);
// Whether hDC draws on paper (a printer surface).
BOOL IsPaperDC(HDC hDC);

// ================================================================================================
// files/: driver, response, project and graph files
// ================================================================================================
// Every operation runs the file dialog step first: 1 means the user cancelled or the dialog
// failed (then shown as the file dialog warning) and nothing was read or written. Readers check
// every line; a damaged file gives 501 (506 for a response file) and never more than its
// fields hold, and no value beyond the bounds of include/valuebounds.h. Saves and exports
// replace a file only once the new one is complete: a failed one leaves the old file as it was
// and returns its message (500 when the file cannot be created, 507 when writing failed).

// The name buffers of the file dialogs: the last driver, graph or response file chosen, the
// project's path (the main window's caption; Save writes there), the response file's title.
extern char szName[128];
extern char szProjName[128];
extern char szTitle[16];

// Reads a driver file into hDriverInfo, a slot just allocated with its defaults. 0, 1, 500,
// 3 (lock), 501, or 100/101 from the response calculation; on failure the caller frees the slot.
ERR ImportDriverFromFile(HWND hWnd, HGLOBAL hDriverInfo);
// Writes an occupied driver slot to a driver file. 0, 1, 500, 3, 101.
ERR ExportDriverToFile(HWND hWnd, HGLOBAL hDriverInfo);
// Writes the driver block (measured responses included) at the file's position: 0, or 101 when
// a measured response cannot be locked (the block is then short). Write errors are seen when
// the caller completes the file.
ERR TransferDriverInfoFromMemToFile(FILE* SaveFile, DRIVERINFO* lpDriverInfo);
// Reads a driver block into a locked record and completes its crossover, driver and total
// responses. 0, 501, 101 (a response array cannot be locked), or a code of CalcRespOfFilters
// or Convolve. After a failure the record is partly filled and the caller discards it.
ERR TransferDriverInfoFromFileToMem(FILE* OpenFile, DRIVERINFO* lpDriverInfo);

// Asks for a measured-response file: 0 with its path stored as the current response file name
// and its title in szTitle, 1 cancelled or failed.
ERR GetRespFileName(HWND hWnd);
// Imports a measured response into the scratch driver that the Edit Driver dialog hWnd edits:
// dwType 2 the crossover response, 1 the driver response (asserted). Asks before replacing a
// measured response, then for the file and the normalisation band. On success stores the
// response, sets the flag nibble and the title and shows the title (edit 51 or 50) with the
// row's Load button disabled and Unload enabled (190/191 or 192/193); any failure changes none
// of these. 0 (also when cancelled at any question), 3, 500, 504, 505, 506, 101 (the response
// array cannot be locked), 509 (a normalised value beyond the driver file's bounds: a level
// more than 120 dB above the band's).
ERR LoadRespFile(HWND hWnd, HGLOBAL hTempDriverInfo, DWORD dwType);

// Opens a project file into the project model the dispatcher has just reset; on success the
// main window hWnd is captioned with szProjName. 0, 1, 500, or a result of the reader; after a
// failure the dispatcher closes the half-loaded project.
ERR OpenProject(HWND hWnd);
// The same for a path already chosen (the window program's project argument): 500 also for a
// path of 128 characters or more, which szProjName cannot hold.
ERR OpenProjectFile(HWND hWnd, const char* lpszPath);
// Reads the project file at lpszPath into the project model the caller has just reset, as
// Open Project does: 0, 500 (also for a directory), 508 (more than MAXOVERLAYS overlays, before
// any graph is read), or a result of the reader. A refusal leaves its detail for the error box:
// the file, the line and the key.
ERR ReadProjectFile(LPCSTR lpszPath);
// 0, 501 (also for more than DRIVERS drivers, before any is allocated), 508 (more than
// MAXOVERLAYS overlays, before any graph is read), 3, or the codes of AllocNewDriverInfoHndl
// and the driver and graph block readers. The sweeps' radius and origin are read from the
// lines after the directivity setup, key by key; a line with an unknown key there is skipped. Settings the store refuses,
// and a microphone number or preset outside 1..MAXNUMMICS, keep their values from before.
ERR GetProjectInfoFromFileToMem(FILE* OpenFile);
// Saves the project: to szProjName when bOverwrite is nonzero, else to a path the user chooses.
// szProjName and the caption change only when the save succeeded. 0, 1, 500, 3, 203, 200.
ERR SaveProject(HWND hWnd, BOOL bOverwrite);

// Writes the graph in the occupied slot hGraphInfo to a graph file. 0, 1, 500, 203, 200.
ERR ExportGraphToFile(HWND hWnd, HGLOBAL hGraphInfo);
// Reads a graph file into the empty slot OLay. 0, 1, 500, 501, 200, 203, 201..204; a failed
// import leaves the slot empty.
ERR ImportGraphFromFile(HWND hWnd, UINT OLay);
// Writes the block of a locked graph record; 0, or 200 when a data set cannot be locked.
ERR TransferGraphInfoFromMemToFile(FILE* SaveFile, GRAPHINFO* lpGraphInfo);
// Reads one graph block and creates it in the empty slot OLay. A TYPE other than 1, 2, 4, 8 or a
// NUMDATASETS outside 1..MAXDATASETS is refused with 501 before anything is created. 0, 501,
// 200, 203 or a code of SetupGraphInfoHndl; a failure leaves the slot empty.
ERR TransferGraphInfoFromFileToMem(FILE* OpenFile, UINT OLay);

// ================================================================================================
// dialogs/setup_dialogs.cpp: baffle, microphone, polar, directivity, import and about dialogs
// ================================================================================================

// The Import Response dialog ("ImportRespDlg"): the normalisation band of the response import.
// Ends with 1 after OK stored a valid band (502 and 503 are shown and keep it open), 0 after
// Cancel.
BOOL IMPORTRESPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Shows the current band in edits 345 and 346; 0.
ERR InitImportRespDlg(HWND hDlg);
// Scans both edits into a copy of the current settings (a text that does not scan keeps the
// value) and stores it: 0, 502 or 503.
ERR SetImportRespInfo(HWND hDlg);

// The setup dialogs below show lengths in whole millimetres (truncated) where the store holds
// metres, read every field before storing anything, and leave the range checks to the store,
// whose message they show with the dialog kept open. A field that does not hold a number (or a
// question left unanswered, such as no direction chosen) is refused with a box that names it,
// captioned "Invalid Entry"; their Set functions then return 1 with nothing stored. Cancel,
// Escape and the close box all cancel.

// Baffle Setup ("BaffleSetupDlg"): ends with 0 after OK stored both sizes or after Cancel.
BOOL BAFFLESETUPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Shows the height and width (edits 300 and 301, units "mm"); 0.
ERR InitBaffleSetupDlg(HWND hDlg);
// Stores the height, then the width: 0, 40 (a height that passed stays applied when the width
// fails), or 1 (a field is not a number; nothing stored).
ERR SetBaffleSetupInfo(HWND hDlg);

// Frequency and Phase Setup ("FreqRespSetupDlg"): the six microphone presets are edited in
// working copies while the dialog is open. OK applies presets 1..6 in order; the first one the
// store refuses is shown with its message and the dialog switches to it (the presets before it
// stay applied). When all are applied the preset shown becomes the current microphone and the
// dialog ends with 1; Cancel applies nothing and ends with 0.
BOOL FREQRESPSETUPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Checks preset radio button 199 + MicNum (1..MAXNUMMICS) and shows MicInfo in the fields; 0.
ERR SetFieldsInFreqRespSetupDlg(HWND hDlg, MICINFO MicInfo, UINT MicNum);
// The fields read over the working copy of the preset shown: the name is its first word, cut to
// 9 characters (no word: the name stays); a field that is not a number keeps its value (the
// dialog refuses such a field before it takes the settings).
MICINFO GetCurMicSettings(HWND hDlg);

// Polar Directivity Setup ("PolarSetupDlg"): ends with 0 after OK stored the setup or after
// Cancel. Total bandwidth and end frequency follow the start, the number of curves and the
// curve bandwidth as they are typed.
BOOL POLARSETUPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Fills the controls from the stored setup; 0.
ERR InitPolarSetupDlg(HWND hDlg);
// Total bandwidth (251) and end frequency (255) from the start (250), the number of curves
// (252, at least 1) and the curve bandwidth, held to 32 bits; both are left empty while the
// start or the number of curves is not a number. 0.
ERR SetEndFreqField(HWND hDlg);
// 0, the store's 60..65 and 78, or 1 (a field is not a number; nothing stored).
ERR SetPolarSetupInfo(HWND hDlg);

// Directivity Setup ("DirSetupDlg"): ends with 0 after OK stored the setup or after Cancel.
BOOL DIRSETUPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Fills the controls from the stored setup (a plane other than 1 or 2 checks no direction); 0.
ERR InitDirSetupDlg(HWND hDlg);
// 0, the store's 65 and 78, or 1 when a field is not a number or no direction is chosen
// (nothing stored).
ERR SetDirSetupInfo(HWND hDlg);

// About Quorvel ("AboutQuorvelDlg"): OK ends it with 0.
BOOL ABOUTQUORVELDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);

// ================================================================================================
// dialogs/edit_driver.cpp: Edit Driver dialog and its response preview
// ================================================================================================
// The dialog edits the driver in focus in the scratch slot TEMPDRIVER, which its first opening
// in the run allocates and which is kept from then on. Lengths are shown in whole millimetres
// (truncated) and entered in millimetres. A field that does not hold a number is refused with a
// box that names it, captioned "Invalid Entry"; the functions that read fields then return 1
// (the user has been told; nothing more is shown).

// "EditDriverDlg": OK stores the fields, rebuilds the responses and copies the scratch slot
// over the driver in focus (result 1); a refused field keeps the dialog open with the entries.
// Cancel (196), Escape and the close box leave the driver as it was (result 0). A failure while
// opening is shown and ends the dialog with 0.
BOOL EDITDRIVERDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Copies the driver in focus into the scratch slot (its measured responses included) and fills
// the fields; both Unload buttons stay disabled. 0, 3, or 101 when a response cannot be locked.
ERR InitEditDriverDlg(HWND hDlg);
// Shows a filter in the group at uBaseID (120, 130, 140, 150): kind list, cutoff, order, Q and,
// when bit 0 of its flags is set, ticks base + 4 ("Invert Phase" of the crossover low-pass); 0.
ERR DlgSetFiltInfo(HWND hDlg, FILTER filtFilter, UINT uBaseID);
// The group at uBaseID: kind 1, 2 or 4 (no selection: 1) with no section bits, dwFlags 1 when
// base + 4 is ticked; a field that is not a number reads as 0.
FILTER DlgGetFiltInfo(HWND hDlg, UINT uBaseID);
// OK: the fields into the scratch slot, its responses rebuilt, then copied over the driver in
// focus. 0; 3; 1 (a field is not a number); 74 position, 75 diameter, 73 sensitivity outside
// the bounds of include/valuebounds.h (nothing stored); 70..72 or a calculation error, the
// driver unchanged.
ERR DlgSetDriverInfo(HWND hDlg);
// Rebuilds, from the filter fields, the crossover and driver responses of the locked scratch
// record whose responses are computed (a measured one stays as loaded), then the total.
// 0, 1 (a field is not a number), 70..72 from the checks, 100 or 101 from the calculation.
ERR StoreFreqResps(HWND hDlg, DRIVERINFO* lpTempDriverInfo);
// The Unload button of the crossover (dwType 2) or driver (1) response of the scratch slot:
// once the user confirms, the response is computed again from the filters (title "None", Load
// enabled, Unload disabled). 0 (also when the user declines), or 3.
ERR UnloadResp(HWND hDlg, HGLOBAL hTempDriverInfo, DWORD dwType);
// Draws the amplitude and phase of one response of the scratch slot (RESP_XOVER, RESP_DRIVER,
// RESP_TOTAL; anything else asserted) as the fields stand, over the dialog's lower band. 0, 3,
// or a result of StoreFreqResps (then nothing is drawn).
ERR ShowRespInDriverDlg(HWND hDlg, UINT Resp);

// Number fields of the dialogs, read as scanf reads them: blanks, the number, anything after it
// ignored; at most cchMax - 1 characters of the field are read. A comma right after the digits
// followed by a digit ("0,25", "1,000") refuses the field rather than reading the digits before
// it. A real must be finite; a whole
// number beyond its type is held at the type's nearest limit; a count (unsigned) takes no
// minus sign. When the field holds no such number the value is left as it was and FALSE is
// returned, after a box naming lpszField ("Invalid Entry") unless lpszField is nullptr.
BOOL GetDlgRealField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, float* lpValue);
BOOL GetDlgRealField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, double* lpValue);
BOOL GetDlgWholeField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, int16_t* lpValue);
BOOL GetDlgWholeField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, long* lpValue);
BOOL GetDlgCountField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, DWORD* lpValue);
BOOL GetDlgCountField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, UINT* lpValue);
// A length field in millimetres: shown as the whole millimetres of fMetres (truncated toward
// zero), read as a real divided by 1000.
void SetDlgMillimetres(HWND hDlg, int idControl, float fMetres);
BOOL GetDlgMillimetres(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, float* lpMetres);
// The "Invalid Entry" box with lpszText (OK, exclamation icon).
void ShowInvalidEntry(HWND hDlg, LPCSTR lpszText);

// ================================================================================================
// app/main_window.cpp: entry, main window, command dispatch, pane procedures
// ================================================================================================

// Command numbers: the wParam of WM_COMMAND from the menus, the accelerators and the panes.
// The numbers are fixed; numbers not listed here do nothing. Constants, not macros, so that
// a local name elsewhere cannot be rewritten by them.
inline constexpr UINT IDM_NEWPROJECT = 1;        // New Project
inline constexpr UINT IDM_OPENPROJECT = 2;       // Open Project
inline constexpr UINT IDM_EXIT = 3;              // Exit: closes the main window
inline constexpr UINT IDM_SAVE = 4;              // Save (Ctrl+S)
inline constexpr UINT IDM_CLOSEPROJECT = 5;      // Close Project
inline constexpr UINT IDM_IMPORTDRIVER = 6;      // Import Driver
inline constexpr UINT IDM_EXPORTDRIVER = 7;      // Export Selected Driver
inline constexpr UINT IDM_CREATEDRIVER = 8;      // Create New Driver (Ctrl+N; empty line clicked)
inline constexpr UINT IDM_DELETEDRIVER = 9;      // Delete Selected Driver (Delete)
inline constexpr UINT IDM_EDITDRIVER = 10;       // Edit Selected Driver (driver double clicked)
inline constexpr UINT IDM_PLOTAMPRESP = 11;      // Plot Frequency Amp Response (F1)
inline constexpr UINT IDM_PLOTPHASERESP = 12;    // Plot Frequency Phase Response (F2)
inline constexpr UINT IDM_PLOTPOLAR = 13;        // Plot Polar Directivity (F3)
inline constexpr UINT IDM_PLOTDIR = 14;          // Plot Directivity Vs. Frequency (F4)
inline constexpr UINT IDM_PLOTSELECTED = 15;     // Plot Selected Graphs (F5)
inline constexpr UINT IDM_BAFFLESETUP = 20;      // Baffle Setup (Ctrl+B)
inline constexpr UINT IDM_FREQRESPSETUP = 21;    // Frequency and Phase Setup (Ctrl+F)
inline constexpr UINT IDM_POLARSETUP = 22;       // Polar Directivity Setup (Ctrl+P)
inline constexpr UINT IDM_DIRSETUP = 23;         // Directivity Vs. Frequency Setup (Ctrl+D)
inline constexpr UINT IDM_PARTSCREEN = 30;       // Partial Screen Plotting Area (F11)
inline constexpr UINT IDM_FULLSCREEN = 31;       // Full Screen Plotting Area (F12)
inline constexpr UINT IDM_SAVEOVERLAY = 32;      // Save Current Graph As Overlay (Ctrl+O)
inline constexpr UINT IDM_DELETEOVERLAY = 33;    // Delete Selected Overlay (Ctrl+Shift+O)
inline constexpr UINT IDM_IMPORTOVERLAY = 34;    // Import Overlay
inline constexpr UINT IDM_EXPORTGRAPH = 35;      // Export Selected Graph
inline constexpr UINT IDM_ABOUT = 36;            // About Quorvel
inline constexpr UINT IDM_HELPINDEX = 37;        // Help Index
inline constexpr UINT IDM_HELPONHELP = 38;       // Help on Help
inline constexpr UINT IDM_PRINTERSETUP = 39;     // Printer Setup
inline constexpr UINT IDM_PRINTGRAPH = 40;       // Print Graph
inline constexpr UINT IDM_PRINTDRIVERDATA = 41;  // Print Driver Data: grayed for good, no handler
inline constexpr UINT IDM_UNDODRIVERMOVE = 42;   // Undo Last Driver Move (Ctrl+Z)
inline constexpr UINT IDM_SAVEAS = 43;           // Save As

// The program entry: registers the four window classes (first instance only, hPrevInstance 0),
// creates the main window over the whole screen and runs the message loop with the accelerator
// table. Returns the quit message's wParam, or 0 when a class cannot be registered.
int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
// The main window: creates the three hidden panes, paints the logo (no project) or the current
// graph, takes the arrow and Enter keys, dispatches the commands IDM_*, asks to save on close.
LRESULT MAINWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam);
// The driver pane ("Drivers") and the overlay pane ("Overlays"); both stay where the main
// window put them.
LRESULT PRJWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam);
LRESULT OLAYWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam);
// The main window's client rectangle taken when it was created; every pane's place follows
// from it, also after the main window is resized.
RECT GetMainRect();
// The three panes, 0 before the main window exists.
HWND GetPrjWndHndl();
HWND GetOlayWndHndl();
HWND GetBafWndHndl();
// 1 while a project is open; 1 once the open project has a file that Save may reuse.
BOOL IsProjectOpen();
BOOL HasValidProjectPath();

// ================================================================================================
// app/panes.cpp: driver list painting and hit test
// ================================================================================================
// The driver pane: plot buttons (32 x 32 at y 0) and the calculation status box above eight
// driver lines; its own context maps the list to 1000 x 1000 logical units below y = 32.

// Top edge of the list in pane pixels, and the logical height of one driver line.
constexpr int PRJLISTTOP = 32;
constexpr int PRJPOINTSPERLINE = 125;

// The driver slot (1..DRIVERS) under the pane pixel packed in lParam (y in the high word), or
// 0. A point less than a line height above the list counts as line 1 (truncation toward zero).
UINT WhichDriverSelected(HWND hWnd, LPARAM lParam);
// Repaints the eight driver lines through the pane's own context; 0.
ERR UpdatePrjGraphics(HWND hWnd);
// Paints line Driver (1..DRIVERS) on the list context; Highlight nonzero: the driver in focus.
ERR PaintDriverTextLine(HDC hDC, UINT Driver, BOOL Highlight);
// The driver pane's creation work: check boxes (registered with the driver slots), the status
// box, the plot buttons with their up and pressed icon windows, the list font and mapping on
// the pane's own context. 0.
ERR CreatePrjWndControls(HWND hWnd);
// The command (IDM_PLOT*) of a plot button's control number (62..66), 0 for any other number.
UINT GetPlotButtonCommand(UINT ControlId);
// A click on a check box of either pane (hBox, from the box's WM_COMMAND): the state the box
// now shows becomes its slot's on/off state. A window that is no registered box changes nothing.
ERR StoreCheckBoxClick(HWND hBox);
// WM_DRAWITEM of a plot button: shows the pressed icon while it is held, else the up icon.
// 0; 1 when lpDrawItem is not one of the plot buttons.
struct tagDRAWITEMSTRUCT;
ERR DrawPlotButtonFace(const tagDRAWITEMSTRUCT* lpDrawItem);
// Deletes the list font (the pane is being destroyed); 0.
ERR FreePrjWndResources(HWND hWnd);
// The overlay pane's creation work: eleven check boxes, one per graph slot, at the spacing of
// the overlay lines (k * client height / OLAYLINES + 2 pixels), the overlay font and mapping.
ERR CreateOLayWndControls(HWND hWnd);
ERR FreeOLayWndResources(HWND hWnd);

// ================================================================================================
// app/layout_window.cpp: baffle layout drawing, dragging and undo
// ================================================================================================

// The baffle point (metres) the last graph was drawn for; the cross shows there at the next
// redraw. Returns 0.
ERR SetMicPosOnBaffle(float x, float y);
// That point as fX, fY (fZ and uSystem 0).
POSITION GetMicPosOnBaffle();

// The baffle window ("Driver Layout"): the baffle to scale (its larger side times 1.122 spans
// the client width, corner at a margin of 0.061 client widths), the drivers as true and
// effective diameter circles, the microphone cross, the read-out "x: %.2fM y: %.2fM", dragging
// a driver with the left button and undoing the last move.
LRESULT BAFWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam);
// The window's own context, registered at creation.
ERR SetBafWndDC(HDC newhDC);
// Takes the client size and puts the cross at the baffle's bottom-left corner.
ERR InitBaffleSettings(HWND hWnd);
// New scale from the baffle size, and the margin origin on hDC.
ERR UpdateBaffleWndMetrics(HDC hDC);
// Redraws the whole layout off screen and copies it in one step, then the read-out.
ERR UpdateBaffleWndGraphics(HWND hWnd);
ERR UpdateBaffleWndPositionDisplay(HWND hWnd);
// Mouse handling; Point in client pixels. MouseDownInBafWnd returns the driver hit, or 0.
UINT MouseDownInBafWnd(HWND hWnd, POINT Point);
ERR MouseMovedInBafWnd(HWND hWnd, POINT Point);
ERR MouseUpInBafWnd(HWND hWnd, POINT Point);
// The client point in baffle metres (fX across, fY up), held to the baffle's edges.
POSITION ConvertMouseCoordToMeters(POINT Point);
// The first driver (lowest slot) whose square of side 2 x half its true diameter holds
// MousePos; its position becomes the undo point. 0 when none.
UINT DriverInSights(POSITION MousePos);
// 1 when DriverPos lies strictly inside the square of half side threshold round MousePos.
int Nearby(POSITION MousePos, POSITION DriverPos, float threshold);
// Puts the last pressed driver back where the press found it: 0, or 1 with nothing to undo.
ERR UndoLastDriverMove();
// Slots from Driver up have changed hands (a driver was deleted, or the project closed with
// Driver 1): a drag of such a slot ends without writing to it, and an undo point in such a
// slot is dropped. 0.
ERR ForgetDriverMovesFrom(UINT Driver);

// ================================================================================================
// app/error_box.cpp: message catalogue and error box
// ================================================================================================

// Shows catalogue message nTextString in a box captioned "ERROR!" (OK and Cancel, no icon),
// modal to hWnd; returns the answer, which no caller uses. An unknown number shows empty.
UINT StdErr(HWND hWnd, UINT nTextString);
// Where the failure that returns Message happened (for a file: "File: <path>" and the line
// number and key, one per line). StdErr shows it under Message's text and forgets it; a box of
// any other message forgets it unshown. Set again, it replaces the one before.
void SetErrDetail(ERR Message, LPCSTR lpszDetail);
// The detail waiting for Message, "" when there is none.
LPCSTR GetErrDetail(ERR Message);
void ClearErrDetail();
