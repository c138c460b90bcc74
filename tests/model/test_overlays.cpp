// Overlays: saving, naming, deleting with the gap closed, the count limits, check boxes that
// stay with their slots, the click test, the painted lines of the overlay pane and the slot
// colours.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphs/graphs.h"
#include "model/model.h"
#include "model_fixture.h"

namespace {

using modeltest::AssertionText;
using modeltest::Locked;
using modeltest::ModelTest;

class Overlays : public ModelTest {
protected:
    // A new current graph, as a calculation leaves it.
    static void Calculate(DWORD dwType = 1) {
        ASSERT_EQ(FreeGraphInfoHndl(0), 0);
        ASSERT_EQ(SetupGraphInfoHndl(0, dwType, 1, 1), 0);
    }
    static std::string NameOf(UINT g) {
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(g));
        return Graph ? Graph->cName : "<empty>";
    }
    // The number in an "Overlay%u" name, 0 when the name is not of that form.
    static unsigned OverlayNumber(const std::string& Name) {
        if (Name.rfind("Overlay", 0) != 0) return 0;
        return static_cast<unsigned>(std::strtoul(Name.c_str() + 7, nullptr, 10));
    }
};

TEST_F(Overlays, SavingMovesTheCurrentGraphAndNumbersTheNames) {
    Calculate();
    const HGLOBAL First = GetGraphInfoHndl(0);
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    EXPECT_EQ(GetGraphInfoHndl(1), First) << "moved, not copied";
    EXPECT_EQ(GetGraphInfoHndl(0), 0);
    EXPECT_EQ(GetOverlayCount(), 1u);
    const unsigned N = OverlayNumber(NameOf(1));
    ASSERT_GT(N, 0u) << NameOf(1);

    EXPECT_EQ(SaveCurrentGraphAsOverlay(), ERR_OLAYSLOTEMPTY) << "the current graph was already saved";
    EXPECT_EQ(GetOverlayCount(), 1u);

    Calculate();
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    Calculate();
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    EXPECT_EQ(OverlayNumber(NameOf(2)), N + 1);
    EXPECT_EQ(OverlayNumber(NameOf(3)), N + 2);

    // Numbers are not reused after a deletion.
    ASSERT_EQ(DeleteOverlay(2), 0);
    Calculate();
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    EXPECT_EQ(OverlayNumber(NameOf(1)), N);
    EXPECT_EQ(OverlayNumber(NameOf(2)), N + 2);
    EXPECT_EQ(OverlayNumber(NameOf(3)), N + 3);
    EXPECT_EQ(GetOverlayCount(), 3u);
}

TEST_F(Overlays, TheTableHoldsTenOverlays) {
    for (int i = 0; i < MAXOVERLAYS; ++i) {
        Calculate();
        ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    }
    Calculate();
    const HGLOBAL Current = GetGraphInfoHndl(0);
    EXPECT_EQ(SaveCurrentGraphAsOverlay(), ERR_OLAYSFULL);
    EXPECT_EQ(GetOverlayCount(), 10u);
    EXPECT_EQ(GetGraphInfoHndl(0), Current) << "a full table leaves the current graph alone";
    EXPECT_EQ(IncOverlayCount(), ERR_OLAYSFULL);
    EXPECT_EQ(GetOverlayCount(), 10u);
}

TEST_F(Overlays, AnOccupiedTargetSlotRefusesTheSave) {
    // A graph already sitting in the next slot is never overwritten.
    ASSERT_EQ(SetupGraphInfoHndl(1, 2, 1, 1), 0);
    Calculate();
    EXPECT_EQ(SaveCurrentGraphAsOverlay(), ERR_OLAYSLOTTAKEN);
    EXPECT_EQ(GetOverlayCount(), 0u);
    EXPECT_NE(GetGraphInfoHndl(0), 0);
}

TEST_F(Overlays, ANameThatCannotBeWrittenStillLeavesTheOverlaySaved) {
    Calculate();
    FailNthGlobalLock(1);
    EXPECT_EQ(SaveCurrentGraphAsOverlay(), ERR_GRAPHLOCK);
    EXPECT_EQ(GetOverlayCount(), 1u);
    EXPECT_NE(GetGraphInfoHndl(1), 0);
    EXPECT_EQ(NameOf(1), "Current Graph");
}

