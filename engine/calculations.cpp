// Calculation procedures: the frequency response, the polar curves and the directivity against
// frequency of the switched-on drivers, each written into the current graph (slot 0).
//
// Every calculation frees the current graph first and leaves slot 0 empty when it fails. The
// numbers have to agree with other builds of the same design to a few thousandths of a dB, so
// each quantity the design keeps as a 32-bit float is rounded where it is formed, and the
// loops, accumulations and tiny-value floors follow the design's order exactly. The module reads
// the model and its memory blocks only; progress goes to the host its caller set, never to a
// window.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/diffraction.h"
#include "engine/engine.h"
#include "engine/thread_pool.h"
#include "model/model.h"
#include "platform/check.h"
#include "platform/kernel.h"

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

// Pressures of a polar curve worked out by one task: several angles (at least one, of at most
// MAXPOLARSTEPS steps), so that a pass of the piston's kernels and the levels of the angles
// side by side are long.
constexpr UINT POLARPASSVALUES = 2048;

constexpr DWORD RESPONSEBYTES = FREQDIVISIONS * sizeof(COMPLEX);

// The longest averaging sweep: -90 to 90 degrees in 5 degree steps.
constexpr UINT MAXAVERAGES = 37;

// The most angles of a directivity sweep: -90 to 90 degrees in 2 degree steps.
constexpr int MAXDIRANGLES = 91;

void ShowNothing(const char*) {}

}  // namespace

// ---- The host ------------------------------------------------------------------------------------------

const ENGINEHOST NullEngineHost = {ShowNothing};

namespace {

const ENGINEHOST* lpEngineHost = &NullEngineHost;

void ShowProgress(const char* Text) { lpEngineHost->ShowProgress(Text); }

// Whether progress texts go anywhere: the null host's need not be written at all.
bool ProgressShown() { return lpEngineHost != &NullEngineHost; }

}  // namespace

void SetEngineHost(const ENGINEHOST* lpHost) {
    if (lpHost == nullptr) lpHost = &NullEngineHost;
    QV_ASSERT(lpHost->ShowProgress != nullptr);
    lpEngineHost = lpHost;
}

const ENGINEHOST* GetEngineHost() { return lpEngineHost; }

namespace {

// ---- What every calculation shares ---------------------------------------------------------------------

// Wave numbers of the calculation grid: each bin's frequency, truncated to whole hertz as the
// piston model takes it. Formed once per calculation instead of once per driver and angle.
void CalcGridWaveNumbers(float* WaveNumbers) {
    for (int FreqBin = 0; FreqBin < FREQDIVISIONS; ++FreqBin)
        WaveNumbers[FreqBin] = CalcWaveNumber(static_cast<DWORD>(GetBinFreq(FreqBin)));
}

// The current graph while a calculation builds it, with the blocks locked and allocated for it.
// When the guard goes, everything obtained is released in the reverse order of obtaining it;
// then a completed graph is kept and the host told "", and any other is freed, so that after a
// failure there is no current graph and the host keeps the last progress text.
class GRAPHBUILD {
public:
    GRAPHBUILD() = default;
    GRAPHBUILD(const GRAPHBUILD&) = delete;
    GRAPHBUILD& operator=(const GRAPHBUILD&) = delete;
    ~GRAPHBUILD();

    // Frees the current graph (the slot is empty afterwards whatever this reports), sets up a
    // new one and locks its record: 0, the graph store's result (which leaves the slot as the
    // store left it), or ERR_GRAPHLOCK.
    ERR Begin(DWORD dwType, UINT uNumDataSets);
    GRAPHINFO* Graph() const { return lpGraphInfo; }
    // Data set n, locked until UnlockDataSet(n) or the end; nullptr when the lock fails.
    float* LockDataSet(UINT n);
    // Data set n must be the last block obtained.
    void UnlockDataSet(UINT n);
    // A zero-filled working block, locked and freed at the end; nullptr when it cannot be
    // allocated or locked.
    void* AllocWork(DWORD dwBytes);
    void Complete() { bComplete = true; }

private:
    struct BLOCK {
        HGLOBAL h;
        bool bLocked;
        bool bOwned;  // a working block: freed at the end
    };
    static constexpr int MAXBLOCKS = 3;

    BLOCK& Push(BLOCK Block);
    static void Release(const BLOCK& Block);

    HGLOBAL hGraphInfo = 0;
    GRAPHINFO* lpGraphInfo = nullptr;
    BLOCK Blocks[MAXBLOCKS] = {};
    int BlockCount = 0;
    bool bSetUp = false;
    bool bComplete = false;
};

GRAPHBUILD::~GRAPHBUILD() {
    while (BlockCount > 0) Release(Blocks[--BlockCount]);
    if (lpGraphInfo != nullptr) GlobalUnlock(hGraphInfo);
    if (!bSetUp) return;
    if (bComplete)
        ShowProgress("");
    else
        FreeGraphInfoHndl(0);  // no half-made graph
}

ERR GRAPHBUILD::Begin(DWORD dwType, UINT uNumDataSets) {
    FreeGraphInfoHndl(0);
    const ERR Result = SetupGraphInfoHndl(0, dwType, uNumDataSets, 1);
    if (Result != 0) return Result;
    bSetUp = true;
    hGraphInfo = GetGraphInfoHndl(0);
    lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    return lpGraphInfo == nullptr ? ERR_GRAPHLOCK : 0;
}

float* GRAPHBUILD::LockDataSet(UINT n) {
    const HGLOBAL hDataSet = lpGraphInfo->hDataSet[n];
    auto* lpData = static_cast<float*>(GlobalLock(hDataSet));
    if (lpData != nullptr) Push(BLOCK{hDataSet, true, false});
    return lpData;
}

void GRAPHBUILD::UnlockDataSet(UINT n) {
    QV_ASSERT(BlockCount > 0 && Blocks[BlockCount - 1].h == lpGraphInfo->hDataSet[n]);
    Release(Blocks[--BlockCount]);
}

void* GRAPHBUILD::AllocWork(DWORD dwBytes) {
    const HGLOBAL hWork = GlobalAlloc(GHND, dwBytes);
    if (hWork == 0) return nullptr;
    BLOCK& Block = Push(BLOCK{hWork, false, true});
    void* lpWork = GlobalLock(hWork);
    Block.bLocked = lpWork != nullptr;
    return lpWork;
}

GRAPHBUILD::BLOCK& GRAPHBUILD::Push(BLOCK Block) {
    QV_ASSERT(BlockCount < MAXBLOCKS);
    Blocks[BlockCount] = Block;
    return Blocks[BlockCount++];
}

void GRAPHBUILD::Release(const BLOCK& Block) {
    if (Block.bLocked) GlobalUnlock(Block.h);
    if (Block.bOwned) GlobalFree(Block.h);
}

// A driver that is switched on, locked for one pass of a calculation.
struct LOCKEDDRIVER {
    HGLOBAL hDriverInfo = 0;
    DRIVERINFO* lpDriverInfo = nullptr;
    COMPLEX* lpTotalFreqResp = nullptr;
};

// Locks the record and the total response of a switched-on driver: ERR_DRIVERLOCK when the
// record cannot be locked, ERR_RESPLOCK (record unlocked again) when the response cannot.
// Nothing stays locked on failure.
ERR LockDriver(UINT Driver, LOCKEDDRIVER* Locked) {
    QV_ASSERT(GetDriverInfoHndl(Driver) != NULL);
    Locked->hDriverInfo = GetDriverInfoHndl(Driver);
    Locked->lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(Locked->hDriverInfo));
    if (Locked->lpDriverInfo == nullptr) return ERR_DRIVERLOCK;
    Locked->lpTotalFreqResp =
        static_cast<COMPLEX*>(GlobalLock(Locked->lpDriverInfo->hTotalFreqResp));
    if (Locked->lpTotalFreqResp == nullptr) {
        GlobalUnlock(Locked->hDriverInfo);
        Locked->lpDriverInfo = nullptr;
        return ERR_RESPLOCK;
    }
    return 0;
}

