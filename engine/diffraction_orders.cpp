// Edge diffraction of order two and up: sound that one edge of the body diffracts onto another,
// and on round the body from edge to edge, summed order by order until it has converged.
//
// Every edge point is a secondary source (the first order's reading of the wedge solution). On a
// convex body the sound of one edge reaches another only along a face they share, so each hop
// runs from a point of one edge to a point of a neighbour in the plane of a face, and the sound
// arriving there is the next edge's incident field. An edge source on the face of the next wedge
// is its own image in that face, and the next wedge's solution counts that image again: each hop
// between edges therefore carries 1/2. Order N is then the N-fold line integral
//   (1/2)^(N-1) prod(-nu_i / 4 pi) int beta_1 ... beta_N exp(-jk L) / (m d_1 ... d_(N-1) l),
// the Neumann series of the edge-source integral equation. Each edge is discretised by
// Gauss-Legendre nodes graded towards its ends (the corners, where two edges meet and the hop
// between them is weakly singular). The caller chooses the end the orders are summed from: the
// microphone's, through the transpose of one hop, so that each further driver there costs only
// its own first hop; or the driver's, so that each further microphone of a sweep costs only its
// last hop. Either end's sums are kept, and formed again give the same bits.
#include "engine/diffraction_orders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "engine/diffraction_geometry.h"
#include "engine/engine.h"
#include "engine/thread_pool.h"

