// Graph frames and grids from their recorded GDI calls: the dB scale rule, the frequency lines,
// the amplitude, phase, directivity and polar frames in colour and in black and white, the
// clearing of the plotting area, and the single-curve routines of the driver preview.
#include <cmath>
#include <complex>

#include "graphs_fixture.h"

namespace {

using namespace graphtest;

constexpr COLORREF kGrey = RGB(194, 194, 194);
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kFreqBlue = RGB(120, 190, 255);
constexpr COLORREF kYellow = RGB(220, 220, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

class Frames : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        dc = GetDC(hMain);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExt(dc, 8192, -1000);
        SetViewportExt(dc, 520, 300);
        SetViewportOrg(dc, 32, 324);
        StartGdiRecording(dc);
    }
    void TearDown() override {
        StopGdiRecording(dc);
        ReleaseDC(hMain, dc);
        GraphTest::TearDown();
    }
    const std::vector<GDICALL>& Calls() { return GdiRecording(dc); }
    std::vector<SEGMENT> Lines() { return Segments(Calls()); }
    std::vector<SEGMENT> LinesIn(COLORREF Colour, int Style) {
        std::vector<SEGMENT> Out;
        for (const SEGMENT& s : Lines())
            if (s.penColor == Colour && s.penStyle == Style) Out.push_back(s);
        return Out;
    }
    // The labels as text -> (x, y, alignment).
    std::map<std::string, std::vector<int>> Labels() {
        std::map<std::string, std::vector<int>> Out;
        for (const GDICALL& t : Texts(Calls()))
            Out[t.text] = {t.logical[0], t.logical[1], static_cast<int>(t.textAlign)};
        return Out;
    }
    // After a routine the previous pen is selected again: the next line uses the stock pen.
    void ExpectStockPenBack() {
        MoveTo(dc, 0, 0);
        LineTo(dc, 1, 1);
        const SEGMENT Last = Lines().back();
        EXPECT_EQ(Last.penColor, RGB(0, 0, 0));
        EXPECT_EQ(Last.penStyle, PS_SOLID);
        EXPECT_EQ(GdiLiveObjectCount(), ObjectsAtStart);
    }
    HDC dc = 0;
};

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
        float Max = c.maxIn, Min = c.minIn;
        EXPECT_EQ(ApplydBScaleRule(&Max, &Min), 0);
        EXPECT_EQ(Max, c.maxOut);
        EXPECT_EQ(Min, c.minOut);
    }
}

TEST_F(Frames, LogFrequencyLinesAndLabels) {
    EXPECT_EQ(DrawLogFreqLines(dc, 1), 0);
    const std::vector<int> Expected = {0,    822,  1302, 1644, 1908, 2730, 3552, 4033,
                                       4374, 4639, 5461, 6283, 6764, 7105, 7369};
    std::vector<int> Seen;
    for (const SEGMENT& s : LinesIn(kFreqBlue, PS_DOT)) {
        EXPECT_EQ(s.x1, s.x2);
        EXPECT_EQ(s.y1, 0);
        EXPECT_EQ(s.y2, 1000);
        Seen.push_back(s.x1);
    }
    EXPECT_EQ(Seen, Expected);
    EXPECT_EQ(Lines().size(), Expected.size());
    const std::map<std::string, std::vector<int>> Want = {
        {"20", {0, 0, 6}},       {"100", {1908, 0, 6}}, {"1k", {4639, 0, 6}},
        {"10k", {7369, 0, 6}},   {"20k", {8192, 0, 6}}};
    EXPECT_EQ(Labels(), Want);
    EXPECT_EQ(GetTextAlign(dc), UINT(TA_CENTER | TA_TOP));
    ExpectStockPenBack();
}

TEST_F(Frames, AmplitudeFrameLabelsItsSixLevels) {
    EXPECT_EQ(CreateAmpRespGraph(dc, -20.0f, 5.0f, 1), 0);
    std::vector<int> GridY;
    for (const SEGMENT& s : LinesIn(kGrey, PS_DOT)) {
        EXPECT_EQ(s.x1, 0);
        EXPECT_EQ(s.x2, 8192);
        GridY.push_back(s.y1);
    }
    EXPECT_EQ(GridY, (std::vector<int>{0, 200, 400, 600, 800, 1000}));
    auto L = Labels();
    const char* Want[] = {"-20.0", "-15.0", "-10.0", "-5.0", "0.0", "5.0 dB"};
    for (int i = 0; i <= 5; ++i) {
        SCOPED_TRACE(Want[i]);
        ASSERT_EQ(L.count(Want[i]), 1u);
        EXPECT_EQ(L[Want[i]], (std::vector<int>{8256, 200 * i, 24}));
    }
    EXPECT_EQ(L.count("1k"), 1u) << "the frequency lines are part of the frame";
    const std::vector<SEGMENT> Sides = LinesIn(kRed, PS_SOLID);
    ASSERT_EQ(Sides.size(), 4u);
    EXPECT_EQ(Sides[0], Seg(0, 0, 8192, 0));
    EXPECT_EQ(Sides[1], Seg(8192, 0, 8192, 1000));
    EXPECT_EQ(Sides[2], Seg(0, 0, 0, 1000));
    EXPECT_EQ(Sides[3], Seg(0, 1000, 8192, 1000));
    EXPECT_EQ(GetTextAlign(dc), UINT(TA_CENTER | TA_TOP));
    ExpectStockPenBack();
}