void UnlockDriver(LOCKEDDRIVER* Locked) {
    GlobalUnlock(Locked->lpDriverInfo->hTotalFreqResp);
    GlobalUnlock(Locked->hDriverInfo);
    Locked->lpTotalFreqResp = nullptr;
    Locked->lpDriverInfo = nullptr;
}

// What the worker threads read of a switched-on driver: its record and total response, copied
// while the calling thread holds them locked, since the memory blocks are that thread's.
struct DRIVERCOPY {
    DRIVERINFO Info;
    COMPLEX Response[FREQDIVISIONS];
    // The same response as separate real and imaginary parts, as the vector kernels read it.
    double ResponseRe[FREQDIVISIONS];
    double ResponseIm[FREQDIVISIONS];
};

// The switched-on drivers of a calculation, in slot order.
struct DRIVERCOPIES {
    DRIVERCOPY Driver[DRIVERS];
    UINT Count = 0;
};

// Locks switched-on driver Driver as a calculation takes it up and unlocks it again, as each
// pass over the drivers has always done (a failed lock stops the calculation there); the
// first pass also copies it into Copies. LockDriver's results.
ERR TakeUpDriver(UINT Driver, bool bFirstPass, DRIVERCOPIES* Copies) {
    LOCKEDDRIVER Drv;
    const ERR Result = LockDriver(Driver, &Drv);
    if (Result != 0) return Result;
    if (bFirstPass) {
        QV_ASSERT(Copies->Count < DRIVERS);
        DRIVERCOPY& Copy = Copies->Driver[Copies->Count++];
        Copy.Info = *Drv.lpDriverInfo;
        std::memcpy(Copy.Response, Drv.lpTotalFreqResp, RESPONSEBYTES);
        for (int Bin = 0; Bin < FREQDIVISIONS; ++Bin) {
            Copy.ResponseRe[Bin] = Copy.Response[Bin].real();
            Copy.ResponseIm[Bin] = Copy.Response[Bin].imag();
        }
    }
    UnlockDriver(&Drv);
    return 0;
}

// ---- Edge diffraction ------------------------------------------------------------------------------

// The baffle's body while a calculation runs with edge diffraction on. Off, nothing here touches
// a pressure, so the graphs are the infinite baffle's to the last bit.
// What multiplies each driver's orders above the first at every point of one sweep, per wave
// number (DIFFRACTION::Weigh).
struct SWEEPWEIGHTS {
    const float* WaveNumbers = nullptr;
    DWORD Count = 0;
    std::vector<std::vector<COMPLEX>> Weights;  // per driver
};

class DIFFRACTION {
public:
    // The graph says whether it was computed with the edges, for its caption.
    void Mark(GRAPHINFO* lpGraphInfo) const {
        lpGraphInfo->bEdgeDiffraction = bOn ? TRUE : FALSE;
        lpGraphInfo->fCabinetDepth = bOn ? static_cast<float>(Body.fDepth) : 0.0f;
    }
    // Takes the setting; with it on, every switched-on driver must sit on the front face:
    // 0, ERR_DRIVEROFFBAFFLE, or ERR_DRIVERLOCK when a record cannot be locked.
    ERR Begin();
    bool On() const { return bOn; }
    // ERR_MICINSIDEBOX for a measuring point inside the closed box, else 0.
    ERR CheckMic(const POSITION& Mic) const;
    // The pressures of one driver at one microphone over Count wave numbers (formed from Path
    // by the piston loop) become the pressures with the edges' sound: the geometrical sound's
    // share of them plus the driver's on-axis pressure at the same distance times the
    // diffracted field relative to the infinite baffle's. End: the edge model's higher orders
    // summed from the microphone (drivers in turn at one point) or from the driver (the points
    // of a sweep), chosen by the kind of calculation so that no value depends on call order.
    // With bHigherOrders false the first order alone, for a sweep that adds every driver's
    // orders above it at once (CombineDrivers, AddCombined).
    void Apply(const DRIVERINFO& Info, const PISTONPATH& Path, const POSITION& Mic,
               const float* WaveNumbers, DWORD Count, DIFFSUMEND End, COMPLEX* Pressures,
               bool bHigherOrders = true) const;
    // What multiplies each driver's orders above the first at any point of a sweep over Count
    // wave numbers: the driver's response (ResponseRe[d], ResponseIm[d]) times its on-axis
    // pressure over the half-space field, which does not depend on the point (taken at
    // Reference). Into Sweep, with the wave numbers.
    void Weigh(const DRIVERCOPIES& Drivers, const POSITION& Reference, const float* WaveNumbers,
               DWORD Count, const double* const* ResponseRe, const double* const* ResponseIm,
               float PhaseTimeCorrection, SWEEPWEIGHTS& Sweep) const;
    // The orders above the first of every driver of Drivers, weighted as Sweeps[s] says and
    // carried round the body as one, into Combined[s]: the series of all the sweeps side by side
    // on the engine's threads. Call it from the calculation's own thread.
    void CombineSweeps(const DRIVERCOPIES& Drivers, const SWEEPWEIGHTS* Sweeps, UINT n,
                       std::shared_ptr<const DIFFCOMBINEDORDERS>* Combined) const;
    // Weigh and CombineSweeps for one sweep.
    std::shared_ptr<const DIFFCOMBINEDORDERS> CombineDrivers(
        const DRIVERCOPIES& Drivers, const POSITION& Reference, const float* WaveNumbers,
        DWORD Count, const double* const* ResponseRe, const double* const* ResponseIm,
        float PhaseTimeCorrection) const;
    // Forms what Apply with End MICROPHONE needs at Mic on the engine's threads; call it from the
    // calculation's own thread.
    void PrepareMic(const POSITION& Mic, const float* WaveNumbers, DWORD Count) const;
    // Sum[i] += what the point Mic hears of Combined's orders at wave number i, for its Count
    // wave numbers (at most FREQDIVISIONS).
    void AddCombined(const DIFFCOMBINEDORDERS& Combined, const POSITION& Mic, DWORD Count,
                     double* SumRe, double* SumIm) const;


private:
    bool bOn = false;
    DIFFBODY Body;
};

// A refused calculation leaves no current graph, as every failed one does.
ERR Refused(ERR Result) {
    FreeGraphInfoHndl(0);
    return Result;
}

DIFFPOINT ToDiffPoint(const POSITION& Pos) { return {Pos.fX, Pos.fY, Pos.fZ}; }

ERR DIFFRACTION::Begin() {
    bOn = GetEdgeDiffraction() != FALSE;
    if (!bOn) return 0;
    const float Width = GetBaffleWidth(), Height = GetBaffleHeight();
    Body = MakeDiffractionBody(Width, Height, GetCabinetDepth());
    for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
        if (!GetDriverCheckBoxStatus(Driver)) continue;
        QV_ASSERT(GetDriverInfoHndl(Driver) != NULL);
        const HGLOBAL hDriverInfo = GetDriverInfoHndl(Driver);
        const auto* lpInfo = static_cast<const DRIVERINFO*>(GlobalLock(hDriverInfo));
        if (lpInfo == nullptr) return ERR_DRIVERLOCK;
        const POSITION Pos = lpInfo->posPosition;
        GlobalUnlock(hDriverInfo);
        const bool OnFace = Pos.fX >= 0.0f && Pos.fX <= Width && Pos.fY >= 0.0f &&
                            Pos.fY <= Height && std::fabs(Pos.fZ) < DIFFPLANETOLERANCE;
        if (!OnFace) return ERR_DRIVEROFFBAFFLE;
    }
    return 0;
}

ERR DIFFRACTION::CheckMic(const POSITION& Mic) const {
    // A point a rounding away from the front face (a sweep's end at 90 degrees) is on it, not
    // inside.
    DIFFPOINT Point = ToDiffPoint(Mic);
    if (std::fabs(Point.z) < DIFFPLANETOLERANCE) return 0;
    if (bOn && IsInsideDiffractionBody(Body, Point)) return ERR_MICINSIDEBOX;
    return 0;
}

