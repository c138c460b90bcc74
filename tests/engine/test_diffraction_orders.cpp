// The orders of edge diffraction above the first: the full model (first order and ours) against
// the reference solutions in tests/data/diffraction (see its README), and the properties that
// catch a wrong hop between edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/diffraction.h"
#include "tests/engine/diffraction_reference.h"
#include "engine/diffraction_orders.h"

namespace {

using Complex = std::complex<double>;
constexpr double SpeedOfSound = 340.0;  // the reference's
constexpr double Pi = 3.14159265358979323846;
constexpr double W = 0.5, H = 1.0, Depth = 0.3, Eps = 1e-5;

using difftest::REFBIN;

std::vector<REFBIN> ReadReference(const std::string& Name) {
    return difftest::ReadDiffractionReference(std::string(QUORVEL_TEST_DATA) + "/diffraction",
                                              Name);
}

double Db(Complex g) { return 20 * std::log10(std::abs(g)); }

Complex InfiniteBaffle(DIFFPOINT Source, DIFFPOINT Mic, double k) {
    const double r = std::sqrt((Mic.x - Source.x) * (Mic.x - Source.x) +
                               (Mic.y - Source.y) * (Mic.y - Source.y) +
                               (Mic.z - Source.z) * (Mic.z - Source.z));
    return 2.0 * std::exp(Complex(0, -k * r)) / r;
}

typedef struct tagORDERSCASE {
    const char* name;
    double depth;  // 0: the thin plate
    DIFFPOINT source, mic;
    double rmsLimit, maxLimit;  // gain error of the full model, dB, 50 Hz to 16 kHz
    double phaseLimit;          // degrees RMS; 0: not checked
    double hodLimit;  // RMS error of our orders 2 and up over the reference's; 0: not checked
} ORDERSCASE;

const DIFFPOINT SourceA = {0.25, 0.75, Eps}, SourceB = {0.15, 0.80, Eps},
                SourceC = {0.25, 0.50, Eps};

// The limits are the goals (0.25 dB RMS and 1 dB at worst and 5 degrees on axis, 0.35 dB RMS off
// axis, 1 dB RMS on the reliable bins of the grazing A_h90). The higher orders are compared with
// the reference's own where they agree to within the model's resolution (5 to 20% of them): the
// plate, where they matter most, and the box near it and off axis. On axis 10 m from the box, 1.4
// degrees from the plane of its side faces, ours stand about 55% off the reference's while the
// total still meets the goal (ours are converged there: plain quadrature on many more nodes
// approaches them); at the grazing A_h90 ours carry the jump that
// keeps the total continuous across the plane of the front face (see FieldContinuousAtFacePlane),
// which the reference's do not.
const ORDERSCASE OrdersCases[] = {
    // name, depth, source, microphone, RMS, max, phase, orders 2 and up
    {"A_axis_1m", Depth, SourceA, {0.25, 0.75, 1.0}, 0.25, 1.0, 5.0, 0.12},
    {"A_axis_2m", Depth, SourceA, {0.25, 0.75, 2.0}, 0.25, 1.0, 5.0, 0.12},
    {"A_axis_10m", Depth, SourceA, {0.25, 0.75, 10.0}, 0.25, 1.0, 5.0, 0},
    {"B_axis_2m", Depth, SourceB, {0.15, 0.80, 2.0}, 0.25, 1.0, 5.0, 0.12},
    {"B_axis_10m", Depth, SourceB, {0.15, 0.80, 10.0}, 0.25, 1.0, 5.0, 0},
    {"C_axis_2m", 0.0, SourceC, {0.25, 0.50, 2.0}, 0.25, 1.0, 5.0, 0.08},
    {"C_axis_10m", 0.0, SourceC, {0.25, 0.50, 10.0}, 0.25, 1.0, 5.0, 0.08},
    // (0.25 + 2 sin t, 0.75, 1e-5 + 2 cos t) in the horizontal plane, (0.25, 0.75 + 2 sin t,
    // 1e-5 + 2 cos t) in the vertical.
    {"A_h15_2m", Depth, SourceA, {0.767638090, 0.75, 1.931861653}, 0.35, 1.0, 0, 0.15},
    {"A_h30_2m", Depth, SourceA, {1.250000000, 0.75, 1.732060808}, 0.35, 1.0, 0, 0.15},
    {"A_h45_2m", Depth, SourceA, {1.664213562, 0.75, 1.414223562}, 0.35, 1.0, 0, 0.15},
    {"A_h60_2m", Depth, SourceA, {1.982050808, 0.75, 1.000010000}, 0.35, 1.0, 0, 0.15},
    {"A_h90_2m", Depth, SourceA, {2.25, 0.75, Eps}, 1.0, 2.0, 0, 0},
    {"A_v30_2m", Depth, SourceA, {0.25, 1.750000000, 1.732060808}, 0.35, 1.0, 0, 0.3},
    {"A_v60_2m", Depth, SourceA, {0.25, 2.482050808, 1.000010000}, 0.35, 1.0, 0, 0.3},
};

// The whole model as the calculations use it (CalcDiffractionResponse: first order and ours) with a
// vanishing piston, over the reference's 256 bins at once. Only bins marked reliable count.
TEST(DiffractionOrders, FullModelAgainstReference) {
    for (const ORDERSCASE& Case : OrdersCases) {
        SCOPED_TRACE(Case.name);
        const std::vector<REFBIN> Bins = ReadReference(Case.name);
        ASSERT_EQ(Bins.size(), 256u);
        const DIFFBODY Body = MakeDiffractionBody(W, H, Case.depth);
        std::vector<float> k;
        for (const REFBIN& Bin : Bins)
            k.push_back(static_cast<float>(2 * Pi * Bin.freq / SpeedOfSound));
        std::vector<Complex> Relative(Bins.size()), Orders(Bins.size(), 0.0);
        CalcDiffractionResponse(Body, Case.source, 0.0, Case.mic, k.data(),
                                static_cast<int>(k.size()), Relative.data());
        AddHigherOrderDiffraction(Body, Case.source, 0.0, Case.mic, k.data(),
                                  static_cast<int>(k.size()), Orders.data());
        double SumSq = 0, Max = 0, PhaseSumSq = 0, HodErr = 0, HodRef = 0;
        int Count = 0;
        for (size_t b = 0; b < Bins.size(); b++) {
            const REFBIN& Bin = Bins[b];
            if (Bin.freq < 50 || Bin.freq > 16000 || !Bin.reliable) continue;
            const Complex Inf = InfiniteBaffle(Case.source, Case.mic, k[b]);
            const Complex Half = CalcGeometricPressure(Body, Case.source, Case.mic, k[b]);
            const Complex RefHalf = Bin.direct + Bin.specular;
            const Complex Model = (Half + Relative[b] * Inf) / Half;
            const Complex Reference = Bin.total / RefHalf;
            const double Err = Db(Model) - Db(Reference);
            const double PhaseErr = std::arg(Model / Reference) * 180 / Pi;
            SumSq += Err * Err;
            Max = std::max(Max, std::fabs(Err));
            PhaseSumSq += PhaseErr * PhaseErr;
            HodErr += std::norm(Orders[b] * Inf - Bin.diffhod);
            HodRef += std::norm(Bin.diffhod);
            Count++;
        }
        const double Rms = std::sqrt(SumSq / Count), Phase = std::sqrt(PhaseSumSq / Count);
        const double Hod = std::sqrt(HodErr / HodRef);
        std::printf(
            "%-11s full model %.3f dB RMS, %.3f dB max, phase %.2f deg RMS; orders 2 and up "
            "%.3f off the reference's\n",
            Case.name, Rms, Max, Phase, Hod);
        EXPECT_LT(Rms, Case.rmsLimit);
        EXPECT_LT(Max, Case.maxLimit);
        if (Case.phaseLimit > 0) {
            EXPECT_LT(Phase, Case.phaseLimit);
        }
        if (Case.hodLimit > 0) {
            EXPECT_LT(Hod, Case.hodLimit);
        }
    }
}

// Beside the box in the plane of its front face, the first-order sound of the far edge switches
// off as the microphone passes behind that plane; the second-order sound, sent along the face and
// on round the near edge, must jump by as much the other way so that the whole field stays
// continuous. A hop that missed its peak at the apex (or counted a face twice) would leave a step.
TEST(DiffractionOrders, FieldContinuousAtFacePlane) {
    const DIFFBODY Body = MakeDiffractionBox(W, H, Depth);
    for (float f : {60.0f, 200.0f, 800.0f}) {
        float k = static_cast<float>(2 * Pi * f / SpeedOfSound);
        Complex Total[2], Orders[2];
        for (int Side = 0; Side < 2; Side++) {
            const DIFFPOINT Mic = {2.25, 0.75, Side == 0 ? 1e-5 : -1e-5};
            const Complex Inf = InfiniteBaffle(SourceA, Mic, k);
            Orders[Side] = 0;
            AddHigherOrderDiffraction(Body, SourceA, 0.0, Mic, &k, 1, &Orders[Side]);
            Total[Side] = (CalcGeometricPressure(Body, SourceA, Mic, k) +
                           CalcFirstOrderDiffraction(Body, SourceA, Mic, k)) /
                              Inf +
                          Orders[Side];
        }
        SCOPED_TRACE(f);
        EXPECT_GT(std::abs(Orders[0] - Orders[1]), 0.05);  // the orders do jump...
        EXPECT_LT(std::abs(Total[0] - Total[1]), 0.012);   // ...and the field does not
    }
}

// For a driver on a thin plate, the field behind is the infinite baffle's less the field at the
// mirror point in front (the plate's symmetric part does not see it): every order of diffraction
// behind is the negative of the same order in front.
TEST(DiffractionOrders, BehindThinPlateMirrorsFront) {
    const DIFFBODY Plate = MakeDiffractionPlate(W, H);
    const DIFFPOINT OnFace = {SourceC.x, SourceC.y, 0.0};
    const std::vector<float> k = {0.5f, 3.0f, 12.0f, 40.0f};
    for (DIFFPOINT Mic : {DIFFPOINT{0.25, 0.50, 2.0}, DIFFPOINT{1.2, 0.3, 0.7}}) {
        const DIFFPOINT Behind = {Mic.x, Mic.y, -Mic.z};
        std::vector<Complex> Front(k.size(), 0.0), Back(k.size(), 0.0);
        AddHigherOrderDiffraction(Plate, OnFace, 0.0, Mic, k.data(), 4, Front.data());
        AddHigherOrderDiffraction(Plate, OnFace, 0.0, Behind, k.data(), 4, Back.data());
        for (size_t b = 0; b < k.size(); b++) {
            EXPECT_GT(std::abs(Front[b]), 1e-3);
            EXPECT_NEAR(std::abs(Front[b] + Back[b]), 0.0, 1e-6) << k[b];
        }
    }
}

// The edges' discretisation is converged where the orders matter: twice the nodes moves the
// plate's higher orders by less than 1% of the half-space field, and every wave number's series
// has converged well before its last order.
TEST(DiffractionOrders, ConvergedInNodesAndOrders) {
    const DIFFBODY Plate = MakeDiffractionPlate(W, H), Box = MakeDiffractionBox(W, H, Depth);
    const std::vector<float> k = {0.6f, 2.0f, 6.0f, 15.0f, 40.0f};
    DIFFORDERSETTINGS Fine = DIFFORDERSDEFAULT;
    Fine.iMinNodes *= 2;
    Fine.fNodesPerWave *= 2;
    for (const DIFFBODY* Body : {&Plate, &Box}) {
        const DIFFPOINT Source = Body == &Plate ? SourceC : SourceA;
        const DIFFPOINT Mic = {Source.x + 0.4, Source.y - 0.2, 2.0};
        std::vector<Complex> Coarse(k.size(), 0.0), Finer(k.size(), 0.0);
        std::vector<int> Orders(k.size());
        AddHigherOrderDiffractionWith(DIFFORDERSDEFAULT, *Body, Source, 0.0, Mic, k.data(),
                                      static_cast<int>(k.size()), Coarse.data(), Orders.data());
        AddHigherOrderDiffractionWith(Fine, *Body, Source, 0.0, Mic, k.data(),
                                      static_cast<int>(k.size()), Finer.data());
        for (size_t b = 0; b < k.size(); b++) {
            SCOPED_TRACE(k[b]);
            EXPECT_LT(std::abs(Coarse[b] - Finer[b]), 0.01);
            EXPECT_GE(Orders[b], 3);
            EXPECT_LT(Orders[b], 40);
        }
    }
}

// The microphone's side of the orders is kept for the next driver there; one formed again after
// others have pushed it out gives the same bits, so no value depends on the calls before it
// (the threads of a calculation take their paths in any order).
TEST(DiffractionOrders, KeptOrNotTheSameBits) {
    const std::vector<float> k = {1.0f, 5.0f, 14.0f, 30.0f, 45.0f};
    for (double BoxDepth : {0.0, Depth}) {
        const DIFFBODY Body = MakeDiffractionBody(W, H, BoxDepth);
        const DIFFPOINT Driver = {0.21, 0.61, 0.0}, Mic = {1.47, 0.69, 0.97};
        std::vector<Complex> Before(k.size(), 0.0), After(k.size(), 0.0), Scratch(k.size(), 0.0);
        AddHigherOrderDiffraction(Body, Driver, 0.05, Mic, k.data(), 5, Before.data());
        for (int Other = 0; Other < 6; Other++)
            AddHigherOrderDiffraction(Body, Driver, 0.05, {0.3, 0.4 + 0.1 * Other, 1.5}, k.data(),
                                      5, Scratch.data());
        AddHigherOrderDiffraction(Body, Driver, 0.05, Mic, k.data(), 5, After.data());
        for (size_t b = 0; b < k.size(); b++) {
            EXPECT_GT(std::abs(Before[b]), 1e-3) << k[b];
            EXPECT_EQ(Before[b], After[b]) << k[b];
        }
    }
}

// Summed from the driver's end or the microphone's, the orders agree to well within the
// discretisation's error: in front, off axis, beside and behind the body.
TEST(DiffractionOrders, BothEndsAgree) {
    const std::vector<float> k = {0.7f, 3.0f, 9.0f, 20.0f, 33.0f, 45.0f};
    const int n = static_cast<int>(k.size());
    const DIFFPOINT Mics[] = {
        {0.25, 0.6, 2.0}, {1.6, 0.3, 1.2}, {2.25, 0.75, -0.1}, {-0.4, 1.5, -1.0}};
    for (double BoxDepth : {0.0, Depth}) {
        const DIFFBODY Body = MakeDiffractionBody(W, H, BoxDepth);
        for (const DIFFPOINT& Mic : Mics) {
            SCOPED_TRACE(testing::Message() << BoxDepth << " " << Mic.x << " " << Mic.z);
            std::vector<Complex> FromMic(k.size(), 0.0), FromDriver(k.size(), 0.0);
            AddHigherOrderDiffraction(Body, SourceA, 0.05, Mic, k.data(), n, FromMic.data(),
                                      DIFFSUMEND::MICROPHONE);
            AddHigherOrderDiffraction(Body, SourceA, 0.05, Mic, k.data(), n, FromDriver.data(),
                                      DIFFSUMEND::DRIVER);
            for (int b = 0; b < n; b++) {
                EXPECT_GT(std::abs(FromMic[b]), 1e-3) << k[b];
                EXPECT_LT(std::abs(FromMic[b] - FromDriver[b]), 1e-4) << k[b];
            }
        }
    }
}

// For either end, each driver-microphone pair gives the same bits whatever came before it: the
// pairs in different orders, after other drivers and microphones have filled the caches, and
// from two threads at once.
TEST(DiffractionOrders, EachEndTheSameBitsInAnyOrder) {
    const std::vector<float> k = {1.0f, 5.0f, 14.0f, 30.0f, 45.0f};
    const int n = static_cast<int>(k.size());
    const DIFFPOINT Drivers[] = {{0.21, 0.61, 0.0}, {0.3, 0.2, 0.0}};
    const DIFFPOINT Mics[] = {{1.47, 0.69, 0.97}, {0.2, 0.8, 2.0}};
    auto Pair = [&](const DIFFBODY& Body, DIFFSUMEND End, int p) {
        std::vector<Complex> Out(k.size(), 0.0);
        AddHigherOrderDiffraction(Body, Drivers[p / 2], 0.05, Mics[p % 2], k.data(), n, Out.data(),
                                  End);
        return Out;
    };
    // Enough other drivers and microphones to push every pair's sides out of the caches.
    auto Crowd = [&](const DIFFBODY& Body, DIFFSUMEND End) {
        std::vector<Complex> Scratch(k.size(), 0.0);
        for (int Other = 0; Other < 20; Other++)
            AddHigherOrderDiffraction(Body, {0.1 + 0.01 * Other, 0.5, 0.0}, 0.05,
                                      {0.3, 0.4 + 0.05 * Other, 1.5}, k.data(), n, Scratch.data(),
                                      End);
    };
    const int Orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}};
    for (double BoxDepth : {0.0, Depth}) {
        const DIFFBODY Body = MakeDiffractionBody(W, H, BoxDepth);
        for (DIFFSUMEND End : {DIFFSUMEND::MICROPHONE, DIFFSUMEND::DRIVER}) {
            SCOPED_TRACE(testing::Message()
                         << BoxDepth << (End == DIFFSUMEND::DRIVER ? " driver" : " mic"));
            Crowd(Body, End);
            std::vector<std::vector<Complex>> First(4);
            for (int p = 0; p < 4; p++) First[p] = Pair(Body, End, p);
            for (const auto& Order : Orders) {
                Crowd(Body, End);
                for (int p : Order) EXPECT_EQ(Pair(Body, End, p), First[p]) << p;
            }
            Crowd(Body, End);
            std::vector<std::vector<Complex>> A(4), B(4);
            std::thread One([&] {
                for (int p = 0; p < 4; p++) A[p] = Pair(Body, End, p);
            });
            std::thread Two([&] {
                for (int p = 3; p >= 0; p--) B[p] = Pair(Body, End, p);
            });
            One.join();
            Two.join();
            for (int p = 0; p < 4; p++) {
                EXPECT_EQ(A[p], First[p]) << p;
                EXPECT_EQ(B[p], First[p]) << p;
            }
        }
    }
}

