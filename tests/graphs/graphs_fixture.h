// The fixture of the graph tests: a main window made by the test (registered with the settings
// store, as the shell registers its own), an overlay pane holding the eleven graph-slot check
// boxes, the project model back at a new project, and helpers that put known graphs into the
// store and read the recorded GDI calls as line segments.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/engine.h"
#include "graphs/graphs.h"
#include "include/baffle.h"
#include "include/test_hooks.h"
#include "model/model.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace graphtest {

inline LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

// A POSIX regular expression that matches Text literally.
inline std::string Literally(const std::string& Text) {
    std::string Pattern;
    for (char c : Text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) Pattern += '\\';
        Pattern += c;
    }
    return Pattern;
}

inline std::string AssertionText(const std::string& Expr, const std::string& Module) {
    return Literally("Assertion failed: " + Expr + ", file " + Module + ", line ") + "[0-9]+";
}

// One line drawn with LineTo, from the position before it.
struct SEGMENT {
    int x1, y1, x2, y2;      // logical
    int dx1, dy1, dx2, dy2;  // device pixels
    int penStyle;
    COLORREF penColor;
    HDC hdc;
    int penWidth = 1;            // as the device draws the pen, pixels
    std::vector<int> penDashes;  // on/off lengths in pixels, empty when solid
    bool operator==(const SEGMENT& o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};

// A segment to compare with: only the logical end points count.
inline SEGMENT Seg(int x1, int y1, int x2, int y2) {
    return SEGMENT{x1, y1, x2, y2, 0, 0, 0, 0, 0, 0, 0, 1, {}};
}

inline void PrintTo(const SEGMENT& s, std::ostream* os) {
    *os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ") style " << s.penStyle
        << " colour 0x" << std::hex << s.penColor << std::dec;
}

inline std::vector<SEGMENT> Segments(const std::vector<GDICALL>& Calls) {
    struct POS {
        int x = 0, y = 0, dx = 0, dy = 0;
    };
    std::map<HDC, POS> At;
    std::vector<SEGMENT> Out;
    for (const GDICALL& c : Calls) {
        if (c.op == "MoveTo") {
            At[c.hdc] = POS{c.logical[0], c.logical[1], c.device[0], c.device[1]};
        } else if (c.op == "LineTo") {
            const POS from = At[c.hdc];
            Out.push_back(SEGMENT{from.x, from.y, c.logical[0], c.logical[1], from.dx, from.dy,
                                  c.device[0], c.device[1], c.penStyle, c.penColor, c.hdc,
                                  c.penWidth, c.penDashes});
            At[c.hdc] = POS{c.logical[0], c.logical[1], c.device[0], c.device[1]};
        }
    }
    return Out;
}

inline std::vector<GDICALL> Texts(const std::vector<GDICALL>& Calls) {
    std::vector<GDICALL> Out;
    for (const GDICALL& c : Calls)
        if (c.op == "TextOut") Out.push_back(c);
    return Out;
}

// The first text call with this text, or nullptr.
inline const GDICALL* FindText(const std::vector<GDICALL>& Calls, const std::string& Text) {
    for (const GDICALL& c : Calls)
        if (c.op == "TextOut" && c.text == Text) return &c;
    return nullptr;
}

// The curve segments of the frequency graphs: bin to bin, 32 units apart.
inline std::vector<SEGMENT> BinSegments(const std::vector<SEGMENT>& All) {
    std::vector<SEGMENT> Out;
    for (const SEGMENT& s : All)
        if (s.x2 - s.x1 == 32 && s.x1 % 32 == 0) Out.push_back(s);
    return Out;
}

class GraphTest : public testing::Test {
protected:
    // The main window's size; a fixture may change it in its constructor.
    int MainWidth = 800;
    int MainHeight = 600;

    void SetUp() override {
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "GraphsMain";
        ASSERT_NE(RegisterClass(&wc), 0);
        wc.lpszClassName = "GraphsPane";
        ASSERT_NE(RegisterClass(&wc), 0);
        hMain = CreateWindow("GraphsMain", "Quorvel", WS_OVERLAPPEDWINDOW, 0, 0, MainWidth,
                             MainHeight, 0, 0, PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(hMain, 0);
        ASSERT_EQ(SetMainWndHndl(hMain), 0);
        hPane = CreateWindow("GraphsPane", "Overlays", WS_OVERLAPPEDWINDOW, 0, 0, 200, 300, 0, 0,
                             PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(hPane, 0);
        for (unsigned d = 1; d <= DRIVERS; ++d) {
            HWND hBox = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, 100, 20 * d, 16,
                                     16, hPane, 100, PLATFORM_HINSTANCE, nullptr);
            ASSERT_NE(hBox, 0);
            ASSERT_EQ(SetDriverCheckBoxWndHndl(hBox, d), 0);
        }
        for (UINT k = 0; k <= MAXOVERLAYS; ++k) {
            HWND hBox = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, 2, 20 * k, 16, 16,
                                     hPane, 100, PLATFORM_HINSTANCE, nullptr);
            ASSERT_NE(hBox, 0);
            ASSERT_EQ(SetOLayCheckBoxWndHndl(hBox, k), 0);
        }
        RECT Client;
        GetClientRect(hMain, &Client);
        W = Client.right;
        H = Client.bottom;
        ResetModel();
        BlocksAtStart = KernelLiveBlockCount();
        ObjectsAtStart = GdiLiveObjectCount();
    }