void DIFFRACTION::Apply(const DRIVERINFO& Info, const PISTONPATH& Path, const POSITION& Mic,
                        const float* WaveNumbers, DWORD Count, DIFFSUMEND End,
                        COMPLEX* Pressures, bool bHigherOrders) const {
    constexpr DWORD BLOCK = FREQDIVISIONS;
    const DIFFPOINT Source = ToDiffPoint(Info.posPosition);
    const DIFFPOINT MicPoint = ToDiffPoint(Mic);
    const double Share = CalcGeometricShare(Body, Source, MicPoint);
    PISTONPATH OnAxis = Path;
    OnAxis.SinTheta = 0.0;
    for (DWORD First = 0; First < Count; First += BLOCK) {
        const DWORD n = Count - First < BLOCK ? Count - First : BLOCK;
        COMPLEX Relative[BLOCK];
        COMPLEX Direct[BLOCK];
        if (bHigherOrders) {
            CalcDiffractionResponse(Body, Source, Info.diamDiameter.fEffective / 2.0, MicPoint,
                                    WaveNumbers + First, static_cast<int>(n), Relative, End);
        } else {
            DIFFPOINT OnPlane = MicPoint;
            if (std::fabs(OnPlane.z) < DIFFPLANETOLERANCE) OnPlane.z = 0;
            CalcFirstOrderResponse(Body, Source, Info.diamDiameter.fEffective / 2.0, OnPlane,
                                   WaveNumbers + First, static_cast<int>(n), Relative);
        }
        CalcPistonPressures(&OnAxis, WaveNumbers + First, n, Direct);
        for (DWORD i = 0; i < n; ++i)
            Pressures[First + i] = Pressures[First + i] * Share + Direct[i] * Relative[i];
    }
}

void DIFFRACTION::PrepareMic(const POSITION& Mic, const float* WaveNumbers, DWORD Count) const {
    PrepareMicrophoneOrders(Body, ToDiffPoint(Mic), WaveNumbers, static_cast<int>(Count));
}

void DIFFRACTION::Weigh(const DRIVERCOPIES& Drivers, const POSITION& Reference,
                        const float* WaveNumbers, DWORD Count, const double* const* ResponseRe,
                        const double* const* ResponseIm, float PhaseTimeCorrection,
                        SWEEPWEIGHTS& Sweep) const {
    const UINT n = Drivers.Count;
    Sweep.WaveNumbers = WaveNumbers;
    Sweep.Count = Count;
    // On axis the piston's pressure is E / r exp(-jk(r - t)) and the half-space field
    // 2 exp(-jkr) / r, so their ratio is the same at every point of the sweep.
    Sweep.Weights.assign(n, std::vector<COMPLEX>(Count));
    std::vector<COMPLEX> Direct(Count);
    const DIFFPOINT Point = ToDiffPoint(Reference);
    for (UINT d = 0; d < n; ++d) {
        const DRIVERINFO& Info = Drivers.Driver[d].Info;
        const float Theta = GetAngleTheta(Info.posPosition, Reference);
        const float r = GetDistancer(Info.posPosition, Reference);
        PISTONPATH OnAxis = CalcPistonPath(r, Theta, Info.diamDiameter.fEffective / 2,
                                           Info.fRelEfficiency, PhaseTimeCorrection);
        OnAxis.SinTheta = 0.0;
        CalcPistonPressures(&OnAxis, WaveNumbers, Count, Direct.data());
        const DIFFPOINT Source = ToDiffPoint(Info.posPosition);
        const double Distance = std::hypot(Point.x - Source.x, Point.y - Source.y,
                                           Point.z - Source.z);
        for (DWORD i = 0; i < Count; ++i) {
            const double kr = WaveNumbers[i] * Distance;
            const COMPLEX HalfSpace = 2.0 * COMPLEX(std::cos(kr), -std::sin(kr)) / Distance;
            Sweep.Weights[d][i] =
                Direct[i] / HalfSpace * COMPLEX(ResponseRe[d][i], ResponseIm[d][i]);
        }
    }
}

void DIFFRACTION::CombineSweeps(const DRIVERCOPIES& Drivers, const SWEEPWEIGHTS* Sweeps, UINT n,
                                std::shared_ptr<const DIFFCOMBINEDORDERS>* Combined) const {
    DIFFPOINT Sources[DRIVERS];
    double Radii[DRIVERS];
    for (UINT d = 0; d < Drivers.Count; ++d) {
        Sources[d] = ToDiffPoint(Drivers.Driver[d].Info.posPosition);
        Radii[d] = Drivers.Driver[d].Info.diamDiameter.fEffective / 2.0;
    }
    std::vector<std::vector<const COMPLEX*>> Rows(n);
    std::vector<DIFFSWEEPDRIVERS> Given(n);
    for (UINT s = 0; s < n; ++s) {
        for (const std::vector<COMPLEX>& W : Sweeps[s].Weights) Rows[s].push_back(W.data());
        Given[s] = {Sources,           Radii, Rows[s].data(), static_cast<int>(Drivers.Count),
                    Sweeps[s].WaveNumbers, static_cast<int>(Sweeps[s].Count)};
    }
    CombineDriverOrders(Body, Given.data(), static_cast<int>(n), Combined);
}

std::shared_ptr<const DIFFCOMBINEDORDERS> DIFFRACTION::CombineDrivers(
    const DRIVERCOPIES& Drivers, const POSITION& Reference, const float* WaveNumbers,
    DWORD Count, const double* const* ResponseRe, const double* const* ResponseIm,
    float PhaseTimeCorrection) const {
    SWEEPWEIGHTS Sweep;
    Weigh(Drivers, Reference, WaveNumbers, Count, ResponseRe, ResponseIm, PhaseTimeCorrection,
          Sweep);
    std::shared_ptr<const DIFFCOMBINEDORDERS> Combined;
    CombineSweeps(Drivers, &Sweep, 1, &Combined);
    return Combined;
}

void DIFFRACTION::AddCombined(const DIFFCOMBINEDORDERS& Combined, const POSITION& Mic,
                              DWORD Count, double* SumRe, double* SumIm) const {
    QV_ASSERT(Count <= FREQDIVISIONS);
    COMPLEX Heard[FREQDIVISIONS] = {};
    AddCombinedOrders(Combined, ToDiffPoint(Mic), Heard);
    for (DWORD i = 0; i < Count; ++i) {
        SumRe[i] += Heard[i].real();
        SumIm[i] += Heard[i].imag();
    }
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

// Sum[i] += Pressures[i] x response i, lifted off zero, into sums kept as separate real and
// imaginary parts: the pressures with the edges' sound, which the kernels do not form. The same
// bits as CalcPistonPressureSums gives for the same pressures.
void AddPressuresToSums(const COMPLEX* Pressures, const double* ResponseRe,
                        const double* ResponseIm, DWORD Count, double Floor, double* SumRe,
                        double* SumIm) {
    for (DWORD i = 0; i < Count; ++i) {
        const COMPLEX p =
            LiftFromZero(Pressures[i] * COMPLEX(ResponseRe[i], ResponseIm[i]), Floor);
        SumRe[i] += p.real();
        SumIm[i] += p.imag();
    }
}

}  // namespace

// ---- Sums over the frequency grid ---------------------------------------------------------------

