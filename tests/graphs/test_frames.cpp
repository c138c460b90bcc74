// Graph frames and grids from their recorded GDI calls: the dB scale rule, the frequency lines,
// the amplitude, phase, directivity and polar frames in colour and in black and white, the
// clearing of the plotting area, and the single-curve routines of the driver preview.
#include <cmath>
#include <complex>

#include "graphs/graphs.h"
#include "graphs_fixture.h"
#include "model/model.h"

namespace {

using namespace graphtest;

// The frames are told apart by pen alone: with colour mode 1 the tests expect grid lines grey and
// dotted, frequency lines blue and dotted, edges, rings and radials red, the polar axes yellow and
// a preview curve green. LinesIn relies on exact matches with these values.
constexpr COLORREF kGrey = RGB(194, 194, 194);
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kFreqBlue = RGB(120, 190, 255);
constexpr COLORREF kYellow = RGB(220, 220, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Gives a test a DC of the main window with a fixed mapping and a running recording, so that
// expected coordinates can be written in logical units.
class Frames : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        dc = GetDC(hMain);
        // The mode has to come first, because the extents can be set only in MM_ANISOTROPIC or
        // MM_ISOTROPIC. The negative y extent makes y grow upwards: logical (0, 0) is device (32,
        // 324) and logical (8192, 1000) is device (552, 24).
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExt(dc, 8192, -1000);
        SetViewportExt(dc, 520, 300);
        SetViewportOrg(dc, 32, 324);
        StartGdiRecording(dc);
    }
    void TearDown() override {
        // Undoes SetUp in reverse, before the base class compares the GDI object count with the
        // one it took when no DC was held yet.
        StopGdiRecording(dc);
        ReleaseDC(hMain, dc);
        GraphTest::TearDown();
    }
    const std::vector<GDICALL>& Calls() { return GdiRecording(dc); }
    std::vector<SEGMENT> Lines() { return Segments(Calls()); }
    // Keeps the drawing order, which the tests compare as well.
    std::vector<SEGMENT> LinesIn(COLORREF Colour, int Style) {
        std::vector<SEGMENT> Out;
        for (const SEGMENT& s : Lines())
            if (s.penColor == Colour && s.penStyle == Style) Out.push_back(s);
        return Out;
    }
    // The labels as text -> (x, y, alignment).
    std::map<std::string, std::vector<int>> Labels() {
        // A text drawn twice keeps only its last place, so repeated labels have to be read from
        // Texts instead. Looking up a missing text with [] gives an empty vector, which fails the
        // comparison.
        std::map<std::string, std::vector<int>> Out;
        for (const GDICALL& t : Texts(Calls()))
            Out[t.text] = {t.logical[0], t.logical[1], static_cast<int>(t.textAlign)};
        return Out;
    }
    // After a routine the previous pen is selected again: the next line uses the stock pen.
    void ExpectStockPenBack() {
        // This draws a line of its own into the recording and moves the current position, so call
        // it after the checks that count or list lines.
        MoveTo(dc, 0, 0);
        LineTo(dc, 1, 1);
        const SEGMENT Last = Lines().back();
        EXPECT_EQ(Last.penColor, RGB(0, 0, 0));
        EXPECT_EQ(Last.penStyle, PS_SOLID);
        EXPECT_EQ(GdiLiveObjectCount(), ObjectsAtStart);
    }
    HDC dc = 0;
};