TEST_F(Frames, PhaseFrameRunsFromMinus180To180) {
    EXPECT_EQ(CreatePhaseRespGraph(dc, 1), 0);
    const std::map<std::string, std::vector<int>> Want = {
        {"-180 Deg.", {8352, 0, 24}}, {"-90", {8352, 250, 24}}, {"0", {8352, 500, 24}},
        {"90", {8352, 750, 24}},      {"180", {8352, 1000, 24}}, {"20", {0, 0, 6}},
        {"100", {1908, 0, 6}},        {"1k", {4639, 0, 6}},     {"10k", {7369, 0, 6}},
        {"20k", {8192, 0, 6}}};
    EXPECT_EQ(Labels(), Want);
    std::vector<int> GridY;
    for (const SEGMENT& s : LinesIn(kGrey, PS_DOT)) GridY.push_back(s.y1);
    EXPECT_EQ(GridY, (std::vector<int>{0, 125, 250, 375, 500, 625, 750, 875, 1000}));
    const std::vector<SEGMENT> Red = LinesIn(kRed, PS_SOLID);
    ASSERT_EQ(Red.size(), 2u);
    EXPECT_EQ(Red[0], Seg(0, 500, 8192, 500));
    EXPECT_EQ(Red[1], Seg(8192, 0, 8192, 1000));
    ExpectStockPenBack();
}