namespace {

// The most driver-to-point paths of a frequency response: 8 drivers x 37 averaging angles.
constexpr UINT MAXGRIDPATHS = MAXAVERAGES * DRIVERS;

// The paths of a frequency response, each a switched-on driver seen from one measuring point,
// and how their pressures over the grid are formed. The work is split across the engine's
// threads in two steps: the paths one by one, then the grid in blocks of bins. Each bin's sum
// still runs over the paths in their order, and a pressure does not depend on the block it is
// formed in, so no bit depends on the split.
struct GRIDPATHS {
    const DRIVERCOPIES* Drivers;
    const float* WaveNumbers;          // FREQDIVISIONS
    const DIFFRACTION* Diffraction;
    float PhaseTimeCorrection;
    // The end the edges' higher orders are summed from: the driver's when a coherent average
    // gives each driver many points, else the one microphone's. Set by the settings alone, so
    // no thread count or call order changes a value.
    DIFFSUMEND End;
    UINT Count;
    UINT DriverOf[MAXGRIDPATHS];       // index into Drivers
    POSITION Mic[MAXGRIDPATHS];
    PISTONPATH Path[MAXGRIDPATHS];
    // With edge diffraction, every path's pressures over the whole grid: the edge model's
    // value for a wave number depends on the others it is given with, so each path is given
    // the whole grid in one call, as it always was.
    COMPLEX* Rows;
    // From the drivers' end, every driver's orders above the first are summed for all of them
    // at once (Orders) and heard at each of the first OrderPoints points into OrderRows, the
    // drivers' responses included; the rows then carry the first order alone.
    const DIFFCOMBINEDORDERS* Orders;
    UINT OrderPoints;
    COMPLEX* OrderRows;
};

// Room for MAXGRIDPATHS rows of pressures, obtained once and kept; nullptr when there is no
// memory for it.
COMPLEX* GridRows() {
    static std::unique_ptr<COMPLEX[]> Rows;
    if (!Rows) Rows.reset(new (std::nothrow) COMPLEX[MAXGRIDPATHS * FREQDIVISIONS]);
    return Rows.get();
}

// Room for MAXAVERAGES rows of the combined orders, as GridRows.
COMPLEX* GridOrderRows() {
    static std::unique_ptr<COMPLEX[]> Rows;
    if (!Rows) Rows.reset(new (std::nothrow) COMPLEX[MAXAVERAGES * FREQDIVISIONS]);
    return Rows.get();
}

// Path p from its driver and point, and with edge diffraction its row.
void FormGridPath(GRIDPATHS& Grid, UINT p) {
    const DRIVERINFO& Info = Grid.Drivers->Driver[Grid.DriverOf[p]].Info;
    const POSITION& Mic = Grid.Mic[p];
    const float Theta = GetAngleTheta(Info.posPosition, Mic);
    const float r = GetDistancer(Info.posPosition, Mic);
    const float a = Info.diamDiameter.fEffective / 2;
    Grid.Path[p] = CalcPistonPath(r, Theta, a, Info.fRelEfficiency, Grid.PhaseTimeCorrection);
    if (Grid.Rows == nullptr) return;
    COMPLEX* Row = Grid.Rows + static_cast<size_t>(p) * FREQDIVISIONS;
    CalcPistonPressures(&Grid.Path[p], Grid.WaveNumbers, FREQDIVISIONS, Row);
    Grid.Diffraction->Apply(Info, Grid.Path[p], Mic, Grid.WaveNumbers, FREQDIVISIONS, Grid.End,
                            Row, Grid.Orders == nullptr);
}

// Sets up Grid for Count paths and forms them all.
ERR FormGridPaths(GRIDPATHS& Grid, const DRIVERCOPIES& Drivers, const float* WaveNumbers,
                  const DIFFRACTION& Diffraction, float PhaseTimeCorrection) {
    Grid.Drivers = &Drivers;
    Grid.WaveNumbers = WaveNumbers;
    Grid.Diffraction = &Diffraction;
    Grid.PhaseTimeCorrection = PhaseTimeCorrection;
    Grid.Rows = nullptr;
    Grid.Orders = nullptr;
    Grid.OrderRows = nullptr;
    std::shared_ptr<const DIFFCOMBINEDORDERS> Orders;
    if (Diffraction.On() && Grid.Count > 0) {
        Grid.Rows = GridRows();
        if (Grid.Rows == nullptr) return ERR_GRAPHDATALOCK;
        if (Grid.End == DIFFSUMEND::DRIVER) {
            Grid.OrderRows = GridOrderRows();
            if (Grid.OrderRows == nullptr) return ERR_GRAPHDATALOCK;
            const double* ResponseRe[DRIVERS];
            const double* ResponseIm[DRIVERS];
            for (UINT d = 0; d < Drivers.Count; ++d) {
                ResponseRe[d] = Drivers.Driver[d].ResponseRe;
                ResponseIm[d] = Drivers.Driver[d].ResponseIm;
            }
            Orders = Diffraction.CombineDrivers(Drivers, Grid.Mic[0], WaveNumbers, FREQDIVISIONS,
                                                ResponseRe, ResponseIm, PhaseTimeCorrection);
            Grid.Orders = Orders.get();
        } else {
            // The drivers' tasks below would each wait for the first to form the microphone's
            // series on its own thread: form it here on all of them.
            for (UINT p = 0; p < Grid.Count; ++p)
                Diffraction.PrepareMic(Grid.Mic[p], WaveNumbers, FREQDIVISIONS);
        }
    }
    // A path alone is too little work to hand to a thread; a path with its edges' sound is a
    // lot.
    const UINT PathsPerTask = Grid.Rows != nullptr ? 1 : 16;
    auto Form = [&Grid, PathsPerTask](UINT Task) {
        const UINT First = Task * PathsPerTask;
        for (UINT p = First; p < First + PathsPerTask && p < Grid.Count; ++p)
            FormGridPath(Grid, p);
    };
    RunEngineTasks((Grid.Count + PathsPerTask - 1) / PathsPerTask, Form);
    if (Grid.Orders != nullptr) {
        QV_ASSERT(Grid.OrderPoints <= MAXAVERAGES);
        // Each point in parts of its own wave numbers (one per node count of the edges'
        // networks), the largest parts first: 37 points alone keep 15 threads busy for only two
        // rounds of three. Each part adds to bins of its own.
        const UINT Parts = static_cast<UINT>(CombinedOrdersParts(*Grid.Orders));
        std::fill(Grid.OrderRows,
                  Grid.OrderRows + static_cast<size_t>(Grid.OrderPoints) * FREQDIVISIONS,
                  COMPLEX(0.0, 0.0));
        auto Hear = [&Grid](UINT Task) {
            const UINT Part = Task / Grid.OrderPoints, q = Task % Grid.OrderPoints;
            COMPLEX* Row = Grid.OrderRows + static_cast<size_t>(q) * FREQDIVISIONS;
            AddCombinedOrdersPart(*Grid.Orders, static_cast<int>(Part), ToDiffPoint(Grid.Mic[q]),
                                  Row);
        };
        RunEngineTasks(static_cast<UINT>(Grid.OrderPoints * Parts), Hear);
        Grid.Orders = nullptr;  // its sums are in the rows; Orders ends here
    }
    return 0;
}

// Blocks of the grid the sums of Grid are split into: one per thread, but none of fewer than
// some 4000 pressures, which would take less time than handing them out.
UINT GridBlocks(const GRIDPATHS& Grid) {
    const UINT Threads = GetEngineThreadCount();
    UINT Blocks = 1;
    while (Blocks < Threads && Grid.Count * FREQDIVISIONS / (Blocks + 1) >= 4096) ++Blocks;
    return Blocks;
}

// Block Block of Blocks: every Blocks-th bin from bin Block. The high bins cost more than the
// low ones (the Bessel function's asymptotic form), so each block takes some of every part of
// the band and the blocks take equally long. Each driver's response at the block's bins is
// gathered once for all its paths.
struct GRIDBLOCK {
    DWORD Count;
    DWORD Bins[FREQDIVISIONS];
    float WaveNumbers[FREQDIVISIONS];
    double ResponseRe[DRIVERS][FREQDIVISIONS];
    double ResponseIm[DRIVERS][FREQDIVISIONS];
};

void SetUpGridBlock(const GRIDPATHS& Grid, UINT Block, UINT Blocks, GRIDBLOCK* lpBlock) {
    lpBlock->Count = 0;
    for (DWORD Bin = Block; Bin < FREQDIVISIONS; Bin += Blocks) {
        lpBlock->Bins[lpBlock->Count] = Bin;
        lpBlock->WaveNumbers[lpBlock->Count++] = Grid.WaveNumbers[Bin];
    }
    for (UINT d = 0; d < Grid.Drivers->Count; ++d) {
        const DRIVERCOPY& Driver = Grid.Drivers->Driver[d];
        for (DWORD j = 0; j < lpBlock->Count; ++j) {
            lpBlock->ResponseRe[d][j] = Driver.ResponseRe[lpBlock->Bins[j]];
            lpBlock->ResponseIm[d][j] = Driver.ResponseIm[lpBlock->Bins[j]];
        }
    }
}

// Sum[j] += path p's pressure with the edges' sound at the block's bin j times its driver's
// response there.
void AddGridPath(const GRIDPATHS& Grid, UINT p, const GRIDBLOCK& Block, double* SumRe,
                 double* SumIm) {
    const UINT d = Grid.DriverOf[p];
    const COMPLEX* Row = Grid.Rows + static_cast<size_t>(p) * FREQDIVISIONS;
    COMPLEX Pressures[FREQDIVISIONS];
    for (DWORD j = 0; j < Block.Count; ++j) Pressures[j] = Row[Block.Bins[j]];
    AddPressuresToSums(Pressures, Block.ResponseRe[d], Block.ResponseIm[d], Block.Count, 0.0,
                       SumRe, SumIm);
}

}  // namespace