    void TearDown() override {
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        EXPECT_EQ(KernelLockedBlockCount(), 0) << "a block was left locked";
        EXPECT_EQ(GdiLiveObjectCount(), ObjectsAtStart) << "a pen, brush or font was left";
        ResetModel();
        EXPECT_EQ(KernelLiveBlockCount(), BlocksAtStart) << "blocks leaked";
    }

    // A program start and New Project, the current graph's slot off.
    static void ResetModel() {
        ASSERT_EQ(ResetProjectState(RESET_PROGRAMSTART), 0);
        ASSERT_EQ(ResetProjectState(RESET_NEWPROJECT), 0);
        SetOLayCheckBoxStatus(0, 0);
        SetMicPosOnBaffle(0.0f, 0.0f);
    }

    // Puts a graph of the given type into slot Slot (the overlay count grows to reach it),
    // with one data set per entry of Sets; fMin and fMax are taken from the data, and curve k's
    // frequency is Freqs[k] when given. Its check box is set to On.
    static void PutGraph(UINT Slot, DWORD Type, const std::vector<std::vector<float>>& Sets,
                         bool On = true, const std::vector<float>& Freqs = {}) {
        while (GetOverlayCount() < Slot) ASSERT_EQ(IncOverlayCount(), 0);
        ASSERT_EQ(SetupGraphInfoHndl(Slot, Type, static_cast<UINT>(Sets.size()), 1), 0);
        HGLOBAL h = GetGraphInfoHndl(Slot);
        auto* g = static_cast<GRAPHINFO*>(GlobalLock(h));
        ASSERT_NE(g, nullptr);
        const size_t Values = Type == 4 ? 180 : FREQDIVISIONS;
        for (size_t k = 0; k < Sets.size(); ++k) {
            ASSERT_EQ(Sets[k].size(), Values);
            auto* v = static_cast<float*>(GlobalLock(g->hDataSet[k]));
            ASSERT_NE(v, nullptr);
            for (size_t i = 0; i < Values; ++i) {
                v[i] = Sets[k][i];
                g->fMin = std::min(g->fMin, v[i]);
                g->fMax = std::max(g->fMax, v[i]);
            }
            if (k < Freqs.size()) g->fCurveInfo[k][0] = Freqs[k];
            GlobalUnlock(g->hDataSet[k]);
        }
        GlobalUnlock(h);
        SetOLayCheckBoxStatus(Slot, On ? 1 : 0);
    }

    // One driver with its default settings in slot 1, switched on, its responses built as the
    // Edit Driver dialog builds them.
    static void PutDefaultDriver() {
        ASSERT_EQ(IncCurDriverCount(), 0);
        ASSERT_EQ(AllocNewDriverInfoHndl(1), 0);
        auto* d = static_cast<DRIVERINFO*>(GlobalLock(GetDriverInfoHndl(1)));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(CalcRespOfFilters(d->filtXOverLo, d->filtXOverHi, d->hXOverFreqResp), 0);
        EXPECT_EQ(CalcRespOfFilters(d->filtDriverLo, d->filtDriverHi, d->hDriverFreqResp), 0);
        EXPECT_EQ(Convolve(d->hDriverFreqResp, d->hXOverFreqResp, d->hTotalFreqResp), 0);
        GlobalUnlock(GetDriverInfoHndl(1));
        SetDriverCheckBoxStatus(1, 1);
    }

    static std::vector<float> Flat(float Value, size_t n = FREQDIVISIONS) {
        return std::vector<float>(n, Value);
    }

    // The polar viewport in the box (BoxX, BoxY) that a placement gives: the largest round half
    // circle, x extent twice the y extent.
    static void RoundPolarExt(int BoxX, int BoxY, int* ExtX, int* ExtY) {
        const int Radius = std::max(1, std::min(BoxX / 2, BoxY));
        *ExtX = 2 * Radius;
        *ExtY = Radius;
    }

    // Device pixel of logical v under extent ratio vp/win and origin org, as the layer maps.
    static int Map(int org, int v, int vp, int win) {
        return org + static_cast<int>(static_cast<long long>(v) * vp / win);
    }

    HWND hMain = 0;
    HWND hPane = 0;
    int W = 0;
    int H = 0;
    int BlocksAtStart = 0;
    int ObjectsAtStart = 0;
};

// One of the four graph procedures, for tables.
struct PROC {
    const char* name;
    DWORD type;
    ERR (*run)(HWND, UINT, UINT);
};
inline const PROC AMPPROC{"amplitude", 1, GraphAmpRespProc};
inline const PROC PHASEPROC{"phase", 2, GraphPhaseRespProc};
inline const PROC POLARPROC{"polar", 4, GraphPolarDirProc};
inline const PROC DIRPROC{"directivity", 8, GraphDirProc};

}  // namespace graphtest