TEST_F(Overlays, DeletingClosesTheGapAndLeavesCheckBoxStatesWithTheSlots) {
    HGLOBAL Saved[5] = {};
    for (UINT k = 1; k <= 4; ++k) {
        Calculate();
        ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
        Saved[k] = GetGraphInfoHndl(k);
    }
    SetOLayCheckBoxStatus(2, 1);
    SetOLayCheckBoxStatus(3, 0);
    SetOLayCheckBoxStatus(4, 1);
    const int Blocks = KernelLiveBlockCount();

    EXPECT_EQ(DeleteOverlay(2), 0);
    EXPECT_EQ(GetOverlayCount(), 3u);
    EXPECT_EQ(GetGraphInfoHndl(1), Saved[1]);
    EXPECT_EQ(GetGraphInfoHndl(2), Saved[3]);
    EXPECT_EQ(GetGraphInfoHndl(3), Saved[4]);
    EXPECT_EQ(GetGraphInfoHndl(4), 0);
    EXPECT_FALSE(GetOLayCheckBoxStatus(2)) << "the deleted slot's box is unchecked";
    EXPECT_FALSE(GetOLayCheckBoxStatus(3)) << "slot 3 keeps its own state";
    EXPECT_TRUE(GetOLayCheckBoxStatus(4));
    EXPECT_EQ(KernelLiveBlockCount(), Blocks - 2) << "one record and its data set freed";

    // An empty overlay line: nothing changes.
    EXPECT_EQ(DeleteOverlay(4), 0);
    EXPECT_EQ(GetOverlayCount(), 3u);
    EXPECT_TRUE(GetOLayCheckBoxStatus(4));
}

TEST_F(Overlays, IncAndDecTakeBackAnImportSlot) {
    EXPECT_EQ(IncOverlayCount(), 0);
    EXPECT_EQ(GetOverlayCount(), 1u);
    EXPECT_EQ(DecOverlayCount(), 0);
    EXPECT_EQ(GetOverlayCount(), 0u);
}

TEST_F(Overlays, ResetFreesTheOverlaysButNotTheCurrentGraph) {
    for (int i = 0; i < 3; ++i) {
        Calculate();
        ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    }
    const unsigned Last = OverlayNumber(NameOf(3));
    Calculate();
    SetOLayCheckBoxStatus(0, 1);
    for (UINT k = 1; k <= MAXOVERLAYS; ++k) SetOLayCheckBoxStatus(k, 1);
    EXPECT_TRUE(AreThereAnyOLaysOn());

    EXPECT_EQ(ResetOverlays(), 0);
    EXPECT_EQ(GetOverlayCount(), 0u);
    for (UINT k = 1; k <= MAXOVERLAYS; ++k) {
        EXPECT_EQ(GetGraphInfoHndl(k), 0);
        EXPECT_FALSE(GetOLayCheckBoxStatus(k));
    }
    EXPECT_NE(GetGraphInfoHndl(0), 0);
    EXPECT_TRUE(GetOLayCheckBoxStatus(0));
    EXPECT_FALSE(AreThereAnyOLaysOn()) << "slot 0 is not looked at";

    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    EXPECT_EQ(OverlayNumber(NameOf(1)), Last + 1) << "the naming counter goes on";
}