// The examples follow two rules. With a span under 25 dB, the maximum goes to the next multiple of
// 5 strictly above it and the minimum is 25 lower: 3.2 and -10 give 5 and -20. From 25 dB on, the
// maximum is rounded up to a multiple of 10, staying put if it is one, and the minimum is 50
// lower: 13 and -40 give 20 and -30.
TEST(DbScaleRule, WorkedExamples) {
    struct Case {
        float maxIn, minIn, maxOut, minOut;
    } cases[] = {
        {3.2f, -10.0f, 5.0f, -20.0f},  {7.5f, 0.0f, 10.0f, -15.0f},
        {10.0f, 0.0f, 15.0f, -10.0f},  {13.0f, -40.0f, 20.0f, -30.0f},
        {20.0f, -40.0f, 20.0f, -30.0f}, {10.0f, -45.0f, 10.0f, -40.0f},
        // 25 dB exactly takes the wide rule; a value on a multiple of 5 moves to the next one.
        {25.0f, 0.0f, 30.0f, -20.0f},  {5.0f, 1.0f, 10.0f, -15.0f},
        {-3.0f, -12.0f, 0.0f, -25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxIn << " / " << c.minIn);
        // The routine reads and writes through its pointers, so it gets copies and the table entry
        // stays unchanged.
        float Max = c.maxIn, Min = c.minIn;
        EXPECT_EQ(ApplydBScaleRule(&Max, &Min), 0);
        EXPECT_EQ(Max, c.maxOut);
        EXPECT_EQ(Min, c.minOut);
    }
}

