// Edge diffraction of the baffle: the body behind the drivers (a thin plate, or a closed box
// whose front face is the baffle) as a set of rigid wedges, and the first-order sound its edges
// re-radiate, to be added to the half-space field the rest of the engine computes.
//
// Coordinates in metres: the front face is the plane z = 0 and spans x in [0, W], y in [0, H];
// z grows towards the listener and a box reaches back to z = -depth. Time dependence is
// exp(+jwt), so a wave travels as exp(-jkr): a farther point lags.
//
// Owns nothing but a cache of quadrature rules and each thread's working buffers for
// CalcDiffractionResponse; calls only the engine's Bessj1 outside the standard library.
#pragma once

#include <complex>
#include <functional>
#include <memory>
#include <vector>

typedef struct tagDIFFPOINT {
    double x, y, z;
} DIFFPOINT;

// One straight edge of the body: a rigid wedge whose open (exterior) angle is fOpenAngle.
// Angles round the edge are measured from face 1 (dirFace1 points from the edge into it,
// normFace1 is its outward normal) through the air; face 2 lies at fOpenAngle.
typedef struct tagWEDGEEDGE {
    DIFFPOINT posStart, posEnd;
    DIFFPOINT dirFace1, normFace1;
    double fOpenAngle;  // radians: 3 pi / 2 for a box, 2 pi for a thin plate
} WEDGEEDGE;

typedef struct tagDIFFBODY {
    double fWidth, fHeight, fDepth;  // fDepth 0: a thin plate
    std::vector<WEDGEEDGE> edges;
} DIFFBODY;

// A thin rectangular plate W x H in z = 0: four edges, each a 360 degree wedge.
DIFFBODY MakeDiffractionPlate(double fWidth, double fHeight);
// A closed box W x H x depth behind the front face: twelve edges, each a 270 degree wedge.
DIFFBODY MakeDiffractionBox(double fWidth, double fHeight, double fDepth);
// Plate for fDepth 0, box otherwise.
DIFFBODY MakeDiffractionBody(double fWidth, double fHeight, double fDepth);

// True when Pos lies inside the closed box (never for a plate); such a microphone is refused.
bool IsInsideDiffractionBody(const DIFFBODY& Body, DIFFPOINT Pos);

// Amplitude factor of the source towards a direction at angle theta from the front face's
// normal, given the wave number k and cos(theta); a piston passes 2 J1(ka sin)/(ka sin) here.
// An empty function is a point source (1 everywhere).
using EdgeIllumination = std::function<double(double k, double fCosTheta)>;

// The geometrical field of a unit point source: the direct sound exp(-jkr)/r where the body
// does not block it, plus the front face's image where the reflection point lies on that face.
// For a source on the face and a microphone in front this is the half-space field.
std::complex<double> CalcGeometricPressure(const DIFFBODY& Body, DIFFPOINT Source, DIFFPOINT Mic,
                                           double k);

// First-order edge-diffracted pressure of the same unit point source at Mic, summed over every
// edge that both the source and the microphone see, in the units of CalcGeometricPressure:
// the frequency-domain edge line integral (Biot-Tolstoy-Medwin secondary sources), split at
// each edge's apex point and integrated by Gauss-Legendre with a minimum of points per piece
// plus fPointsPerWavelength for each wavelength the path changes by along it; near a shadow or
// reflection boundary the pieces are graded geometrically towards the apex, where the
// integrand peaks.
std::complex<double> CalcFirstOrderDiffraction(const DIFFBODY& Body, DIFFPOINT Source,
                                               DIFFPOINT Mic, double k,
                                               const EdgeIllumination& Illumination = {},
                                               double fPointsPerWavelength = 3.0);

// Second-order (edge to edge) diffraction: sound that one edge diffracts onto another along a
// face they share, the source seeing the first and the microphone the second; the double line
// integral by Gauss-Legendre on each edge. Matters for thin plates at low and middle
// frequencies; add it to the first order.
std::complex<double> CalcSecondOrderDiffraction(const DIFFBODY& Body, DIFFPOINT Source,
                                                DIFFPOINT Mic, double k,
                                                const EdgeIllumination& Illumination = {},
                                                double fPointsPerWavelength = 3.0);

// The diffracted pressure (first order, plus second when bSecondOrder) divided by the
// infinite-baffle field 2 exp(-jkr)/r of the same source at Mic's distance. That divisor exists
// on every side of the baffle, so the ratio does too: in front, a driver's pressure with
// diffraction is its infinite-baffle pressure times (1 + this); where the body hides the
// microphone from the driver, the infinite-baffle pressure times this alone.
std::complex<double> CalcDiffractionRelative(const DIFFBODY& Body, DIFFPOINT Source, DIFFPOINT Mic,
                                             double k, const EdgeIllumination& Illumination = {},
                                             bool bSecondOrder = false);

// ---- What the calculations use ------------------------------------------------------------------

// The geometrical sound's share of the infinite-baffle field 2 exp(-jkr)/r for a source on the
// front face: 1 where the microphone sees the face from in front (direct sound and the face's
// image), 0 where the body hides it, 1/2 in the plane of the face beyond its edges (direct sound
// alone). A microphone within DIFFPLANETOLERANCE of the plane counts as in it, so that the
// rounding of a sweep's end point does not move it behind the baffle.
constexpr double DIFFPLANETOLERANCE = 1e-6;
double CalcGeometricShare(const DIFFBODY& Body, DIFFPOINT Source, DIFFPOINT Mic);