namespace {

using namespace diffraction;
using Complex = std::complex<double>;

// One edge's nodes: positions along it and in space, weights in metres.
typedef struct tagEDGENODES {
    int n;
    double nu;
    std::vector<double> z, w;
    std::vector<DIFFPOINT> pos;
} EDGENODES;

// Sound from edge `from` to edge `to` along a face they share (for a thin plate, along one of its
// two sides). Tables are indexed [j * nFrom + i], node i of `from` and node j of `to`.
typedef struct tagEDGELINK {
    int from, to;
    double thetaAtFrom, thetaAtTo;  // the face's angle round each of the two edges
    std::vector<double> dist;
    std::vector<EDGEPOINT> toInFrom;  // node j of `to` in the coordinates of `from`
    std::vector<EDGEPOINT> fromInTo;  // node i of `from` in the coordinates of `to`
} EDGELINK;

// One edge as the middle of two hops: the links that arrive on it and leave it, and for each of
// its nodes j the part of the kernel that does not depend on the wave number,
// w_j (1/2)(-nu / 4 pi) beta, as one matrix whose rows are the leaving links' far nodes and whose
// columns are the arriving links' near nodes, so that an order is one product per node. Stored
// by column: the orders are summed from the microphone's end, through the transpose.
typedef struct tagEDGEJUNCTION {
    std::vector<int> in, out;
    int columns, rows;
    std::vector<double> kernel;   // [(j * columns + column) * rows + row]
    std::vector<double> forward;  // the same by row, for the driver's end: [(j * rows + row) *
                                  // columns + column]
} EDGEJUNCTION;

typedef struct tagEDGENETWORK {
    std::vector<EDGENODES> edges;
    std::vector<EDGELINK> links;
    std::vector<EDGEJUNCTION> junctions;  // per edge
} EDGENETWORK;

constexpr double OnFace = 1e-6;  // radians: a neighbour's midpoint this close lies on a face
// Below this width in eta of beta's sharpest term the last hop is integrated on graded points.
constexpr double RefineBelowWidth = 0.3;

// beta at the edge point z for a source (rS, zS) and a receiver (rR, zR), as BetaAt of
// EtaBetween but without the logarithm and the exponential: cosh(nu eta) - 1 comes from
// cosh eta - 1 by the half-angle formula for a thin plate (nu = 1/2) and by the cube root of
// exp(eta) for a box (nu = 2/3), each written so that it keeps its digits at the apex.
double EdgeBeta(const std::array<double, 4>& SinNuPhi, const std::array<double, 4>& TwoSinSq,
                double Nu, double rS, double zS, double rR, double zR, double z) {
    const double a = z - zS, b = z - zR;
    const double m = std::sqrt(rS * rS + a * a), l = std::sqrt(rR * rR + b * b);
    const double Num = rS * b + rR * a;
    const double t = Num * Num / (rS * rR * (m * l + rS * rR - a * b));  // cosh eta - 1
    double Base;  // cosh(nu eta) - 1 = 2 sinh^2(nu eta / 2)
    if (Nu == 0.5) {
        Base = 0.5 * t / (std::sqrt(1 + 0.5 * t) + 1);
    } else if (std::fabs(Nu - 2.0 / 3.0) < 1e-15) {
        const double s = t + std::sqrt(t * (2.0 + t));  // exp(eta) - 1
        const double c = std::cbrt(1 + s);              // exp(eta / 3)
        const double u = s / (c * c + c + 1);           // c - 1
        const double d = u * (c + 1) / c;               // c - 1 / c = 2 sinh(eta / 3)
        Base = 0.5 * d * d;
    } else {
        const double sh = std::sinh(0.5 * Nu * std::log1p(t + std::sqrt(t * (2.0 + t))));
        Base = 2 * sh * sh;
    }
    double Beta = 0;
    for (int i = 0; i < 4; i++)
        if (SinNuPhi[i] != 0) Beta += SinNuPhi[i] / (Base + TwoSinSq[i]);
    return Beta;
}

// ---- beta along an edge, many points at once ----------------------------------------------------
// The last hop's setup takes beta at every node and graded point of an edge for one source and
// one receiver: the same formulas as EdgeBeta, written so that the compiler can run them over
// vector lanes (the plain, AVX2 and AVX-512 builds below, no fused products, so the same bits at
// every width), the cube root by three steps of Halley's method from an estimate of a third of
// the exponent instead of the library's call, which agrees with it to within an ulp.

typedef struct tagBETAROW {
    double rS, zS, rR, zR;
    double sinNuPhi[4], twoSinSq[4];  // a term left out has 0 over 1: it adds exactly nothing
} BETAROW;

BETAROW BetaRow(const std::array<double, 4>& SinNuPhi, const std::array<double, 4>& TwoSinSq,
                double rS, double zS, double rR, double zR) {
    BETAROW Row = {rS, zS, rR, zR, {}, {}};
    for (int i = 0; i < 4; i++) {
        Row.sinNuPhi[i] = SinNuPhi[i];
        Row.twoSinSq[i] = SinNuPhi[i] != 0 ? TwoSinSq[i] : 1.0;
    }
    return Row;
}

// Beta[q] for the n points z[q], on a box's 270 degree wedge (Box) or a thin plate's 360 degree
// one; Large[q] is set where 1 + s is too large for the Halley steps (fixed by the caller).
template <bool Box>
[[gnu::always_inline]] inline void BetaAlongLanes(const BETAROW& R, const double* z, int n,
                                                  double* Beta, double* Large) {
    const double rS = R.rS, zS = R.zS, rR = R.rR, zR = R.zR;
    const double S0 = R.sinNuPhi[0], S1 = R.sinNuPhi[1], S2 = R.sinNuPhi[2], S3 = R.sinNuPhi[3];
    const double Q0 = R.twoSinSq[0], Q1 = R.twoSinSq[1], Q2 = R.twoSinSq[2], Q3 = R.twoSinSq[3];
    for (int q = 0; q < n; q++) {
        const double a = z[q] - zS, b = z[q] - zR;
        const double m = std::sqrt(rS * rS + a * a), l = std::sqrt(rR * rR + b * b);
        const double Num = rS * b + rR * a;
        const double t = Num * Num / (rS * rR * (m * l + rS * rR - a * b));  // cosh eta - 1
        double Base;
        if constexpr (Box) {
            const double s = t + std::sqrt(t * (2.0 + t));  // exp(eta) - 1
            const double x = 1 + s;
            std::uint64_t Bits;
            std::memcpy(&Bits, &x, sizeof Bits);
            const std::uint64_t High = Bits >> 32;
            const std::uint64_t Third = ((High * 0xAAAAAAABull) >> 33) + 715094163ull;
            const std::uint64_t Guess = Third << 32;
            double c;
            std::memcpy(&c, &Guess, sizeof c);
            for (int i = 0; i < 3; i++) {
                const double c3 = c * c * c;
                c -= c * (c3 - x) / (2 * c3 + x);
            }
            Large[q] = x < 1e200 ? 0.0 : 1.0;
            const double u = s / (c * c + c + 1);  // c - 1
            const double d = u * (c + 1) / c;      // 2 sinh(eta / 3)
            Base = 0.5 * d * d;
        } else {
            Base = 0.5 * t / (std::sqrt(1 + 0.5 * t) + 1);
            Large[q] = 0.0;
        }
        double Sum = 0;
        Sum += S0 / (Base + Q0);
        Sum += S1 / (Base + Q1);
        Sum += S2 / (Base + Q2);
        Sum += S3 / (Base + Q3);
        Beta[q] = Sum;
    }
}

#define QV_BETA_PARAMS (const BETAROW& R, const double* z, int n, double* Beta, double* Large)
void BetaBoxPlain QV_BETA_PARAMS { BetaAlongLanes<true>(R, z, n, Beta, Large); }
void BetaPlatePlain QV_BETA_PARAMS { BetaAlongLanes<false>(R, z, n, Beta, Large); }
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void BetaBoxAvx2 QV_BETA_PARAMS {
    BetaAlongLanes<true>(R, z, n, Beta, Large);
}
__attribute__((target("avx2"))) void BetaPlateAvx2 QV_BETA_PARAMS {
    BetaAlongLanes<false>(R, z, n, Beta, Large);
}
__attribute__((target("avx512f,avx512dq,avx512vl,avx2"))) void BetaBoxAvx512 QV_BETA_PARAMS {
    BetaAlongLanes<true>(R, z, n, Beta, Large);
}
__attribute__((target("avx512f,avx512dq,avx512vl,avx2"))) void BetaPlateAvx512 QV_BETA_PARAMS {
    BetaAlongLanes<false>(R, z, n, Beta, Large);
}
#endif
#undef QV_BETA_PARAMS

// EdgeBeta at each of the n points z[q] into Beta[q].
void EdgeBetaAlong(const std::array<double, 4>& SinNuPhi, const std::array<double, 4>& TwoSinSq,
                   double Nu, double rS, double zS, double rR, double zR, const double* z, int n,
                   double* Beta) {
    const bool Plate = Nu == 0.5, Box = std::fabs(Nu - 2.0 / 3.0) < 1e-15;
    if (!Plate && !Box) {
        for (int q = 0; q < n; q++)
            Beta[q] = EdgeBeta(SinNuPhi, TwoSinSq, Nu, rS, zS, rR, zR, z[q]);
        return;
    }
    const BETAROW Row = BetaRow(SinNuPhi, TwoSinSq, rS, zS, rR, zR);
    static thread_local std::vector<double> Large;
    Large.resize(n);
    using BETA = void (*)(const BETAROW&, const double*, int, double*, double*);
    BETA Along = Box ? BetaBoxPlain : BetaPlatePlain;
#if defined(__x86_64__) && defined(__GNUC__)
    const UINT Lanes = GetEngineVectorLanes();
    if (Lanes >= 8) Along = Box ? BetaBoxAvx512 : BetaPlateAvx512;
    else if (Lanes >= 4) Along = Box ? BetaBoxAvx2 : BetaPlateAvx2;
#endif
    Along(Row, z, n, Beta, Large.data());
    for (int q = 0; q < n; q++)
        if (Large[q] != 0) Beta[q] = EdgeBeta(SinNuPhi, TwoSinSq, Nu, rS, zS, rR, zR, z[q]);
}

// Nodes on an edge of length Len: Gauss-Legendre in t mapped by z = Len t^2 (3 - 2 t), whose
// slope vanishes at both ends. Where two edges meet, the hop between them goes as 1 / distance;
// the map's Jacobian cancels that, so the corner costs no more nodes than the rest of the edge.
EDGENODES MakeNodes(const WEDGEEDGE& Edge, int n) {
    EDGENODES Nodes;
    Nodes.n = n;
    Nodes.nu = Pi / Edge.fOpenAngle;
    const DIFFPOINT Along = Sub(Edge.posEnd, Edge.posStart);
    const double Len = Length(Along);
    const DIFFPOINT Dir = Scale(Along, 1.0 / Len);
    const GAUSSRULE& Rule = GetGaussRule(n);
    for (int i = 0; i < n; i++) {
        const double t = Rule.nodes[i];
        const double z = Len * t * t * (3 - 2 * t);
        Nodes.z.push_back(z);
        Nodes.w.push_back(Rule.weights[i] * Len * 6 * t * (1 - t));
        Nodes.pos.push_back(Add(Edge.posStart, Scale(Dir, z)));
    }
    return Nodes;
}

double SnapToFace(const WEDGEEDGE& Edge, double Theta) {
    return Theta < 0.5 * Edge.fOpenAngle ? 0.0 : Edge.fOpenAngle;
}

// The length of the body's longest edge, which sets the node counts.
double LongestEdge(const DIFFBODY& Body) {
    double Longest = 0;
    for (const WEDGEEDGE& Edge : Body.edges)
        Longest = std::max(Longest, Length(Sub(Edge.posEnd, Edge.posStart)));
    return Longest;
}

// The links and junctions of a body with LongNodes nodes on its longest edge.
std::shared_ptr<const EDGENETWORK> BuildNetwork(const DIFFBODY& Body, int LongNodes) {
    auto Net = std::make_shared<EDGENETWORK>();
    const double Longest = LongestEdge(Body);
    for (const WEDGEEDGE& Edge : Body.edges) {
        const double Len = Length(Sub(Edge.posEnd, Edge.posStart));
        const int n = std::max(4, static_cast<int>(std::ceil(LongNodes * Len / Longest)));
        Net->edges.push_back(MakeNodes(Edge, n));
    }
    const bool Plate = Body.fDepth <= 0;
    const int Count = static_cast<int>(Body.edges.size());
    for (int a = 0; a < Count; a++) {
        for (int b = 0; b < Count; b++) {
            if (a == b) continue;
            const WEDGEEDGE &From = Body.edges[a], &To = Body.edges[b];
            // The neighbour lies on one of this edge's faces, both ways round, or is hidden.
            const EDGEPOINT Probe =
                ToEdgeCoordinates(From, Scale(Add(To.posStart, To.posEnd), 0.5));
            const EDGEPOINT ProbeBack =
                ToEdgeCoordinates(To, Scale(Add(From.posStart, From.posEnd), 0.5));
            if (!SeesEdge(From, Probe) || !SeesEdge(To, ProbeBack)) continue;
            const double ThetaFrom = SnapToFace(From, Probe.theta);
            const double ThetaTo = SnapToFace(To, ProbeBack.theta);
            if (std::fabs(ThetaFrom - Probe.theta) > OnFace ||
                std::fabs(ThetaTo - ProbeBack.theta) > OnFace)
                continue;  // not a face neighbour: cannot happen on a convex box or plate
            const int Sides = Plate ? 2 : 1;
            for (int Side = 0; Side < Sides; Side++) {
                EDGELINK Link;
                Link.from = a;
                Link.to = b;
                // Along a plate the sound runs on its front (angle 0) or its back (2 pi).
                Link.thetaAtFrom = Plate ? Side * From.fOpenAngle : ThetaFrom;
                Link.thetaAtTo = Plate ? Side * To.fOpenAngle : ThetaTo;
                const EDGENODES &NF = Net->edges[a], &NT = Net->edges[b];
                for (int j = 0; j < NT.n; j++)
                    Link.toInFrom.push_back(ToEdgeCoordinates(From, NT.pos[j]));
                for (int i = 0; i < NF.n; i++)
                    Link.fromInTo.push_back(ToEdgeCoordinates(To, NF.pos[i]));
                for (int j = 0; j < NT.n; j++)
                    for (int i = 0; i < NF.n; i++)
                        Link.dist.push_back(Length(Sub(NT.pos[j], NF.pos[i])));
                Net->links.push_back(std::move(Link));
            }
        }
    }
    const int LinkCount = static_cast<int>(Net->links.size());
    for (int m = 0; m < Count; m++) {
        const EDGENODES& Mid = Net->edges[m];
        EDGEJUNCTION J;
        J.columns = J.rows = 0;
        for (int L = 0; L < LinkCount; L++) {
            if (Net->links[L].to == m) {
                J.in.push_back(L);
                J.columns += Net->edges[Net->links[L].from].n;
            }
            if (Net->links[L].from == m) {
                J.out.push_back(L);
                J.rows += Net->edges[Net->links[L].to].n;
            }
        }
        J.kernel.assign(static_cast<size_t>(Mid.n) * J.rows * J.columns, 0.0);
        int Row = 0;
        for (int Out : J.out) {
            const EDGELINK& LOut = Net->links[Out];
            const int nOut = Net->edges[LOut.to].n;
            int Column = 0;
            for (int In : J.in) {
                const EDGELINK& LIn = Net->links[In];
                const int nIn = Net->edges[LIn.from].n;
                std::array<double, 4> SinNuPhi, TwoSinSq;
                AnglesOf(Mid.nu, LIn.thetaAtTo, LOut.thetaAtFrom, SinNuPhi, TwoSinSq);
                for (int j = 0; j < Mid.n; j++)
                    for (int k = 0; k < nOut; k++)
                        for (int i = 0; i < nIn; i++) {
                            const EDGEPOINT& S = LIn.fromInTo[i];
                            const EDGEPOINT& R = LOut.toInFrom[k];
                            const double Beta =
                                EdgeBeta(SinNuPhi, TwoSinSq, Mid.nu, S.r, S.z, R.r, R.z, Mid.z[j]);
                            J.kernel[(static_cast<size_t>(j) * J.columns + Column + i) * J.rows +
                                     Row + k] = Mid.w[j] * 0.5 * (-Mid.nu / (4 * Pi)) * Beta;
                        }
                Column += nIn;
            }
            Row += nOut;
        }
        J.forward.resize(J.kernel.size());
        for (int j = 0; j < Mid.n; j++)
            for (int c = 0; c < J.columns; c++)
                for (int r = 0; r < J.rows; r++)
                    J.forward[(static_cast<size_t>(j) * J.rows + r) * J.columns + c] =
                        J.kernel[(static_cast<size_t>(j) * J.columns + c) * J.rows + r];
        Net->junctions.push_back(std::move(J));
    }
    return Net;
}

// The body's network is the same for every driver and microphone of a calculation: built once
// per body and node count, shared between threads.
std::shared_ptr<const EDGENETWORK> GetNetwork(const DIFFBODY& Body, int LongNodes) {
    static std::mutex Lock;
    static std::map<std::tuple<double, double, double, int>, std::shared_ptr<const EDGENETWORK>>
        Networks;
    const auto Key = std::make_tuple(Body.fWidth, Body.fHeight, Body.fDepth, LongNodes);
    {
        std::lock_guard<std::mutex> Guard(Lock);
        auto it = Networks.find(Key);
        if (it != Networks.end()) return it->second;
    }
    std::shared_ptr<const EDGENETWORK> Net = BuildNetwork(Body, LongNodes);
    std::lock_guard<std::mutex> Guard(Lock);
    if (Networks.size() > 64) Networks.clear();  // a long session of many bodies
    return Networks.emplace(Key, Net).first->second;
}

// The last hop near a shadow or reflection boundary: the sound of one edge node, crossing the
// last edge, reaches the microphone close to the boundary of the wave that node sends along
// the face, and the last edge's beta peaks sharply at the apex. Its integral then runs over
// points graded towards the apex, with the arriving sound interpolated between the edge's nodes
// (it is smooth once its own hop exp(-jkd)/d is taken out) and set exact at the apex itself,
// where the peak takes its value: there it is formed from the sound arriving at the node, as
// the next order would form it.
//
// Most graded points crowd round the apex, where the path is stationary: points whose paths lie
// within ClusterSpan radians of each other at the highest wave number are taken as one cluster,
// its phase at the middle path p and the rest by the series exp(-jk delta) = 1 - jk delta -
// (k delta)^2 / 2 (the next term is below 3e-6 of the cluster's share), which needs per node
// only the sums of gain x basis x delta^0, ^1 and ^2.
constexpr double ClusterSpan = 0.05;
typedef struct tagREFINEDHOP {
    std::vector<double> gain;       // per point: w (-nu/4 pi) beta / (l d)
    std::vector<double> path;       // per point: l + d
    std::vector<double> basis;      // per point, per node j of the last edge: Lagrange weight
    std::vector<double> clusterPath;   // per cluster: its middle path
    std::vector<double> clusterBasis;  // per cluster, per power p < 3, per node j: the sum
    std::vector<double> clusterSum;    // per cluster, per power p < 3: the sum without basis
    std::vector<double> apexBasis;  // the same at the apex
    EDGEPOINT apexPoint;            // the apex in the coordinates of the node's edge
    std::vector<std::vector<double>> apexKernel;  // per link into the node's edge: per node i'
} REFINEDHOP;

// The node variable t of a point z on an edge of length Len (z = Len t^2 (3 - 2 t)), by Newton's
// method from the cubic's leading term at the nearer end (from t = z / Len it took dozens of
// steps there, where the slope vanishes and the graded points crowd).
double NodeVariable(double z, double Len) {
    const double u = std::clamp(z / Len, 0.0, 1.0);
    double t = u < 0.5 ? std::sqrt(u / 3) : 1 - std::sqrt((1 - u) / 3);
    // Five steps reach the double's last digit from this guess; a few more only chase rounding.
    for (int it = 0; it < 8; it++) {
        const double f = t * t * (3 - 2 * t) - u, df = 6 * t * (1 - t);
        if (df < 1e-14) break;  // at an end, where the guess is exact
        const double dt = f / df;
        t = std::clamp(t - dt, 0.0, 1.0);
        if (std::fabs(dt) < 1e-15) break;
    }
    return t;
}

// Points on [0, Len] for an integrand that peaks at Apex: on each side, pieces shrinking
// geometrically towards it, each with a Gauss rule of PointsFor(a, b) points.
template <typename POINTSFOR>
void GradedPoints(double Apex, double Len, double Inner, const POINTSFOR& PointsFor,
                  std::vector<double>& z, std::vector<double>& w) {
    auto Piece = [&](double a, double b) {
        const int n = PointsFor(a, b);
        const GAUSSRULE& Rule = GetGaussRule(n);
        for (int q = 0; q < n; q++) {
            z.push_back(a + (b - a) * Rule.nodes[q]);
            w.push_back(Rule.weights[q] * std::fabs(b - a));
        }
    };
    for (double End : {0.0, Len}) {
        const double Span = std::fabs(End - Apex);
        if (Span <= 0) continue;
        const double Dir = End > Apex ? 1.0 : -1.0;
        double Outer = Span;
        const double Stop = std::min(Inner, Span);
        while (Outer > Stop) {
            const double Next = std::max(0.2 * Outer, Stop);
            Piece(Apex + Dir * Next, Apex + Dir * Outer);
            Outer = Next;
        }
        Piece(Apex, Apex + Dir * Stop);
    }
}

// What the microphone adds to a network: per link, the last hop's weight without the wave
// number's phase.
typedef struct tagMICLINK {
    bool bToMic, bRefined;
    std::vector<double> mic;          // [j * nFrom + i]: w_j (-nu/4 pi) beta / l_j
    std::vector<REFINEDHOP> refined;  // per node i of `from`, where bRefined
    std::vector<int> into;            // the links that end on `from`, where bRefined
} MICLINK;

typedef struct tagMICENDS {
    std::vector<MICLINK> links;
    std::vector<std::vector<double>> toMic;  // per edge, per node
    std::vector<int> heard;  // the links whose last-hop weights are not all zero, in order
} MICENDS;

MICENDS MakeMicEnds(const DIFFBODY& Body, const EDGENETWORK& Net, DIFFPOINT Mic,
                    double MaxWaveNumber) {
    MICENDS Ends;
    const int EdgeCount = static_cast<int>(Net.edges.size());
    std::vector<EDGEPOINT> R(EdgeCount);
    std::vector<bool> SeesR(EdgeCount);
    Ends.toMic.resize(EdgeCount);
    for (int e = 0; e < EdgeCount; e++) {
        R[e] = ToEdgeCoordinates(Body.edges[e], Mic);
        SeesR[e] = SeesEdge(Body.edges[e], R[e]);
        for (const DIFFPOINT& P : Net.edges[e].pos) Ends.toMic[e].push_back(Length(Sub(Mic, P)));
    }
    for (const EDGELINK& Link : Net.links) {
        MICLINK L;
        const EDGENODES &NF = Net.edges[Link.from], &NT = Net.edges[Link.to];
        L.bToMic = SeesR[Link.to];
        L.bRefined = false;
        if (!L.bToMic) {
            Ends.links.push_back(std::move(L));
            continue;
        }
        std::array<double, 4> SinNuPhi, TwoSinSq;
        const EDGEPOINT& PR = R[Link.to];
        AnglesOf(NT.nu, Link.thetaAtTo, PR.theta, SinNuPhi, TwoSinSq);
        // Width in eta of the sharpest term's peak, as the first order measures it.
        double Width = 1e300;
        for (int t = 0; t < 4; t++)
            if (SinNuPhi[t] != 0) Width = std::min(Width, std::sqrt(2 * TwoSinSq[t]) / NT.nu);
        L.bRefined = Width < RefineBelowWidth;
        L.mic.resize(static_cast<size_t>(NF.n) * NT.n);
        std::vector<double> Betas(NT.n);
        for (int i = 0; i < NF.n; i++) {
            const EDGEPOINT& P = Link.fromInTo[i];
            EdgeBetaAlong(SinNuPhi, TwoSinSq, NT.nu, P.r, P.z, PR.r, PR.z, NT.z.data(), NT.n,
                          Betas.data());
            for (int j = 0; j < NT.n; j++)
                L.mic[j * NF.n + i] =
                    NT.w[j] * (-NT.nu / (4 * Pi)) * Betas[j] / Ends.toMic[Link.to][j];
        }
        if (L.bRefined) {
            const WEDGEEDGE& Edge = Body.edges[Link.to];
            const DIFFPOINT Along = Sub(Edge.posEnd, Edge.posStart);
            const double Len = Length(Along);
            const DIFFPOINT Dir = Scale(Along, 1.0 / Len);
            const GAUSSRULE& Rule = GetGaussRule(NT.n);
            // Barycentric weights of the Gauss nodes in t.
            std::vector<double> Bary(NT.n);
            for (int j = 0; j < NT.n; j++) {
                double Prod = 1;
                for (int l = 0; l < NT.n; l++)
                    if (l != j) Prod *= Rule.nodes[j] - Rule.nodes[l];
                Bary[j] = 1 / Prod;
            }
            std::vector<double> Basis(NT.n);
            auto BasisAt = [&](double zq) -> const std::vector<double>& {
                const double t = NodeVariable(zq, Len);
                for (int j = 0; j < NT.n; j++)
                    if (t == Rule.nodes[j]) {
                        std::fill(Basis.begin(), Basis.end(), 0.0);
                        Basis[j] = 1.0;
                        return Basis;
                    }
                double Sum = 0;
                for (int j = 0; j < NT.n; j++) {
                    Basis[j] = Bary[j] / (t - Rule.nodes[j]);
                    Sum += Basis[j];
                }
                const double Inverse = 1 / Sum;
                for (int j = 0; j < NT.n; j++) Basis[j] *= Inverse;
                return Basis;
            };
            for (size_t P = 0; P < Net.links.size(); P++)
                if (Net.links[P].to == Link.from) L.into.push_back(static_cast<int>(P));
            const WEDGEEDGE& FromEdge = Body.edges[Link.from];
            L.refined.resize(NF.n);
            for (int i = 0; i < NF.n; i++) {
                const EDGEPOINT& P = Link.fromInTo[i];
                const double Apex = std::clamp((PR.r * P.z + P.r * PR.z) / (P.r + PR.r), 0.0, Len);
                // Grade until the innermost piece lies well inside the peak, whose width in z is
                // Width over eta's slope there.
                const double Probe = 1e-6 * Len;
                const double zProbe = Apex + (Apex + Probe <= Len ? Probe : -Probe);
                const double Slope = EtaBetween(P.r, P.z, PR.r, PR.z, zProbe) / Probe;
                double Inner = 1e-3 * Len;
                if (Slope > 0) Inner = std::min(Inner, 0.05 * Width / Slope);
                Inner = std::max(Inner, 1e-13 * Len);
                // 6 points a piece, and 3 more for each wavelength that the path through the
                // piece turns through at the highest wave number computed.
                auto PathAt = [&](double zq) {
                    const DIFFPOINT Q = Add(Edge.posStart, Scale(Dir, zq));
                    return Length(Sub(Mic, Q)) + Length(Sub(Q, NF.pos[i]));
                };
                auto PointsFor = [&](double a, double b) {
                    const double Turns =
                        MaxWaveNumber * std::fabs(PathAt(b) - PathAt(a)) / (2 * Pi);
                    return 6 + static_cast<int>(std::ceil(3 * Turns));
                };
                std::vector<double> z, w;
                GradedPoints(Apex, Len, Inner, PointsFor, z, w);
                REFINEDHOP& Hop = L.refined[i];
                std::vector<double> Gain(z.size()), Path(z.size()), Bases, Betas(z.size());
                EdgeBetaAlong(SinNuPhi, TwoSinSq, NT.nu, P.r, P.z, PR.r, PR.z, z.data(),
                              static_cast<int>(z.size()), Betas.data());
                for (size_t q = 0; q < z.size(); q++) {
                    const DIFFPOINT Q = Add(Edge.posStart, Scale(Dir, z[q]));
                    const double l = Length(Sub(Mic, Q));
                    const double d = Length(Sub(Q, NF.pos[i]));
                    const double Beta = Betas[q];
                    Gain[q] = w[q] * (-NT.nu / (4 * Pi)) * Beta / (l * d);
                    Path[q] = l + d;
                    const std::vector<double>& At = BasisAt(z[q]);
                    Bases.insert(Bases.end(), At.begin(), At.end());
                }
                // Runs of neighbouring points (the pieces are laid out in turn) within the span.
                const double Span = MaxWaveNumber > 0 ? ClusterSpan / MaxWaveNumber : 0.0;
                for (size_t q0 = 0; q0 < z.size();) {
                    double Low = Path[q0], High = Path[q0];
                    size_t q1 = q0 + 1;
                    for (; q1 < z.size(); q1++) {
                        const double NewLow = std::min(Low, Path[q1]);
                        const double NewHigh = std::max(High, Path[q1]);
                        if (NewHigh - NewLow > Span) break;
                        Low = NewLow;
                        High = NewHigh;
                    }
                    if (q1 - q0 == 1) {
                        Hop.gain.push_back(Gain[q0]);
                        Hop.path.push_back(Path[q0]);
                        Hop.basis.insert(Hop.basis.end(), Bases.begin() + q0 * NT.n,
                                         Bases.begin() + (q0 + 1) * NT.n);
                    } else {
                        const double Middle = 0.5 * (Low + High);
                        Hop.clusterPath.push_back(Middle);
                        const size_t At = Hop.clusterBasis.size();
                        Hop.clusterBasis.resize(At + 3 * NT.n, 0.0);
                        double Sums[3] = {0, 0, 0};
                        for (size_t q = q0; q < q1; q++) {
                            const double Delta = Path[q] - Middle;
                            const double Power[3] = {Gain[q], Gain[q] * Delta,
                                                     Gain[q] * Delta * Delta};
                            for (int p = 0; p < 3; p++) {
                                Sums[p] += Power[p];
                                for (int j = 0; j < NT.n; j++)
                                    Hop.clusterBasis[At + p * NT.n + j] +=
                                        Power[p] * Bases[q * NT.n + j];
                            }
                        }
                        Hop.clusterSum.insert(Hop.clusterSum.end(), Sums, Sums + 3);
                    }
                    q0 = q1;
                }
                // The apex in the coordinates of the node's edge; a corner point lies on that
                // edge's line, which hears nothing.
                Hop.apexBasis = BasisAt(Apex);
                Hop.apexPoint = ToEdgeCoordinates(FromEdge, Add(Edge.posStart, Scale(Dir, Apex)));
                const double Hop1 = NF.w[i] * 0.5 * (-NF.nu / (4 * Pi));
                const EDGEPOINT& A = Hop.apexPoint;
                for (int In : L.into) {
                    const EDGELINK& LIn = Net.links[In];
                    const int nP = Net.edges[LIn.from].n;
                    std::vector<double> K(nP, 0.0);
                    std::array<double, 4> SinP, SqP;
                    AnglesOf(NF.nu, LIn.thetaAtTo, Link.thetaAtFrom, SinP, SqP);
                    for (int i2 = 0; A.r > 1e-9 && i2 < nP; i2++) {
                        const EDGEPOINT& Prev = LIn.fromInTo[i2];
                        K[i2] =
                            Hop1 * EdgeBeta(SinP, SqP, NF.nu, Prev.r, Prev.z, A.r, A.z, NF.z[i]);
                    }
                    Hop.apexKernel.push_back(std::move(K));
                }
            }
        }
        Ends.links.push_back(std::move(L));
    }
    // A link is heard when the microphone sees its end, or when a refined hop's apex takes what
    // arrives on it.
    std::vector<bool> Heard(Net.links.size(), false);
    for (size_t L = 0; L < Net.links.size(); L++) {
        if (!Ends.links[L].bToMic) continue;
        Heard[L] = true;
        for (int In : Ends.links[L].into) Heard[In] = true;
    }
    for (size_t L = 0; L < Net.links.size(); L++)
        if (Heard[L]) Ends.heard.push_back(static_cast<int>(L));
    return Ends;
}

Complex Wave(double Phase) { return {std::cos(Phase), -std::sin(Phase)}; }

// Wave(x) to within an ulp or two, into Re and Im: a branch-free polynomial on the phase less
// its nearest multiple of pi/2, which the compiler can vectorise and the library's sincos cannot
// be. The phases here are at most a few hundred radians.
[[gnu::always_inline]] inline void WaveOf(double x, double& Re, double& Im) {
    constexpr double TwoOverPi = 6.36619772367581382433e-01;
    constexpr double HalfPiHigh = 1.57079632673412561417e+00,
                     HalfPiLow = 6.07710050650619224932e-11;
    constexpr double Round = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double Shifted = x * TwoOverPi + Round;
    const double f = Shifted - Round;
    const double r = (x - f * HalfPiHigh) - f * HalfPiLow;
    const double z = r * r;
    const double Sin = r + r * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    const double Cos =
        1.0 - 0.5 * z + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    std::uint64_t Bits;
    std::memcpy(&Bits, &Shifted, sizeof Bits);
    const unsigned Quadrant = static_cast<unsigned>(Bits & 3);  // the multiple, modulo 4
    const double C = (Quadrant & 1) ? Sin : Cos, S = (Quadrant & 1) ? Cos : Sin;
    Re = (Quadrant == 1 || Quadrant == 2) ? -C : C;
    Im = (Quadrant >= 2) ? S : -S;
}

// Wave(k Path[q]) for q < n into Re and Im, by WaveOf.
void Waves(double k, const double* Path, size_t n, double* Re, double* Im) {
    for (size_t q = 0; q < n; q++) WaveOf(k * Path[q], Re[q], Im[q]);
}

// Wave(k d) / d for every hop of every link.
void HopTables(const EDGENETWORK& Net, double k, std::vector<std::vector<Complex>>& Hop) {
    Hop.resize(Net.links.size());
    std::vector<double> Re, Im;
    for (size_t L = 0; L < Net.links.size(); L++) {
        const std::vector<double>& d = Net.links[L].dist;
        Re.resize(d.size());
        Im.resize(d.size());
        Waves(k, d.data(), d.size(), Re.data(), Im.data());
        Hop[L].resize(d.size());
        for (size_t t = 0; t < d.size(); t++) Hop[L][t] = Complex(Re[t] / d[t], Im[t] / d[t]);
    }
}

// sum of K[c] X[c]: four sums side by side, so that each addition need not wait for the last.
Complex Dot(const double* K, const Complex* X, int n) {
    Complex a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    int c = 0;
    for (; c + 3 < n; c += 4) {
        a0 += K[c] * X[c];
        a1 += K[c + 1] * X[c + 1];
        a2 += K[c + 2] * X[c + 2];
        a3 += K[c + 3] * X[c + 3];
    }
    for (; c < n; c++) a0 += K[c] * X[c];
    return (a0 + a1) + (a2 + a3);
}

// What the microphone hears of the edge sources at one wave number, gathered back through every
// order: Heard[L][j * nFrom + i] times the second order's amplitude arriving at node j of link L's
// end from node i of its start, summed, is the whole of orders two and up; ApexHeard[L][i] times
// the driver's own hop to the apex of a refined last hop adds what the apex takes from it.
// Neither depends on the driver.
typedef struct tagMICFIELD {
    std::vector<std::vector<Complex>> heard, apexHeard;
    int orders;
} MICFIELD;

// The orders of the microphone's field: the last hop's weights, then each further order the
// transpose of one hop (edge sources at a junction hear what the leaving links carry on), until
// two orders in a row change it by less than a thousandth of the last hop's own weights.
// The last hop's weights at one wave number: Weight[L][j * nFrom + i] times the amplitude of any
// order arriving at node j of link L's end from node i of its start is what the microphone hears
// of it (with, for a refined hop, the apex's share folded onto the links into its node), and
// ApexHeard[L][i] times the driver's own hop to that apex what it hears of order two there.
void LastHopWeights(const EDGENETWORK& Net, const MICENDS& Ends, double k,
                    std::vector<std::vector<Complex>>& Weight,
                    std::vector<std::vector<Complex>>& ApexHeard) {
    const int LinkCount = static_cast<int>(Net.links.size());
    Weight.resize(LinkCount);
    ApexHeard.assign(LinkCount, {});
    for (int L = 0; L < LinkCount; L++) Weight[L].assign(Net.links[L].dist.size(), 0.0);
    for (int L = 0; L < LinkCount; L++) {
        const MICLINK& End = Ends.links[L];
        if (!End.bToMic) continue;
        const EDGELINK& Link = Net.links[L];
        const int nF = Net.edges[Link.from].n, nT = Net.edges[Link.to].n;
        std::vector<Complex>& M = Weight[L];
        if (!End.bRefined) {
            // The phases to the microphone by the vectorised polynomial, not a call per node.
            static thread_local std::vector<double> OutRe, OutIm;
            OutRe.resize(nT);
            OutIm.resize(nT);
            Waves(k, Ends.toMic[Link.to].data(), nT, OutRe.data(), OutIm.data());
            for (int j = 0; j < nT; j++) {
                const Complex Out(OutRe[j], OutIm[j]);
                for (int i = 0; i < nF; i++) M[j * nF + i] += End.mic[j * nF + i] * Out;
            }
            continue;
        }
        // Sum over the graded points of basis_j times the hop from the node to the point and on
        // to the microphone, over the hop to node j that the arriving amplitude carries; the
        // interpolant less its own value at the apex, where the exact sound takes over: formed
        // from what arrives at the node (the links into it), or from the driver for order two.
        ApexHeard[L].resize(nF);
        // Kept per thread: a sweep forms these for every link, wave number and point.
        static thread_local std::vector<double> Re, Im, AccRe, AccIm, BackRe, BackIm;
        AccRe.resize(nT);
        AccIm.resize(nT);
        BackRe.resize(static_cast<size_t>(nF) * nT);
        BackIm.resize(static_cast<size_t>(nF) * nT);
        // The hop to node j that the arriving amplitude carries, taken out again.
        Waves(k, Link.dist.data(), Link.dist.size(), BackRe.data(), BackIm.data());
        for (int i = 0; i < nF; i++) {
            const REFINEDHOP& R = End.refined[i];
            // Real and imaginary parts apart, so that the sums over the points vectorise.
            std::fill(AccRe.begin(), AccRe.end(), 0.0);
            std::fill(AccIm.begin(), AccIm.end(), 0.0);
            Complex Sum = 0;
            Re.resize(R.path.size());
            Im.resize(R.path.size());
            Waves(k, R.path.data(), R.path.size(), Re.data(), Im.data());
            // Two points at a time, which halves the traffic through the sums.
            size_t q = 0;
            for (; q + 1 < R.gain.size(); q += 2) {
                const double gRe0 = R.gain[q] * Re[q], gIm0 = R.gain[q] * Im[q];
                const double gRe1 = R.gain[q + 1] * Re[q + 1], gIm1 = R.gain[q + 1] * Im[q + 1];
                const double *b0 = &R.basis[q * nT], *b1 = b0 + nT;
                for (int j = 0; j < nT; j++) {
                    AccRe[j] += b0[j] * gRe0 + b1[j] * gRe1;
                    AccIm[j] += b0[j] * gIm0 + b1[j] * gIm1;
                }
                Sum += Complex(gRe0, gIm0);
                Sum += Complex(gRe1, gIm1);
            }
            for (; q < R.gain.size(); q++) {
                const double gRe = R.gain[q] * Re[q], gIm = R.gain[q] * Im[q];
                const double* b = &R.basis[q * nT];
                for (int j = 0; j < nT; j++) {
                    AccRe[j] += b[j] * gRe;
                    AccIm[j] += b[j] * gIm;
                }
                Sum += Complex(gRe, gIm);
            }
            // Each cluster: exp(-jk p) (S0 - (k^2 / 2) S2 - jk S1).
            const double Half = 0.5 * k * k;
            for (size_t c = 0; c < R.clusterPath.size(); c++) {
                double Wr, Wi;
                WaveOf(k * R.clusterPath[c], Wr, Wi);
                const double* S = &R.clusterSum[3 * c];
                const double s0 = S[0] - Half * S[2], s1 = -k * S[1];
                Sum += Complex(Wr * s0 - Wi * s1, Wr * s1 + Wi * s0);
                const double* B = &R.clusterBasis[3 * c * nT];
                for (int j = 0; j < nT; j++) {
                    const double t0 = B[j] - Half * B[2 * nT + j], t1 = -k * B[nT + j];
                    AccRe[j] += Wr * t0 - Wi * t1;
                    AccIm[j] += Wr * t1 + Wi * t0;
                }
            }
            for (int j = 0; j < nT; j++) {
                const int t = j * nF + i;
                const double d = Link.dist[t];
                M[t] += (Complex(AccRe[j], AccIm[j]) - R.apexBasis[j] * Sum) *
                        Complex(d * BackRe[t], -d * BackIm[t]);
            }
            ApexHeard[L][i] = Sum;
            for (size_t p = 0; p < End.into.size(); p++) {
                const int In = End.into[p];
                const std::vector<double>& K = R.apexKernel[p];
                const size_t nP = K.size();
                for (size_t i2 = 0; i2 < nP; i2++) Weight[In][i * nP + i2] += Sum * K[i2];
            }
        }
    }
}

// Sizes by the sum of |re| + |im|, which needs no square root.
double Size(const std::vector<std::vector<Complex>>& V) {
    double Sum = 0;
    for (const std::vector<Complex>& W : V)
        for (const Complex& c : W) Sum += std::fabs(c.real()) + std::fabs(c.imag());
    return Sum;
}

constexpr int MaxOrder = 40;
// A series has converged when two orders in a row change it by less than this share of its
// first term.
constexpr double SeriesTolerance = 1e-3;

// The rest of a converged series from its last two orders: past the first few, each order is
// close to the last times the ratio of the operator's slowest mode, so the tail is the last
// order times ratio / (1 - ratio). The ratio is fitted by least squares; where it is not
// clearly below one in size the tail is left out.
Complex TailFactor(const std::vector<std::vector<Complex>>& Prev,
                   const std::vector<std::vector<Complex>>& Last) {
    Complex Cross = 0;
    double Norm = 0;
    for (size_t L = 0; L < Last.size(); L++)
        for (size_t t = 0; t < Last[L].size(); t++) {
            Cross += std::conj(Prev[L][t]) * Last[L][t];
            Norm += std::norm(Prev[L][t]);
        }
    if (!(Norm > 0)) return 0.0;
    const Complex Ratio = Cross / Norm;
    if (!(std::abs(Ratio) < 0.9)) return 0.0;
    return Ratio / (1.0 - Ratio);
}

MICFIELD MakeMicField(const EDGENETWORK& Net, const MICENDS& Ends, double k) {
    const int LinkCount = static_cast<int>(Net.links.size());
    std::vector<std::vector<Complex>> Hop;
    HopTables(Net, k, Hop);
    MICFIELD Field;
    std::vector<std::vector<Complex>> Weight;
    LastHopWeights(Net, Ends, k, Weight, Field.apexHeard);
    const double First = Size(Weight);
    Field.heard = Weight;
    std::vector<std::vector<Complex>> Next(LinkCount);
    std::vector<Complex> Leaving;
    int Order = 2, Small = 0;
    while (Order < MaxOrder && First > 0) {
        for (int L = 0; L < LinkCount; L++) Next[L].assign(Hop[L].size(), 0.0);
        for (int m = 0; m < static_cast<int>(Net.junctions.size()); m++) {
            const EDGEJUNCTION& J = Net.junctions[m];
            if (J.in.empty() || J.out.empty()) continue;
            const int nMid = Net.edges[m].n;
            Leaving.resize(J.rows);
            for (int j = 0; j < nMid; j++) {
                // What the leaving links' far nodes hear, carried back over their hops to node j.
                int Row = 0;
                for (int Out : J.out) {
                    const int nOut = Net.edges[Net.links[Out].to].n;
                    for (int kk = 0; kk < nOut; kk++, Row++) {
                        const size_t t = static_cast<size_t>(kk) * nMid + j;
                        Leaving[Row] = Hop[Out][t] * Weight[Out][t];
                    }
                }
                const double* K = &J.kernel[static_cast<size_t>(j) * J.columns * J.rows];
                int Column = 0;
                for (int In : J.in) {
                    const int nIn = Net.edges[Net.links[In].from].n;
                    Complex* Out = &Next[In][static_cast<size_t>(j) * nIn];
                    for (int i = 0; i < nIn; i++)
                        Out[i] = Dot(K + static_cast<size_t>(Column + i) * J.rows, Leaving.data(),
                                     J.rows);
                    Column += nIn;
                }
            }
        }
        std::swap(Weight, Next);
        double Change = 0;
        for (int L = 0; L < LinkCount; L++)
            for (size_t t = 0; t < Weight[L].size(); t++) {
                Field.heard[L][t] += Weight[L][t];
                Change += std::fabs(Weight[L][t].real()) + std::fabs(Weight[L][t].imag());
            }
        Order++;
        Small = Change < SeriesTolerance * First ? Small + 1 : 0;
        if (Small >= 2) {
            const Complex Tail = TailFactor(Next, Weight);
            for (int L = 0; L < LinkCount; L++)
                for (size_t t = 0; t < Weight[L].size(); t++)
                    Field.heard[L][t] += Weight[L][t] * Tail;
            break;
        }
    }
    // Each weight hears the amplitude after its own hop: fold the hop in once.
    for (int L = 0; L < LinkCount; L++)
        for (size_t t = 0; t < Hop[L].size(); t++) Field.heard[L][t] *= Hop[L][t];
    Field.orders = Order;
    return Field;
}

// Everything the microphone's side needs at each wave number of a call: formed once per body,
// microphone and grid, and kept for the next driver at the same microphone.
typedef struct tagMICSIDE {
    std::vector<int> nodes;  // per wave number: nodes on the longest edge, 0 where not computed
    std::map<int, std::pair<std::shared_ptr<const EDGENETWORK>, MICENDS>> levels;
    std::vector<MICFIELD> fields;
} MICSIDE;

typedef struct tagMICKEY {
    double w, h, d, x, y, z, radius;
    int minNodes;
    double perWave, maxWaves;
    std::vector<float> k;
    bool operator==(const tagMICKEY&) const = default;
} MICKEY;

// Node counts in steps of a third or so, so that the network and the tables of each end are laid
// out once for a run of wave numbers; 0 where the orders above the first are not computed.
// The highest wave number that has Nodes nodes.
double HighestAt(const std::vector<int>& NodesAt, const float* WaveNumbers, int Nodes) {
    double Top = 0;
    for (size_t b = 0; b < NodesAt.size(); b++)
        if (NodesAt[b] == Nodes) Top = std::max(Top, static_cast<double>(WaveNumbers[b]));
    return Top;
}

std::vector<int> NodeCounts(const DIFFORDERSETTINGS& Settings, const DIFFBODY& Body,
                            const float* WaveNumbers, int Count) {
    const double Longest = LongestEdge(Body);
    std::vector<int> Nodes(Count, 0);
    for (int b = 0; b < Count; b++) {
        const double k = WaveNumbers[b];
        const double Waves = k * Longest / (2 * Pi);
        if (!(k > 0) || Waves > Settings.fMaxWaves) continue;
        int n = Settings.iMinNodes;
        const double Wanted = Settings.fNodesPerWave * Waves;
        while (n < Wanted) n += std::max(2, n / 3);
        Nodes[b] = n;
    }
    return Nodes;
}

// The highest wave number a sweep's level of Nodes nodes can hold (NodeCounts' bound for it):
// a sweep's last hops laid out for it serve every sweep with that level, so that the polar
// curves' points at one angle form them once for all the curves.
double TopOfLevel(const DIFFBODY& Body, int Nodes) {
    const DIFFORDERSETTINGS& Settings = DIFFORDERSDEFAULT;
    const double Waves = std::min(Nodes / Settings.fNodesPerWave, Settings.fMaxWaves);
    return Waves * 2 * Pi / LongestEdge(Body);
}

// Task(i) for every i < n: on the engine's threads, or in turn on the calling thread (within a
// task, where the engine's threads cannot be asked).
template <typename TASK>
void RunTasks(bool OnEngineThreads, size_t n, TASK& Task) {
    if (OnEngineThreads) {
        RunEngineTasks(static_cast<UINT>(n), Task);
        return;
    }
    for (size_t i = 0; i < n; i++) Task(static_cast<UINT>(i));
}

// Each level's ends, then each wave number's series, one task each (the largest first).
std::shared_ptr<const MICSIDE> BuildMicSide(const DIFFORDERSETTINGS& Settings, const DIFFBODY& Body,
                                            DIFFPOINT Mic, const float* WaveNumbers, int Count,
                                            bool OnEngineThreads = false) {
    auto Side = std::make_shared<MICSIDE>();
    Side->nodes = NodeCounts(Settings, Body, WaveNumbers, Count);
    Side->fields.resize(Count);
    std::vector<int> LevelNodes, Bins;
    for (int b = 0; b < Count; b++) {
        const int Nodes = Side->nodes[b];
        if (Nodes == 0) continue;
        Bins.push_back(b);
        if (Side->levels.count(Nodes)) continue;
        LevelNodes.push_back(Nodes);
        Side->levels[Nodes];  // the map's shape is set before the tasks fill it
    }
    auto Level = [&](UINT Task) {
        const int Nodes = LevelNodes[Task];
        std::shared_ptr<const EDGENETWORK> Net = GetNetwork(Body, Nodes);
        MICENDS Ends = MakeMicEnds(Body, *Net, Mic, HighestAt(Side->nodes, WaveNumbers, Nodes));
        Side->levels.at(Nodes) = std::make_pair(Net, std::move(Ends));
    };
    RunTasks(OnEngineThreads, LevelNodes.size(), Level);
    std::stable_sort(Bins.begin(), Bins.end(),
                     [&](int A, int B) { return Side->nodes[A] > Side->nodes[B]; });
    auto Field = [&](UINT Task) {
        const int b = Bins[Task];
        const auto& L = Side->levels.at(Side->nodes[b]);
        Side->fields[b] = MakeMicField(*L.first, L.second, WaveNumbers[b]);
    };
    RunTasks(OnEngineThreads, Bins.size(), Field);
    return Side;
}

// The driver's first hop on one network: per link from an edge it sees, w_i (1/2)(-nu/4 pi)
// beta / m_i towards each node of the far edge, and the same towards each refined apex.
typedef struct tagSOURCEENDS {
    std::vector<std::vector<double>> source;      // per link, [j * nFrom + i]; empty if unseen
    std::vector<std::vector<double>> apexSource;  // per link, per node i, where refined
    std::vector<std::vector<double>> toSource, cosFromSource;  // per edge, per node
    std::vector<bool> seen;                                    // per edge
    std::vector<std::vector<int>> leaving;  // per edge the driver sees: the links leaving it
    std::vector<EDGEPOINT> at;              // per edge: the driver in its coordinates
} SOURCEENDS;

// The driver's hop to each refined apex of the microphone's side.
std::vector<std::vector<double>> ApexSources(const EDGENETWORK& Net, const MICENDS& Mic,
                                             const SOURCEENDS& Ends) {
    std::vector<std::vector<double>> Apex(Net.links.size());
    for (size_t L = 0; L < Net.links.size(); L++) {
        const EDGELINK& Link = Net.links[L];
        if (!Ends.seen[Link.from] || !Mic.links[L].bRefined) continue;
        const EDGENODES& NF = Net.edges[Link.from];
        const EDGEPOINT& PS = Ends.at[Link.from];
        std::array<double, 4> SinNuPhi, TwoSinSq;
        AnglesOf(NF.nu, PS.theta, Link.thetaAtFrom, SinNuPhi, TwoSinSq);
        const double Hop1 = 0.5 * (-NF.nu / (4 * Pi));
        for (int i = 0; i < NF.n; i++) {
            const EDGEPOINT& A = Mic.links[L].refined[i].apexPoint;
            const double Beta =
                A.r > 1e-9 ? EdgeBeta(SinNuPhi, TwoSinSq, NF.nu, PS.r, PS.z, A.r, A.z, NF.z[i])
                           : 0.0;
            Apex[L].push_back(NF.w[i] * Hop1 * Beta / Ends.toSource[Link.from][i]);
        }
    }
    return Apex;
}

SOURCEENDS MakeSourceEnds(const DIFFBODY& Body, const EDGENETWORK& Net, DIFFPOINT Source) {
    SOURCEENDS Ends;
    const int EdgeCount = static_cast<int>(Net.edges.size());
    std::vector<EDGEPOINT>& S = Ends.at;
    S.resize(EdgeCount);
    Ends.toSource.resize(EdgeCount);
    Ends.cosFromSource.resize(EdgeCount);
    Ends.seen.resize(EdgeCount);
    for (int e = 0; e < EdgeCount; e++) {
        S[e] = ToEdgeCoordinates(Body.edges[e], Source);
        Ends.seen[e] = SeesEdge(Body.edges[e], S[e]);
        for (const DIFFPOINT& P : Net.edges[e].pos) {
            const DIFFPOINT FromSource = Sub(P, Source);
            const double m = Length(FromSource);
            Ends.toSource[e].push_back(m);
            Ends.cosFromSource[e].push_back(FromSource.z / m);  // the front face's normal is +z
        }
    }
    Ends.source.resize(Net.links.size());
    Ends.apexSource.resize(Net.links.size());
    Ends.leaving.resize(EdgeCount);
    for (size_t L = 0; L < Net.links.size(); L++) {
        const EDGELINK& Link = Net.links[L];
        if (!Ends.seen[Link.from]) continue;
        Ends.leaving[Link.from].push_back(static_cast<int>(L));
        const EDGENODES &NF = Net.edges[Link.from], &NT = Net.edges[Link.to];
        const EDGEPOINT& PS = S[Link.from];
        std::array<double, 4> SinNuPhi, TwoSinSq;
        AnglesOf(NF.nu, PS.theta, Link.thetaAtFrom, SinNuPhi, TwoSinSq);
        std::vector<double>& T = Ends.source[L];
        T.resize(static_cast<size_t>(NF.n) * NT.n);
        const double Hop1 = 0.5 * (-NF.nu / (4 * Pi));
        for (int j = 0; j < NT.n; j++)
            for (int i = 0; i < NF.n; i++) {
                const EDGEPOINT& P = Link.toInFrom[j];
                const double Beta =
                    EdgeBeta(SinNuPhi, TwoSinSq, NF.nu, PS.r, PS.z, P.r, P.z, NF.z[i]);
                T[j * NF.n + i] = NF.w[i] * Hop1 * Beta / Ends.toSource[Link.from][i];
            }
    }
    return Ends;
}

// The driver's sound on each node of the edges it sees, with its piston directivity towards each.
void DriverAtNodes(const EDGENETWORK& Net, const SOURCEENDS& Ends, double k, double PistonRadius,
                   std::vector<std::vector<Complex>>& AtNode) {
    AtNode.resize(Net.edges.size());
    for (size_t e = 0; e < Net.edges.size(); e++) {
        AtNode[e].clear();
        if (!Ends.seen[e]) continue;
        for (int i = 0; i < Net.edges[e].n; i++) {
            double Gain = 1.0;
            if (PistonRadius > 0) {
                const double c = Ends.cosFromSource[e][i];
                const double x = k * PistonRadius * std::sqrt(std::max(0.0, 1 - c * c));
                Gain = PistonFactor(x);
            }
            AtNode[e].push_back(Gain * Wave(k * Ends.toSource[e][i]));
        }
    }
}

// The few microphone sides built last, most recent first, shared between threads. A side is
// looked up by everything it depends on: the body, the point, the grid and the resolution; a
// side built again is the same to the bit, so whether it was kept changes no value.
template <typename SIDE, typename KEY = MICKEY>
struct RECENTSIDES {
    explicit RECENTSIDES(size_t Kept) : kept(Kept) {}
    const size_t kept;
    std::mutex lock;
    std::vector<std::pair<KEY, std::shared_ptr<const SIDE>>> recent;
    std::shared_ptr<const SIDE> Find(const KEY& Key) {
        std::lock_guard<std::mutex> Guard(lock);
        for (size_t i = 0; i < recent.size(); i++)
            if (recent[i].first == Key) {
                std::shared_ptr<const SIDE> Found = recent[i].second;
                std::rotate(recent.begin(), recent.begin() + i, recent.begin() + i + 1);
                return Found;
            }
        return nullptr;
    }
    void Keep(KEY Key, std::shared_ptr<const SIDE> Side) {
        std::lock_guard<std::mutex> Guard(lock);
        // Two threads may have built the same side at once: keep one.
        for (const auto& Kept : recent)
            if (Kept.first == Key) return;
        recent.insert(recent.begin(), {std::move(Key), std::move(Side)});
        if (recent.size() > kept) recent.pop_back();
    }
};

RECENTSIDES<MICSIDE>& MicSides() {
    static RECENTSIDES<MICSIDE> Sides(4);
    return Sides;
}

MICKEY KeyOf(const DIFFORDERSETTINGS& Settings, const DIFFBODY& Body, DIFFPOINT Point,
             double PistonRadius, const float* WaveNumbers, int Count) {
    return {Body.fWidth,
            Body.fHeight,
            Body.fDepth,
            Point.x,
            Point.y,
            Point.z,
            PistonRadius,
            Settings.iMinNodes,
            Settings.fNodesPerWave,
            Settings.fMaxWaves,
            std::vector<float>(WaveNumbers, WaveNumbers + Count)};
}

// The driver's end. The orders are carried forward from the driver, hop by hop, and summed:
// Arrived[L][j * nFrom + i] is the sound of every order arriving at node j of link L's end from
// node i of its start. A microphone then needs only its last hop over these, so each further
// microphone of a sweep is cheap. Kept in single precision, which is far below the
// discretisation's error and halves the memory a sweep's drivers hold.
typedef struct tagDRIVERFIELD {
    std::vector<std::vector<std::complex<float>>> arrived;
    std::vector<std::vector<Complex>> atNode;  // the driver's own sound at each node it sees
    int orders;
} DRIVERFIELD;

typedef struct tagDRIVERSIDE {
    std::vector<int> nodes;
    std::map<int, std::pair<std::shared_ptr<const EDGENETWORK>, SOURCEENDS>> levels;
    std::vector<DRIVERFIELD> fields;
} DRIVERSIDE;

// The orders carried forward from a first hop X (what arrives on each link's nodes from the
// driver's own hop; used as working room): each further order one hop (edge sources at a
// junction send on what arrives there), summed into Sum, until two orders in a row change the
// sum by less than the same share of the first as the microphone's end allows. Returns the
// order it stopped at.
int ForwardSeries(const EDGENETWORK& Net, const std::vector<std::vector<Complex>>& Hop,
                  std::vector<std::vector<Complex>>& X, std::vector<std::vector<Complex>>& Sum) {
    const int LinkCount = static_cast<int>(Net.links.size());
    std::vector<std::vector<Complex>> Next(LinkCount);
    Sum = X;
    const double First = Size(X);
    std::vector<Complex> Arriving;
    int Order = 2, Small = 0;
    while (Order < MaxOrder && First > 0) {
        for (int L = 0; L < LinkCount; L++) Next[L].assign(Hop[L].size(), 0.0);
        for (int m = 0; m < static_cast<int>(Net.junctions.size()); m++) {
            const EDGEJUNCTION& J = Net.junctions[m];
            if (J.in.empty() || J.out.empty()) continue;
            const int nMid = Net.edges[m].n;
            Arriving.resize(J.columns);
            for (int j = 0; j < nMid; j++) {
                int Column = 0;
                for (int In : J.in) {
                    const int nIn = Net.edges[Net.links[In].from].n;
                    const Complex* A = &X[In][static_cast<size_t>(j) * nIn];
                    for (int i = 0; i < nIn; i++) Arriving[Column++] = A[i];
                }
                const double* K = &J.forward[static_cast<size_t>(j) * J.rows * J.columns];
                int Row = 0;
                for (int Out : J.out) {
                    const int nOut = Net.edges[Net.links[Out].to].n;
                    for (int kk = 0; kk < nOut; kk++, Row++) {
                        const size_t t = static_cast<size_t>(kk) * nMid + j;
                        Next[Out][t] = Hop[Out][t] * Dot(K + static_cast<size_t>(Row) * J.columns,
                                                         Arriving.data(), J.columns);
                    }
                }
            }
        }
        std::swap(X, Next);
        double Change = 0;
        for (int L = 0; L < LinkCount; L++)
            for (size_t t = 0; t < X[L].size(); t++) {
                Sum[L][t] += X[L][t];
                Change += std::fabs(X[L][t].real()) + std::fabs(X[L][t].imag());
            }
        Order++;
        Small = Change < SeriesTolerance * First ? Small + 1 : 0;
        if (Small >= 2) {
            const Complex Tail = TailFactor(Next, X);
            for (int L = 0; L < LinkCount; L++)
                for (size_t t = 0; t < X[L].size(); t++) Sum[L][t] += X[L][t] * Tail;
            break;
        }
    }
    return Order;
}

// One driver's orders: its first hop, then ForwardSeries.
DRIVERFIELD MakeDriverField(const EDGENETWORK& Net, const SOURCEENDS& Ends, double k,
                            double PistonRadius) {
    const int LinkCount = static_cast<int>(Net.links.size());
    std::vector<std::vector<Complex>> Hop, X(LinkCount), Sum;
    DRIVERFIELD Field;
    DriverAtNodes(Net, Ends, k, PistonRadius, Field.atNode);
    HopTables(Net, k, Hop);
    for (int L = 0; L < LinkCount; L++) {
        X[L].assign(Net.links[L].dist.size(), 0.0);
        const int From = Net.links[L].from;
        if (Ends.source[L].empty()) continue;
        const int nF = Net.edges[From].n;
        for (size_t t = 0; t < X[L].size(); t++)
            X[L][t] = Ends.source[L][t] * Field.atNode[From][t % nF] * Hop[L][t];
    }
    Field.orders = ForwardSeries(Net, Hop, X, Sum);
    Field.arrived.resize(LinkCount);
    for (int L = 0; L < LinkCount; L++) Field.arrived[L].assign(Sum[L].begin(), Sum[L].end());
    return Field;
}

std::shared_ptr<const DRIVERSIDE> BuildDriverSide(const DIFFORDERSETTINGS& Settings,
                                                  const DIFFBODY& Body, DIFFPOINT Source,
                                                  double PistonRadius, const float* WaveNumbers,
                                                  int Count) {
    auto Side = std::make_shared<DRIVERSIDE>();
    Side->nodes = NodeCounts(Settings, Body, WaveNumbers, Count);
    Side->fields.resize(Count);
    for (int b = 0; b < Count; b++) {
        const int Nodes = Side->nodes[b];
        if (Nodes == 0) continue;
        auto it = Side->levels.find(Nodes);
        if (it == Side->levels.end()) {
            std::shared_ptr<const EDGENETWORK> Net = GetNetwork(Body, Nodes);
            it =
                Side->levels.emplace(Nodes, std::make_pair(Net, MakeSourceEnds(Body, *Net, Source)))
                    .first;
        }
        Side->fields[b] =
            MakeDriverField(*it->second.first, it->second.second, WaveNumbers[b], PistonRadius);
    }
    return Side;
}

// The microphone's last hop at each wave number, for the driver's end: kept for the other
// drivers at the same microphone.
typedef struct tagMICLAST {
    std::vector<int> nodes;
    std::map<int, std::pair<std::shared_ptr<const EDGENETWORK>, MICENDS>> levels;
    std::vector<std::vector<std::vector<std::complex<float>>>> weight;  // per wave number
    std::vector<std::vector<std::vector<Complex>>> apexHeard;           // per wave number
} MICLAST;

std::shared_ptr<const MICLAST> BuildMicLast(const DIFFORDERSETTINGS& Settings, const DIFFBODY& Body,
                                            DIFFPOINT Mic, const float* WaveNumbers, int Count) {
    auto Side = std::make_shared<MICLAST>();
    Side->nodes = NodeCounts(Settings, Body, WaveNumbers, Count);
    Side->weight.resize(Count);
    Side->apexHeard.resize(Count);
    std::vector<std::vector<Complex>> Weight;
    for (int b = 0; b < Count; b++) {
        const int Nodes = Side->nodes[b];
        if (Nodes == 0) continue;
        auto it = Side->levels.find(Nodes);
        if (it == Side->levels.end()) {
            std::shared_ptr<const EDGENETWORK> Net = GetNetwork(Body, Nodes);
            const double Top = HighestAt(Side->nodes, WaveNumbers, Nodes);
            it = Side->levels.emplace(Nodes, std::make_pair(Net, MakeMicEnds(Body, *Net, Mic, Top)))
                     .first;
        }
        LastHopWeights(*it->second.first, it->second.second, WaveNumbers[b], Weight,
                       Side->apexHeard[b]);
        Side->weight[b].resize(Weight.size());
        for (size_t L = 0; L < Weight.size(); L++) {
            // Links the microphone hears nothing of are left empty and skipped.
            const bool Heard = std::any_of(Weight[L].begin(), Weight[L].end(),
                                           [](const Complex& c) { return c != 0.0; });
            if (Heard) Side->weight[b][L].assign(Weight[L].begin(), Weight[L].end());
        }
    }
    return Side;
}

// Enough drivers for a calculation's eight, and a microphone per thread or so.
RECENTSIDES<DRIVERSIDE>& DriverSides() {
    static RECENTSIDES<DRIVERSIDE> Sides(16);
    return Sides;
}

RECENTSIDES<MICLAST>& MicLasts() {
    static RECENTSIDES<MICLAST> Sides(8);
    return Sides;
}

// sum of W[t] A[t], in double: four terms side by side, each part in its own sum, so that no
// addition waits for the last.
Complex DotFloat(const std::complex<float>* W, const std::complex<float>* A, size_t n) {
    const float* w = reinterpret_cast<const float*>(W);
    const float* a = reinterpret_cast<const float*>(A);
    double Re[4] = {0, 0, 0, 0}, Im[4] = {0, 0, 0, 0};
    size_t t = 0;
    for (; t + 3 < n; t += 4)
        for (int u = 0; u < 4; u++) {
            const double wr = w[2 * (t + u)], wi = w[2 * (t + u) + 1];
            const double ar = a[2 * (t + u)], ai = a[2 * (t + u) + 1];
            Re[u] += wr * ar - wi * ai;
            Im[u] += wr * ai + wi * ar;
        }
    for (; t < n; t++) {
        const double wr = w[2 * t], wi = w[2 * t + 1], ar = a[2 * t], ai = a[2 * t + 1];
        Re[0] += wr * ar - wi * ai;
        Im[0] += wr * ai + wi * ar;
    }
    return {(Re[0] + Re[1]) + (Re[2] + Re[3]), (Im[0] + Im[1]) + (Im[2] + Im[3])};
}

// The driver's sums, kept, over the microphone's last hop, kept.
void AddFromDriverEnd(const DIFFORDERSETTINGS& Settings, const DIFFBODY& Body, DIFFPOINT Source,
                      double PistonRadius, DIFFPOINT Mic, const float* WaveNumbers, int Count,
                      Complex* Relative, int* OrdersUsed) {
    const double r = Length(Sub(Mic, Source));
    const MICKEY DriverKey = KeyOf(Settings, Body, Source, PistonRadius, WaveNumbers, Count);
    std::shared_ptr<const DRIVERSIDE> Driver = DriverSides().Find(DriverKey);
    if (!Driver) {
        Driver = BuildDriverSide(Settings, Body, Source, PistonRadius, WaveNumbers, Count);
        DriverSides().Keep(DriverKey, Driver);
    }
    const MICKEY MicKey = KeyOf(Settings, Body, Mic, 0.0, WaveNumbers, Count);
    std::shared_ptr<const MICLAST> Last = MicLasts().Find(MicKey);
    if (!Last) {
        Last = BuildMicLast(Settings, Body, Mic, WaveNumbers, Count);
        MicLasts().Keep(MicKey, Last);
    }
    int LastNodes = -1;
    std::vector<std::vector<double>> Apex;
    for (int b = 0; b < Count; b++) {
        const int Nodes = Driver->nodes[b];
        if (Nodes == 0) continue;
        const auto& Level = Driver->levels.at(Nodes);
        const EDGENETWORK& Net = *Level.first;
        const SOURCEENDS& Ends = Level.second;
        if (Nodes != LastNodes) {
            Apex = ApexSources(Net, Last->levels.at(Nodes).second, Ends);
            LastNodes = Nodes;
        }
        const DRIVERFIELD& Field = Driver->fields[b];
        const auto& Weight = Last->weight[b];
        const auto& ApexHeard = Last->apexHeard[b];
        Complex Total = 0;
        for (size_t L = 0; L < Net.links.size(); L++) {
            if (Weight[L].empty()) continue;
            Total += DotFloat(Weight[L].data(), Field.arrived[L].data(), Weight[L].size());
            if (Apex[L].empty() || ApexHeard[L].empty()) continue;
            const int From = Net.links[L].from;
            for (size_t i = 0; i < Apex[L].size(); i++)
                Total += ApexHeard[L][i] * Apex[L][i] * Field.atNode[From][i];
        }
        if (OrdersUsed) OrdersUsed[b] = Field.orders;
        Relative[b] += Total / (2.0 * Spherical(WaveNumbers[b], r));
    }
}

}  // namespace