// A label as drawn: its text, where it stands and how it is aligned there.
struct LABEL {
    std::string text;
    int x, y;
    UINT align;
    // Compares all four fields, so a wrong alignment fails, unlike SEGMENT, whose comparison
    // ignores the pen.
    bool operator==(const LABEL&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of LABEL;
// without it a failure would not show the fields in readable form.
void PrintTo(const LABEL& l, std::ostream* os) {
    *os << "\"" << l.text << "\" at (" << l.x << "," << l.y << ") align " << l.align;
}

// As numbers these are 6, 24 and 26, the values some later tests compare with directly.
constexpr UINT kCentreTop = TA_CENTER | TA_TOP;
constexpr UINT kLeftBase = TA_LEFT | TA_BASELINE;
constexpr UINT kRightBase = TA_RIGHT | TA_BASELINE;

// Horizontal lines from x1 to x2 at each height.
std::vector<SEGMENT> Across(int x1, int x2, const std::vector<int>& Heights) {
    // Seg leaves the pen fields empty. That does no harm here, since the lines compared with these
    // have already been picked by colour and style.
    std::vector<SEGMENT> Out;
    for (int y : Heights) Out.push_back(Seg(x1, y, x2, y));
    return Out;
}

// Labels of one alignment at one x, at each (text, height).
std::vector<LABEL> Column(int x, UINT Align, const std::vector<std::pair<std::string, int>>& At) {
    std::vector<LABEL> Out;
    for (const auto& [Text, y] : At) Out.push_back({Text, x, y, Align});
    return Out;
}

template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
    // The first list is taken by value, so the caller's copy is not changed. The order of the
    // arguments is the expected drawing order.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The frequency lines every frequency frame draws: 20, 40 ... 10000 Hz, labelled at the
// decades and at 20 kHz, where no line is drawn.
const std::vector<int> kFreqLineX = {0,    822,  1302, 1644, 1908, 2730, 3552, 4033,
                                     4374, 4639, 5461, 6283, 6764, 7105, 7369};
// The positions fit x = 8192 * log10(f / 20) / 3, cut to a whole number: 100 Hz gives 1908.6, so
// 1908, and 20 kHz gives log10(1000) = 3, so 8192, the right edge.
const std::vector<LABEL> kFreqLabels = {{"20", 0, 0, kCentreTop},
                                        {"100", 1908, 0, kCentreTop},
                                        {"1k", 4639, 0, kCentreTop},
                                        {"10k", 7369, 0, kCentreTop},
                                        {"20k", 8192, 0, kCentreTop}};

TEST_F(Frames, EachFrequencyFrameDrawsItsGridLabelsAndEdgesOverTheFrequencyLines) {
    // The same four sides, in the order each frame draws them.
    const std::vector<SEGMENT> AmpSides = {Seg(0, 0, 8192, 0), Seg(8192, 0, 8192, 1000),
                                           Seg(0, 0, 0, 1000), Seg(0, 1000, 8192, 1000)};
    const std::vector<SEGMENT> DirSides = {Seg(0, 0, 8192, 0), Seg(0, 0, 0, 1000),
                                           Seg(8192, 0, 8192, 1000), Seg(0, 1000, 8192, 1000)};
    // Directivity heights fit 1000 * log10(Q) / log10(largest Q), cut to a whole number, with DI =
    // 10 * log10(Q). For a largest Q of 5, Q 2 stands at 0.301 / 0.699, so 430, and DI 5 dB at 0.5
    // / 0.699, so 715. DI 10 dB would lie above the top and is left out.
    const struct {
        const char* name;
        std::function<ERR()> draw;
        std::vector<SEGMENT> grid;   // grey dotted, in drawing order
        std::vector<LABEL> labels;   // the frame's own, drawn before the frequency labels
        std::vector<SEGMENT> edges;  // red solid, in drawing order
    } cases[] = {
        {"frequency lines alone", [&] { return DrawLogFreqLines(dc, 1); }, {}, {}, {}},
        // fMin -20 and fMax 5: six levels 5 dB apart, the top one with its unit.
        {"amplitude",
         [&] { return CreateAmpRespGraph(dc, -20.0f, 5.0f, 1); },
         Across(0, 8192, {0, 200, 400, 600, 800, 1000}),
         Column(8256, kLeftBase,
                {{"-20.0", 0}, {"-15.0", 200}, {"-10.0", 400}, {"-5.0", 600}, {"0.0", 800}, {"5.0 dB", 1000}}),
         AmpSides},
        // -180 at the bottom to 180 at the top; a red zero line and right edge only.
        {"phase",
         [&] { return CreatePhaseRespGraph(dc, 1); },
         Across(0, 8192, {0, 125, 250, 375, 500, 625, 750, 875, 1000}),
         Column(8352, kLeftBase, {{"-180 Deg.", 0}, {"-90", 250}, {"0", 500}, {"90", 750}, {"180", 1000}}),
         {Seg(0, 500, 8192, 500), Seg(8192, 0, 8192, 1000)}},
        // Largest Q 5: DI 0 and 5 dB on the left half, Q 1, 2 and 5 on the right, 5 at the top.
        {"directivity to Q 5",
         [&] { return CreateDirGraph(dc, 123.0f, 5.0f, 1); },
         Join(Across(0, 4096, {0, 715}), Across(4096, 8192, {0, 430, 1000})),
         Join(Join(Column(0, kRightBase, {{"0", 0}, {"5", 715}}), {{"DI dB", 0, 1005, kLeftBase}}),
              Join(Column(8192, kLeftBase, {{"1", 0}, {"2", 430}, {"5", 1000}}),
                   {{"Q", 8192, 1005, kRightBase}})),
         DirSides},
        // Largest Q 2000: DI 0 to 30 dB; Q 1, 2, 5 ... 1000, 2000, and no 5000.
        {"directivity to Q 2000",
         [&] { return CreateDirGraph(dc, 123.0f, 2000.0f, 1); },
         Join(Across(0, 4096, {0, 151, 302, 454, 605, 757, 908}),
              Across(4096, 8192, {0, 91, 211, 302, 394, 514, 605, 697, 817, 908, 1000})),
         Join(Join(Column(0, kRightBase,
                          {{"0", 0}, {"5", 151}, {"10", 302}, {"15", 454}, {"20", 605}, {"25", 757}, {"30", 908}}),
                   {{"DI dB", 0, 1005, kLeftBase}}),
              Join(Column(8192, kLeftBase,
                          {{"1", 0}, {"2", 91}, {"5", 211}, {"10", 302}, {"20", 394}, {"50", 514},
                           {"100", 605}, {"200", 697}, {"500", 817}, {"1000", 908}, {"2000", 1000}}),
                   {{"Q", 8192, 1005, kRightBase}})),
         DirSides},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Begins the recording afresh, so that the counts below cover this case alone.
        StartGdiRecording(dc);
        EXPECT_EQ(c.draw(), 0);
        EXPECT_EQ(LinesIn(kGrey, PS_DOT), c.grid);
        EXPECT_EQ(LinesIn(kRed, PS_SOLID), c.edges);
        std::vector<int> FreqX;
        for (const SEGMENT& s : LinesIn(kFreqBlue, PS_DOT)) {
            EXPECT_EQ(s, Seg(s.x1, 0, s.x1, 1000)) << "a frequency line is upright and full height";
            FreqX.push_back(s.x1);
        }
        EXPECT_EQ(FreqX, kFreqLineX);
        // Catches a line in any other colour or style, which the filters above would pass over.
        // The amplitude frame, for example, has 6 + 4 + 15 = 25 lines.
        EXPECT_EQ(Lines().size(), c.grid.size() + c.edges.size() + kFreqLineX.size()) << "no other line";
        std::vector<LABEL> Drawn;
        for (const GDICALL& t : Texts(Calls())) Drawn.push_back({t.text, t.logical[0], t.logical[1], t.textAlign});
        // Compares texts, places, alignments and order at once, so an extra or repeated label
        // fails too.
        EXPECT_EQ(Drawn, Join(c.labels, kFreqLabels));
        // The frequency lines come last and leave their alignment in force.
        EXPECT_EQ(GetTextAlign(dc), kCentreTop);
        ExpectStockPenBack();
    }
}

TEST_F(Frames, DirectivityScaleEndsForAnInfiniteQ) {
    // Only a damaged graph holds one; the scale loops must still finish.
    EXPECT_EQ(CreateDirGraph(dc, 0.0f, INFINITY, 1), 0);
    // The limit is only a generous cap on the number of labels, not an expected count.
    EXPECT_LT(Texts(Calls()).size(), 200u);
    ExpectStockPenBack();
}

TEST_F(Frames, PolarGridRingsRadialsAndLabels) {
    // The polar grid uses x from -500 to 500 and y from 0 to 1000. A ring is therefore twice as
    // high as wide in logical units and looks round only in a viewport twice as wide as high.
    SetWindowExt(dc, 1000, -1000);
    EXPECT_EQ(CreatePolarGrid(dc, -20.0f, 5.0f, 1), 0);
    std::vector<std::vector<int>> Arcs;
    for (const GDICALL& c : Calls())
        if (c.op == "Arc") {
            EXPECT_EQ(c.penColor, kRed);
            Arcs.push_back(c.logical);
        }
    ASSERT_EQ(Arcs.size(), 5u);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(Arcs[k - 1],
                  (std::vector<int>{-100 * k, 200 * k, 100 * k, -200 * k, 100 * k, 0, -100 * k, 0}));

    // Ring k stands for -20 + 5k dB, so the first is -15 and the outermost 5.
    const char* Rings[] = {"-15.0", "-10.0", "-5.0", "0.0", "5.0"};
    for (int k = 1; k <= 5; ++k) {
        std::vector<std::vector<int>> At;
        for (const GDICALL& t : Texts(Calls()))
            if (t.text == Rings[k - 1]) At.push_back({t.logical[0], t.logical[1], int(t.textAlign)});
        // Each ring is labelled at both ends on the base line, right end first, centred below it
        // (6 is TA_CENTER with TA_TOP).
        EXPECT_EQ(At, (std::vector<std::vector<int>>{{100 * k, 0, 6}, {-100 * k, 0, 6}})) << k;
    }
    EXPECT_EQ(FindText(Calls(), "-20.0"), nullptr) << "the centre is not labelled";

    auto L = Labels();
    // Angle labels sit just outside the outer ring, on half axes of 502 and 1002: at 45 degrees
    // 502 * 0.7071 gives 354 and 1002 * 0.7071 gives 708. Positive angles are on the left and
    // right-aligned, negative ones on the right and left-aligned, so the text runs away from the
    // grid.
    EXPECT_EQ(L["90"], (std::vector<int>{-502, 0, 26}));
    EXPECT_EQ(L["-90"], (std::vector<int>{502, 0, 24}));
    EXPECT_EQ(L["45"], (std::vector<int>{-354, 708, 26}));
    EXPECT_EQ(L["-45"], (std::vector<int>{354, 708, 24}));
    EXPECT_EQ(L["0"], (std::vector<int>{0, 1002, 30}));
    // Straight up is shared by both halves and must be labelled once, without a sign.
    EXPECT_EQ(L.count("-0"), 0u);

    const std::vector<SEGMENT> Radials = LinesIn(kRed, PS_SOLID);
    // Seven directions, each drawn on the right and then mirrored on the left. They start at the
    // first ring, not at the centre: entry 6 is the 45 degree line, from (70, 141) to (353, 707),
    // and entry 12 the upright one.
    ASSERT_EQ(Radials.size(), 14u);
    EXPECT_EQ(Radials[0], Seg(100, 0, 500, 0));
    EXPECT_EQ(Radials[1], Seg(-100, 0, -500, 0));
    EXPECT_EQ(Radials[6], Seg(70, 141, 353, 707));
    EXPECT_EQ(Radials[12], Seg(0, 200, 0, 1000));
    const std::vector<SEGMENT> Axes = LinesIn(kYellow, PS_SOLID);
    ASSERT_EQ(Axes.size(), 2u);
    EXPECT_EQ(Axes[0], Seg(-500, 0, 500, 0));
    EXPECT_EQ(Axes[1], Seg(0, 0, 0, 1000));
    ExpectStockPenBack();
}

TEST_F(Frames, BlackAndWhiteFramesAreAllBlack) {
    const std::vector<std::pair<const char*, std::function<void()>>> Routines = {
        {"frequency lines", [&] { DrawLogFreqLines(dc, 2); }},
        {"amplitude", [&] { CreateAmpRespGraph(dc, -20.0f, 5.0f, 2); }},
        {"phase", [&] { CreatePhaseRespGraph(dc, 2); }},
        {"directivity", [&] { CreateDirGraph(dc, 0.0f, 20.0f, 2); }},
        {"polar", [&] { CreatePolarGrid(dc, -20.0f, 5.0f, 2); }},
    };
    for (const auto& [name, run] : Routines) {
        SCOPED_TRACE(name);
        StartGdiRecording(dc);
        run();
        // Without this, a routine that drew nothing would pass the loop below.
        ASSERT_FALSE(Calls().empty());
        for (const GDICALL& c : Calls())
            if (c.op == "LineTo" || c.op == "Arc") {
                EXPECT_EQ(c.penColor, RGB(0, 0, 0)) << c.op;
            }
        EXPECT_EQ(GdiLiveObjectCount(), ObjectsAtStart);
    }
}

TEST_F(Frames, ErasingThePlottingAreaFollowsTheScreenArea) {
    struct Case {
        UINT area;
        UINT colorMode;
        double horz, vert;
        COLORREF brush;
    } cases[] = {
        {PARTSCREEN, 1, 1.0, 1.0, RGB(0, 0, 0)},
        {PARTSCREEN, 2, 1.0, 1.0, RGB(255, 255, 255)},
        {FULLSCREEN, 1, 1.2, 1.5, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " mode " << c.colorMode);
        SetScreenArea(c.area);
        // The routine is given no DC, so the recording is tied to the window that the fixture
        // registered as the main one.
        StartGdiWindowRecording(hMain);
        EXPECT_EQ(EraseMainWndGraphArea(c.colorMode), 0);
        // Copied before the recording is stopped. The local name hides the fixture's Calls(),
        // which reads the recording of dc instead.
        const std::vector<GDICALL> Calls = GdiWindowRecording(hMain);
        StopGdiWindowRecording(hMain);
        ASSERT_EQ(Calls.size(), 1u);
        EXPECT_EQ(Calls[0].op, "Rectangle");
        // The area leaves out W / 5.6 on the right and H / 3 at the bottom. In the full screen
        // case the factors stretch it to about 0.986 of the width and the whole height.
        const int Right = int((W - W / 5.6) * c.horz);
        const int Bottom = int((H - H / 3.0) * c.vert);
        EXPECT_EQ(Calls[0].device, (std::vector<int>{0, 0, Right, Bottom}));
        EXPECT_EQ(Calls[0].brushColor, c.brush);
        EXPECT_EQ(Calls[0].penColor, RGB(0, 0, 0));
        EXPECT_EQ(Calls[0].penStyle, PS_SOLID);
        // Reads a pixel back from the middle of the area, to show that the fill reached the window
        // and not only the record.
        const PIXELIMAGE Image = GetWindowImage(hMain);
        EXPECT_EQ(Image.at(Right / 2, Bottom / 2), c.brush);
        EXPECT_EQ(GdiLiveObjectCount(), ObjectsAtStart);
    }
}

// ---- Single curves of the driver preview -------------------------------------------------------

class Preview : public Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        // One logical unit per bin, so the x of a curve point is its bin number.
        SetWindowExt(dc, 256, -1000);
        // GHND zeroes the block, so the response is silent until Fill is called.
        hResp = GlobalAlloc(GHND, FREQDIVISIONS * sizeof(COMPLEX));
        ASSERT_NE(hResp, 0);
    }
    void TearDown() override {
        // The block was allocated after the base class counted the live blocks, so it must be
        // freed before that count is compared.
        GlobalFree(hResp);
        Frames::TearDown();
    }
    void Fill(const std::function<COMPLEX(int)>& Value) {
        auto* v = static_cast<COMPLEX*>(GlobalLock(hResp));
        for (int i = 0; i < FREQDIVISIONS; ++i) v[i] = Value(i);
        GlobalUnlock(hResp);
    }
    // The green curve's y at each bin i (from the segment starting there).
    std::vector<int> CurveY() {
        // A bin that no segment touches keeps -1, which is no valid height here.
        std::vector<int> Y(FREQDIVISIONS, -1);
        for (const SEGMENT& s : LinesIn(kGreen, PS_SOLID)) {
            // Only steps from one bin to the next belong to the curve. Both ends are stored,
            // because no segment starts at the last bin.
            if (s.x2 != s.x1 + 1) continue;
            Y[s.x1] = s.y1;
            Y[s.x2] = s.y2;
        }
        return Y;
    }
    HGLOBAL hResp = 0;
};

