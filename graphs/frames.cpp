// Graph frames and grids: clearing the plotting area, the dB scale rule, the frequency, phase,
// directivity and polar frames, and the single-curve amplitude and phase routines of the
// driver preview.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "graphs/graphs.h"
#include "model/model.h"
#include "platform/windows.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Frame colours in colour mode; black-and-white mode draws every line black.
constexpr COLORREF GRIDCOLOR = RGB(194, 194, 194);
constexpr COLORREF FREQLINECOLOR = RGB(120, 190, 255);
constexpr COLORREF FRAMECOLOR = RGB(220, 0, 0);
constexpr COLORREF AXISCOLOR = RGB(220, 220, 0);
constexpr COLORREF CURVECOLOR = RGB(0, 255, 0);
constexpr COLORREF BLACK = RGB(0, 0, 0);

// On paper the colours made for the screen's black background are darkened where they would
// vanish on white.
COLORREF InMode(HDC hDC, UINT ColorMode, COLORREF Colour) {
    if (ColorMode != 1) return BLACK;
    return IsPaperDC(hDC) ? PaperColor(Colour) : Colour;
}

void Text(HDC hDC, int x, int y, const char* szText) {
    TextOut(hDC, x, y, szText, static_cast<int>(std::strlen(szText)));
}

void Line(HDC hDC, int x1, int y1, int x2, int y2) {
    MoveTo(hDC, x1, y1);
    LineTo(hDC, x2, y2);
}

// The pen a frame routine draws with, selected until Release puts the previous one back.
struct tagFRAMEPEN {
    HDC hDC;
    HPEN hPen;
    HGDIOBJ hOldPen;
};
typedef tagFRAMEPEN FRAMEPEN;

FRAMEPEN SelectFramePen(HDC hDC, int Style, COLORREF Colour) {
    FRAMEPEN Pen{hDC, CreatePen(Style, 1, Colour), 0};
    Pen.hOldPen = SelectObject(hDC, Pen.hPen);
    return Pen;
}

void ReleaseFramePen(const FRAMEPEN& Pen) {
    SelectObject(Pen.hDC, Pen.hOldPen);
    DeleteObject(Pen.hPen);
}

// The four sides of the frequency frame, (0,0)-(8192,1000), bottom first.
void DrawFreqFrameSides(HDC hDC) {
    Line(hDC, 0, 0, 8192, 0);
    Line(hDC, 8192, 0, 8192, 1000);
    Line(hDC, 0, 0, 0, 1000);
    Line(hDC, 0, 1000, 8192, 1000);
}

}  // namespace

int TruncToCoord(double Value) {
    if (std::isnan(Value)) return 0;
    if (Value >= INT16_MAX) return INT16_MAX;
    if (Value <= INT16_MIN) return INT16_MIN;
    return static_cast<int>(Value);
}

ERR EraseMainWndGraphArea(UINT ColorMode) {
    const HWND hWnd = GetMainWndHndl();
    const HDC hDC = GetDC(hWnd);
    RECT Client;
    GetClientRect(hWnd, &Client);
    const double W = Client.right;
    const double H = Client.bottom;
    double HorzScale = 1.0;
    double VertScale = 1.0;
    if (GetScreenArea() == FULLSCREEN) {
        HorzScale = 1.2;
        VertScale = 1.5;
    }

    HBRUSH hBrush = 0;
    HGDIOBJ hOldBrush;
    if (ColorMode == 1) {
        hBrush = CreateSolidBrush(BLACK);
        hOldBrush = SelectObject(hDC, hBrush);
    } else {
        hOldBrush = SelectObject(hDC, GetStockObject(WHITE_BRUSH));
    }
    Rectangle(hDC, 0, 0, TruncToCoord((W - W / 5.6) * HorzScale),
              TruncToCoord((H - H / 3.0) * VertScale));
    SelectObject(hDC, hOldBrush);
    if (hBrush != 0) DeleteObject(hBrush);
    ReleaseDC(hWnd, hDC);
    return 0;
}

ERR ApplydBScaleRule(float* lpMaxdB, float* lpMindB) {
    float MaxdB = *lpMaxdB;
    float MindB = *lpMindB;
    if (MaxdB - MindB >= 25.0f) {
        MaxdB = std::ceil(MaxdB / 10.0f) * 10.0f;
        MindB = MaxdB - 50.0f;
    } else {
        const float q = MaxdB / 10.0f;
        if (q - std::floor(q) >= 0.5f)
            MaxdB = std::ceil(q) * 10.0f;
        else
            MaxdB = (std::floor(q) + 0.5f) * 10.0f;
        MindB = MaxdB - 25.0f;
    }
    *lpMaxdB = MaxdB;
    *lpMindB = MindB;
    return 0;
}