TEST_F(Overlays, CheckBoxesShowTheStates) {
    SetOLayCheckBoxStatus(7, 1);
    EXPECT_EQ(SendMessage(hOLayBox[7], BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(AreThereAnyOLaysOn());
    ResetAllOLayCheckBoxes();
    EXPECT_FALSE(GetOLayCheckBoxStatus(7));
    EXPECT_EQ(SendMessage(hOLayBox[7], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Only the pane writes a box's click back; a box set behind the model's back is no state.
    SendMessage(hOLayBox[10], BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_FALSE(GetOLayCheckBoxStatus(10));
    EXPECT_EQ(GetOLayCheckBoxWndHndl(10), hOLayBox[10]);
}

TEST_F(Overlays, SelectionIsOneLine) {
    EXPECT_EQ(GetOLayInFocus(), 1u) << "a new project selects the first overlay";
    SetOLayInFocus(0);
    for (UINT k = 0; k <= MAXOVERLAYS; ++k) EXPECT_EQ(GetOLaySelectStatus(k), k == 0 ? 1u : 0u);
    SetOLayInFocus(10);
    EXPECT_EQ(GetOLaySelectStatus(10), 1u);
    EXPECT_EQ(GetOLaySelectStatus(0), 0u);
}

TEST(SlotColours, EachSlotHasItsColour) {
    const COLORREF kColours[] = {RGB(0, 255, 0),    RGB(0, 200, 200), RGB(194, 194, 0),
                                 RGB(100, 200, 60), RGB(194, 0, 194), RGB(0, 0, 200)};
    for (UINT n = 0; n < 6; ++n) EXPECT_EQ(SelectColor(n), kColours[n]) << n;
    for (UINT n : {6u, 10u, 11u, 65535u}) EXPECT_EQ(SelectColor(n), RGB(200, 200, 200)) << n;
}

// ---- The overlay pane ---------------------------------------------------------------------------

LRESULT CALLBACK PaneProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class OverlayPane : public Overlays {
protected:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 330;

    void SetUp() override {
        Overlays::SetUp();
        WNDCLASS wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = PaneProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "OverlayTestPane";
        ASSERT_NE(RegisterClass(&wc), 0);
        hPane = CreateWindow("OverlayTestPane", "", WS_CHILD, 0, 0, kWidth, kHeight, hHost, 0,
                             PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(hPane, 0);
        ShowWindow(hHost, SW_SHOWNORMAL);
        ShowWindow(hPane, SW_SHOWNORMAL);
        RECT Client;
        GetClientRect(hPane, &Client);
        ASSERT_EQ(Client.bottom, kHeight);
        // The pane's own context, set up once as the pane does at creation.
        hDC = GetDC(hPane);
        hFont = CreateFont(90, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x12, "Roman");
        SelectObject(hDC, hFont);
        SetBkMode(hDC, OPAQUE);
        SetMapMode(hDC, MM_ANISOTROPIC);
        SetWindowExt(hDC, 1000, 1000);
        SetViewportExt(hDC, Client.right, Client.bottom);
    }

    // The calls of each line, split where its filled rectangle starts.
    std::vector<std::vector<GDICALL>> Lines() {
        std::vector<std::vector<GDICALL>> Result;
        for (const GDICALL& Call : GdiRecording(hDC)) {
            if (Call.op == "Rectangle") Result.emplace_back();
            if (!Result.empty()) Result.back().push_back(Call);
        }
        return Result;
    }

    HWND hPane = 0;
    HDC hDC = 0;
    HFONT hFont = 0;
};

TEST_F(OverlayPane, ElevenLinesArePaintedWithTheirColoursTextsAndSamples) {
    Calculate();
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);  // slot 1
    Calculate();
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);  // slot 2
    Calculate();
    {
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(2));
        std::strcpy(Graph->cName, "Vented");
    }
    const std::string Slot1Name = NameOf(1);
    SetOLayInFocus(2);
    const int Objects = GdiLiveObjectCount();

    StartGdiRecording(hDC);
    EXPECT_EQ(UpdateOLayGraphics(hDC), 0);
    const auto Painted = Lines();
    ASSERT_EQ(Painted.size(), size_t(OLAYLINES));
    EXPECT_EQ(GdiLiveObjectCount(), Objects) << "every pen and brush made is deleted";

    for (UINT k = 0; k <= MAXOVERLAYS; ++k) {
        SCOPED_TRACE(testing::Message() << "line " << k);
        const int Top = static_cast<int>(k * OLAYPOINTSPERLINE);
        const int Bottom = static_cast<int>((k + 1) * OLAYPOINTSPERLINE);
        const bool HasGraph = k <= 2;
        const bool Selected = k == 2;
        const COLORREF Back = Selected ? RGB(0, 128, 0)
                              : HasGraph ? RGB(255, 255, 255)
                                         : RGB(128, 128, 128);
        const COLORREF Text = Selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
        const std::vector<GDICALL>& L = Painted[k];
        ASSERT_EQ(L.size(), HasGraph ? 8u : 6u);

        EXPECT_EQ(L[0].logical, (std::vector<int>{150, Top, 1000, Bottom}));
        EXPECT_EQ(L[0].brushColor, Back);
        EXPECT_EQ(L[1].op, "TextOut");
        EXPECT_EQ(L[1].logical, (std::vector<int>{350, Top}));
        EXPECT_EQ(L[1].textColor, Text);
        const char* Name = k == 0 ? "Current Graph" : k == 1 ? Slot1Name.c_str()
                           : k == 2 ? "Vented" : "Empty";
        EXPECT_EQ(L[1].text, Name);
        size_t Next = 2;
        if (HasGraph) {
            const int Middle = Top + static_cast<int>(OLAYPOINTSPERLINE / 2);
            EXPECT_EQ(L[2].op, "MoveTo");
            EXPECT_EQ(L[2].logical, (std::vector<int>{210, Middle}));
            EXPECT_EQ(L[3].op, "LineTo");
            EXPECT_EQ(L[3].logical, (std::vector<int>{300, Middle}));
            EXPECT_EQ(L[3].penColor, SelectColor(k));
            EXPECT_EQ(L[3].penStyle, k == 0 ? PS_SOLID : PS_DOT);
            Next = 4;
        }
        const std::vector<std::vector<int>> Rules = {{150, Top}, {1000, Top}, {150, Bottom},
                                                     {1000, Bottom}};
        for (size_t r = 0; r < Rules.size(); ++r) {
            EXPECT_EQ(L[Next + r].op, r % 2 ? "LineTo" : "MoveTo");
            EXPECT_EQ(L[Next + r].logical, Rules[r]);
        }
        EXPECT_EQ(L[Next + 1].penColor, RGB(0, 0, 0)) << "rules use the context's own pen";
        EXPECT_EQ(L[Next + 1].penStyle, PS_SOLID);
    }
    StopGdiRecording(hDC);

    // The last line lies inside the pane: its fill shows at the bottom.
    const PIXELIMAGE Image = GetWindowImage(hPane);
    ASSERT_EQ(Image.height, kHeight);
    EXPECT_EQ(Image.at(kWidth - 6, kHeight - 3), RGB(128, 128, 128));
    EXPECT_EQ(Image.at(kWidth - 6, static_cast<int>(2.5 * kHeight / OLAYLINES)), RGB(0, 128, 0));
}

TEST_F(OverlayPane, AGraphWhoseRecordCannotBeReadIsPaintedWithoutItsName) {
    Calculate();
    StartGdiRecording(hDC);
    FailNthGlobalLock(1);
    EXPECT_EQ(PaintOLayTextLine(hDC, 0, 0), ERR_GRAPHLOCK);
    const auto Painted = Lines();
    ASSERT_EQ(Painted.size(), 1u);
    for (const GDICALL& Call : Painted[0]) EXPECT_NE(Call.op, "TextOut");
    StopGdiRecording(hDC);
}

TEST_F(OverlayPane, TheClickTestFindsTheLinePaintedUnderTheMouse) {
    StartGdiRecording(hDC);
    UpdateOLayGraphics(hDC);
    const auto Painted = Lines();
    ASSERT_EQ(Painted.size(), size_t(OLAYLINES));
    for (UINT k = 0; k <= MAXOVERLAYS; ++k) {
        // Device rectangle of the painted line: (left, top), (right, bottom).
        const std::vector<int>& Device = Painted[k][0].device;
        ASSERT_EQ(Device.size(), 4u);
        const int Top = Device[1];
        const int Bottom = Device[3];
        EXPECT_LT(Top, kHeight) << "line " << k << " is visible";
        EXPECT_EQ(WhichOLaySelected(hPane, MAKELPARAM(60, (Top + Bottom) / 2)), k);
        EXPECT_EQ(WhichOLaySelected(hPane, MAKELPARAM(60, Top + 2)), k);
        EXPECT_EQ(WhichOLaySelected(hPane, MAKELPARAM(60, Bottom - 2)), k);
    }
    StopGdiRecording(hDC);

    struct Case {
        int y;
        UINT line;
    };
    const Case kCases[] = {{0, 0}, {kHeight - 1, 10}, {kHeight, 0}, {kHeight + 40, 0}, {65535, 0}};
    for (const Case& c : kCases)
        EXPECT_EQ(WhichOLaySelected(hPane, MAKELPARAM(10, c.y)), c.line) << "y " << c.y;
}

using OverlaysDeathTest = Overlays;

TEST_F(OverlaysDeathTest, PreconditionsStopWithTheirExpression) {
    EXPECT_DEATH(DecOverlayCount(), AssertionText("OverlayCount <= MAXOVERLAYS", "overlays.cpp"));
    EXPECT_DEATH(SetOLayCheckBoxWndHndl(0, 3), AssertionText("hNewWndHndl != NULL", "overlays.cpp"));
    EXPECT_DEATH(SetOLayCheckBoxWndHndl(hHost, 11), AssertionText("OLay <= MAXOVERLAYS", "overlays.cpp"));
    EXPECT_DEATH(SetOLayCheckBoxStatus(11, 1), AssertionText("OLay <= MAXOVERLAYS", "overlays.cpp"));
    EXPECT_DEATH(GetOLayCheckBoxStatus(11), AssertionText("OLay <= MAXOVERLAYS", "overlays.cpp"));
    EXPECT_DEATH(GetOLaySelectStatus(11),
                 AssertionText("OLaySelect <= MAXOVERLAYS", "overlays.cpp"));
    EXPECT_DEATH(DeleteOverlay(0),
                 AssertionText("(Overlay > 0) && (Overlay <= MAXOVERLAYS)", "overlays.cpp"));
}

TEST_F(OverlaysDeathTest, TheFirstOverlayOfARunIsOverlay1) {
    // Runs in a fresh copy of the program, where nothing has been saved yet.
    EXPECT_EXIT(
        {
            Calculate();
            const bool Saved = SaveCurrentGraphAsOverlay() == 0;
            std::_Exit(Saved && NameOf(1) == "Overlay1" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
