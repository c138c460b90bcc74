// Calculation primitives: frequency grid, geometry, filter sections, piston pressure, checked
// against worked numbers and against closed forms of the same physics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "include/baffle.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Level in dB of an amplitude relative to 1, so a pressure of 10000 reads as 80 dB. A zero
// response gives minus infinity, which is why tests of blocked sections compare real and imaginary
// parts instead.
double Db(COMPLEX v) { return 20.0 * std::log10(std::abs(v)); }
// The argument is wrapped, so the result lies between -180 and 180 degrees. Near half a turn its
// sign can flip on rounding alone, so tests in that region check the sign of the real part or a
// phase ratio instead.
double Deg(COMPLEX v) { return std::arg(v) / PI * 180.0; }
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

POSITION Pos(float x, float y, float z) { return POSITION{x, y, z, 2}; }

// The default Q does not matter to Butterworth and flat sections; only the Dial-A-Q kind reads it.
// Tests that expect inversion set the flags themselves.
FILTER Section(DWORD dwType, DWORD dwCutOffFreq, UINT uOrder, float fQ = 0.7f, DWORD dwFlags = 0) {
    return FILTER{dwType, dwCutOffFreq, uOrder, fQ, dwFlags};
}

// The sections a new driver starts with: practically no filtering inside 20 Hz..20 kHz.
const FILTER kDefaultLow = Section(0x21, 50000, 2);
const FILTER kDefaultHigh = Section(0x11, 1, 2);
// Neutral partner for tests of a single section: it contributes exactly 1 at each frequency, so
// the pair's response is that of the other section.
const FILTER kFlat = Section(0x24, 1000, 2);

// Blocks of complex responses; the fixture frees them and clears any armed fault, so that a
// failing test leaves nothing behind for the next.
class ResponseBlocks : public testing::Test {
protected:
    void SetUp() override {
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
    }
    void TearDown() override {
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        // Counted before the blocks are freed, so a lock that the code under test failed to give
        // back is charged to the test that caused it.
        EXPECT_EQ(KernelLockedBlockCount(), 0) << "a block was left locked";
        for (HGLOBAL h : blocks_) GlobalFree(h);
    }
    // The block comes back zeroed (GHND) and is registered for TearDown, so callers must not free
    // it. The check is an EXPECT because the fatal ASSERT forms only compile in functions
    // returning void.
    HGLOBAL NewResponse() {
        HGLOBAL h = GlobalAlloc(GHND, FREQDIVISIONS * sizeof(COMPLEX));
        EXPECT_NE(h, 0);
        blocks_.push_back(h);
        return h;
    }
    // Copies the bins out and unlocks before returning, so a test can keep the vector for as long
    // as it likes without upsetting the lock count in TearDown.
    static std::vector<COMPLEX> Read(HGLOBAL h) {
        auto* p = static_cast<COMPLEX*>(GlobalLock(h));
        std::vector<COMPLEX> v(p, p + FREQDIVISIONS);
        GlobalUnlock(h);
        return v;
    }
    static void Fill(HGLOBAL h, COMPLEX value) {
        auto* p = static_cast<COMPLEX*>(GlobalLock(h));
        for (int i = 0; i < FREQDIVISIONS; ++i) p[i] = value;
        GlobalUnlock(h);
    }
    // Each call writes into a block of its own and returns a copy, so a response fetched earlier
    // stays valid for comparison with later ones.
    std::vector<COMPLEX> Response(FILTER low, FILTER high) {
        HGLOBAL h = NewResponse();
        EXPECT_EQ(CalcRespOfFilters(low, high, h), 0);
        return Read(h);
    }

private:
    std::vector<HGLOBAL> blocks_;
};

// ---- Frequency grid --------------------------------------------------------------------------------

TEST(FrequencyGrid, BinFrequenciesOfTheWorkedExamples) {
    // The grid is geometric: 255 equal steps cover the factor 1000 from 20 to 20000 Hz, so bin n
    // lies at 20 * 1000^(n/255). Bin 1 gives 20 * 1.02746 = 20.549 and bin 26 gives 20 * 2.0225 =
    // 40.449.
    struct { DWORD bin; double hz; double tol; } cases[] = {
        {0, 20.0, 0.0005},     {1, 20.549, 0.0005},  {26, 40.449, 0.0005},
        {119, 502.38, 0.005},  {128, 641.08, 0.005}, {158, 1444.95, 0.005},
        {254, 19465.48, 0.005}, {255, 20000.0, 0.02},
    };
    for (const auto& c : cases) EXPECT_NEAR(GetBinFreq(c.bin), c.hz, c.tol) << "bin " << c.bin;
    // Rounding ln 20000 to float before the step would give 2552.18 here.
    EXPECT_DOUBLE_EQ(Round2(GetBinFreq(179)), 2552.19);
}