ERR DrawLogFreqLines(HDC hDC, UINT ColorMode) {
    SetTextAlign(hDC, TA_CENTER | TA_TOP);
    const FRAMEPEN Pen = SelectFramePen(hDC, PS_DOT, InMode(hDC, ColorMode, FREQLINECOLOR));
    const float Scale = static_cast<float>(256.0 / std::log(20.0 / 20000.0));
    for (int Mult = 1; Mult <= 100; Mult *= 10) {
        for (int k = 1; k <= 5; ++k) {
            const double Freq = 20.0 * Mult * k;
            const int x = TruncToCoord((256.0 - std::log(Freq / 20000.0) * Scale) * 32.0);
            Line(hDC, x, 0, x, 1000);
            if (k == 1 && Mult == 1) Text(hDC, x, 0, "20");
            if (k == 5 && Mult == 1) Text(hDC, x, 0, "100");
            if (k == 5 && Mult == 10) Text(hDC, x, 0, "1k");
            if (k == 5 && Mult == 100) Text(hDC, x, 0, "10k");
        }
    }
    // 20 kHz is the frame's right edge, which the caller draws.
    Text(hDC, 8192, 0, "20k");
    ReleaseFramePen(Pen);
    return 0;
}

ERR CreateAmpRespGraph(HDC hDC, float fMin, float fMax, UINT ColorMode) {
    const FRAMEPEN Grid = SelectFramePen(hDC, PS_DOT, InMode(hDC, ColorMode, GRIDCOLOR));
    SetTextAlign(hDC, TA_LEFT | TA_BASELINE);
    const float dBStepSize = (fMax - fMin) / 5.0f;
    float StartdB = fMin;
    char szLabel[64];
    for (int i = 0; i <= 5; ++i) {
        Line(hDC, 0, 200 * i, 8192, 200 * i);
        std::snprintf(szLabel, sizeof szLabel, i == 5 ? "%.1f dB" : "%.1f", StartdB);
        Text(hDC, 8256, 200 * i, szLabel);
        StartdB += dBStepSize;
    }
    ReleaseFramePen(Grid);

    DrawLogFreqLines(hDC, ColorMode);

    const FRAMEPEN Frame = SelectFramePen(hDC, PS_SOLID, InMode(hDC, ColorMode, FRAMECOLOR));
    DrawFreqFrameSides(hDC);
    ReleaseFramePen(Frame);
    return 0;
}

ERR CreatePhaseRespGraph(HDC hDC, UINT ColorMode) {
    SetTextAlign(hDC, TA_LEFT | TA_BASELINE);
    Text(hDC, 8352, 0, "-180 Deg.");
    Text(hDC, 8352, 250, "-90");
    Text(hDC, 8352, 500, "0");
    Text(hDC, 8352, 750, "90");
    Text(hDC, 8352, 1000, "180");

    DrawLogFreqLines(hDC, ColorMode);

    const FRAMEPEN Grid = SelectFramePen(hDC, PS_DOT, InMode(hDC, ColorMode, GRIDCOLOR));
    for (int y = 0; y <= 1000; y += 125) Line(hDC, 0, y, 8192, y);
    ReleaseFramePen(Grid);

    const FRAMEPEN Frame = SelectFramePen(hDC, PS_SOLID, InMode(hDC, ColorMode, FRAMECOLOR));
    Line(hDC, 0, 500, 8192, 500);
    Line(hDC, 8192, 0, 8192, 1000);
    ReleaseFramePen(Frame);
    return 0;
}

