// The baffle layout window: scale and drawing, the read-out, the hit test, dragging held to the
// baffle, undo, and a drag ended when its driver goes away.
#include "app/app.h"
#include "graphs/graphs.h"
#include "model/model.h"
#include "shell_fixture.h"

#include <algorithm>
#include <cmath>

using namespace shelltest;

namespace {

class BaffleTest : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        NewProject();
        RunQueue();
        Client = ClientRect(hBaf);
    }

    // The layout's scale as the window computes it, pixels per metre.
    float Scale() const {
        const float w = GetBaffleWidth(), h = GetBaffleHeight();
        return static_cast<float>(Client.right / ((w > h ? w : h) * 1.122));
    }
    float Margin() const { return static_cast<float>(0.061 * Client.right); }

    // The client pixel of a baffle point.
    POINT Pixel(float x, float y) const {
        const float s = Scale();
        const float bafbot = GetBaffleHeight() * s;
        return POINT{static_cast<int16_t>(std::lround(Margin() + x * s)),
                     static_cast<int16_t>(std::lround(Margin() + bafbot - y * s))};
    }

    void Mouse(UINT Message, POINT p, UINT Keys = 0) {
        SimulateMouse(hBaf, Message, p.x, p.y, Keys);
        RunQueue();
    }

    void Drag(POINT From, POINT To) {
        Mouse(WM_LBUTTONDOWN, From);
        Mouse(WM_MOUSEMOVE, To, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, To);
    }

    std::string ReadOut() {
        std::string Last;
        for (const GDICALL& c : GdiWindowRecording(hBaf))
            if (c.op == "TextOut") Last = c.text;
        return Last;
    }

    RECT Client{};
};

std::vector<GDICALL> Calls(const std::vector<GDICALL>& All, const std::string& Op) {
    std::vector<GDICALL> Out;
    std::copy_if(All.begin(), All.end(), std::back_inserter(Out),
                 [&](const GDICALL& c) { return c.op == Op; });
    return Out;
}

}  // namespace

// The larger side times 1.122 spans the client width; the picture is composed off screen and
// copied with one BitBlt; the cross starts at the bottom-left corner.
TEST_F(BaffleTest, TheBaffleIsDrawnToScaleWithTheCrossAtItsBottomLeftCornerBeforeAnyGraph) {
    struct {
        float Width, Height;
    } const Cases[] = {{0.5f, 1.0f}, {1.2f, 0.4f}, {0.3f, 0.3f}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Width);
        SetBaffleWidth(Case.Width);
        SetBaffleHeight(Case.Height);
        StartGdiWindowRecording(hBaf);
        ASSERT_EQ(UpdateBaffleWndGraphics(hBaf), 0);
        const std::vector<GDICALL>& All = GdiWindowRecording(hBaf);
        const float s = Scale();
        const int bafright = static_cast<int>(Case.Width * s);
        const int bafbot = static_cast<int>(Case.Height * s);

        const std::vector<GDICALL> Rects = Calls(All, "Rectangle");
        ASSERT_EQ(Rects.size(), 2u);
        EXPECT_EQ(Rects[0].logical, (std::vector<int>{0, 0, Client.right, Client.bottom}));
        EXPECT_EQ(Rects[0].penColor, RGB(200, 200, 200));
        EXPECT_EQ(Rects[1].logical, (std::vector<int>{0, 0, bafright, bafbot}));
        EXPECT_EQ(Rects[1].brushColor, RGB(255, 255, 255));
        EXPECT_NEAR(std::max(bafright, bafbot) / static_cast<double>(Client.right), 1 / 1.122, 0.01);

        const std::vector<GDICALL> Lines = Calls(All, "LineTo");
        const std::vector<GDICALL> Moves = Calls(All, "MoveTo");
        ASSERT_EQ(Lines.size(), 2u);
        EXPECT_EQ(Moves[0].logical, (std::vector<int>{-10, bafbot}));
        EXPECT_EQ(Lines[0].logical, (std::vector<int>{10, bafbot}));
        EXPECT_EQ(Moves[1].logical, (std::vector<int>{0, bafbot - 10}));
        EXPECT_EQ(Lines[1].logical, (std::vector<int>{0, bafbot + 10}));

        const std::vector<GDICALL> Blits = Calls(All, "BitBlt");
        ASSERT_EQ(Blits.size(), 1u);
        const int m = static_cast<int>(0.061 * Client.right);
        EXPECT_EQ(Blits[0].device[0], m) << "the corner lands on the margin";
        EXPECT_EQ(Blits[0].device[1], m);
        EXPECT_EQ(Blits[0].logical[2], Client.right);
        EXPECT_EQ(Blits[0].logical[3], Client.right) << "a square picture";

        const std::vector<GDICALL> Texts = Calls(All, "TextOut");
        ASSERT_EQ(Texts.size(), 1u);
        EXPECT_EQ(Texts[0].text, "x: 0.00M y: 0.00M");
        EXPECT_EQ(Texts[0].textAlign, static_cast<UINT>(TA_BASELINE | TA_LEFT));
        EXPECT_EQ(Texts[0].device[0], static_cast<int>(0.05 * Client.right));
        EXPECT_EQ(Texts[0].device[1], static_cast<int>(0.95 * Client.bottom));
        StopGdiWindowRecording(hBaf);
    }
}