TEST(FrequencyGrid, WholeHertzOfTheCalculationGrid) {
    // The calculations pass the bin frequency on truncated; the decade bins must not fall a
    // hair short of 200, 2000 and 20000 Hz.
    struct { DWORD bin; DWORD hz; } cases[] = {
        {0, 20}, {1, 20}, {2, 21}, {85, 200}, {170, 2000}, {255, 20000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<DWORD>(GetBinFreq(c.bin)), c.hz) << "bin " << c.bin;
}

TEST(FrequencyGrid, NearestBin) {
    // Frequencies between bins go to the closer one: 20.5 Hz is 0.049 below bin 1 (20.549) but 0.5
    // above bin 0, so it gives 1. Anything below the grid clamps to bin 0 and anything above it to
    // bin 255; NaN, which compares false with every number, must land on 0.
    struct { float hz; DWORD bin; } cases[] = {
        {10.0f, 0},   {20.0f, 0},     {20.5f, 1},     {21.0f, 2},     {40.0f, 26},
        {500.0f, 119}, {1000.0f, 144}, {1500.0f, 159}, {19000.0f, 253}, {20000.0f, 255},
        {25000.0f, 255},
        // What a damaged response file can bring: never outside the grid.
        {0.0f, 0},    {-5.0f, 0},     {NaN, 0},       {Inf, 255},     {1e30f, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(GetNearestFreqBinToFreq(c.hz), c.bin) << c.hz << " Hz";
    // Round trip over the whole grid: a bin's own frequency has to return that bin, even at the
    // bottom, where neighbours are only about 0.55 Hz apart.
    for (DWORD bin = 0; bin < FREQDIVISIONS; ++bin)
        EXPECT_EQ(GetNearestFreqBinToFreq(GetBinFreq(bin)), bin);
}

TEST(FrequencyGrid, DefaultPolarFrequenciesSnapToTheirBins) {
    // 40, 80, ..., 5120 Hz as the polar calculation evaluates them.
    const double snapped[] = {40.45, 79.62, 161.03, 316.98, 641.08, 1296.57, 2552.19, 5161.72};
    // Each nominal octave goes to its nearest bin and back, so the evaluated frequency may lie on
    // either side: 40 Hz moves up to bin 26 at 40.45, 80 Hz moves down to bin 51 at 79.62.
    for (int i = 0; i < 8; ++i) {
        const float hz = static_cast<float>(40 << i);
        EXPECT_DOUBLE_EQ(Round2(GetBinFreq(GetNearestFreqBinToFreq(hz))), snapped[i]) << hz;
    }
}

// ---- Geometry ----------------------------------------------------------------------------------------

TEST(Geometry, AngleAndDistance) {
    // The angle is measured from the driver's axis: the oblique row is 0.3 and 0.4 m aside, so 0.5
    // m lateral over 1 m depth gives atan(0.5) = 26.565 degrees and a distance of sqrt(1.25).
    // Where the lateral offset or the depth vanishes, the expected values use 0.00001 m in its
    // place: on the axis at 2 m the angle is atan(0.00001 / 2), and at the centre both are
    // replaced, giving 45 degrees.
    struct { const char* what; POSITION driver; POSITION mic; double theta; double r; } cases[] = {
        {"oblique", Pos(0.1f, 0.2f, 0), Pos(0.4f, 0.6f, 1.0f), 26.565051, 1.1180340},
        {"on the axis", Pos(0.2f, 0.3f, 0), Pos(0.2f, 0.3f, 2.0f), 2.8647890e-4, 2.0},
        // Within 0.1 mm of the axis counts as on it.
        {"a hair off the axis", Pos(0, 0, 0), Pos(0.00005f, 0, 1.0f), 5.7295780e-4, 1.0},
        {"in the driver's plane", Pos(0, 0, 0), Pos(0.5f, 0, 0), 89.998854, 0.5},
        {"at the centre", Pos(0.1f, 0.1f, 0), Pos(0.1f, 0.1f, 0), 45.0, 1.4142136e-5},
        {"behind", Pos(0.1f, 0.2f, 0), Pos(0.4f, 0.6f, -1.0f), -26.565051, 1.1180340},
    };
    for (const auto& c : cases) {
        // The tolerance is relative, with a floor of 1e-8 degrees so that the tiny on-axis angles
        // do not demand more than float arithmetic can deliver.
        EXPECT_NEAR(GetAngleTheta(c.driver, c.mic), c.theta, 1e-5 * std::max(1e-3, std::fabs(c.theta)))
            << c.what;
        EXPECT_NEAR(GetDistancer(c.driver, c.mic), c.r, 1e-6 * c.r) << c.what;
    }
    const POSITION driver = Pos(0.1f, 0.2f, 0);
    EXPECT_GT(GetAngleTheta(driver, Pos(0.1f, 0.2f, 1.0f)), 0.0f);
    // Moving the microphone to the mirror point behind the driver only changes the sign of the
    // angle and leaves the distance alone. Both are compared exactly, so the sign of the depth
    // must not leak into the rest of the calculation.
    EXPECT_EQ(GetAngleTheta(driver, Pos(0.3f, 0.1f, -1.05f)),
              -GetAngleTheta(driver, Pos(0.3f, 0.1f, 1.05f)));
    EXPECT_EQ(GetDistancer(driver, Pos(0.3f, 0.1f, -1.05f)),
              GetDistancer(driver, Pos(0.3f, 0.1f, 1.05f)));
}

TEST(Geometry, MicrophoneFromPreset) {
    // With both angles increased by 0.00001 degree, the offsets are x = d sin h, y = d cos h sin v
    // and z = d cos h cos v; relX and relY are then added to x and y. For 30/30 at 2 m this gives
    // 1.0, 0.866 and 1.5. For 0/0 at 1000 m the extra angle of 1.745e-7 rad shows up as 0.00017 m.
    struct { float h, v, d, relX, relY; double x, y, z; } cases[] = {
        // 0.00001 degree off the axis even at 0/0: visible at a long distance.
        {0, 0, 1000, 0, 0, 1.7453292e-4, 1.7453292e-4, 1000.0},
        {0, 0, 1, 0.2f, 0.3f, 0.20000017, 0.30000017, 1.0},
        {30, 0, 2, 0.1f, 0.2f, 1.10000030, 0.20000030, 1.73205063},
        {30, 30, 2, 0, 0, 1.00000030, 0.86602558, 1.49999970},
        {-45, 0, 1, 0, 0, -0.70710666, 0.00000012, 0.70710690},
    };
    for (const auto& c : cases) {
        const POSITION p = CalcMicPosition(c.h, c.v, c.d, c.relX, c.relY);
        auto tol = [](double want) { return 2e-7 * std::max(1.0, std::fabs(want)); };
        EXPECT_NEAR(p.fX, c.x, tol(c.x)) << c.h << "/" << c.v;
        EXPECT_NEAR(p.fY, c.y, tol(c.y)) << c.h << "/" << c.v;
        EXPECT_NEAR(p.fZ, c.z, tol(c.z)) << c.h << "/" << c.v;
    }
}

TEST(Geometry, PointOnASweepCircle) {
    // The circle has radius 2 around (0.25, 0.5). Plane 1 swings x and leaves y alone, the others
    // swing y: at 30 degrees plane 1 gives x = 0.25 + 2 sin 30 = 1.25, and z is 2 cos 30 in either
    // case. The last row shows that a very small angle is kept rather than flattened to zero.
    struct { DWORD plane; float angle; double x, y, z; } cases[] = {
        {1, 30, 1.25, 0.5, 1.7320508},
        {2, 30, 0.25, 1.5, 1.7320508},
        {4, -60, 0.25, 0.5 - 1.7320508, 1.0},  // every plane but 1 is vertical
        {1, -90, -1.75, 0.5, 0.0},
        {1, 0.0001f, 0.25 + 3.4906585e-6, 0.5, 2.0},
    };
    for (const auto& c : cases) {
        const POSITION p = CalcSweepPosition(0.25f, 0.5f, 2.0f, c.plane, c.angle);
        EXPECT_NEAR(p.fX, c.x, 3e-7) << c.plane << " " << c.angle;
        EXPECT_NEAR(p.fY, c.y, 3e-7) << c.plane << " " << c.angle;
        EXPECT_NEAR(p.fZ, c.z, 3e-7) << c.plane << " " << c.angle;
    }
}

// ---- Filter sections -----------------------------------------------------------------------------------

TEST(FilterSection, ValuesAtCutoff) {
    // The section is evaluated at s = j times frequency over cutoff, so plain j is the cutoff
    // itself. There the s squared and constant terms of a quadratic factor cancel and only the
    // damping term is left: a Dial-A-Q low-pass of order 2 becomes 1 / (j/Q), which has magnitude
    // Q and phase -90 degrees.
    const COMPLEX j(0.0, 1.0);
    struct { const char* what; DWORD type; UINT order; float q; double mag; double deg; } cases[] = {
        {"Butterworth low-pass 1", 0x21, 1, 0.7f, 0.70710678, -45.0},
        {"Butterworth low-pass 2 (1/0.707)", 0x21, 2, 0.7f, 0.707, -90.0},
        {"Butterworth low-pass 3", 0x21, 3, 0.7f, 0.70710678, -135.0},
        {"Butterworth high-pass 1", 0x11, 1, 0.7f, 0.70710678, 45.0},
        {"Butterworth high-pass 2", 0x11, 2, 0.7f, 0.707, 90.0},
        {"Dial-A-Q low-pass 2, Q 2", 0x22, 2, 2.0f, 2.0, -90.0},
        {"Dial-A-Q high-pass 2, Q 0.5", 0x12, 2, 0.5f, 0.5, 90.0},
        {"Dial-A-Q low-pass 3, Q 2", 0x22, 3, 2.0f, 1.41421356, -135.0},
        {"unknown kind computes as Butterworth", 0x23, 2, 9.0f, 0.707, -90.0},
        {"no kind bits computes as Butterworth", 0x10, 1, 9.0f, 0.70710678, 45.0},
        {"only 0x10 in the upper bits is a high-pass", 0x31, 1, 0.7f, 0.70710678, -45.0},
        {"flat low-pass", 0x24, 2, 0.7f, 1.0, 0.0},
        {"flat high-pass is not multiplied by s^n", 0x14, 3, 0.7f, 1.0, 0.0},
        {"flat of order 0", 0x24, 0, 0.7f, 1.0, 0.0},
        {"flat of order 9", 0x14, 9, 0.7f, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        const COMPLEX h = CalcH(c.type, c.order, j, c.q);
        EXPECT_NEAR(std::abs(h), c.mag, 1e-8) << c.what;
        EXPECT_NEAR(Deg(h), c.deg, 1e-6) << c.what;
    }
    // 1.848 x 0.765 at the cutoff, with the phase turned half round.
    const COMPLEX h4 = CalcH(0x21, 4, j, 0.7f);
    EXPECT_NEAR(std::abs(h4), 1.0 / (1.848 * 0.765), 1e-12);
    // The phase sits at half a turn, where +180 and -180 are the same angle, so only the sign of
    // the real part is checked.
    EXPECT_LT(h4.real(), 0.0);
    EXPECT_NEAR(Db(CalcH(0x21, 2, j, 0.7f)), -3.012, 0.0005);
    EXPECT_NEAR(Db(CalcH(0x22, 2, j, 2.0f)), 6.02, 0.001);
}

TEST(FilterSection, OrderOutsideOneToFourPassesNothing) {
    const COMPLEX s(0.0, 0.8);
    // Flat sections are left out because they return 1 whatever the order. For these kinds the
    // result must be exactly zero, with no exception or out-of-range coefficient lookup as a side
    // effect.
    for (DWORD type : {0x21u, 0x11u, 0x22u, 0x12u})
        for (UINT order : {0, 5, 65535}) {
            const COMPLEX h = CalcH(type, order, s, 0.7f);
            EXPECT_EQ(h.real(), 0.0) << std::hex << type << " order " << std::dec << order;
            EXPECT_EQ(h.imag(), 0.0) << std::hex << type << " order " << std::dec << order;
        }
}

TEST(FilterSection, HighPassMirrorsLowPassAboutTheCutoff) {
    // Every prototype here has a palindromic denominator, so HP(s) = LP(1/s).
    for (DWORD kind : {1u, 2u})
        for (UINT order = 1; order <= 4; ++order)
            for (double w : {0.05, 0.5, 1.7, 20.0}) {
                // The reciprocal of 0.5j is -2j, so the low-pass is evaluated at a negative
                // frequency and the comparison covers phase as well as magnitude. The tolerance
                // scales with the value since a fourth-order high-pass at w = 0.05 is only about
                // 6e-6.
                const COMPLEX s(0.0, w);
                const COMPLEX high = CalcH(0x10 | kind, order, s, 1.3f);
                const COMPLEX mirrored = CalcH(0x20 | kind, order, 1.0 / s, 1.3f);
                EXPECT_NEAR(std::abs(high - mirrored), 0.0, 1e-12 * std::abs(mirrored))
                    << "kind " << kind << " order " << order << " w " << w;
            }
}

TEST(FilterSection, DialAQFourthOrderIsTheSecondOrderSquared) {
    // Squaring applies to the gain at the cutoff too: with Q 2 the second order peaks there at 2
    // and the fourth order at 4, about 12 dB.
    for (float q : {0.5f, 0.7f, 2.0f})
        for (double w : {0.1, 1.0, 3.0})
            for (DWORD section : {0x20u, 0x10u}) {
                const COMPLEX s(0.0, w);
                const COMPLEX second = CalcH(section | 2, 2, s, q);
                const COMPLEX fourth = CalcH(section | 2, 4, s, q);
                EXPECT_NEAR(std::abs(fourth - second * second), 0.0, 1e-12 * std::abs(fourth))
                    << "Q " << q << " w " << w << " section " << std::hex << section;
            }
}

// ---- Filter responses over the grid ---------------------------------------------------------------------

TEST_F(ResponseBlocks, FilterGridIsTheAccumulatedWholeHertzGrid) {
    // A first-order low-pass at 1 Hz is 1 / (1 + j f): the grid frequency reads back exactly.
    const std::vector<COMPLEX> h = Response(Section(0x22, 1, 1), kFlat);
    // These differ from the truncated GetBinFreq values: the filter calculation steps its
    // frequency along, falls slightly short and then truncates, so bins 0, 85 and 170 read 19, 199
    // and 1999 instead of 20, 200 and 2000. Code that compares filter responses with other
    // quantities bin by bin has to allow for this 1 Hz difference.
    struct { int bin; double hz; } cases[] = {
        {0, 19},  {1, 20},  {2, 21},  {3, 21},  {4, 22},      {5, 22},
        {6, 23},  {7, 24},  {85, 199}, {170, 1999}, {254, 19465}, {255, 20000},
    };
    for (const auto& c : cases)
        EXPECT_NEAR((1.0 / h[c.bin]).imag(), c.hz, 1e-6) << "bin " << c.bin;
}

TEST_F(ResponseBlocks, CutoffOnAGridFrequency) {
    // 1999 Hz is where bin 170 is evaluated, so a second-order Butterworth meets s = j there.
    const std::vector<COMPLEX> low = Response(Section(0x21, 1999, 2), kFlat);
    EXPECT_NEAR(std::abs(low[170]), 0.707, 1e-12);
    EXPECT_NEAR(Deg(low[170]), -90.0, 1e-9);
    // Bin 85 is evaluated at 199 Hz for the same reason, so a cutoff of 200 would miss the exact
    // 45 degrees.
    const std::vector<COMPLEX> high = Response(kFlat, Section(0x11, 199, 1));
    EXPECT_NEAR(std::abs(high[85]), 0.70710678, 1e-8);
    EXPECT_NEAR(Deg(high[85]), 45.0, 1e-9);
}

TEST_F(ResponseBlocks, DefaultDriverSectionsAreNearlyFlat) {
    const std::vector<COMPLEX> h = Response(kDefaultLow, kDefaultHigh);
    for (int i = 0; i < FREQDIVISIONS; ++i) EXPECT_NEAR(Db(h[i]), 0.0, 0.2) << "bin " << i;
    // The 50 kHz low-pass already costs a tenth of a dB at 20 kHz.
    EXPECT_NEAR(Db(h[255]), -0.110, 0.0005);
}

TEST_F(ResponseBlocks, FlatAndEmptySectionsOverTheGrid) {
    // The sections are multiplied, so one that passes nothing silences the pair even beside a flat
    // partner. The flat pair has orders 0 and 7 to show that the order is ignored over the grid as
    // well.
    struct { const char* what; FILTER low; FILTER high; double re; } cases[] = {
        {"flat pair", Section(0x24, 500, 0), Section(0x14, 5000, 7), 1.0},
        {"Butterworth low-pass of order 0", Section(0x21, 500, 0), kFlat, 0.0},
        {"Dial-A-Q high-pass of order 5", kFlat, Section(0x12, 500, 5, 2.0f), 0.0},
    };
    for (const auto& c : cases) {
        const std::vector<COMPLEX> h = Response(c.low, c.high);
        for (int i = 0; i < FREQDIVISIONS; ++i) {
            ASSERT_EQ(h[i].real(), c.re) << c.what << ", bin " << i;
            ASSERT_EQ(h[i].imag(), 0.0) << c.what << ", bin " << i;
        }
    }
}

TEST_F(ResponseBlocks, InvertPhaseFlipsThePairOnlyWhenTheLowPassFlagIsExactlyOne) {
    const FILTER low = Section(0x22, 800, 3, 1.2f);
    const FILTER high = Section(0x11, 300, 2);
    const std::vector<COMPLEX> plain = Response(low, high);
    // The values 3 and 0x10001 have the lowest bit set and still do not invert, so replacing the
    // equality by a bit test would change results. The high-pass flag has no say at all.
    struct { DWORD lowFlags; DWORD highFlags; bool inverted; } cases[] = {
        {1, 0, true}, {0, 1, false}, {3, 0, false}, {0x10001, 0, false},
    };
    for (const auto& c : cases) {
        FILTER l = low, h = high;
        l.dwFlags = c.lowFlags;
        h.dwFlags = c.highFlags;
        const std::vector<COMPLEX> got = Response(l, h);
        for (int i = 0; i < FREQDIVISIONS; ++i) {
            // Exact equality is justified because changing the sign of a floating-point number
            // never rounds.
            const COMPLEX want = c.inverted ? -plain[i] : plain[i];
            ASSERT_EQ(got[i], want) << "flags " << c.lowFlags << "/" << c.highFlags << ", bin " << i;
        }
    }
}

TEST_F(ResponseBlocks, ConvolveMultipliesBinByBin) {
    HGLOBAL v1 = NewResponse(), v2 = NewResponse(), dest = NewResponse();
    auto* a = static_cast<COMPLEX*>(GlobalLock(v1));
    auto* b = static_cast<COMPLEX*>(GlobalLock(v2));
    for (int i = 0; i < FREQDIVISIONS; ++i) {
        // The product (i + j)(2 - ij) is 3i + (2 - i^2)j; for bin 3 that is 9 - 7j. Both parts
        // vary with the bin, so a shifted index, a conjugate or a part-by-part product would not
        // match.
        a[i] = COMPLEX(i, 1.0);
        b[i] = COMPLEX(2.0, -i);
    }
    GlobalUnlock(v2);
    GlobalUnlock(v1);
    ASSERT_EQ(Convolve(v1, v2, dest), 0);
    const std::vector<COMPLEX> d = Read(dest);
    for (int i = 0; i < FREQDIVISIONS; ++i) ASSERT_EQ(d[i], COMPLEX(3.0 * i, 2.0 - double(i) * i));
}

TEST_F(ResponseBlocks, LockFailuresLeaveTheDestinationAsItWas) {
    // New blocks are zeroed, so a nonzero marker is needed to tell an untouched destination from
    // one that was cleared or partly written.
    const COMPLEX sentinel(7.0, -7.0);
    HGLOBAL dest = NewResponse();
    Fill(dest, sentinel);
    // A failed lock is reported as 100 by the filter calculation and as 101 by Convolve, which
    // lets a caller tell the two apart. A null handle ends in the same code as a failed lock.
    FailNthGlobalLock(1);
    EXPECT_EQ(CalcRespOfFilters(kDefaultLow, kDefaultHigh, dest), 100);
    EXPECT_EQ(CalcRespOfFilters(kDefaultLow, kDefaultHigh, 0), 100);

    HGLOBAL v1 = NewResponse(), v2 = NewResponse();
    // The first, second or third lock (hV1, hV2, hDest) fails; the others are given back.
    for (int n = 1; n <= 3; ++n) {
        FailNthGlobalLock(n);
        EXPECT_EQ(Convolve(v1, v2, dest), 101) << "lock " << n;
        EXPECT_EQ(KernelLockedBlockCount(), 0) << "lock " << n;
    }
    // Read locks the block itself, so the fault must be disarmed first or it could hit the check
    // instead of the code under test.
    FailNthGlobalLock(0);
    for (const COMPLEX& v : Read(dest)) ASSERT_EQ(v, sentinel);
}

// ---- Piston radiation --------------------------------------------------------------------------------

TEST(Bessj1, AgreesWithTheBesselFunction) {
    // J1 is odd, so the negative arguments must give the negated values. The row at 5.544 is the
    // argument that the side lobe test below depends on.
    struct { double x; double j1; } cases[] = {
        {0.0, 0.0},
        {1e-5, 5e-6},
        {0.5, 0.242268457674874},
        {1.0, 0.440050585744934},
        {2.0, 0.576724807756873},
        {5.0, -0.327579137591465},
        {5.544, -0.33869951820342},
        {8.0, 0.234636346853915},  // first point of the asymptotic branch
        {10.0, 0.0434727461688614},
        {20.0, 0.06683312417585},
        {-3.0, -0.339058958525936},
        {-10.0, -0.0434727461688614},
    };
    for (const auto& c : cases) EXPECT_NEAR(Bessj1(c.x), c.j1, 1e-7) << "x = " << c.x;
    // The two approximations meet at 8; a jump there would show as a step in the directivity
    // pattern.
    EXPECT_NEAR(Bessj1(7.9999999), Bessj1(8.0), 1e-7);
}

TEST(Piston, SensitivityIsTheOnAxisLevelAtOneMetre) {
    for (float efficiency : {80.0f, 92.5f, 0.0f, -6.0f})
        for (DWORD freq : {20u, 1000u, 20000u}) {
            // The arguments are frequency, distance, angle, piston radius, sensitivity in dB and
            // the distance whose phase is taken off. At 1 m on the axis only the sensitivity
            // remains, so 80 dB gives a magnitude of 10^(80/20) = 10000 at any frequency.
            const COMPLEX p = CalcSoundPressure(freq, 1.0f, 0.0f, 0.1f, efficiency, 0.0f);
            EXPECT_NEAR(Db(p), efficiency, 1e-5) << efficiency << " dB at " << freq << " Hz";
        }
    // On the axis the tiny stand-in for x leaves the piston factor at 1.
    EXPECT_NEAR(std::abs(CalcSoundPressure(20000, 1.0f, 0.0f, 0.2f, 80.0f, 0.0f)) / 10000.0, 1.0, 1e-9);
}

TEST(Piston, DistanceLawAndPhase) {
    const DWORD freq = 100;
    // Phase per metre at a sound speed of 340 m/s, here about 1.848 rad. At 2 m the total of 3.696
    // exceeds pi and would wrap, so the second check takes the ratio of the two pressures, which
    // leaves a single metre of phase.
    const double k = 2.0 * PI * freq / 340.0;
    const COMPLEX near = CalcSoundPressure(freq, 1.0f, 10.0f, 0.1f, 80.0f, 0.0f);
    const COMPLEX far = CalcSoundPressure(freq, 2.0f, 10.0f, 0.1f, 80.0f, 0.0f);
    EXPECT_NEAR(Db(near) - Db(far), 6.0206, 1e-4);
    // A farther point lags, as a delay does: exp(-j k r).
    EXPECT_NEAR(std::arg(near), -k * 1.0, 1e-6);
    EXPECT_NEAR(std::arg(far / near), -k * 1.0, 1e-6);
    // The correction comes off the phase, never off the level.
    const COMPLEX referenced = CalcSoundPressure(freq, 2.0f, 10.0f, 0.1f, 80.0f, 2.0f);
    EXPECT_EQ(referenced.imag(), 0.0);
    EXPECT_NEAR(referenced.real(), std::abs(far), 1e-9 * std::abs(far));
}

TEST(Piston, ZeroDistanceGivesALargeFinitePressure) {
    for (float r : {0.0f, -0.0f, 0.000001f}) {
        const COMPLEX p = CalcSoundPressure(1000, r, 0.0f, 0.1f, 80.0f, 0.0f);
        ASSERT_TRUE(std::isfinite(p.real()) && std::isfinite(p.imag())) << r;
        // Distances below 0.00001 m are raised to that value, so 80 dB gives 10000 / 0.00001 = 1e9
        // for zero, negative zero and 0.000001 alike. The tolerance is one part in a million of
        // that.
        EXPECT_NEAR(std::abs(p), 1e4 / 0.00001, 1e-6 * 1e9) << r;
    }
}

TEST(Piston, SideLobeKeepsThePhaseOfTheMainLobe) {
    // a = 0.1 m at 3000 Hz, 90 degrees off: x = 5.544, where J1 is negative.
    const COMPLEX onAxis = CalcSoundPressure(3000, 1.0f, 0.0f, 0.1f, 80.0f, 0.0f);
    const COMPLEX sideways = CalcSoundPressure(3000, 1.0f, 90.0f, 0.1f, 80.0f, 0.0f);
    EXPECT_NEAR(std::abs(sideways) / std::abs(onAxis), 2.0 * 0.33869951820342 / 5.543987, 1e-6);
    EXPECT_NEAR(std::abs(sideways) / std::abs(onAxis), 0.1222, 0.00005);
    // With x = 2 pi * 3000 / 340 * 0.1 = 5.544 the factor 2 J1(x) / x is -0.1222. The pressure
    // uses its magnitude, so the ratio has phase 0; keeping the sign would give half a turn.
    EXPECT_NEAR(std::arg(sideways / onAxis), 0.0, 1e-12);
}

// ---- The primitives together -------------------------------------------------------------------------

TEST_F(ResponseBlocks, DefaultDriverAtTheDefaultMicrophone) {
    // A new driver at the origin, heard by preset defaults (0/0 degrees, 1 m, reference 0/0),
    // chained as the frequency response calculation chains the primitives.
    HGLOBAL xover = NewResponse(), driver = NewResponse(), total = NewResponse();
    ASSERT_EQ(CalcRespOfFilters(kDefaultLow, kDefaultHigh, xover), 0);
    ASSERT_EQ(CalcRespOfFilters(kDefaultLow, kDefaultHigh, driver), 0);
    ASSERT_EQ(Convolve(driver, xover, total), 0);
    const std::vector<COMPLEX> t = Read(total);

    const POSITION drv = Pos(0, 0, 0);
    const POSITION mic = CalcMicPosition(0, 0, 1.0f, 0, 0);
    const float theta = GetAngleTheta(drv, mic);
    const float r = GetDistancer(drv, mic);
    // The preset's tiny angular offset moves the microphone about 2e-7 m sideways, which is lost
    // in the float distance. The comparison can therefore be exact, and the phase reference of 1 m
    // below cancels fully.
    EXPECT_EQ(r, 1.0f);
    for (int bin = 0; bin < FREQDIVISIONS; ++bin) {
        const DWORD freq = static_cast<DWORD>(GetBinFreq(bin));
        const COMPLEX amp = CalcSoundPressure(freq, r, theta, 0.1f, 80.0f, 0.0f) * t[bin];
        // The sections are applied twice, once as crossover and once as driver, so their loss
        // doubles. Bin 254 loses about 0.198 dB and just fits the 0.2 dB limit; bin 255 does not
        // and is checked separately.
        if (bin < 255) {
            EXPECT_NEAR(Db(amp), 80.0, 0.2) << "bin " << bin;
        }
        // The phase response takes the 1 m reference off exactly, leaving the filters' phase.
        const COMPLEX phase = CalcSoundPressure(freq, r, theta, 0.1f, 80.0f, 1.0f) * t[bin];
        EXPECT_NEAR(Deg(phase), Deg(t[bin]), 1e-9) << "bin " << bin;
    }
    const COMPLEX top = CalcSoundPressure(20000, r, theta, 0.1f, 80.0f, 0.0f) * t[255];
    // Two passes of 0.110 dB each bring the 80 dB sensitivity down to 79.78.
    EXPECT_NEAR(Db(top), 79.78, 0.002);
}

}  // namespace