// The diffracted pressure of a driver at Source (on the front face) at Mic, for each of Count wave
// numbers (rad/m), over the infinite-baffle field 2 exp(-jkr)/r of the same source at Mic's
// distance, into Relative[0..Count). Each edge point is weighted by the driver's piston
// directivity 2 J1(ka sin t)/(ka sin t) towards it, t from the face's normal; PistonRadius 0 is a
// point source. Carries every order the model has: a driver's pressure with diffraction is its
// infinite-baffle pressure times the geometric share plus its on-axis pressure at the same
// distance times Relative. Nothing is allocated per wave number.
//
// End says which end the orders above the first are summed from and kept. MICROPHONE: each
// further driver at a microphone costs only its first hop (drivers in turn at one point).
// DRIVER: each further microphone costs only its last hop (the points of a polar or directivity
// sweep; give every point of one sweep the same wave numbers). The two round differently, by
// about 1e-5 of the half-space field; for either, a value never depends on what calls came
// before it or on which thread makes it, so a calculation chooses by its kind alone.
enum class DIFFSUMEND { MICROPHONE, DRIVER };
void CalcDiffractionResponse(const DIFFBODY& Body, DIFFPOINT Source, double PistonRadius,
                             DIFFPOINT Mic, const float* WaveNumbers, int Count,
                             std::complex<double>* Relative,
                             DIFFSUMEND End = DIFFSUMEND::MICROPHONE);
// CalcDiffractionResponse's first order alone, in the same units; what it adds the higher orders
// to. Within 2e-4 of CalcDiffractionRelative with the same piston at each wave number. The wave
// numbers (finite, 0 or more) are taken in runs whose highest needs at most 1.5 times the
// quadrature points of the lowest, each run's points laid out once for its highest, so sorted or
// clustered wave numbers cost least. Safe from several threads; a thread allocates only while its
// largest run so far grows.
void CalcFirstOrderResponse(const DIFFBODY& Body, DIFFPOINT Source, double PistonRadius,
                            DIFFPOINT Mic, const float* WaveNumbers, int Count,
                            std::complex<double>* Relative);

// ---- Many drivers at the points of a sweep --------------------------------------------------------
// The pressure is linear in the source, so a sweep carries the orders above the first of all its
// drivers round the body at once, each driver's first hop weighted per wave number by what
// multiplies its orders at every point (its response and its on-axis pressure over the half-space
// field), and each point then needs one last hop instead of one per driver.

// Lets go of every driver's, microphone's and sweep's orders the engine keeps, so that the next
// calculation forms them again (the same bits: what is kept never changes a value). For tests
// and benchmarks.
void ForgetDiffractionOrders();

// Forms and keeps what CalcDiffractionResponse with End MICROPHONE needs at Mic for these wave
// numbers, on the engine's threads, so that the drivers' calls there find it; the same values
// as a side formed within the first call. Not to be called from within one of the engine's tasks.
void PrepareMicrophoneOrders(const DIFFBODY& Body, DIFFPOINT Mic, const float* WaveNumbers,
                             int Count);

// The drivers of a sweep: each one's place (on the front face) and piston radius, and what
// multiplies its orders at every point of the sweep, per wave number (Weights[d][b]), all for the
// same body and wave numbers.
typedef struct tagDIFFSWEEPDRIVERS {
    const DIFFPOINT* lpSources;
    const double* lpPistonRadii;
    const std::complex<double>* const* lpWeights;
    int iDrivers;
    const float* lpWaveNumbers;
    int iCount;
} DIFFSWEEPDRIVERS;

// The drivers' orders above the first, combined: every driver's first hop weighted and added in
// the drivers' order, then carried round the body as one series per wave number (the series is
// linear in its source). Within the series' own convergence of the drivers' orders summed one by
// one. Combined[s] for Sweeps[s]; the series of all the sweeps are summed side by side on the
// engine's threads, each wave number a task, so that the bits do not depend on the threads. The
// last few are kept and found again by all they depend on. Not to be called from within one of
// the engine's tasks.
typedef struct tagDIFFCOMBINEDORDERS DIFFCOMBINEDORDERS;
void CombineDriverOrders(const DIFFBODY& Body, const DIFFSWEEPDRIVERS* Sweeps, int SweepCount,
                         std::shared_ptr<const DIFFCOMBINEDORDERS>* Combined);
// The same for one sweep.
std::shared_ptr<const DIFFCOMBINEDORDERS> CombineDriverOrders(
    const DIFFBODY& Body, const DIFFPOINT* Sources, const double* PistonRadii,
    const std::complex<double>* const* Weights, int DriverCount, const float* WaveNumbers,
    int Count);

// Adds to Sums[0..Count) what the microphone at Mic hears of the combined orders: per wave number,
// the sum over the drivers of Weights[d][b] times the edge model's orders above the first of
// driver d in the units of its edge sources (CalcDiffractionResponse's value times
// 2 exp(-jkr)/r). Safe from several threads; the same bits on every thread.
void AddCombinedOrders(const DIFFCOMBINEDORDERS& Combined, DIFFPOINT Mic,
                       std::complex<double>* Sums);
// AddCombinedOrders at one point for each of n sweeps of one body (Sums[s] for Combined[s]), the
// last hop of each node count formed once for all of them: the same bits as AddCombinedOrders
// sweep by sweep. For the polar curves, whose points at one angle are the same.
void AddCombinedOrdersOfSweeps(const DIFFCOMBINEDORDERS* const* Combined, int n, DIFFPOINT Mic,
                               std::complex<double>* const* Sums);
// AddCombinedOrders in parts that add to wave numbers of their own (one part per node count),
// so that one point's parts may run as tasks of their own: the same bits as AddCombinedOrders.
int CombinedOrdersParts(const DIFFCOMBINEDORDERS& Combined);
void AddCombinedOrdersPart(const DIFFCOMBINEDORDERS& Combined, int Part, DIFFPOINT Mic,
                           std::complex<double>* Sums);