TEST_F(Preview, AmplitudeScalesToItsDataAndPutsASilentBinOnTheBottomLine) {
    // 6 dB everywhere, 20 dB at bin 100, magnitude 0 at bin 10: the range 6..20 dB becomes
    // 0..25 dB.
    Fill([](int i) { return i == 10 ? COMPLEX(0, 0) : i == 100 ? COMPLEX(0, -10) : COMPLEX(2, 0); });
    // Magnitude 2 is 6.02 dB and magnitude 10 is 20 dB, a span of 14 dB, so the narrow scale rule
    // gives 0 to 25. Then 6.02 / 25 of 1000 is 240 and 20 / 25 is 800. The silent bin must not
    // count in the range, or its minus infinity would force the wide rule.
    EXPECT_EQ(GraphFreqAmpResp(dc, hResp), 0);
    const std::vector<int> Y = CurveY();
    EXPECT_EQ(Y[0], 240);
    EXPECT_EQ(Y[10], 0);
    EXPECT_EQ(Y[100], 800);
    EXPECT_EQ(Y[255], 240);
    auto L = Labels();
    const char* Want[] = {"0.0", "5.0", "10.0", "15.0", "20.0", "25.0 dB"};
    for (int k = 0; k <= 5; ++k) EXPECT_EQ(L[Want[k]], (std::vector<int>{258, 200 * k, 24}));
    EXPECT_EQ(LinesIn(kFreqBlue, PS_DOT).size(), 15u);
    // The frequency lines are drawn under the 8192-wide extent; the red edges under 256 again.
    const std::vector<SEGMENT> Red = LinesIn(kRed, PS_SOLID);
    ASSERT_EQ(Red.size(), 2u);
    EXPECT_EQ(Red[0], Seg(0, 0, 256, 0));
    EXPECT_EQ(Red[1], Seg(256, 0, 256, 1000));
    // Proves which extent was in force: x 256 is device 552 under an extent of 256, but would be
    // 48 under 8192.
    EXPECT_EQ(Red[1].dx1, 32 + 520);
    // GetWindowExt packs x into the low word and y into the high word, as MAKELONG does.
    EXPECT_EQ(GetWindowExt(dc), DWORD(MAKELONG(256, -1000)));
    ExpectStockPenBack();
}