// ---- Frequency response -----------------------------------------------------------------------------

namespace {

// The microphone, or the points of the averaging sweep, into Positions (MAXAVERAGES); their
// count. A coherent average: the pressures of the sweep angles are summed, not their levels.
UINT FreqRespMicPositions(const MICINFO& MicInfo, POSITION* Positions) {
    Positions[0] = CalcMicPosition(MicInfo.fHorzAngle, MicInfo.fVertAngle, MicInfo.fDistance,
                                   MicInfo.fRelativeX, MicInfo.fRelativeY);
    if (!MicInfo.bSpatialAvg) return 1;
    const UINT NumAverages =
        static_cast<UINT>(std::ceil((MicInfo.iEndDeg - MicInfo.iStartDeg) / 5.0) + 1);
    // The stored preset keeps the sweep within -90..90 degrees.
    QV_ASSERT(NumAverages <= MAXAVERAGES);
    float fHorzAngle = MicInfo.fHorzAngle;
    float fVertAngle = MicInfo.fVertAngle;
    int CurDeg = MicInfo.iStartDeg;
    for (UINT Avg = 0; Avg < NumAverages; ++Avg, CurDeg += 5) {
        if (MicInfo.dwDirection == 1)
            fHorzAngle = static_cast<float>(CurDeg);
        else
            fVertAngle = static_cast<float>(CurDeg);
        Positions[Avg] = CalcMicPosition(fHorzAngle, fVertAngle, MicInfo.fDistance,
                                         MicInfo.fRelativeX, MicInfo.fRelativeY);
    }
    return NumAverages;
}

}  // namespace

ERR CalcFreqResp(DWORD RespType) {
    // Type 4 or 8 would make data sets of another length than the 256 values written here.
    QV_ASSERT((RespType == 1) || (RespType == 2));

    const MICINFO MicInfo = GetMicInfo(GetCurMicNum());
    POSITION MicPositions[MAXAVERAGES];
    UINT NumAverages = FreqRespMicPositions(MicInfo, MicPositions);
    // Every point measured at must lie outside the body before anything is computed.
    DIFFRACTION Diffraction;
    ERR Result = Diffraction.Begin();
    for (UINT Avg = 0; Avg < NumAverages && Result == 0; ++Avg)
        Result = Diffraction.CheckMic(MicPositions[Avg]);
    if (Result != 0) return Refused(Result);
    GRAPHBUILD Build;
    Result = Build.Begin(RespType, 1);
    if (Result != 0) return Result;
    GRAPHINFO* lpGraphInfo = Build.Graph();
    Diffraction.Mark(lpGraphInfo);
    float* lpData = Build.LockDataSet(0);
    if (lpData == nullptr) return ERR_GRAPHDATALOCK;
    auto* lpSum = static_cast<COMPLEX*>(Build.AllocWork(RESPONSEBYTES));
    if (lpSum == nullptr) return ERR_GRAPHDATALOCK;

    DRIVERCOPIES Drivers;
    for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
        if (!GetDriverCheckBoxStatus(Driver)) continue;
        char Status[40];
        std::snprintf(Status, sizeof Status, "Driver: %u", static_cast<unsigned>(Driver));
        ShowProgress(Status);
        Result = TakeUpDriver(Driver, true, &Drivers);
        if (Result != 0) return Result;
    }
    // With no driver switched on the sum stays zero and is divided by one.
    if (Drivers.Count == 0) NumAverages = 1;

    float WaveNumbers[FREQDIVISIONS];
    CalcGridWaveNumbers(WaveNumbers);
    // The phase is read relative to the microphone's own distance plus its offset, so a driver
    // at the reference point shows its filters' phase only.
    const float PhaseTimeCorrection =
        RespType == 2 ? MicInfo.fDistance + MicInfo.fPhaseCorrection : 0.0f;
    GRIDPATHS Grid;
    Grid.End = NumAverages > 1 ? DIFFSUMEND::DRIVER : DIFFSUMEND::MICROPHONE;
    Grid.Count = Drivers.Count * NumAverages;
    Grid.OrderPoints = NumAverages;
    for (UINT p = 0; p < Grid.Count; ++p) {
        Grid.DriverOf[p] = p / NumAverages;
        Grid.Mic[p] = MicPositions[p % NumAverages];
    }
    Result = FormGridPaths(Grid, Drivers, WaveNumbers, Diffraction, PhaseTimeCorrection);
    if (Result != 0) return Result;
    const UINT Blocks = GridBlocks(Grid);
    const UINT PathsPerDriver = NumAverages;
    auto SumBlock = [&](UINT Block) {
        GRIDBLOCK Bins;
        SetUpGridBlock(Grid, Block, Blocks, &Bins);
        double SumRe[FREQDIVISIONS] = {};
        double SumIm[FREQDIVISIONS] = {};
        if (Grid.Rows != nullptr) {
            for (UINT p = 0; p < Grid.Count; ++p) AddGridPath(Grid, p, Bins, SumRe, SumIm);
            if (Grid.OrderRows != nullptr)
                for (UINT q = 0; q < Grid.OrderPoints; ++q)
                    for (DWORD j = 0; j < Bins.Count; ++j) {
                        const COMPLEX Heard =
                            Grid.OrderRows[static_cast<size_t>(q) * FREQDIVISIONS + Bins.Bins[j]];
                        SumRe[j] += Heard.real();
                        SumIm[j] += Heard.imag();
                    }
        } else {
            // A driver's paths follow each other and share its response: one pass for them all.
            for (UINT First = 0; First < Grid.Count; First += PathsPerDriver) {
                const UINT d = Grid.DriverOf[First];
                CalcPistonPressureSumOfRows(&Grid.Path[First], PathsPerDriver, Bins.WaveNumbers,
                                            Bins.Count, Bins.ResponseRe[d], Bins.ResponseIm[d],
                                            0.0, SumRe, SumIm);
            }
        }
        for (DWORD j = 0; j < Bins.Count; ++j) lpSum[Bins.Bins[j]] = COMPLEX(SumRe[j], SumIm[j]);
    };
    RunEngineTasks(Blocks, SumBlock);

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
        return ERR_CALCNOTFINITE;
    Build.Complete();
    return 0;
}

// ---- Polar directivity ---------------------------------------------------------------------------------