const DIFFORDERSETTINGS DIFFORDERSDEFAULT = {10, 2.5, 8.0};

void AddHigherOrderDiffraction(const DIFFBODY& Body, DIFFPOINT Source, double PistonRadius,
                               DIFFPOINT Mic, const float* WaveNumbers, int Count,
                               std::complex<double>* Relative, DIFFSUMEND End) {
    AddHigherOrderDiffractionWith(DIFFORDERSDEFAULT, Body, Source, PistonRadius, Mic, WaveNumbers,
                                  Count, Relative, nullptr, End);
}

void AddHigherOrderDiffractionWith(const DIFFORDERSETTINGS& Settings, const DIFFBODY& Body,
                                   DIFFPOINT Source, double PistonRadius, DIFFPOINT Mic,
                                   const float* WaveNumbers, int Count,
                                   std::complex<double>* Relative, int* OrdersUsed,
                                   DIFFSUMEND End) {
    if (OrdersUsed)
        for (int b = 0; b < Count; b++) OrdersUsed[b] = 0;
    if (Body.edges.empty() || Count <= 0) return;
    for (const WEDGEEDGE& Edge : Body.edges)
        if (!(Length(Sub(Edge.posEnd, Edge.posStart)) > 1e-9)) return;  // no body to speak of
    // The caller chooses the end: the two round differently, and a value must not depend on
    // which calls came before it (the threads of a calculation take the paths in any order).
    if (End == DIFFSUMEND::DRIVER) {
        AddFromDriverEnd(Settings, Body, Source, PistonRadius, Mic, WaveNumbers, Count, Relative,
                         OrdersUsed);
        return;
    }
    const double r = Length(Sub(Mic, Source));
    const MICKEY MicKey = KeyOf(Settings, Body, Mic, 0.0, WaveNumbers, Count);
    std::shared_ptr<const MICSIDE> MicSide = MicSides().Find(MicKey);
    if (!MicSide) {
        MicSide = BuildMicSide(Settings, Body, Mic, WaveNumbers, Count);
        MicSides().Keep(MicKey, MicSide);
    }

    // The microphone's field is summed: each wave number needs only the driver's first hop.
    int LastNodes = -1;
    SOURCEENDS Ends;
    std::vector<std::vector<Complex>> AtNode;
    for (int b = 0; b < Count; b++) {
        const int Nodes = MicSide->nodes[b];
        if (Nodes == 0) continue;
        const auto& Level = MicSide->levels.at(Nodes);
        const EDGENETWORK& Net = *Level.first;
        if (Nodes != LastNodes) {
            Ends = MakeSourceEnds(Body, Net, Source);
            Ends.apexSource = ApexSources(Net, Level.second, Ends);
            LastNodes = Nodes;
        }
        const double k = WaveNumbers[b];
        const MICFIELD& Field = MicSide->fields[b];
        DriverAtNodes(Net, Ends, k, PistonRadius, AtNode);
        Complex Total = 0;
        for (size_t e = 0; e < Net.edges.size(); e++) {
            if (!Ends.seen[e]) continue;
            const int nF = Net.edges[e].n;
            for (int L : Ends.leaving[e]) {
                const int nT = Net.edges[Net.links[L].to].n;
                const double* T = Ends.source[L].data();
                const Complex* H = Field.heard[L].data();
                const bool Apex = !Ends.apexSource[L].empty();
                for (int i = 0; i < nF; i++) {
                    Complex Sum = 0;
                    for (int j = 0; j < nT; j++) Sum += H[j * nF + i] * T[j * nF + i];
                    if (Apex) Sum += Field.apexHeard[L][i] * Ends.apexSource[L][i];
                    Total += Sum * AtNode[e][i];
                }
            }
        }
        if (OrdersUsed) OrdersUsed[b] = Field.orders;
        Relative[b] += Total / (2.0 * Spherical(k, r));
    }
}