// With edge diffraction on, the baffle's outline is thick and blue, and the body is named 16
// pixels above the read-out where the baffle leaves room for it, never over the baffle.
TEST_F(BaffleTest, EdgeDiffractionDrawsTheOutlineBoldAndNamesTheBodyWhereThereIsRoom) {
    const struct {
        float Width, Height, Depth;
        const char* Label;
    } Cases[] = {{1.2f, 0.4f, 0.3f, "Edges: box 300 mm"},
                 {1.2f, 0.4f, 0.0f, "Edges: thin plate"},
                 {0.5f, 1.0f, 0.3f, "Edges: box 300 mm"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Depth);
        SetBaffleWidth(Case.Width);
        SetBaffleHeight(Case.Height);
        SetCabinetDepth(Case.Depth);
        SetEdgeDiffraction(TRUE);
        StartGdiWindowRecording(hBaf);
        ASSERT_EQ(UpdateBaffleWndGraphics(hBaf), 0);
        const std::vector<GDICALL> All = GdiWindowRecording(hBaf);
        StopGdiWindowRecording(hBaf);
        const std::vector<GDICALL> Rects = Calls(All, "Rectangle");
        ASSERT_EQ(Rects.size(), 2u);
        EXPECT_EQ(Rects[1].penWidth, 3);
        EXPECT_EQ(Rects[1].penColor, RGB(0, 0, 160));
        std::vector<std::string> Texts;
        for (const GDICALL& t : Calls(All, "TextOut")) Texts.push_back(t.text);
        std::vector<std::string> Expected = {"x: 0.00M y: 0.00M"};
        const bool Room = Margin() + Case.Height * Scale() < 0.95 * Client.bottom - 32;
        if (Room) Expected.push_back(Case.Label);
        EXPECT_EQ(Texts, Expected);
    }
    SetEdgeDiffraction(FALSE);
    StartGdiWindowRecording(hBaf);
    ASSERT_EQ(UpdateBaffleWndGraphics(hBaf), 0);
    EXPECT_EQ(Calls(GdiWindowRecording(hBaf), "Rectangle")[1].penWidth, 1);
    StopGdiWindowRecording(hBaf);
    // The pane is taller than wide, so the label stood below the square picture: switched off,
    // nothing of it stays on screen.
    ASSERT_GT(Client.bottom, Client.right);
    const PIXELIMAGE Picture = GetWindowImage(hBaf);
    int Blue = 0;
    for (const COLORREF Pixel : Picture.pixels) Blue += Pixel == RGB(0, 0, 160);
    EXPECT_EQ(Blue, 0);
}