namespace {

// The frequency plan shared by all curves and the sweep they are measured on.
struct POLARPLAN {
    DWORD StartBin;
    float BinsPerCurve;
    float BinsPer12thOct;
    UINT StepsPerCurve;
    POSITION MicPositions[POLARANGLES];
};

// One curve's steps, each snapped to its nearest bin, and the frequencies of its first and last.
struct POLARSTEPS {
    DWORD StepBins[MAXPOLARSTEPS];
    float StepWaveNumbers[MAXPOLARSTEPS];
    float FirstFreq;
    float LastFreq;
};

// The band cut into equal parts measured in bins, each part sampled every twelfth of an octave
// (the grid's bins between 20 and 40 Hz, by 12); the sweep -90 to +89 degrees.
void PlanPolarCurves(const POLARINFO& PolarInfo, POLARPLAN* Plan) {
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
    Plan->StartBin = StartBin;
    Plan->BinsPerCurve = BinsPerCurve;
    Plan->BinsPer12thOct = BinsPer12thOct;
    Plan->StepsPerCurve = StepsPerCurve;

    // Straight ahead is taken a hair off the axis; the angles after it keep the extra 0.0001
    // degree through the accumulation.
    float Angle = -90.0f;
    const float AngleStepSize = 1.0f;
    for (int AngleDivision = 0; AngleDivision < POLARANGLES; ++AngleDivision) {
        if (-0.001 < Angle && Angle < 0.001) Angle = 0.0001f;
        Plan->MicPositions[AngleDivision] =
            CalcSweepPosition(PolarInfo.fOnAxisX, PolarInfo.fOnAxisY, PolarInfo.fDistance,
                              PolarInfo.dwDirection, Angle);
        Angle = Angle + AngleStepSize;
    }
}

// Near 20 kHz a raised BinsPerCurve can carry the position past the last bin; the nearest-bin
// lookup keeps the frequency on the grid. Entered frequencies give one step each.
void PlanPolarSteps(const POLARPLAN& Plan, const POLARINFO& PolarInfo, UINT CurveNum,
                    POLARSTEPS* Steps) {
    float CurBin = Plan.StartBin + CurveNum * Plan.BinsPerCurve;
    for (UINT Step = 0; Step < Plan.StepsPerCurve; ++Step) {
        float CurFreq = GetGridFreq(CurBin);
        if (PolarInfo.dwCalcMethod == 1) CurFreq = static_cast<float>(PolarInfo.dwFreq[CurveNum]);
        Steps->StepBins[Step] = GetNearestFreqBinToFreq(CurFreq);
        CurFreq = GetGridFreq(static_cast<float>(Steps->StepBins[Step]));
        Steps->StepWaveNumbers[Step] = CalcWaveNumber(static_cast<DWORD>(CurFreq));
        if (Step == 0) Steps->FirstFreq = CurFreq;
        Steps->LastFreq = CurFreq;
        CurBin = CurBin + Plan.BinsPer12thOct;
    }
}

// Each driver's path to each point of the sweep is the same for every curve: formed with the
// first curve, used by all. Angles First..First+Count-1.
void CalcPolarPaths(const POLARPLAN& Plan, const DRIVERINFO& Info, int First, int Count,
                    PISTONPATH* DriverPaths) {
    const float a = Info.diamDiameter.fEffective / 2;
    for (int AngleDivision = First; AngleDivision < First + Count; ++AngleDivision) {
        const POSITION& MicPosition = Plan.MicPositions[AngleDivision];
        const float Theta = GetAngleTheta(Info.posPosition, MicPosition);
        const float r = GetDistancer(Info.posPosition, MicPosition);
        DriverPaths[AngleDivision] = CalcPistonPath(r, Theta, a, Info.fRelEfficiency, 0.0f);
    }
}

// One curve while the engine's threads work on it, each task on a run of the sweep's angles.
// An angle's sums and level depend on nothing but that angle, so the split changes no bit.
struct POLARCURVE {
    const POLARPLAN* Plan;
    const POLARSTEPS* Steps;
    const DRIVERCOPIES* Drivers;
    const PISTONPATH (*Paths)[POLARANGLES];  // per driver
    const DIFFRACTION* Diffraction;
    const DIFFCOMBINEDORDERS* Orders;        // with the edges: every driver's orders above the first
    const COMPLEX* OrderRows;                // and what each angle hears of them, per step
    int AnglesPerTask;
    COMPLEX* lpSum;                          // per angle, StepsPerCurve sums
    float* lpData;
};

// Task Task's angles: each driver's pressure at every step added to the sums, driver by driver
// and each step's product lifted off zero first; then each angle's level, the mean of its
// steps' levels in dB, not of their pressures. The curve's sums are all real parts, angle by
// angle and step by step, then all imaginary parts.
void CalcPolarAngles(const POLARCURVE& Curve, UINT Task) {
    const int First = static_cast<int>(Task) * Curve.AnglesPerTask;
    const int Angles =
        POLARANGLES - First < Curve.AnglesPerTask ? POLARANGLES - First : Curve.AnglesPerTask;
    const UINT StepsPerCurve = Curve.Plan->StepsPerCurve;
    const float* WaveNumbers = Curve.Steps->StepWaveNumbers;
    double* SumRe = reinterpret_cast<double*>(Curve.lpSum);
    double* SumIm = SumRe + static_cast<size_t>(POLARANGLES) * StepsPerCurve;
    const auto Row = [StepsPerCurve](int Angle) {
        return static_cast<size_t>(Angle) * StepsPerCurve;
    };
    COMPLEX Pressures[MAXPOLARSTEPS];
    double StepResponseRe[MAXPOLARSTEPS], StepResponseIm[MAXPOLARSTEPS];
    for (UINT d = 0; d < Curve.Drivers->Count; ++d) {
        const DRIVERCOPY& Driver = Curve.Drivers->Driver[d];
        const PISTONPATH* DriverPaths = Curve.Paths[d];
        for (UINT Step = 0; Step < StepsPerCurve; ++Step) {
            StepResponseRe[Step] = Driver.ResponseRe[Curve.Steps->StepBins[Step]];
            StepResponseIm[Step] = Driver.ResponseIm[Curve.Steps->StepBins[Step]];
        }
        if (!Curve.Diffraction->On()) {
            CalcPistonPressureSumRows(&DriverPaths[First], static_cast<DWORD>(Angles), WaveNumbers,
                                      StepsPerCurve, StepResponseRe, StepResponseIm, 0.00001,
                                      SumRe + Row(First), SumIm + Row(First));
            continue;
        }
        for (int Angle = First; Angle < First + Angles; ++Angle) {
            CalcPistonPressures(&DriverPaths[Angle], WaveNumbers, StepsPerCurve, Pressures);
            Curve.Diffraction->Apply(Driver.Info, DriverPaths[Angle],
                                     Curve.Plan->MicPositions[Angle], WaveNumbers, StepsPerCurve,
                                     DIFFSUMEND::DRIVER, Pressures, Curve.Orders == nullptr);
            AddPressuresToSums(Pressures, StepResponseRe, StepResponseIm, StepsPerCurve, 0.00001,
                               SumRe + Row(Angle), SumIm + Row(Angle));
        }
    }
    if (Curve.Orders != nullptr)
        for (int Angle = First; Angle < First + Angles; ++Angle) {
            const COMPLEX* Heard = Curve.OrderRows + Row(Angle);
            for (UINT Step = 0; Step < StepsPerCurve; ++Step) {
                SumRe[Row(Angle) + Step] += Heard[Step].real();
                SumIm[Row(Angle) + Step] += Heard[Step].imag();
            }
        }
    // The levels, each angle's steps added in their order; the angles side by side.
    double Logs[POLARPASSVALUES];
    float Levels[POLARANGLES];
    QV_ASSERT(static_cast<UINT>(Angles) * StepsPerCurve <= POLARPASSVALUES);
    CalcSumLogs(SumRe + Row(First), SumIm + Row(First), static_cast<DWORD>(Row(Angles)), 0.00001,
                Logs);
    for (int a = 0; a < Angles; ++a) Levels[a] = Curve.lpData[First + a];
    for (UINT Step = 0; Step < StepsPerCurve; ++Step)
        for (int a = 0; a < Angles; ++a)
            Levels[a] = static_cast<float>(Levels[a] + 20.0 * Logs[Row(a) + Step] / StepsPerCurve);
    for (int a = 0; a < Angles; ++a) Curve.lpData[First + a] = Levels[a];
}

}  // namespace