// ---- Many drivers at the points of a sweep --------------------------------------------------------

namespace {

// A body the orders have nothing to work on.
bool NoBodyForOrders(const DIFFBODY& Body) {
    if (Body.edges.empty()) return true;
    for (const WEDGEEDGE& Edge : Body.edges)
        if (!(Length(Sub(Edge.posEnd, Edge.posStart)) > 1e-9)) return true;
    return false;
}


}  // namespace

namespace {

// The combined orders are heard LANES wave numbers at a time, side by side: every sum of a last
// hop is then one vector operation across wave numbers, each lane its own sum in the order the
// scalar code would add it, so no vector width changes a bit.
constexpr int LANES = 16;

// The wave numbers of a sweep that share a node count, in chunks of LANES (the last padded with
// wave number 0, whose lanes are dropped).
typedef struct tagCOMBINEDLEVEL {
    int nodes;
    double top;                       // the highest wave number of the level
    std::shared_ptr<const EDGENETWORK> net;
    std::vector<int> bins;            // index into the sweep's wave numbers, per lane
    std::vector<double> k;            // per lane, chunks side by side
    int chunks;
    // Per link: the drivers' arriving sound, weighted and summed, [(c * pairs + t) * LANES + lane]
    // for chunk c and node pair t = j * nFrom + i; real and imaginary parts apart. Kept in single
    // precision, far below the discretisation's error: every point of a sweep reads all of it,
    // and half the bytes is half the time there.
    std::vector<std::vector<float>> re, im;
    // Per driver and edge it sees: its weight times its own sound at each node,
    // [(c * n + i) * LANES + lane].
    std::vector<std::vector<std::vector<double>>> nodeRe, nodeIm;
    std::vector<SOURCEENDS> ends;  // per driver: its first hops
} COMBINEDLEVEL;

}  // namespace