TEST_F(BaffleTest, DriversAreTwoCirclesAndTheDriverInFocusIsGreen) {
    AddDriver("Woofer", 0.25f, 0.3f, true, 0.2f, 0.16f);
    AddDriver("Tweeter", 0.25f, 0.8f, true, 0.05f, 0.03f);
    SetDriverInFocus(2);
    SetMicPosOnBaffle(0.25f, 0.5f);
    StartGdiWindowRecording(hBaf);
    UpdateBaffleWndGraphics(hBaf);
    const std::vector<GDICALL> Ellipses = Calls(GdiWindowRecording(hBaf), "Ellipse");
    ASSERT_EQ(Ellipses.size(), 4u);
    const float s = Scale();
    const float bafbot = GetBaffleHeight() * s;
    auto Circle = [&](float x, float y, float d) {
        const float r = s * 0.5f * d, cx = x * s, cy = y * s;
        return std::vector<int>{static_cast<int>(cx - r), static_cast<int>(bafbot - cy - r),
                                static_cast<int>(cx + r), static_cast<int>(bafbot - cy + r)};
    };
    EXPECT_EQ(Ellipses[0].logical, Circle(0.25f, 0.3f, 0.2f));
    EXPECT_EQ(Ellipses[1].logical, Circle(0.25f, 0.3f, 0.16f));
    EXPECT_EQ(Ellipses[2].logical, Circle(0.25f, 0.8f, 0.05f));
    EXPECT_EQ(Ellipses[0].brushColor, RGB(255, 255, 255));
    EXPECT_EQ(Ellipses[3].brushColor, RGB(0, 128, 0));
    // The cross at the graph's point.
    const std::vector<GDICALL> Moves = Calls(GdiWindowRecording(hBaf), "MoveTo");
    EXPECT_EQ(Moves[0].logical,
              (std::vector<int>{static_cast<int>(s * 0.25f - 10), static_cast<int>(bafbot - s * 0.5f)}));
    StopGdiWindowRecording(hBaf);
}

// A driver or microphone far off the baffle (a file or a dialog can put one anywhere) is drawn
// at the edge of the coordinate range instead of a number no coordinate can hold.
TEST_F(BaffleTest, FarOffPositionsAreDrawnAtTheEdgeOfTheCoordinateRange) {
    AddDriver("Far", 1e30f, -1e30f, true, 1e30f, 0.1f);
    SetMicPosOnBaffle(-1e30f, 1e30f);
    StartGdiWindowRecording(hBaf);
    UpdateBaffleWndGraphics(hBaf);
    const std::vector<GDICALL> Ellipses = Calls(GdiWindowRecording(hBaf), "Ellipse");
    ASSERT_EQ(Ellipses.size(), 2u);
    EXPECT_EQ(Ellipses[0].logical, (std::vector<int>{32767, 32767, 32767, 32767}));
    const std::vector<GDICALL> Moves = Calls(GdiWindowRecording(hBaf), "MoveTo");
    ASSERT_FALSE(Moves.empty());
    EXPECT_EQ(Moves[0].logical, (std::vector<int>{-32768, -32768}));
    StopGdiWindowRecording(hBaf);
}

// The hit area is the square of half side fTrue / 2, edges excluded; the lowest slot wins.
TEST_F(BaffleTest, NearbyIsASquareWithItsEdgeOutside) {
    const POSITION Mouse{0.5f, 0.5f, 0.0f, 0};
    struct {
        float x, y;
        int Near;
    } const Cases[] = {
        {0.5f, 0.5f, 1},      {0.6f, 0.6f, 1},     // a corner of the square, outside the circle
        {0.625f, 0.5f, 0},    {0.5f, 0.375f, 0},   // exactly on the edge
        {0.62f, 0.38f, 1},    {0.7f, 0.5f, 0},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Nearby(Mouse, POSITION{Case.x, Case.y, 0.0f, 2}, 0.125f), Case.Near)
            << Case.x << ", " << Case.y;
}

TEST_F(BaffleTest, APressPicksTheLowestDriverWhoseSquareHoldsIt) {
    AddDriver("Woofer", 0.25f, 0.4f, true, 0.25f);
    AddDriver("Mid", 0.25f, 0.5f, true, 0.25f);  // overlaps the woofer
    // Inside the woofer's square, beyond its circle: picked.
    Mouse(WM_LBUTTONDOWN, Pixel(0.25f + 0.11f, 0.4f - 0.11f));
    EXPECT_EQ(GetDraggedDriver(), 1u);
    EXPECT_EQ(GetDriverInFocus(), 1u);
    EXPECT_EQ(GetCapture(), hBaf);
    Mouse(WM_LBUTTONUP, Pixel(0.36f, 0.29f));
    EXPECT_EQ(GetCapture(), 0);
    // Where both overlap, the woofer (slot 1) wins.
    SetDriverInFocus(2);
    Mouse(WM_LBUTTONDOWN, Pixel(0.25f, 0.45f));
    EXPECT_EQ(GetDraggedDriver(), 1u);
    Mouse(WM_LBUTTONUP, Pixel(0.25f, 0.45f));
    // Beside every driver: nothing.
    Mouse(WM_LBUTTONDOWN, Pixel(0.05f, 0.95f));
    EXPECT_EQ(GetDraggedDriver(), 0u);
    EXPECT_EQ(GetCapture(), 0);
    Mouse(WM_LBUTTONUP, Pixel(0.05f, 0.95f));
    EXPECT_FLOAT_EQ(DriverPosition(1).fY, 0.4f) << "presses alone move nothing";
}