// A sweep's drivers combined into one series hear as each driver's orders from its own end,
// weighted and added: in front, beside and behind the body, where a refined last hop (near a
// face's boundary) takes each driver's own sound at its apex, and for a degenerate body none.
TEST(DiffractionOrders, CombinedDriversAsTheSumOfEach) {
    const std::vector<float> k = {0.7f, 9.0f, 20.0f, 45.0f};
    const int n = static_cast<int>(k.size());
    const DIFFPOINT Drivers[] = {{0.25, 0.75, 0.0}, {0.1, 0.2, 0.0}, {0.4, 0.9, 0.0}};
    const double Radii[] = {0.05, 0.0, 0.12};
    const DIFFPOINT Mics[] = {{0.25, 0.6, 2.0}, {2.25, 0.75, -0.1}, {0.25, 0.75, 10.0},
                              {-0.4, 1.5, -1.0}};
    std::vector<std::vector<Complex>> Weights(3, std::vector<Complex>(n));
    for (int d = 0; d < 3; d++)
        for (int b = 0; b < n; b++) Weights[d][b] = std::polar(1.0 + d, 0.3 * b - d);
    const Complex* Rows[] = {Weights[0].data(), Weights[1].data(), Weights[2].data()};
    for (double BoxDepth : {0.0, Depth}) {
        const DIFFBODY Body = MakeDiffractionBody(W, H, BoxDepth);
        const auto Combined = CombineDriverOrders(Body, Drivers, Radii, Rows, 3, k.data(), n);
        const std::vector<float> Other = {9.5f, 0.8f};
        const auto OtherCombined =
            CombineDriverOrders(Body, Drivers, Radii, Rows, 3, Other.data(), 2);
        for (const DIFFPOINT& Mic : Mics) {
            SCOPED_TRACE(testing::Message() << BoxDepth << " " << Mic.x << " " << Mic.z);
            std::vector<Complex> Sum(n, 0.0), Each(n, 0.0);
            AddCombinedOrders(*Combined, Mic, Sum.data());
            // Part by part (as the averaging's tasks hear them), and beside a second sweep that
            // shares some of its node counts (as the polar curves at one angle): the same bits.
            std::vector<Complex> InParts(n, 0.0);
            for (int Part = CombinedOrdersParts(*Combined) - 1; Part >= 0; Part--)
                AddCombinedOrdersPart(*Combined, Part, Mic, InParts.data());
            for (int b = 0; b < n; b++) EXPECT_EQ(Sum[b], InParts[b]) << b;
            std::vector<Complex> Beside(n, 0.0), OtherAlone(Other.size(), 0.0),
                OtherBeside(Other.size(), 0.0);
            const DIFFCOMBINEDORDERS* Both[] = {OtherCombined.get(), Combined.get()};
            Complex* BothSums[] = {OtherBeside.data(), Beside.data()};
            AddCombinedOrdersOfSweeps(Both, 2, Mic, BothSums);
            AddCombinedOrders(*OtherCombined, Mic, OtherAlone.data());
            for (int b = 0; b < n; b++) EXPECT_EQ(Sum[b], Beside[b]) << b;
            for (size_t b = 0; b < Other.size(); b++) EXPECT_EQ(OtherAlone[b], OtherBeside[b]) << b;
            double Largest = 0;
            for (int d = 0; d < 3; d++) {
                std::vector<Complex> Relative(n, 0.0);
                AddHigherOrderDiffraction(Body, Drivers[d], Radii[d], Mic, k.data(), n,
                                          Relative.data(), DIFFSUMEND::DRIVER);
                for (int b = 0; b < n; b++) {
                    const Complex Part =
                        Weights[d][b] * Relative[b] * InfiniteBaffle(Drivers[d], Mic, k[b]);
                    Each[b] += Part;
                    Largest = std::max(Largest, std::abs(Part));
                }
            }
            ASSERT_GT(Largest, 0.0);
            // One series stops where the sum of all has converged, each driver's where its own
            // has: they differ by what is left of the series then (up to 1e-5 of the largest
            // part here), far below the model's own error.
            for (int b = 0; b < n; b++) EXPECT_NEAR(std::abs(Sum[b] - Each[b]), 0.0, 3e-5 * Largest);
        }
    }
    const DIFFBODY Flat = MakeDiffractionBody(0.0, H, 0.0);
    std::vector<Complex> Sum(n, 0.0);
    AddCombinedOrders(*CombineDriverOrders(Flat, Drivers, Radii, Rows, 1, k.data(), n), Mics[0],
                      Sum.data());
    for (const Complex& c : Sum) EXPECT_EQ(c, 0.0);
}

// A large piston excites the edges less at high frequencies; at low ones it is a point source.
TEST(DiffractionOrders, PistonWeightsTheFirstHop) {
    const DIFFBODY Box = MakeDiffractionBox(W, H, Depth);
    const DIFFPOINT Mic = {0.25, 0.75, 2.0};
    const std::vector<float> k = {0.5f, 40.0f};
    std::vector<Complex> Point(2, 0.0), Piston(2, 0.0);
    AddHigherOrderDiffraction(Box, SourceA, 0.0, Mic, k.data(), 2, Point.data());
    AddHigherOrderDiffraction(Box, SourceA, 0.1, Mic, k.data(), 2, Piston.data());
    EXPECT_NEAR(std::abs(Piston[0] - Point[0]), 0.0, 1e-3 * std::abs(Point[0]));
    EXPECT_LT(std::abs(Piston[1]), 0.3 * std::abs(Point[1]));
}

}  // namespace