struct tagDIFFCOMBINEDORDERS {
    DIFFBODY body;
    std::vector<float> waveNumbers;
    int driverCount = 0;
    std::vector<COMBINEDLEVEL> levels;
};

void PrepareMicrophoneOrders(const DIFFBODY& Body, DIFFPOINT Mic, const float* WaveNumbers,
                             int Count) {
    if (NoBodyForOrders(Body) || Count <= 0) return;
    if (std::fabs(Mic.z) < DIFFPLANETOLERANCE) Mic.z = 0;  // as CalcDiffractionResponse takes it
    const MICKEY Key = KeyOf(DIFFORDERSDEFAULT, Body, Mic, 0.0, WaveNumbers, Count);
    if (MicSides().Find(Key)) return;
    const std::shared_ptr<const MICSIDE> Side =
        BuildMicSide(DIFFORDERSDEFAULT, Body, Mic, WaveNumbers, Count, true);
    MicSides().Keep(Key, Side);
}

namespace {

// A combined sweep is looked up by all it depends on: the body, the grid, and each driver's
// place, piston and weights.
typedef struct tagCOMBINEDKEY {
    double w, h, d;
    std::vector<float> k;
    std::vector<double> drivers;  // x, y, z, radius per driver
    std::vector<Complex> weights;
    bool operator==(const tagCOMBINEDKEY&) const = default;
} COMBINEDKEY;

// The last few combined sweeps, most recent first: a plot repeated, or a setting changed that
// leaves the drivers and the grid as they were, needs no series again. 8: a polar plot's curves.
RECENTSIDES<DIFFCOMBINEDORDERS, COMBINEDKEY>& CombinedSweeps() {
    static RECENTSIDES<DIFFCOMBINEDORDERS, COMBINEDKEY> Sweeps(8);
    return Sweeps;
}

// One sweep being combined: its levels laid out, each driver's first hops per level.
typedef struct tagCOMBINING {
    const DIFFSWEEPDRIVERS* sweep;
    std::shared_ptr<DIFFCOMBINEDORDERS> combined;
    std::vector<int> nodes;                                  // per wave number
} COMBINING;

// The series of W wave numbers of a combined sweep, side by side: what ForwardSeries does for one
// wave number, each lane with its own first term, its own test of convergence and its own tail,
// so that a lane's value does not depend on the others. Per link, [t * W + lane]: Hop holds
// Wave(k d) / d, X the first hop (used as working room), Sum gets the sum of every order.
typedef struct tagSERIESLANES {
    std::vector<std::vector<double>> hopRe, hopIm, xRe, xIm, nextRe, nextIm, sumRe, sumIm;
    std::vector<double> inRe, inIm;  // what arrives at a junction's node, by column
} SERIESLANES;

template <int LANES>
[[gnu::always_inline]] inline void SeriesLanes(const EDGENETWORK& Net, SERIESLANES& S) {
    const int LinkCount = static_cast<int>(Net.links.size());
    double First[LANES] = {}, Change[LANES];
    bool Active[LANES];
    int Small[LANES] = {};
    for (int L = 0; L < LinkCount; L++) {
        S.sumRe[L] = S.xRe[L];
        S.sumIm[L] = S.xIm[L];
        const size_t n = S.xRe[L].size();
        for (size_t t = 0; t < n; t += LANES)
            for (int u = 0; u < LANES; u++)
                First[u] += std::fabs(S.xRe[L][t + u]) + std::fabs(S.xIm[L][t + u]);
    }
    bool Any = false;
    for (int u = 0; u < LANES; u++) Any |= (Active[u] = First[u] > 0);
    for (int Order = 2; Order < MaxOrder && Any; Order++) {
        for (int L = 0; L < LinkCount; L++) {
            S.nextRe[L].assign(S.xRe[L].size(), 0.0);
            S.nextIm[L].assign(S.xIm[L].size(), 0.0);
        }
        for (int m = 0; m < static_cast<int>(Net.junctions.size()); m++) {
            const EDGEJUNCTION& J = Net.junctions[m];
            if (J.in.empty() || J.out.empty()) continue;
            const int nMid = Net.edges[m].n;
            S.inRe.resize(static_cast<size_t>(J.columns) * LANES);
            S.inIm.resize(S.inRe.size());
            double* ar = S.inRe.data();
            double* ai = S.inIm.data();
            for (int j = 0; j < nMid; j++) {
                size_t Column = 0;
                for (int In : J.in) {
                    const int nIn = Net.edges[Net.links[In].from].n;
                    const size_t At = static_cast<size_t>(j) * nIn * LANES;
                    std::memcpy(ar + Column * LANES, &S.xRe[In][At], sizeof(double) * nIn * LANES);
                    std::memcpy(ai + Column * LANES, &S.xIm[In][At], sizeof(double) * nIn * LANES);
                    Column += nIn;
                }
                const double* K = &J.forward[static_cast<size_t>(j) * J.rows * J.columns];
                int Row = 0;
                for (int Out : J.out) {
                    const int nOut = Net.edges[Net.links[Out].to].n;
                    for (int kk = 0; kk < nOut; kk++, Row++) {
                        const double* Kr = K + static_cast<size_t>(Row) * J.columns;
                        double Accr[LANES] = {}, Acci[LANES] = {};
                        for (int c = 0; c < J.columns; c++) {
                            const double kv = Kr[c];
                            const double* xr = ar + static_cast<size_t>(c) * LANES;
                            const double* xi = ai + static_cast<size_t>(c) * LANES;
                            for (int u = 0; u < LANES; u++) {
                                Accr[u] += kv * xr[u];
                                Acci[u] += kv * xi[u];
                            }
                        }
                        const size_t t = (static_cast<size_t>(kk) * nMid + j) * LANES;
                        const double* hr = &S.hopRe[Out][t];
                        const double* hi = &S.hopIm[Out][t];
                        double* nr = &S.nextRe[Out][t];
                        double* ni = &S.nextIm[Out][t];
                        for (int u = 0; u < LANES; u++) {
                            nr[u] = hr[u] * Accr[u] - hi[u] * Acci[u];
                            ni[u] = hr[u] * Acci[u] + hi[u] * Accr[u];
                        }
                    }
                }
            }
        }
        std::swap(S.xRe, S.nextRe);
        std::swap(S.xIm, S.nextIm);
        for (int u = 0; u < LANES; u++) Change[u] = 0;
        for (int L = 0; L < LinkCount; L++) {
            const size_t n = S.xRe[L].size();
            const double* xr = S.xRe[L].data();
            const double* xi = S.xIm[L].data();
            double* sr = S.sumRe[L].data();
            double* si = S.sumIm[L].data();
            for (size_t t = 0; t < n; t += LANES)
                for (int u = 0; u < LANES; u++) {
                    Change[u] += std::fabs(xr[t + u]) + std::fabs(xi[t + u]);
                    sr[t + u] += Active[u] ? xr[t + u] : 0.0;
                    si[t + u] += Active[u] ? xi[t + u] : 0.0;
                }
        }
        bool Ending[LANES], AnyEnding = false;
        for (int u = 0; u < LANES; u++) {
            Ending[u] = false;
            if (!Active[u]) continue;
            Small[u] = Change[u] < SeriesTolerance * First[u] ? Small[u] + 1 : 0;
            if (Small[u] >= 2) AnyEnding = Ending[u] = true;
        }
        if (AnyEnding) {
            // The tail of each lane that has converged, as TailFactor fits it.
            double CrossRe[LANES] = {}, CrossIm[LANES] = {}, Norm[LANES] = {};
            for (int L = 0; L < LinkCount; L++) {
                const size_t n = S.xRe[L].size();
                const double* pr = S.nextRe[L].data();
                const double* pi = S.nextIm[L].data();
                const double* xr = S.xRe[L].data();
                const double* xi = S.xIm[L].data();
                for (size_t t = 0; t < n; t += LANES)
                    for (int u = 0; u < LANES; u++) {
                        CrossRe[u] += pr[t + u] * xr[t + u] + pi[t + u] * xi[t + u];
                        CrossIm[u] += pr[t + u] * xi[t + u] - pi[t + u] * xr[t + u];
                        Norm[u] += pr[t + u] * pr[t + u] + pi[t + u] * pi[t + u];
                    }
            }
            double TailRe[LANES] = {}, TailIm[LANES] = {};
            for (int u = 0; u < LANES; u++) {
                if (!Ending[u] || !(Norm[u] > 0)) continue;
                const Complex Ratio = Complex(CrossRe[u], CrossIm[u]) / Norm[u];
                if (!(std::abs(Ratio) < 0.9)) continue;
                const Complex Tail = Ratio / (1.0 - Ratio);
                TailRe[u] = Tail.real();
                TailIm[u] = Tail.imag();
            }
            for (int L = 0; L < LinkCount; L++) {
                const size_t n = S.xRe[L].size();
                const double* xr = S.xRe[L].data();
                const double* xi = S.xIm[L].data();
                double* sr = S.sumRe[L].data();
                double* si = S.sumIm[L].data();
                for (size_t t = 0; t < n; t += LANES)
                    for (int u = 0; u < LANES; u++) {
                        if (!Ending[u]) continue;
                        sr[t + u] += xr[t + u] * TailRe[u] - xi[t + u] * TailIm[u];
                        si[t + u] += xr[t + u] * TailIm[u] + xi[t + u] * TailRe[u];
                    }
            }
            Any = false;
            for (int u = 0; u < LANES; u++) {
                if (Ending[u]) Active[u] = false;
                Any |= Active[u];
            }
        }
    }
}

#define QV_SERIES_BUILDS(W)                                                                    \
    void SeriesLanesPlain##W(const EDGENETWORK& Net, SERIESLANES& S) { SeriesLanes<W>(Net, S); } \
    QV_SERIES_X86(W)
#if defined(__x86_64__) && defined(__GNUC__)
#define QV_SERIES_X86(W)                                                                        \
    __attribute__((target("avx2"))) void SeriesLanesAvx2##W(const EDGENETWORK& Net,             \
                                                            SERIESLANES& S) {                   \
        SeriesLanes<W>(Net, S);                                                                 \
    }                                                                                           \
    __attribute__((target("avx512f,avx512dq,avx512vl,avx2"))) void SeriesLanesAvx512##W(        \
        const EDGENETWORK& Net, SERIESLANES& S) {                                               \
        SeriesLanes<W>(Net, S);                                                                 \
    }