ERR CalcCurPolarData() {
    // A copy: taking the sweep's centre from a preset does not change the stored setup.
    POLARINFO PolarInfo = GetPolarInfo();
    if (PolarInfo.bUseMicPreset) {
        const MICINFO MicInfo = GetMicInfo(PolarInfo.uMicPreset);
        PolarInfo.fOnAxisX = MicInfo.fRelativeX;
        PolarInfo.fOnAxisY = MicInfo.fRelativeY;
    }

    POLARPLAN Plan;
    PlanPolarCurves(PolarInfo, &Plan);
    DIFFRACTION Diffraction;
    ERR Result = Diffraction.Begin();
    for (int Angle = 0; Angle < POLARANGLES && Result == 0; ++Angle)
        Result = Diffraction.CheckMic(Plan.MicPositions[Angle]);
    if (Result != 0) return Refused(Result);

    GRAPHBUILD Build;
    Result = Build.Begin(4, PolarInfo.uNumCurves);
    if (Result != 0) return Result;
    GRAPHINFO* lpGraphInfo = Build.Graph();
    Diffraction.Mark(lpGraphInfo);
    // Every curve's sums: the curves are worked out together, once the first has taken up the
    // drivers.
    const UINT NumCurves = PolarInfo.uNumCurves;
    QV_ASSERT(NumCurves <= MAXDATASETS);
    const size_t CurveSums = static_cast<size_t>(Plan.StepsPerCurve) * POLARANGLES;
    auto* lpSum = static_cast<COMPLEX*>(
        Build.AllocWork(static_cast<DWORD>(CurveSums * NumCurves * sizeof(COMPLEX))));
    if (lpSum == nullptr) return ERR_GRAPHDATALOCK;

    POLARSTEPS Steps[MAXDATASETS];
    for (UINT CurveNum = 0; CurveNum < NumCurves; ++CurveNum)
        PlanPolarSteps(Plan, PolarInfo, CurveNum, &Steps[CurveNum]);
    float Levels[MAXDATASETS][POLARANGLES] = {};
    DRIVERCOPIES Drivers;
    PISTONPATH Paths[DRIVERS][POLARANGLES];
    // Several angles to a task keep the piston loop's passes long, but there are a couple of
    // tasks for each thread; with edge diffraction every angle is a heavy task of its own.
    const int ShareOfThread =
        (POLARANGLES + 2 * GetEngineThreadCount() - 1) / (2 * GetEngineThreadCount());
    const int AnglesPerTask =
        Diffraction.On()
            ? 1
            : std::clamp(static_cast<int>(POLARPASSVALUES / Plan.StepsPerCurve), 1,
                         GetEngineThreadCount() > 1 ? ShareOfThread : POLARANGLES);
    const UINT TasksPerCurve = static_cast<UINT>((POLARANGLES + AnglesPerTask - 1) / AnglesPerTask);

    for (UINT CurveNum = 0; CurveNum < NumCurves; ++CurveNum) {
        float* lpData = Build.LockDataSet(CurveNum);
        if (lpData == nullptr) return ERR_GRAPHDATALOCK;
        bool Labelled = false;

        for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
            if (!GetDriverCheckBoxStatus(Driver)) continue;
            char Status[48];
            std::snprintf(Status, sizeof Status, "Curve: %u , Driver: %u",
                          static_cast<unsigned>(CurveNum + 1), static_cast<unsigned>(Driver));
            ShowProgress(Status);
            Result = TakeUpDriver(Driver, CurveNum == 0, &Drivers);
            if (Result != 0) return Result;
            // The curve's frequency, written with its first switched-on driver: its first
            // step's, or with averages the mean of its first and last step's.
            if (!Labelled) {
                lpGraphInfo->fCurveInfo[CurveNum][0] = Steps[CurveNum].FirstFreq;
                if (PolarInfo.dwCalcMethod == 2)
                    lpGraphInfo->fCurveInfo[CurveNum][0] =
                        (lpGraphInfo->fCurveInfo[CurveNum][0] + Steps[CurveNum].LastFreq) / 2;
                Labelled = true;
            }
        }

        if (CurveNum == 0) {
            // Each driver's path to each point of the sweep serves every curve; a path is
            // little work, so a thread's share is one task.
            const int PathAngles = ShareOfThread * 2;
            auto FormPaths = [&](UINT Task) {
                const int First = static_cast<int>(Task) * PathAngles;
                const int Angles = std::min(PathAngles, POLARANGLES - First);
                for (UINT d = 0; d < Drivers.Count; ++d)
                    CalcPolarPaths(Plan, Drivers.Driver[d].Info, First, Angles, Paths[d]);
            };
            RunEngineTasks(static_cast<UINT>((POLARANGLES + PathAngles - 1) / PathAngles),
                           FormPaths);
            // With the edges, each curve's orders above the first are summed once for all its
            // angles, over the drivers' responses at its steps.
            std::shared_ptr<const DIFFCOMBINEDORDERS> Orders[MAXDATASETS];
            std::vector<COMPLEX> OrderRows;
            if (Diffraction.On()) {
                const UINT StepsPerCurve = Plan.StepsPerCurve;
                // Every curve's series side by side: far more tasks than one curve's steps.
                std::vector<double> Re(static_cast<size_t>(DRIVERS) * StepsPerCurve);
                std::vector<double> Im(Re.size());
                const double* ResponseRe[DRIVERS];
                const double* ResponseIm[DRIVERS];
                SWEEPWEIGHTS Sweeps[MAXDATASETS];
                for (UINT Curve = 0; Curve < NumCurves; ++Curve) {
                    for (UINT d = 0; d < Drivers.Count; ++d) {
                        for (UINT Step = 0; Step < StepsPerCurve; ++Step) {
                            const int Bin = Steps[Curve].StepBins[Step];
                            Re[d * StepsPerCurve + Step] = Drivers.Driver[d].ResponseRe[Bin];
                            Im[d * StepsPerCurve + Step] = Drivers.Driver[d].ResponseIm[Bin];
                        }
                        ResponseRe[d] = &Re[d * StepsPerCurve];
                        ResponseIm[d] = &Im[d * StepsPerCurve];
                    }
                    Diffraction.Weigh(Drivers, Plan.MicPositions[0],
                                      Steps[Curve].StepWaveNumbers, StepsPerCurve, ResponseRe,
                                      ResponseIm, 0.0f, Sweeps[Curve]);
                }
                Diffraction.CombineSweeps(Drivers, Sweeps, NumCurves, Orders);
                // What each angle hears of every curve's orders: the curves' points at an angle
                // are the same, so each of its last hops is formed once for all of them.
                OrderRows.assign(static_cast<size_t>(NumCurves) * CurveSums, COMPLEX(0.0, 0.0));
                auto Hear = [&](UINT Angle) {
                    const DIFFCOMBINEDORDERS* Curves[MAXDATASETS];
                    COMPLEX* Rows[MAXDATASETS];
                    for (UINT Curve = 0; Curve < NumCurves; ++Curve) {
                        Curves[Curve] = Orders[Curve].get();
                        const size_t At = static_cast<size_t>(Angle) * StepsPerCurve;
                        Rows[Curve] = &OrderRows[Curve * CurveSums + At];
                    }
                    AddCombinedOrdersOfSweeps(Curves, static_cast<int>(NumCurves),
                                              ToDiffPoint(Plan.MicPositions[Angle]), Rows);
                };
                RunEngineTasks(static_cast<UINT>(POLARANGLES), Hear);
            }
            auto CalcAngles = [&](UINT Task) {
                const UINT Curve = Task / TasksPerCurve;
                const POLARCURVE Work = {&Plan,
                                         &Steps[Curve],
                                         &Drivers,
                                         Paths,
                                         &Diffraction,
                                         Orders[Curve].get(),
                                         OrderRows.empty() ? nullptr
                                                           : &OrderRows[Curve * CurveSums],
                                         AnglesPerTask,
                                         lpSum + Curve * CurveSums,
                                         Levels[Curve]};
                CalcPolarAngles(Work, Task % TasksPerCurve);
            };
            RunEngineTasks(TasksPerCurve * NumCurves, CalcAngles);
        }

        std::memcpy(lpData, Levels[CurveNum], sizeof Levels[CurveNum]);
        for (int j = 0; j < POLARANGLES; ++j) {
            if (lpData[j] > lpGraphInfo->fMax) lpGraphInfo->fMax = lpData[j];
            if (lpData[j] < lpGraphInfo->fMin) lpGraphInfo->fMin = lpData[j];
        }
        if (!AllFinite(lpData, POLARANGLES) || !AllFinite(lpGraphInfo->fCurveInfo[CurveNum], 2) ||
            !BoundsFinite(lpGraphInfo))
            return ERR_CALCNOTFINITE;
        Build.UnlockDataSet(CurveNum);
    }
    Build.Complete();
    return 0;
}

// ---- Directivity versus frequency ------------------------------------------------------------------------

