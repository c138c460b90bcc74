// What the Drivers and Overlays panes and the layout show after each command that changes the
// project, read before the command returns; and the overlay samples drawn with the pens of the
// curves they stand for.
#include "shell_fixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "app/app.h"
#include "graphs/graphs.h"
#include "model/model.h"
#include "resources/strings.h"

using namespace shelltest;

namespace {

const std::string kExamples = std::string(QUORVEL_SOURCE_DIR) + "/examples/";
const std::string kData = std::string(QUORVEL_TEST_DATA) + "/files/";

// Logical x of the names in the two panes.
constexpr int DRIVERNAMEX = 45;
constexpr int OLAYNAMEX = 350;

class PaneTest : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        for (HWND h : {hPrj, hOlay, hBaf}) StartGdiWindowRecording(h);
    }
    void TearDown() override {
        for (HWND h : {hPrj, hOlay, hBaf})
            if (IsWindow(h)) StopGdiWindowRecording(h);
        ShellTest::TearDown();
    }

    // A pane's picture stays until painted over, so a line shows the last name written at its
    // place since the recording began ("" when none was).
    static std::vector<std::string> Shown(HWND hPane, int NameX, int Lines,
                                          int (*LineTop)(int)) {
        std::vector<std::string> Out(Lines);
        for (const GDICALL& c : GdiWindowRecording(hPane)) {
            if (c.op != "TextOut" || c.logical.size() < 2 || c.logical[0] != NameX) continue;
            for (int k = 0; k < Lines; ++k)
                if (c.logical[1] == LineTop(k)) Out[k] = c.text;
        }
        return Out;
    }
    std::vector<std::string> DriverLines() const {
        return Shown(hPrj, DRIVERNAMEX, DRIVERS, [](int k) { return k * PRJPOINTSPERLINE; });
    }
    std::vector<std::string> OverlayLines() const {
        return Shown(hOlay, OLAYNAMEX, OLAYLINES,
                     [](int k) { return static_cast<int>(k * OLAYPOINTSPERLINE); });
    }

    // Driver circles (two per driver) in the layout's last picture since Mark; -1 when the
    // layout was not drawn.
    int LayoutCirclesSince(size_t Mark) const {
        const std::vector<GDICALL>& All = GdiWindowRecording(hBaf);
        int Circles = -1, Counting = 0;
        for (size_t i = Mark; i < All.size(); ++i) {
            if (All[i].op == "Ellipse") ++Counting;
            if (All[i].op == "BitBlt") {
                Circles = Counting;
                Counting = 0;
            }
        }
        return Circles;
    }
};

// The given names, then "Empty" to the end of the pane.
std::vector<std::string> Names(std::vector<std::string> Given, int Lines) {
    Given.resize(Lines, "Empty");
    return Given;
}

}  // namespace