#else
#define QV_SERIES_X86(W)
#endif
QV_SERIES_BUILDS(1)
QV_SERIES_BUILDS(2)
QV_SERIES_BUILDS(4)
QV_SERIES_BUILDS(8)
#undef QV_SERIES_BUILDS
#undef QV_SERIES_X86

// The series of W = 1, 2, 4 or 8 lanes at the machine's (or the tests') vector width. Each lane
// is formed by the same operations at every W and width, so neither changes a bit.
void RunSeriesLanes(const EDGENETWORK& Net, int W, SERIESLANES& S) {
    using SERIES = void (*)(const EDGENETWORK&, SERIESLANES&);
    const SERIES Plain[] = {SeriesLanesPlain1, SeriesLanesPlain2, SeriesLanesPlain4,
                            SeriesLanesPlain8};
    const int Which = W >= 8 ? 3 : W >= 4 ? 2 : W >= 2 ? 1 : 0;
#if defined(__x86_64__) && defined(__GNUC__)
    const SERIES Avx2[] = {SeriesLanesAvx21, SeriesLanesAvx22, SeriesLanesAvx24, SeriesLanesAvx28};
    const SERIES Avx512[] = {SeriesLanesAvx5121, SeriesLanesAvx5122, SeriesLanesAvx5124,
                             SeriesLanesAvx5128};
    const UINT Lanes = GetEngineVectorLanes();
    if (Lanes >= 8) return Avx512[Which](Net, S);
    if (Lanes >= 4) return Avx2[Which](Net, S);
#endif
    Plain[Which](Net, S);
}