TEST_F(Frames, DirectivityScalesInDbAndQ) {
    struct Case {
        float fMax;
        std::vector<std::pair<std::string, int>> di;  // label, y on the left half
        std::vector<std::string> q;                   // labels on the right half
        int topQ;                                     // y of the last Q line
    } cases[] = {
        {5.0f, {{"0", 0}, {"5", 715}}, {"1", "2", "5"}, 1000},
        {2000.0f,
         {{"0", 0}, {"5", 151}, {"10", 302}, {"15", 454}, {"20", 605}, {"25", 757}, {"30", 908}},
         {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000", "2000"},
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fMax " << c.fMax);
        StartGdiRecording(dc);
        EXPECT_EQ(CreateDirGraph(dc, 123.0f, c.fMax, 1), 0);
        std::vector<std::pair<std::string, int>> Di;
        std::vector<std::string> Q;
        int LastQY = -1;
        for (const GDICALL& t : Texts(Calls())) {
            if (t.textAlign == UINT(TA_RIGHT | TA_BASELINE) && t.logical[0] == 0)
                Di.push_back({t.text, t.logical[1]});
            if (t.textAlign == UINT(TA_LEFT | TA_BASELINE) && t.logical[0] == 8192) {
                Q.push_back(t.text);
                LastQY = t.logical[1];
            }
        }
        EXPECT_EQ(Di, c.di);
        EXPECT_EQ(Q, c.q);
        EXPECT_EQ(LastQY, c.topQ);
        const GDICALL* Unit = FindText(Calls(), "DI dB");
        ASSERT_NE(Unit, nullptr);
        EXPECT_EQ(Unit->logical, (std::vector<int>{0, 1005}));
        EXPECT_EQ(Unit->textAlign, UINT(TA_LEFT | TA_BASELINE));
        const GDICALL* QUnit = FindText(Calls(), "Q");
        ASSERT_NE(QUnit, nullptr);
        EXPECT_EQ(QUnit->logical, (std::vector<int>{8192, 1005}));
        EXPECT_EQ(QUnit->textAlign, UINT(TA_RIGHT | TA_BASELINE));
        // DI lines over the left half, Q lines over the right half.
        for (const SEGMENT& s : LinesIn(kGrey, PS_DOT)) {
            EXPECT_EQ(s.y1, s.y2);
            EXPECT_TRUE((s.x1 == 0 && s.x2 == 4096) || (s.x1 == 4096 && s.x2 == 8192));
        }
        const std::vector<SEGMENT> Sides = LinesIn(kRed, PS_SOLID);
        ASSERT_EQ(Sides.size(), 4u);
        EXPECT_EQ(Sides[0], Seg(0, 0, 8192, 0));
        EXPECT_EQ(Sides[1], Seg(0, 0, 0, 1000));
        EXPECT_EQ(Sides[2], Seg(8192, 0, 8192, 1000));
        EXPECT_EQ(Sides[3], Seg(0, 1000, 8192, 1000));
    }
    ExpectStockPenBack();
}

TEST_F(Frames, DirectivityScaleEndsForAnInfiniteQ) {
    // Only a damaged graph holds one; the scale loops must still finish.
    EXPECT_EQ(CreateDirGraph(dc, 0.0f, INFINITY, 1), 0);
    EXPECT_LT(Texts(Calls()).size(), 200u);
    ExpectStockPenBack();
}

TEST_F(Frames, PolarGridRingsRadialsAndLabels) {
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

    const char* Rings[] = {"-15.0", "-10.0", "-5.0", "0.0", "5.0"};
    for (int k = 1; k <= 5; ++k) {
        std::vector<std::vector<int>> At;
        for (const GDICALL& t : Texts(Calls()))
            if (t.text == Rings[k - 1]) At.push_back({t.logical[0], t.logical[1], int(t.textAlign)});
        EXPECT_EQ(At, (std::vector<std::vector<int>>{{100 * k, 0, 6}, {-100 * k, 0, 6}})) << k;
    }
    EXPECT_EQ(FindText(Calls(), "-20.0"), nullptr) << "the centre is not labelled";

    auto L = Labels();
    EXPECT_EQ(L["90"], (std::vector<int>{-502, 0, 26}));
    EXPECT_EQ(L["-90"], (std::vector<int>{502, 0, 24}));
    EXPECT_EQ(L["45"], (std::vector<int>{-354, 708, 26}));
    EXPECT_EQ(L["-45"], (std::vector<int>{354, 708, 24}));
    EXPECT_EQ(L["0"], (std::vector<int>{0, 1002, 30}));
    EXPECT_EQ(L.count("-0"), 0u);

    const std::vector<SEGMENT> Radials = LinesIn(kRed, PS_SOLID);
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
        StartGdiWindowRecording(hMain);
        EXPECT_EQ(EraseMainWndGraphArea(c.colorMode), 0);
        const std::vector<GDICALL> Calls = GdiWindowRecording(hMain);
        StopGdiWindowRecording(hMain);
        ASSERT_EQ(Calls.size(), 1u);
        EXPECT_EQ(Calls[0].op, "Rectangle");
        const int Right = int((W - W / 5.6) * c.horz);
        const int Bottom = int((H - H / 3.0) * c.vert);
        EXPECT_EQ(Calls[0].device, (std::vector<int>{0, 0, Right, Bottom}));
        EXPECT_EQ(Calls[0].brushColor, c.brush);
        EXPECT_EQ(Calls[0].penColor, RGB(0, 0, 0));
        EXPECT_EQ(Calls[0].penStyle, PS_SOLID);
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
        SetWindowExt(dc, 256, -1000);
        hResp = GlobalAlloc(GHND, FREQDIVISIONS * sizeof(COMPLEX));
        ASSERT_NE(hResp, 0);
    }
    void TearDown() override {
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
        std::vector<int> Y(FREQDIVISIONS, -1);
        for (const SEGMENT& s : LinesIn(kGreen, PS_SOLID)) {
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
    EXPECT_EQ(Red[1].dx1, 32 + 520);
    EXPECT_EQ(GetWindowExt(dc), DWORD(MAKELONG(256, -1000)));
    ExpectStockPenBack();
}

TEST_F(Preview, AmplitudeOfASilentResponseStaysFinite) {
    Fill([](int) { return COMPLEX(0, 0); });
    EXPECT_EQ(GraphFreqAmpResp(dc, hResp), 0);
    for (int y : CurveY()) EXPECT_EQ(y, 0);
    for (const GDICALL& t : Texts(Calls())) {
        EXPECT_EQ(t.text.find("inf"), std::string::npos) << t.text;
        EXPECT_EQ(t.text.find("nan"), std::string::npos) << t.text;
    }
}

TEST_F(Preview, PhaseRunsFromMinus180AtTheBottomTo180AtTheTop) {
    Fill([](int i) {
        switch (i) {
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
    EXPECT_EQ(L["180"], (std::vector<int>{261, 1000, 0}));
    std::vector<int> GridY;
    for (const SEGMENT& s : LinesIn(kGrey, PS_DOT)) GridY.push_back(s.y1);
    EXPECT_EQ(GridY, (std::vector<int>{0, 125, 250, 375, 500, 625, 750, 875, 1000}));
    ExpectStockPenBack();
}

TEST_F(Preview, ALockFailureDrawsNothing) {
    for (auto Routine : {GraphFreqAmpResp, GraphFreqPhaseResp}) {
        FailNthGlobalLock(1);
        EXPECT_EQ(Routine(dc, hResp), 200);
        EXPECT_TRUE(Calls().empty());
    }
}

}  // namespace
