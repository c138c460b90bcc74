// Pictures for people to look at: each of the four graph types with the current graph and two
// overlays, drawn on a main window filling an 800 x 600 screen and saved as PNG, and printed
// in colour to a PDF file beside it. They go to $QUORVEL_GRAPH_PICTURES when that is set, else
// to a folder in the test temporary directory; the test prints where. It checks only that
// every curve made it onto the picture.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/engine.h"
#include "graphs/graphs.h"
#include "graphs_fixture.h"
#include "model/model.h"

namespace {

using namespace graphtest;
namespace fs = std::filesystem;

float BinHz(int i) { return 20.0f * std::pow(1000.0f, i / 255.0f); }

// Level of a two-way box: the baffle step, a crossover dip and a gentle roll-off.
std::vector<float> Level(float Offset, float DipHz) {
    std::vector<float> v(FREQDIVISIONS);
    for (int i = 0; i < FREQDIVISIONS; ++i) {
        const float f = BinHz(i);
        const float Step = 6.0f * (f * f) / (f * f + 400.0f * 400.0f);
        const float Dip = -5.0f * std::exp(-std::pow(std::log(f / DipHz) * 3.0f, 2.0f));
        const float Roll = -10.0f * std::log10(1.0f + std::pow(50.0f / f, 4.0f));
        v[size_t(i)] = 80.0f + Offset + Step + Dip + Roll;
    }
    return v;
}

// Phase of a delay, wrapped to -180..180.
std::vector<float> Phase(float DelaySeconds) {
    std::vector<float> v(FREQDIVISIONS);
    for (int i = 0; i < FREQDIVISIONS; ++i) {
        float p = std::fmod(-360.0f * BinHz(i) * DelaySeconds, 360.0f);
        if (p < -180.0f) p += 360.0f;
        v[size_t(i)] = p;
    }
    return v;
}

// A piston of ka at 180 angles, -90..89 degrees, on 85 dB, floored at 40 dB.
std::vector<float> Polar(double ka) {
    std::vector<float> v(180);
    for (int i = 0; i < 180; ++i) {
        const double x = ka * std::sin((i - 90) * M_PI / 180.0);
        const double D = std::fabs(x) < 1e-9 ? 1.0 : std::fabs(2.0 * Bessj1(x) / x);
        v[size_t(i)] = static_cast<float>(std::max(40.0, 85.0 + 20.0 * std::log10(D + 1e-6)));
    }
    return v;
}

std::vector<float> Directivity(float Scale) {
    std::vector<float> v(FREQDIVISIONS);
    for (int i = 0; i < FREQDIVISIONS; ++i)
        v[size_t(i)] = 1.0f + Scale * std::pow(BinHz(i) / 3000.0f, 1.5f);
    return v;
}

// A main window over the whole of an 800 x 600 screen, less its caption and menu bar.
class Pictures : public GraphTest {
protected:
    Pictures() { MainHeight = 560; }
};

TEST_F(Pictures, EachGraphTypeWithTwoOverlays) {
    const char* Env = std::getenv("QUORVEL_GRAPH_PICTURES");
    const fs::path Dir = Env && *Env ? fs::path(Env)
                                     : fs::path(testing::TempDir()) / "quorvel_graph_pictures";
    fs::create_directories(Dir);
    ASSERT_EQ(W, 800);
    ASSERT_EQ(H, 560);

    struct Picture {
        const char* file;
        PROC proc;
        std::vector<std::vector<std::vector<float>>> graphs;  // slot 0, 1, 2
        std::vector<float> freqs;
        std::vector<COLORREF> colours;                         // expected on the picture
    } pictures[] = {
        {"amplitude.png", AMPPROC,
         {{Level(0, 2500)}, {Level(-4, 1800)}, {Level(3, 3500)}}, {},
         {SelectColor(0), SelectColor(1), SelectColor(2)}},
        {"phase.png", PHASEPROC, {{Phase(0.0004f)}, {Phase(0.0007f)}, {Phase(0.0001f)}}, {},
         {SelectColor(0), SelectColor(1), SelectColor(2)}},
        {"polar.png", POLARPROC,
         {{Polar(0.5), Polar(2.5), Polar(5.0)}, {Polar(1.5)}, {Polar(4.0)}},
         {500.0f, 2500.0f, 5000.0f},
         {RGB(255, 255, 255), RGB(0, 196, 196), RGB(255, 255, 0), RGB(250, 60, 0)}},
        {"directivity.png", DIRPROC,
         {{Directivity(2.0f)}, {Directivity(1.0f)}, {Directivity(4.0f)}}, {},
         {SelectColor(0), SelectColor(1), SelectColor(2)}},
    };
    ResetPrinterSetup();
    SetProfileDeviceForTest("PDF File,PDFFILE,FILE:");
    ScriptPrinterSetup([](void*) {}, IDOK);
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.file);
        ResetModel();
        MICINFO Mic = GetMicInfo(1);
        Mic.fRelativeX = 0.25f;
        Mic.fRelativeY = 0.7f;
        ASSERT_EQ(SetMicInfo(1, Mic), 0);
        RECT Blank{0, 0, static_cast<int16_t>(W), static_cast<int16_t>(H)};
        HDC dc = GetDC(hMain);
        FillRect(dc, &Blank, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        ReleaseDC(hMain, dc);
        for (UINT n = 0; n < 3; ++n)
            PutGraph(n, p.proc.type, p.graphs[n], true, n == 0 ? p.freqs : std::vector<float>{});
        ASSERT_EQ(p.proc.run(hMain, 1, 1), 0);
        const fs::path File = Dir / p.file;
        ASSERT_TRUE(SaveWindowImage(hMain, File.string().c_str()));
        const PIXELIMAGE Image = GetWindowImage(hMain);
        for (COLORREF c : p.colours)
            EXPECT_NE(std::count(Image.pixels.begin(), Image.pixels.end(), c), 0)
                << "colour 0x" << std::hex << c << " missing";
        // The same graphs on paper, in colour, beside the picture.
        ScriptPrintToFile((Dir / (std::string(p.proc.name) + ".pdf")).string());
        EXPECT_EQ(p.proc.run(hMain, 2, 1), 0);
    }
    SetProfileDeviceForTest(nullptr);
    ResetPrinterSetup();
    std::cout << "graph pictures (" << W << " x " << H << "): " << Dir.string() << "\n";
}

}  // namespace