// W lanes from lane u0 of one chunk of a level of a sweep being combined: every driver's first
// hop at each of their wave numbers, weighted and added in the drivers' order, then the series
// of all of them at once, written to those lanes.
void CombineChunk(COMBINING& Work, int LevelIndex, int c, int u0, int W) {
    const DIFFSWEEPDRIVERS& Sweep = *Work.sweep;
    COMBINEDLEVEL& Level = Work.combined->levels[LevelIndex];
    const EDGENETWORK& Net = *Level.net;
    const int LinkCount = static_cast<int>(Net.links.size());
    static thread_local SERIESLANES S;
    for (auto* V : {&S.hopRe, &S.hopIm, &S.xRe, &S.xIm, &S.nextRe, &S.nextIm, &S.sumRe, &S.sumIm})
        V->resize(LinkCount);
    const double* K = &Level.k[static_cast<size_t>(c) * LANES + u0];
    for (int L = 0; L < LinkCount; L++) {
        const std::vector<double>& d = Net.links[L].dist;
        S.hopRe[L].resize(d.size() * W);
        S.hopIm[L].resize(d.size() * W);
        S.xRe[L].assign(d.size() * W, 0.0);
        S.xIm[L].assign(d.size() * W, 0.0);
        for (size_t t = 0; t < d.size(); t++)
            for (int u = 0; u < W; u++) {
                double Re, Im;
                WaveOf(K[u] * d[t], Re, Im);
                S.hopRe[L][t * W + u] = Re / d[t];
                S.hopIm[L][t * W + u] = Im / d[t];
            }
    }
    std::vector<std::vector<Complex>> AtNode;
    for (int u = 0; u < W; u++) {
        const size_t q = static_cast<size_t>(c) * LANES + u0 + u;
        if (q >= Level.bins.size()) break;  // the padding keeps its zeros
        const int b = Level.bins[q];
        const double k = Sweep.lpWaveNumbers[b];
        for (int d = 0; d < Sweep.iDrivers; d++) {
            const SOURCEENDS& Ends = Level.ends[d];
            DriverAtNodes(Net, Ends, k, Sweep.lpPistonRadii[d], AtNode);
            const Complex w = Sweep.lpWeights[d][b];
            for (int L = 0; L < LinkCount; L++) {
                if (Ends.source[L].empty()) continue;
                const int From = Net.links[L].from;
                const int nF = Net.edges[From].n;
                const size_t Pairs = Net.links[L].dist.size();
                for (size_t t = 0; t < Pairs; t++) {
                    const size_t At = t * W + u;
                    const Complex H(S.hopRe[L][At], S.hopIm[L][At]);
                    const Complex v = w * (Ends.source[L][t] * AtNode[From][t % nF] * H);
                    S.xRe[L][At] += v.real();
                    S.xIm[L][At] += v.imag();
                }
            }
            for (size_t e = 0; e < Net.edges.size(); e++) {
                if (AtNode[e].empty()) continue;
                const int n = Net.edges[e].n;
                const size_t Base = static_cast<size_t>(c) * n * LANES + u0 + u;
                for (int i = 0; i < n; i++) {
                    const Complex v = w * AtNode[e][i];
                    Level.nodeRe[d][e][Base + i * LANES] = v.real();
                    Level.nodeIm[d][e][Base + i * LANES] = v.imag();
                }
            }
        }
    }
    RunSeriesLanes(Net, W, S);
    for (int L = 0; L < LinkCount; L++) {
        const size_t Pairs = Net.links[L].dist.size();
        for (size_t t = 0; t < Pairs; t++) {
            const size_t To = (static_cast<size_t>(c) * Pairs + t) * LANES + u0;
            for (int u = 0; u < W; u++) {
                Level.re[L][To + u] = static_cast<float>(S.sumRe[L][t * W + u]);
                Level.im[L][To + u] = static_cast<float>(S.sumIm[L][t * W + u]);
            }
        }
    }
}

}  // namespace

void CombineDriverOrders(const DIFFBODY& Body, const DIFFSWEEPDRIVERS* Sweeps, int SweepCount,
                         std::shared_ptr<const DIFFCOMBINEDORDERS>* Combined) {
    const bool NoOrders = NoBodyForOrders(Body);
    std::vector<COMBINING> Work;
    std::vector<COMBINEDKEY> Keys;
    for (int s = 0; s < SweepCount; s++) {
        const DIFFSWEEPDRIVERS& Sweep = Sweeps[s];
        auto Made = std::make_shared<DIFFCOMBINEDORDERS>();
        Made->body = Body;
        Made->waveNumbers.assign(Sweep.lpWaveNumbers,
                                 Sweep.lpWaveNumbers + std::max(Sweep.iCount, 0));
        Combined[s] = Made;
        if (NoOrders || Sweep.iCount <= 0 || Sweep.iDrivers <= 0) continue;
        COMBINEDKEY Key = {Body.fWidth, Body.fHeight, Body.fDepth, Made->waveNumbers, {}, {}};
        for (int d = 0; d < Sweep.iDrivers; d++) {
            const DIFFPOINT& P = Sweep.lpSources[d];
            Key.drivers.insert(Key.drivers.end(), {P.x, P.y, P.z, Sweep.lpPistonRadii[d]});
            Key.weights.insert(Key.weights.end(), Sweep.lpWeights[d],
                               Sweep.lpWeights[d] + Sweep.iCount);
        }
        if (std::shared_ptr<const DIFFCOMBINEDORDERS> Kept = CombinedSweeps().Find(Key)) {
            Combined[s] = Kept;
            continue;
        }
        COMBINING W;
        W.sweep = &Sweep;
        W.combined = Made;
        W.nodes = NodeCounts(DIFFORDERSDEFAULT, Body, Sweep.lpWaveNumbers, Sweep.iCount);
        Made->driverCount = Sweep.iDrivers;
        std::vector<COMBINEDLEVEL>& Levels = Made->levels;
        for (int b = 0; b < Sweep.iCount; b++) {
            const int Nodes = W.nodes[b];
            if (Nodes == 0) continue;
            auto Level = std::find_if(Levels.begin(), Levels.end(),
                                      [Nodes](const COMBINEDLEVEL& L) { return L.nodes == Nodes; });
            if (Level == Levels.end()) {
                Levels.emplace_back();
                Level = Levels.end() - 1;
                Level->nodes = Nodes;
                Level->top = TopOfLevel(Body, Nodes);
                Level->net = GetNetwork(Body, Nodes);
            }
            Level->bins.push_back(b);
        }
        for (COMBINEDLEVEL& Level : Levels) {
            Level.chunks = static_cast<int>((Level.bins.size() + LANES - 1) / LANES);
            const size_t Lanes = static_cast<size_t>(Level.chunks) * LANES;
            Level.k.assign(Lanes, 0.0);
            for (size_t q = 0; q < Level.bins.size(); q++)
                Level.k[q] = Sweep.lpWaveNumbers[Level.bins[q]];
            const EDGENETWORK& Net = *Level.net;
            Level.re.resize(Net.links.size());
            Level.im.resize(Net.links.size());
            for (size_t L = 0; L < Net.links.size(); L++) {
                Level.re[L].assign(Net.links[L].dist.size() * Lanes, 0.0f);
                Level.im[L].assign(Level.re[L].size(), 0.0f);
            }
        }
        Work.push_back(std::move(W));
        Keys.push_back(std::move(Key));
    }
    if (Work.empty()) return;
    // Each driver's first hops per level, then every sweep's wave numbers, the largest networks
    // first; each task writes only its own lanes, so no thread changes a bit.
    std::vector<std::pair<int, int>> Ends;  // (sweep being combined, driver)
    for (size_t w = 0; w < Work.size(); w++)
        for (int d = 0; d < Work[w].sweep->iDrivers; d++) Ends.emplace_back(static_cast<int>(w), d);
    auto FormEnds = [&](UINT Task) {
        COMBINING& W = Work[Ends[Task].first];
        const int d = Ends[Task].second;
        for (COMBINEDLEVEL& Level : W.combined->levels)
            Level.ends[d] = MakeSourceEnds(Body, *Level.net, W.sweep->lpSources[d]);
    };
    // The levels' per-driver rows are sized before the tasks that fill them.
    for (COMBINING& W : Work)
        for (COMBINEDLEVEL& Level : W.combined->levels) {
            Level.ends.resize(W.sweep->iDrivers);
            Level.nodeRe.resize(W.sweep->iDrivers);
            Level.nodeIm.resize(W.sweep->iDrivers);
        }
    RunEngineTasks(static_cast<UINT>(Ends.size()), FormEnds);
    for (COMBINING& W : Work)
        for (COMBINEDLEVEL& Level : W.combined->levels) {
            const size_t Lanes = static_cast<size_t>(Level.chunks) * LANES;
            for (int d = 0; d < W.sweep->iDrivers; d++) {
                const SOURCEENDS& E = Level.ends[d];
                Level.nodeRe[d].resize(Level.net->edges.size());
                Level.nodeIm[d].resize(Level.net->edges.size());
                for (size_t e = 0; e < Level.net->edges.size(); e++) {
                    if (!E.seen[e]) continue;
                    Level.nodeRe[d][e].assign(Level.net->edges[e].n * Lanes, 0.0);
                    Level.nodeIm[d][e].assign(Level.nodeRe[d][e].size(), 0.0);
                }
            }
        }
    // A task is 8 lanes of a chunk on one thread. On more, the larger networks (whose wave
    // numbers cost up to ten times as much) go in tasks of 4, 2 or 1, so that no task holds up
    // the rest; a lane's value is the same in any.
    struct CHUNK {
        int w, level, c, u0, lanes, nodes;
    };
    std::vector<CHUNK> Chunks;
    for (size_t w = 0; w < Work.size(); w++) {
        const std::vector<COMBINEDLEVEL>& Levels = Work[w].combined->levels;
        for (size_t v = 0; v < Levels.size(); v++) {
            const int Nodes = Levels[v].nodes;
            const int W = GetEngineThreadCount() == 1 ? 8
                          : Nodes <= 10                ? 8
                          : Nodes <= 13                ? 4
                          : Nodes <= 17                ? 2
                                                       : 1;
            for (size_t q = 0; q < Levels[v].bins.size(); q += W)
                Chunks.push_back({static_cast<int>(w), static_cast<int>(v),
                                  static_cast<int>(q / LANES), static_cast<int>(q % LANES), W,
                                  Levels[v].nodes});
        }
    }
    std::stable_sort(Chunks.begin(), Chunks.end(),
                     [](const CHUNK& A, const CHUNK& B) { return A.nodes > B.nodes; });
    // Task numbers are 16 bits wide: a long list goes in turns.
    constexpr size_t Turn = 32768;
    for (size_t First = 0; First < Chunks.size(); First += Turn) {
        const size_t n = std::min(Turn, Chunks.size() - First);
        auto Part = [&](UINT Task) {
            const CHUNK& C = Chunks[First + Task];
            CombineChunk(Work[C.w], C.level, C.c, C.u0, C.lanes);
        };
        RunEngineTasks(static_cast<UINT>(n), Part);
    }
    for (size_t w = 0; w < Work.size(); w++)
        CombinedSweeps().Keep(std::move(Keys[w]), Work[w].combined);
}