ERR CalcDirectivity() {
    DIRINFO DirInfo = GetDirInfo();
    if (DirInfo.bUseMicPreset) {
        const MICINFO MicInfo = GetMicInfo(DirInfo.uMicPreset);
        DirInfo.fOnAxisX = MicInfo.fRelativeX;
        DirInfo.fOnAxisY = MicInfo.fRelativeY;
    }

    const float DeltaAngle = DirInfo.dwResolution == 2 ? 2.0f : 15.0f;
    const int TotalSteps = static_cast<int>(180 / DeltaAngle);
    DIFFRACTION Diffraction;
    ERR Result = Diffraction.Begin();
    if (Diffraction.On()) {
        float CheckAngle = -90.0f;
        for (int AngleStep = 0; AngleStep <= TotalSteps && Result == 0; ++AngleStep) {
            if (-0.00001 < CheckAngle && CheckAngle < 0.00001) CheckAngle = 0.00001f;
            Result = Diffraction.CheckMic(CalcSweepPosition(
                DirInfo.fOnAxisX, DirInfo.fOnAxisY, DirInfo.fDistance, DirInfo.dwType, CheckAngle));
            CheckAngle = CheckAngle + DeltaAngle;
        }
    }
    if (Result != 0) return Refused(Result);

    GRAPHBUILD Build;
    Result = Build.Begin(8, 1);
    if (Result != 0) return Result;
    GRAPHINFO* lpGraphInfo = Build.Graph();
    Diffraction.Mark(lpGraphInfo);
    float* lpData = Build.LockDataSet(0);
    if (lpData == nullptr) return ERR_GRAPHDATALOCK;
    // The intensity of each bin at each angle, then two floats per bin: the weighted intensity
    // over all angles and the on-axis one.
    auto* lpIntensity = static_cast<float*>(Build.AllocWork(
        static_cast<DWORD>(TotalSteps + 1) * FREQDIVISIONS * sizeof(float)));
    if (lpIntensity == nullptr) return ERR_GRAPHDATALOCK;
    auto* lpPressSum = static_cast<float*>(Build.AllocWork(2 * FREQDIVISIONS * sizeof(float)));
    if (lpPressSum == nullptr) return ERR_GRAPHDATALOCK;

    // The sweep's angles: the one at 0 is replaced by a tiny angle, and the on-axis intensity
    // comes from it.
    float Angles[MAXDIRANGLES];
    float Angle = -90.0f;
    QV_ASSERT(TotalSteps + 1 <= MAXDIRANGLES);
    for (int AngleStep = 0; AngleStep <= TotalSteps; ++AngleStep) {
        if (-0.00001 < Angle && Angle < 0.00001) Angle = 0.00001f;
        Angles[AngleStep] = Angle;
        Angle = Angle + DeltaAngle;
    }

    DRIVERCOPIES Drivers;
    // 728 texts at high resolution take longer to write than a thread's share of the work.
    const bool Reporting = ProgressShown();
    for (int AngleStep = 0; AngleStep <= TotalSteps; ++AngleStep) {
        // "Angle: %.1f , Driver: %u", the angle formatted once for all its drivers.
        char Status[64];
        int AngleTextLength = 0;
        if (Reporting)
            AngleTextLength = std::snprintf(Status, sizeof Status, "Angle: %.1f , Driver: ",
                                            static_cast<double>(Angles[AngleStep]));
        for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
            if (!GetDriverCheckBoxStatus(Driver)) continue;
            if (Reporting) {
                std::snprintf(Status + AngleTextLength, sizeof Status - AngleTextLength, "%u",
                              static_cast<unsigned>(Driver));
                ShowProgress(Status);
            }
            Result = TakeUpDriver(Driver, AngleStep == 0, &Drivers);
            if (Result != 0) return Result;
        }
    }

    // Each angle on a thread of its own: the drivers' pressures summed over the grid, driver by
    // driver, and each bin's intensity.
    float WaveNumbers[FREQDIVISIONS];
    CalcGridWaveNumbers(WaveNumbers);
    // With the edges, every driver's orders above the first are summed once for the sweep.
    std::shared_ptr<const DIFFCOMBINEDORDERS> Orders;
    if (Diffraction.On()) {
        const double* ResponseRe[DRIVERS];
        const double* ResponseIm[DRIVERS];
        for (UINT d = 0; d < Drivers.Count; ++d) {
            ResponseRe[d] = Drivers.Driver[d].ResponseRe;
            ResponseIm[d] = Drivers.Driver[d].ResponseIm;
        }
        Orders = Diffraction.CombineDrivers(
            Drivers,
            CalcSweepPosition(DirInfo.fOnAxisX, DirInfo.fOnAxisY, DirInfo.fDistance,
                              DirInfo.dwType, Angles[0]),
            WaveNumbers, FREQDIVISIONS, ResponseRe, ResponseIm, 0.0f);
    }
    auto CalcAngle = [&](UINT AngleStep) {
        const POSITION MicPosition = CalcSweepPosition(DirInfo.fOnAxisX, DirInfo.fOnAxisY,
                                                       DirInfo.fDistance, DirInfo.dwType,
                                                       Angles[AngleStep]);
        double SumRe[FREQDIVISIONS] = {};
        double SumIm[FREQDIVISIONS] = {};
        for (UINT d = 0; d < Drivers.Count; ++d) {
            const DRIVERCOPY& Driver = Drivers.Driver[d];
            const DRIVERINFO& Info = Driver.Info;
            const float Theta = GetAngleTheta(Info.posPosition, MicPosition);
            const float r = GetDistancer(Info.posPosition, MicPosition);
            const float a = Info.diamDiameter.fEffective / 2;
            const PISTONPATH Path = CalcPistonPath(r, Theta, a, Info.fRelEfficiency, 0.0f);
            if (!Diffraction.On()) {
                CalcPistonPressureSums(&Path, WaveNumbers, FREQDIVISIONS, Driver.ResponseRe,
                                       Driver.ResponseIm, 0.0, SumRe, SumIm);
                continue;
            }
            COMPLEX Pressures[FREQDIVISIONS];
            CalcPistonPressures(&Path, WaveNumbers, FREQDIVISIONS, Pressures);
            Diffraction.Apply(Info, Path, MicPosition, WaveNumbers, FREQDIVISIONS,
                              DIFFSUMEND::DRIVER, Pressures, Orders == nullptr);
            AddPressuresToSums(Pressures, Driver.ResponseRe, Driver.ResponseIm, FREQDIVISIONS,
                               0.0, SumRe, SumIm);
        }
        if (Orders) Diffraction.AddCombined(*Orders, MicPosition, FREQDIVISIONS, SumRe, SumIm);
        float* Intensity = lpIntensity + static_cast<size_t>(AngleStep) * FREQDIVISIONS;
        for (int FreqBin = 0; FreqBin < FREQDIVISIONS; ++FreqBin)
            Intensity[FreqBin] = static_cast<float>(
                std::norm(LiftFromZero(COMPLEX(SumRe[FreqBin], SumIm[FreqBin]), 0.0000001)));
    };
    RunEngineTasks(static_cast<UINT>(TotalSteps + 1), CalcAngle);

    // The half space as rings round the sweep's axis: each angle weighs by its ring's
    // circumference, the angles added in order.
    double RingWeights[MAXDIRANGLES];
    for (int AngleStep = 0; AngleStep <= TotalSteps; ++AngleStep)
        RingWeights[AngleStep] = std::fabs(std::sin(Angles[AngleStep] / 57.3));
    for (int AngleStep = 0; AngleStep <= TotalSteps; ++AngleStep) {
        const float* Intensity = lpIntensity + static_cast<size_t>(AngleStep) * FREQDIVISIONS;
        const bool OnAxis = std::fabs(Angles[AngleStep]) < 0.1;
        for (int FreqBin = 0; FreqBin < FREQDIVISIONS; ++FreqBin) {
            const float Pressure = Intensity[FreqBin];
            if (OnAxis) lpPressSum[2 * FreqBin + 1] = Pressure;
            lpPressSum[2 * FreqBin] =
                static_cast<float>(lpPressSum[2 * FreqBin] + Pressure * RingWeights[AngleStep]);
        }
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
    if (!AllFinite(lpData, FREQDIVISIONS) || !BoundsFinite(lpGraphInfo)) return ERR_CALCNOTFINITE;
    Build.Complete();
    return 0;
}