// A driver dragged past an edge stops with its centre on the edge; the read-out follows.
TEST_F(BaffleTest, DraggingStopsOnTheBaffleEdgesAndTheReadOutShowsTheEdge) {
    AddDriver("Woofer", 0.25f, 0.4f);
    const float z = 0.01f;
    {
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(1));
        Info->posPosition.fZ = z;
    }
    StartGdiWindowRecording(hBaf);
    Mouse(WM_LBUTTONDOWN, Pixel(0.25f, 0.4f));
    Mouse(WM_MOUSEMOVE, POINT{-60, -60}, MK_LBUTTON);
    EXPECT_FLOAT_EQ(DriverPosition(1).fX, 0.0f);
    EXPECT_FLOAT_EQ(DriverPosition(1).fY, GetBaffleHeight());
    EXPECT_FLOAT_EQ(DriverPosition(1).fZ, z) << "z stays";
    EXPECT_EQ(ReadOut(), "x: 0.00M y: 1.00M");
    Mouse(WM_MOUSEMOVE, POINT{static_cast<int16_t>(Client.right + 50), static_cast<int16_t>(Client.bottom + 50)},
          MK_LBUTTON);
    EXPECT_FLOAT_EQ(DriverPosition(1).fX, GetBaffleWidth());
    EXPECT_FLOAT_EQ(DriverPosition(1).fY, 0.0f);
    EXPECT_EQ(ReadOut(), "x: 0.50M y: 0.00M");
    Mouse(WM_MOUSEMOVE, Pixel(0.2f, 0.7f), MK_LBUTTON);
    EXPECT_NEAR(DriverPosition(1).fX, 0.2f, 0.01f) << "the centre jumps to the mouse";
    EXPECT_NEAR(DriverPosition(1).fY, 0.7f, 0.01f);
    Mouse(WM_LBUTTONUP, Pixel(0.2f, 0.7f));

    // Moving without the button updates only the read-out.
    Mouse(WM_MOUSEMOVE, Pixel(0.4f, 0.1f));
    EXPECT_NEAR(DriverPosition(1).fX, 0.2f, 0.01f);
    EXPECT_EQ(ReadOut(), "x: 0.40M y: 0.10M");
    StopGdiWindowRecording(hBaf);
}

TEST_F(BaffleTest, UndoPutsTheLastPressedDriverBackOnceOnly) {
    AddDriver("Woofer", 0.25f, 0.4f);
    AddDriver("Tweeter", 0.25f, 0.8f, true, 0.05f);
    EXPECT_EQ(UndoLastDriverMove(), ERR_NOUNDO) << "nothing to undo yet";
    Drag(Pixel(0.25f, 0.4f), Pixel(0.1f, 0.2f));
    Key('Z', true);
    EXPECT_FLOAT_EQ(DriverPosition(1).fX, 0.25f);
    EXPECT_FLOAT_EQ(DriverPosition(1).fY, 0.4f);
    Drag(Pixel(0.25f, 0.4f), Pixel(0.1f, 0.2f));
    const POSITION Moved = DriverPosition(1);
    EXPECT_EQ(UndoLastDriverMove(), 0);
    EXPECT_EQ(UndoLastDriverMove(), ERR_NOUNDO) << "the second undo does nothing";
    EXPECT_FLOAT_EQ(DriverPosition(1).fY, 0.4f);

    // A press and release without moving replaces the undo point: undo leaves it there.
    Drag(Pixel(0.25f, 0.4f), Pixel(0.1f, 0.2f));
    Mouse(WM_LBUTTONDOWN, Pixel(0.1f, 0.2f));
    Mouse(WM_LBUTTONUP, Pixel(0.1f, 0.2f));
    EXPECT_EQ(UndoLastDriverMove(), 0);
    EXPECT_FLOAT_EQ(DriverPosition(1).fX, Moved.fX);
    EXPECT_FLOAT_EQ(DriverPosition(1).fY, Moved.fY);
}