std::shared_ptr<const DIFFCOMBINEDORDERS> CombineDriverOrders(
    const DIFFBODY& Body, const DIFFPOINT* Sources, const double* PistonRadii,
    const std::complex<double>* const* Weights, int DriverCount, const float* WaveNumbers,
    int Count) {
    const DIFFSWEEPDRIVERS Sweep = {Sources, PistonRadii, Weights, DriverCount, WaveNumbers, Count};
    std::shared_ptr<const DIFFCOMBINEDORDERS> Combined;
    CombineDriverOrders(Body, &Sweep, 1, &Combined);
    return Combined;
}

namespace {

// Per thread: the sums over the graded points of one refined hop, per node of its last edge.
typedef struct tagHEARSCRATCH {
    std::vector<double> accRe, accIm;
} HEARSCRATCH;

// What the microphone hears of one chunk of a level's combined orders, into TRe and TIm
// (LANES each): the last hop of every link it hears, formed lane by lane as LastHopWeights
// forms it for one wave number, times the drivers' summed arriving sound; a refined hop's apex
// also takes the sound arriving on the links into its node and each driver's own sound there.
[[gnu::always_inline]] inline void HearChunkLanes(
    const COMBINEDLEVEL& Level, const MICENDS& Ends,
    const std::vector<std::vector<std::vector<double>>>& Apex, int c, double* TRe, double* TIm,
    HEARSCRATCH& S) {
    const EDGENETWORK& Net = *Level.net;
    const double* K = &Level.k[static_cast<size_t>(c) * LANES];
    double Tr[LANES] = {}, Ti[LANES] = {};
    for (const int L : Ends.heard) {
        const MICLINK& End = Ends.links[L];
        if (!End.bToMic) continue;  // heard only through a refined apex, taken there
        const EDGELINK& Link = Net.links[L];
        const int nF = Net.edges[Link.from].n, nT = Net.edges[Link.to].n;
        const size_t Pairs = static_cast<size_t>(nF) * nT;
        const float* ARe = &Level.re[L][c * Pairs * LANES];
        const float* AIm = &Level.im[L][c * Pairs * LANES];
        if (!End.bRefined) {
            const double* D = Ends.toMic[Link.to].data();
            for (int j = 0; j < nT; j++) {
                double Sr[LANES] = {}, Si[LANES] = {};
                for (int i = 0; i < nF; i++) {
                    const double m = End.mic[j * nF + i];
                    const float* ar = ARe + static_cast<size_t>(j * nF + i) * LANES;
                    const float* ai = AIm + static_cast<size_t>(j * nF + i) * LANES;
                    for (int u = 0; u < LANES; u++) {
                        Sr[u] += m * ar[u];
                        Si[u] += m * ai[u];
                    }
                }
                for (int u = 0; u < LANES; u++) {
                    double Or, Oi;
                    WaveOf(K[u] * D[j], Or, Oi);
                    Tr[u] += Or * Sr[u] - Oi * Si[u];
                    Ti[u] += Or * Si[u] + Oi * Sr[u];
                }
            }
            continue;
        }
        const int From = Link.from;
        for (int i = 0; i < nF; i++) {
            const REFINEDHOP& R = End.refined[i];
            const size_t P = R.gain.size();
            S.accRe.assign(static_cast<size_t>(nT) * LANES, 0.0);
            S.accIm.assign(static_cast<size_t>(nT) * LANES, 0.0);
            double* AR = S.accRe.data();
            double* AI = S.accIm.data();
            double Sumr[LANES] = {}, Sumi[LANES] = {};
            for (size_t q = 0; q < P; q++) {
                const double g = R.gain[q], Path = R.path[q];
                double er[LANES], ei[LANES];
                for (int u = 0; u < LANES; u++) {
                    double Wr, Wi;
                    WaveOf(K[u] * Path, Wr, Wi);
                    er[u] = g * Wr;
                    ei[u] = g * Wi;
                    Sumr[u] += er[u];
                    Sumi[u] += ei[u];
                }
                const double* Basis = &R.basis[q * nT];
                for (int j = 0; j < nT; j++) {
                    const double bj = Basis[j];
                    double* ar = AR + static_cast<size_t>(j) * LANES;
                    double* ai = AI + static_cast<size_t>(j) * LANES;
                    for (int u = 0; u < LANES; u++) {
                        ar[u] += bj * er[u];
                        ai[u] += bj * ei[u];
                    }
                }
            }
            // Each cluster: exp(-jk p) (S0 - (k^2 / 2) S2 - jk S1), as LastHopWeights forms it.
            for (size_t cl = 0; cl < R.clusterPath.size(); cl++) {
                double Wr[LANES], Wi[LANES], Half[LANES];
                const double* Sc = &R.clusterSum[3 * cl];
                for (int u = 0; u < LANES; u++) {
                    WaveOf(K[u] * R.clusterPath[cl], Wr[u], Wi[u]);
                    Half[u] = 0.5 * K[u] * K[u];
                    const double s0 = Sc[0] - Half[u] * Sc[2], s1 = -K[u] * Sc[1];
                    Sumr[u] += Wr[u] * s0 - Wi[u] * s1;
                    Sumi[u] += Wr[u] * s1 + Wi[u] * s0;
                }
                const double* B = &R.clusterBasis[3 * cl * nT];
                for (int j = 0; j < nT; j++) {
                    const double b0 = B[j], b1 = B[nT + j], b2 = B[2 * nT + j];
                    double* ar = AR + static_cast<size_t>(j) * LANES;
                    double* ai = AI + static_cast<size_t>(j) * LANES;
                    for (int u = 0; u < LANES; u++) {
                        const double t0 = b0 - Half[u] * b2, t1 = -K[u] * b1;
                        ar[u] += Wr[u] * t0 - Wi[u] * t1;
                        ai[u] += Wr[u] * t1 + Wi[u] * t0;
                    }
                }
            }
            for (int j = 0; j < nT; j++) {
                const size_t t = static_cast<size_t>(j) * nF + i;
                const double d = Link.dist[t], ab = R.apexBasis[j];
                const float* ar = ARe + t * LANES;
                const float* ai = AIm + t * LANES;
                for (int u = 0; u < LANES; u++) {
                    double Br, Bi;
                    WaveOf(K[u] * d, Br, Bi);
                    Br *= d;
                    Bi *= -d;
                    const double Mr0 = AR[j * LANES + u] - ab * Sumr[u];
                    const double Mi0 = AI[j * LANES + u] - ab * Sumi[u];
                    const double Mr = Mr0 * Br - Mi0 * Bi, Mi = Mr0 * Bi + Mi0 * Br;
                    Tr[u] += Mr * ar[u] - Mi * ai[u];
                    Ti[u] += Mr * ai[u] + Mi * ar[u];
                }
            }
            // The apex: what arrives at the node over the links into it, and each driver's own
            // sound there, both heard with the apex's weight.
            double Gr[LANES] = {}, Gi[LANES] = {};
            for (size_t p = 0; p < End.into.size(); p++) {
                const int In = End.into[p];
                const std::vector<double>& Kp = R.apexKernel[p];
                const size_t nP = Kp.size();
                const size_t PairsIn = nP * nF;
                const float* ir = &Level.re[In][(c * PairsIn + i * nP) * LANES];
                const float* ii = &Level.im[In][(c * PairsIn + i * nP) * LANES];
                for (size_t i2 = 0; i2 < nP; i2++)
                    for (int u = 0; u < LANES; u++) {
                        Gr[u] += Kp[i2] * ir[i2 * LANES + u];
                        Gi[u] += Kp[i2] * ii[i2 * LANES + u];
                    }
            }
            for (size_t d = 0; d < Apex.size(); d++) {
                if (Apex[d][L].empty()) continue;
                const double a = Apex[d][L][i];
                const size_t At = (static_cast<size_t>(c) * nF + i) * LANES;
                const double* nr = &Level.nodeRe[d][From][At];
                const double* ni = &Level.nodeIm[d][From][At];
                for (int u = 0; u < LANES; u++) {
                    Gr[u] += a * nr[u];
                    Gi[u] += a * ni[u];
                }
            }
            for (int u = 0; u < LANES; u++) {
                Tr[u] += Sumr[u] * Gr[u] - Sumi[u] * Gi[u];
                Ti[u] += Sumr[u] * Gi[u] + Sumi[u] * Gr[u];
            }
        }
    }
    for (int u = 0; u < LANES; u++) {
        TRe[u] = Tr[u];
        TIm[u] = Ti[u];
    }
}

#define QV_HEAR_PARAMS                                                                       \
    (const COMBINEDLEVEL& Level, const MICENDS& Ends,                                        \
     const std::vector<std::vector<std::vector<double>>>& Apex, int c, double* TRe, double* TIm, \
     HEARSCRATCH& S)
void HearChunkPlain QV_HEAR_PARAMS { HearChunkLanes(Level, Ends, Apex, c, TRe, TIm, S); }
#if defined(__x86_64__) && defined(__GNUC__)
// No fused multiply-add in either: each lane adds as the plain build does.
__attribute__((target("avx2"))) void HearChunkAvx2 QV_HEAR_PARAMS {
    HearChunkLanes(Level, Ends, Apex, c, TRe, TIm, S);
}
__attribute__((target("avx512f,avx512dq,avx512vl,avx2"))) void HearChunkAvx512 QV_HEAR_PARAMS {
    HearChunkLanes(Level, Ends, Apex, c, TRe, TIm, S);
}
#endif
#undef QV_HEAR_PARAMS

using HEARCHUNK = void (*)(const COMBINEDLEVEL&, const MICENDS&,
                           const std::vector<std::vector<std::vector<double>>>&, int, double*,
                           double*, HEARSCRATCH&);
HEARCHUNK HearChunk() {
#if defined(__x86_64__) && defined(__GNUC__)
    const UINT Lanes = GetEngineVectorLanes();
    if (Lanes >= 8) return HearChunkAvx512;
    if (Lanes >= 4) return HearChunkAvx2;
#endif
    return HearChunkPlain;
}

}  // namespace

int CombinedOrdersParts(const DIFFCOMBINEDORDERS& Combined) {
    return static_cast<int>(Combined.levels.size());
}

namespace {

// Adds to Sums what the microphone at Mic (in its plane already snapped) hears of one level of a
// sweep's combined orders, its last hop's ends formed for it (Ends); the same bits wherever the
// ends were formed.
void HearLevel(const DIFFCOMBINEDORDERS& Combined, const COMBINEDLEVEL& Level,
               const MICENDS& Ends, std::complex<double>* Sums) {
    const HEARCHUNK Hear = HearChunk();
    static thread_local HEARSCRATCH Scratch;
    std::vector<std::vector<std::vector<double>>> Apex(Combined.driverCount);
    for (int d = 0; d < Combined.driverCount; d++)
        Apex[d] = ApexSources(*Level.net, Ends, Level.ends[d]);
    for (int c = 0; c < Level.chunks; c++) {
        double TRe[LANES], TIm[LANES];
        Hear(Level, Ends, Apex, c, TRe, TIm, Scratch);
        for (int u = 0; u < LANES; u++) {
            const size_t q = static_cast<size_t>(c) * LANES + u;
            if (q < Level.bins.size()) Sums[Level.bins[q]] += Complex(TRe[u], TIm[u]);
        }
    }
}

}  // namespace

void AddCombinedOrdersPart(const DIFFCOMBINEDORDERS& Combined, int Part, DIFFPOINT Mic,
                           std::complex<double>* Sums) {
    if (Part < 0 || Part >= CombinedOrdersParts(Combined)) return;
    if (std::fabs(Mic.z) < DIFFPLANETOLERANCE) Mic.z = 0;
    const COMBINEDLEVEL& Level = Combined.levels[Part];
    // The last hop's ends are formed for this point alone and used at once.
    HearLevel(Combined, Level, MakeMicEnds(Combined.body, *Level.net, Mic, Level.top), Sums);
}

void AddCombinedOrders(const DIFFCOMBINEDORDERS& Combined, DIFFPOINT Mic,
                       std::complex<double>* Sums) {
    for (int Part = 0; Part < CombinedOrdersParts(Combined); Part++)
        AddCombinedOrdersPart(Combined, Part, Mic, Sums);
}

void AddCombinedOrdersOfSweeps(const DIFFCOMBINEDORDERS* const* Combined, int n, DIFFPOINT Mic,
                               std::complex<double>* const* Sums) {
    if (std::fabs(Mic.z) < DIFFPLANETOLERANCE) Mic.z = 0;
    // Each node count once, in the order the sweeps first have it; a level's top depends on its
    // node count alone, so its ends serve every sweep that has it.
    std::vector<int> Done;
    for (int s = 0; s < n; s++)
        for (const COMBINEDLEVEL& First : Combined[s]->levels) {
            if (std::find(Done.begin(), Done.end(), First.nodes) != Done.end()) continue;
            Done.push_back(First.nodes);
            const MICENDS Ends = MakeMicEnds(Combined[s]->body, *First.net, Mic, First.top);
            for (int t = s; t < n; t++)
                for (const COMBINEDLEVEL& Level : Combined[t]->levels)
                    if (Level.nodes == First.nodes) HearLevel(*Combined[t], Level, Ends, Sums[t]);
        }
}

void ForgetDiffractionOrders() {
    auto Clear = [](auto& Sides) {
        std::lock_guard<std::mutex> Guard(Sides.lock);
        Sides.recent.clear();
    };
    Clear(MicSides());
    Clear(DriverSides());
    Clear(MicLasts());
    Clear(CombinedSweeps());
}