// Each row runs one command through the main window and reads the panes as soon as the call
// returns: a pane shown again, or changed while hidden, must not keep the last project's lines.
TEST_F(PaneTest, BothPanesAndTheLayoutShowTheProjectWhenACommandReturns) {
    struct ROW {
        const char* what;
        std::function<void()> script;  // answers and selections made before the command
        UINT uCommand;
        std::vector<std::string> Drivers;
        std::vector<std::string> Overlays;
    };
    const ROW Rows[] = {
        {"open the two-way example", [] { ScriptFileDialogPath(kExamples + "two-way.prj"); },
         IDM_OPENPROJECT, {"Woofer6.5", "Tweeter1in"}, {}},
        {"plot", [] {}, IDM_PLOTAMPRESP, {"Woofer6.5", "Tweeter1in"}, {"Current Graph"}},
        // Saved overlays are numbered through the run, so only the form of the name is known.
        {"save it as an overlay", [] {}, IDM_SAVEOVERLAY, {"Woofer6.5", "Tweeter1in"},
         {"Empty", "Overlay#"}},
        {"plot again", [] {}, IDM_PLOTAMPRESP, {"Woofer6.5", "Tweeter1in"},
         {"Current Graph", "Overlay#"}},
        {"close", [] { ScriptMessageBoxAnswer(IDNO); }, IDM_CLOSEPROJECT, {}, {}},
        {"new", [] {}, IDM_NEWPROJECT, {}, {}},
        {"import a driver", [] { ScriptFileDialogPath(kExamples + "woofer-6in.drv"); },
         IDM_IMPORTDRIVER, {"Woofer6.5"}, {}},
        {"import a graph", [] { ScriptFileDialogPath(kData + "missing-values.ovl"); },
         IDM_IMPORTOVERLAY, {"Woofer6.5"}, {"Empty", "Sparse"}},
        {"delete the overlay", [] { SetOLayInFocus(1); }, IDM_DELETEOVERLAY, {"Woofer6.5"}, {}},
        {"close again", [] { ScriptMessageBoxAnswer(IDNO); }, IDM_CLOSEPROJECT, {}, {}},
        {"open the three-way example",
         [] { ScriptFileDialogPath(kExamples + "three-way.prj"); }, IDM_OPENPROJECT,
         {"Woofer8in", "Mid5in", "Tweeter1in"}, {}},
        {"delete the middle driver",
         [] {
             SetDriverInFocus(2);
             ScriptMessageBoxAnswer(IDOK);
         },
         IDM_DELETEDRIVER, {"Woofer8in", "Tweeter1in"}, {}},
    };
    for (const ROW& Row : Rows) {
        SCOPED_TRACE(Row.what);
        const size_t Mark = GdiWindowRecording(hBaf).size();
        Row.script();
        SendMessage(hMain, WM_COMMAND, Row.uCommand, 0);
        EXPECT_EQ(DriverLines(), Names(Row.Drivers, DRIVERS));
        std::vector<std::string> Overlays = OverlayLines();
        for (std::string& Line : Overlays)
            if (Line.size() > 7 && Line.rfind("Overlay", 0) == 0 &&
                Line.find_first_not_of("0123456789", 7) == std::string::npos)
                Line = "Overlay#";
        EXPECT_EQ(Overlays, Names(Row.Overlays, OLAYLINES));
        EXPECT_EQ(LayoutCirclesSince(Mark), static_cast<int>(2 * GetCurDriverCount()));
        RunQueue();
        EXPECT_EQ(ScriptedEntriesLeft(), 0);
    }
    // No error box came up on the way; the only boxes were the questions answered above.
    for (const std::string& Text : BoxTexts())
        EXPECT_TRUE(Text == szSaveBeforeClosing || Text == szDeleteDriver) << Text;
}

// The sample of a slot in the Overlays pane is drawn with the pen its curve is drawn with: the
// colour by slot on the frequency graphs, the one colour of every polar overlay.
TEST_F(PaneTest, EachOverlaySampleHasThePenOfItsCurve) {
    NewProject();
    const std::pair<DWORD, ERR (*)(HWND, UINT, UINT)> Kinds[] = {
        {1, GraphAmpRespProc}, {2, GraphPhaseRespProc}, {4, GraphPolarDirProc},
        {8, GraphDirProc}};
    for (auto [dwType, GraphProc] : Kinds) {
        for (UINT k = 1; k <= MAXOVERLAYS; ++k) {
            SCOPED_TRACE(testing::Message() << "type " << dwType << ", slot " << k);
            ResetOverlays();
            for (UINT n = 1; n <= k; ++n) {
                ASSERT_EQ(IncOverlayCount(), 0);
                ASSERT_EQ(SetupGraphInfoHndl(n, dwType, 1, 1), 0);
                Locked<GRAPHINFO> g(GetGraphInfoHndl(n));
                g->fMin = 1.0f;
                g->fMax = 10.0f;
            }
            SetOLayCheckBoxStatus(0, 0);
            SetOLayCheckBoxStatus(k, 1);  // slot k alone is drawn

            // The curve's pen is the one that draws the most lines: 179 or 255 segments
            // against a few grid lines.
            StartGdiWindowRecording(hMain);
            ASSERT_EQ(GraphProc(hMain, 1, 1), 0);
            std::map<std::pair<COLORREF, int>, int> Uses;
            for (const GDICALL& c : GdiWindowRecording(hMain))
                if (c.op == "LineTo") ++Uses[{c.penColor, c.penStyle}];
            StopGdiWindowRecording(hMain);
            ASSERT_FALSE(Uses.empty());
            auto Curve = Uses.begin();
            for (auto it = Uses.begin(); it != Uses.end(); ++it)
                if (it->second > Curve->second) Curve = it;

            const HDC hDC = GetDC(hOlay);
            StartGdiRecording(hDC);
            PaintOLayTextLine(hDC, k, 0);
            const std::vector<GDICALL> Line = GdiRecording(hDC);
            StopGdiRecording(hDC);
            ReleaseDC(hOlay, hDC);
            const auto Sample = std::find_if(Line.begin(), Line.end(), [](const GDICALL& c) {
                return c.op == "LineTo" && c.logical.size() == 2 && c.logical[0] == 300;
            });
            ASSERT_NE(Sample, Line.end());
            EXPECT_EQ(Sample->penColor, Curve->first.first);
            EXPECT_EQ(Sample->penStyle, Curve->first.second);
        }
    }
    ResetOverlays();
}