ERR CreateDirGraph(HDC hDC, float /*fMin*/, float fMax, UINT ColorMode) {
    // An infinite largest Q (only a damaged graph can hold one) would never end the scale loops.
    if (fMax > FLT_MAX) fMax = FLT_MAX;
    char szLabel[32];
    const FRAMEPEN Grid = SelectFramePen(hDC, PS_DOT, InMode(hDC, ColorMode, GRIDCOLOR));

    // Left half: the directivity index in dB.
    SetTextAlign(hDC, TA_RIGHT | TA_BASELINE);
    const float MaxDI = static_cast<float>(10.0 * std::log10(fMax));
    float Scale = 1000.0f / MaxDI;
    for (unsigned long DI = 0; DI <= MaxDI; DI += 5) {
        const int y = TruncToCoord(DI * Scale);
        Line(hDC, 0, y, 4096, y);
        std::snprintf(szLabel, sizeof szLabel, "%lu", DI);
        Text(hDC, 0, y, szLabel);
    }
    SetTextAlign(hDC, TA_LEFT | TA_BASELINE);
    Text(hDC, 0, 1005, "DI dB");

    // Right half: Q itself, on the same scale, at 1, 2, 5, 10, 20, 50, ...; labels are 32-bit.
    Scale = static_cast<float>(1000.0 / std::log(fMax));
    uint64_t Q = 1;
    uint64_t QStepSize = 1;
    uint64_t StepMult = 1;
    while (Q <= fMax && Q <= UINT32_MAX) {
        const int y = TruncToCoord(1000.0 + std::log(static_cast<double>(Q) / fMax) * Scale);
        Line(hDC, 4096, y, 8192, y);
        std::snprintf(szLabel, sizeof szLabel, "%lu", static_cast<unsigned long>(Q));
        Text(hDC, 8192, y, szLabel);
        if (Q == 2 * StepMult) QStepSize = 3 * StepMult;
        if (Q == 5 * StepMult) QStepSize = 5 * StepMult;
        if (Q == 10 * StepMult) {
            StepMult = 10 * StepMult;
            QStepSize = StepMult;
        }
        Q += QStepSize;
    }
    ReleaseFramePen(Grid);

    SetTextAlign(hDC, TA_RIGHT | TA_BASELINE);
    Text(hDC, 8192, 1005, "Q");

    DrawLogFreqLines(hDC, ColorMode);

    const FRAMEPEN Frame = SelectFramePen(hDC, PS_SOLID, InMode(hDC, ColorMode, FRAMECOLOR));
    Line(hDC, 0, 0, 8192, 0);
    Line(hDC, 0, 0, 0, 1000);
    Line(hDC, 8192, 0, 8192, 1000);
    Line(hDC, 0, 1000, 8192, 1000);
    ReleaseFramePen(Frame);
    return 0;
}

ERR CreatePolarGrid(HDC hDC, float fMin, float fMax, UINT ColorMode) {
    char szLabel[32];
    SetTextAlign(hDC, TA_CENTER | TA_TOP);
    const FRAMEPEN Rings = SelectFramePen(hDC, PS_SOLID, InMode(hDC, ColorMode, FRAMECOLOR));

    // Upper half rings; ring k stands for fMin + k steps, the unlabelled centre for fMin.
    const float dBStepSize = (fMax - fMin) / 5.0f;
    float StartdB = fMin;
    for (int k = 1; k <= 5; ++k) {
        Arc(hDC, -100 * k, 200 * k, 100 * k, -200 * k, 100 * k, 0, -100 * k, 0);
        StartdB += dBStepSize;
        std::snprintf(szLabel, sizeof szLabel, "%.1f", StartdB);
        Text(hDC, 100 * k, 0, szLabel);
        Text(hDC, -100 * k, 0, szLabel);
    }

    // Radial lines every 15 degrees, labelled 90 ... 0 ... -90 from left to right.
    for (int a = 0; a <= 90; a += 15) {
        const float Theta = static_cast<float>(a / 90.0 * PI / 2.0);
        const float c = std::cos(Theta);
        const float s = std::sin(Theta);
        Line(hDC, TruncToCoord(100 * c), TruncToCoord(200 * s), TruncToCoord(500 * c),
             TruncToCoord(1000 * s));
        Line(hDC, TruncToCoord(-100 * c), TruncToCoord(200 * s), TruncToCoord(-500 * c),
             TruncToCoord(1000 * s));
        SetTextAlign(hDC, a == 90 ? (TA_CENTER | TA_BASELINE) : (TA_RIGHT | TA_BASELINE));
        std::snprintf(szLabel, sizeof szLabel, "%i", 90 - a);
        Text(hDC, TruncToCoord(-502 * c), TruncToCoord(1002 * s), szLabel);
        if (a < 90) {
            SetTextAlign(hDC, TA_LEFT | TA_BASELINE);
            std::snprintf(szLabel, sizeof szLabel, "-%i", 90 - a);
            Text(hDC, TruncToCoord(502 * c), TruncToCoord(1002 * s), szLabel);
        }
    }
    ReleaseFramePen(Rings);

    const FRAMEPEN Axes = SelectFramePen(hDC, PS_SOLID, InMode(hDC, ColorMode, AXISCOLOR));
    Line(hDC, -500, 0, 500, 0);
    Line(hDC, 0, 0, 0, 1000);
    ReleaseFramePen(Axes);
    return 0;
}

// ---- Single curves of the driver preview -------------------------------------------------------------