// Keys still work during a drag: a delete or a closed project ends it, and nothing is written
// to a slot that now holds another driver, or none.
TEST_F(BaffleTest, ADragEndsWhenItsDriverIsDeletedOrTheProjectCloses) {
    AddDriver("Woofer", 0.25f, 0.2f);
    AddDriver("Mid", 0.25f, 0.5f);
    AddDriver("Tweeter", 0.25f, 0.8f, true, 0.05f);
    Mouse(WM_LBUTTONDOWN, Pixel(0.25f, 0.5f));
    Mouse(WM_MOUSEMOVE, Pixel(0.3f, 0.55f), MK_LBUTTON);
    ASSERT_EQ(GetDraggedDriver(), 2u);
    ScriptMessageBoxAnswer(IDOK);
    Key(VK_DELETE);
    ASSERT_EQ(DriverName(2), "Tweeter");
    EXPECT_EQ(GetDraggedDriver(), 0u);
    EXPECT_EQ(GetCapture(), 0);
    Mouse(WM_MOUSEMOVE, Pixel(0.1f, 0.1f), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, Pixel(0.1f, 0.1f));
    EXPECT_FLOAT_EQ(DriverPosition(2).fY, 0.8f) << "the tweeter did not take the mid's drag";
    EXPECT_EQ(UndoLastDriverMove(), ERR_NOUNDO) << "the undo point went with the mid";

    // Deleting a later driver leaves a drag of an earlier one going.
    Mouse(WM_LBUTTONDOWN, Pixel(0.25f, 0.2f));
    SetDriverInFocus(2);
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_DELETEDRIVER);
    EXPECT_EQ(GetDraggedDriver(), 1u);
    Mouse(WM_MOUSEMOVE, Pixel(0.3f, 0.3f), MK_LBUTTON);
    EXPECT_NEAR(DriverPosition(1).fY, 0.3f, 0.01f);

    ScriptMessageBoxAnswer(IDNO);
    Command(IDM_CLOSEPROJECT);
    EXPECT_EQ(GetDraggedDriver(), 0u);
    NewProject();
    AddDriver("Next", 0.1f, 0.1f);
    Mouse(WM_MOUSEMOVE, Pixel(0.4f, 0.9f), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, Pixel(0.4f, 0.9f));
    EXPECT_FLOAT_EQ(DriverPosition(1).fX, 0.1f) << "the new project's driver stays";
    EXPECT_EQ(UndoLastDriverMove(), ERR_NOUNDO) << "no undo reaches into the new project";
}

TEST_F(BaffleTest, ADoubleClickOnADriverEditsItAndBesideEveryDriverDoesNothing) {
    AddDriver("Woofer", 0.25f, 0.4f);
    AddDriver("Tweeter", 0.25f, 0.8f, true, 0.05f);
    SetDriverInFocus(1);
    Mouse(WM_LBUTTONDOWN, Pixel(0.05f, 0.95f));
    Mouse(WM_LBUTTONUP, Pixel(0.05f, 0.95f));
    Mouse(WM_LBUTTONDBLCLK, Pixel(0.05f, 0.95f));
    Mouse(WM_LBUTTONUP, Pixel(0.05f, 0.95f));
    EXPECT_TRUE(ShownModals().empty());

    ScriptDialog([](HWND hDlg) { SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0); });
    Mouse(WM_LBUTTONDOWN, Pixel(0.25f, 0.8f));
    Mouse(WM_LBUTTONUP, Pixel(0.25f, 0.8f));
    Mouse(WM_LBUTTONDBLCLK, Pixel(0.25f, 0.8f));
    Mouse(WM_LBUTTONUP, Pixel(0.25f, 0.8f));
    EXPECT_EQ(ModalKinds(), std::vector<std::string>{"DialogBox"});
    EXPECT_EQ(GetDriverInFocus(), 2u) << "the first press selected it";
}