TEST_F(Preview, AmplitudeOfASilentResponseStaysFinite) {
    Fill([](int) { return COMPLEX(0, 0); });
    EXPECT_EQ(GraphFreqAmpResp(dc, hResp), 0);
    // A bin left undrawn would read -1 and fail here as well.
    for (int y : CurveY()) EXPECT_EQ(y, 0);
    for (const GDICALL& t : Texts(Calls())) {
        EXPECT_EQ(t.text.find("inf"), std::string::npos) << t.text;
        EXPECT_EQ(t.text.find("nan"), std::string::npos) << t.text;
    }
}

TEST_F(Preview, PhaseRunsFromMinus180AtTheBottomTo180AtTheTop) {
    Fill([](int i) {
        switch (i) {
            // The sign of the zero imaginary part decides between -180 and +180 degrees, so these
            // two bins reach opposite ends of the scale. Heights are 1000 * (phase + 180) / 360:
            // 90 degrees gives 750.
            case 0: return COMPLEX(-1.0, -0.0);  // -180
            case 1: return COMPLEX(-1.0, 0.0);   // +180
            case 2: return COMPLEX(0.0, 1.0);    // +90
            default: return COMPLEX(1.0, 0.0);
        }
    });
    EXPECT_EQ(GraphFreqPhaseResp(dc, hResp), 0);
    const std::vector<int> Y = CurveY();
    EXPECT_EQ(Y[0], 0);
    EXPECT_EQ(Y[1], 1000);
    EXPECT_EQ(Y[2], 750);
    EXPECT_EQ(Y[3], 500);
    EXPECT_EQ(Y[255], 500);
    auto L = Labels();
    EXPECT_EQ(L["-180"], (std::vector<int>{261, 0, 24}));
    // Alignment 0 is TA_LEFT with TA_TOP, so this label hangs below the top line, while -180
    // stands on its line.
    EXPECT_EQ(L["180"], (std::vector<int>{261, 1000, 0}));
    std::vector<int> GridY;
    for (const SEGMENT& s : LinesIn(kGrey, PS_DOT)) GridY.push_back(s.y1);
    EXPECT_EQ(GridY, (std::vector<int>{0, 125, 250, 375, 500, 625, 750, 875, 1000}));
    ExpectStockPenBack();
}

TEST_F(Preview, ALockFailureDrawsNothing) {
    for (auto Routine : {GraphFreqAmpResp, GraphFreqPhaseResp}) {
        // Makes the next lock fail. It is set again for each routine, and nothing else may lock in
        // between; the fixture's TearDown switches it off.
        FailNthGlobalLock(1);
        EXPECT_EQ(Routine(dc, hResp), ERR_GRAPHDATALOCK);
        // The recording has run since SetUp and is not restarted, so it must still be empty after
        // the second routine.
        EXPECT_TRUE(Calls().empty());
    }
}

}  // namespace