ERR GraphFreqAmpResp(HDC hDC, HGLOBAL hData) {
    const auto* lpResp = static_cast<const COMPLEX*>(GlobalLock(hData));
    if (lpResp == nullptr) return ERR_GRAPHDATALOCK;

    // A bin of magnitude 0 (a filter with a true zero) has no finite level: it is left out of
    // the range and drawn on the bottom line.
    float dB[FREQDIVISIONS];
    bool bHasLevel[FREQDIVISIONS];
    float MaxdB = 0.0f;
    float MindB = 0.0f;
    bool bAnyLevel = false;
    for (int i = 0; i < FREQDIVISIONS; ++i) {
        const double Magnitude =
            std::sqrt(lpResp[i].real() * lpResp[i].real() + lpResp[i].imag() * lpResp[i].imag());
        dB[i] = static_cast<float>(20.0 * std::log10(Magnitude / 1.0));
        bHasLevel[i] = std::isfinite(dB[i]);
        if (!bHasLevel[i]) continue;
        if (!bAnyLevel || dB[i] > MaxdB) MaxdB = dB[i];
        if (!bAnyLevel || dB[i] < MindB) MindB = dB[i];
        bAnyLevel = true;
    }
    ApplydBScaleRule(&MaxdB, &MindB);
    const float Scale = 1000.0f / (MaxdB - MindB);

    auto LevelY = [&](int i) {
        if (!bHasLevel[i]) return 0;
        float y = (dB[i] - MindB) * Scale;
        if (y < 0.0f) y = 0.0f;
        return TruncToCoord(y);
    };
    const FRAMEPEN Curve = SelectFramePen(hDC, PS_SOLID, CURVECOLOR);
    for (int i = 0; i < FREQDIVISIONS - 1; ++i) Line(hDC, i, LevelY(i), i + 1, LevelY(i + 1));
    ReleaseFramePen(Curve);

    const FRAMEPEN Grid = SelectFramePen(hDC, PS_DOT, GRIDCOLOR);
    SetTextAlign(hDC, TA_LEFT | TA_BASELINE);
    const float dBStepSize = (MaxdB - MindB) / 5.0f;
    float StartdB = MindB;
    char szLabel[64];
    for (int k = 0; k <= 5; ++k) {
        Line(hDC, 0, 200 * k, 256, 200 * k);
        std::snprintf(szLabel, sizeof szLabel, k == 5 ? "%.1f dB" : "%.1f", StartdB);
        Text(hDC, 258, 200 * k, szLabel);
        StartdB += dBStepSize;
    }
    ReleaseFramePen(Grid);

    SetWindowExt(hDC, 8192, -1000);
    DrawLogFreqLines(hDC, 1);
    SetWindowExt(hDC, 256, -1000);

    const FRAMEPEN Frame = SelectFramePen(hDC, PS_SOLID, FRAMECOLOR);
    Line(hDC, 0, 0, 256, 0);
    Line(hDC, 256, 0, 256, 1000);
    ReleaseFramePen(Frame);
    GlobalUnlock(hData);
    return 0;
}

ERR GraphFreqPhaseResp(HDC hDC, HGLOBAL hData) {
    const auto* lpResp = static_cast<const COMPLEX*>(GlobalLock(hData));
    if (lpResp == nullptr) return ERR_GRAPHDATALOCK;

    float Phase[FREQDIVISIONS];
    for (int i = 0; i < FREQDIVISIONS; ++i)
        Phase[i] = static_cast<float>(std::atan2(lpResp[i].imag(), lpResp[i].real()) / PI * 180.0);

    SetWindowExt(hDC, 8192, -1000);
    DrawLogFreqLines(hDC, 1);
    SetWindowExt(hDC, 256, -1000);

    const FRAMEPEN Grid = SelectFramePen(hDC, PS_DOT, GRIDCOLOR);
    for (int y = 0; y <= 1000; y += 125) Line(hDC, 0, y, 256, y);
    ReleaseFramePen(Grid);
    const FRAMEPEN Frame = SelectFramePen(hDC, PS_SOLID, FRAMECOLOR);
    Line(hDC, 0, 500, 256, 500);
    Line(hDC, 256, 0, 256, 1000);
    ReleaseFramePen(Frame);

    const float DegreeScale = 2.7777777f;  // 1000 units over 360 degrees
    auto PhaseY = [&](int i) { return TruncToCoord(Phase[i] * DegreeScale + 500.0f); };
    const FRAMEPEN Curve = SelectFramePen(hDC, PS_SOLID, CURVECOLOR);
    for (int i = 1; i < FREQDIVISIONS; ++i) Line(hDC, i - 1, PhaseY(i - 1), i, PhaseY(i));
    ReleaseFramePen(Curve);

    SetTextAlign(hDC, TA_LEFT | TA_BASELINE);
    Text(hDC, 261, 0, "-180");
    SetTextAlign(hDC, TA_LEFT | TA_TOP);
    Text(hDC, 261, 1000, "180");
    GlobalUnlock(hData);
    return 0;
}
