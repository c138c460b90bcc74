// Printing: the default printer entry and its set-up, the settings kept through the run, the
// one printer surface, and one printed page of each graph type on the PDF file printer, looked
// at through pdftoppm.
#include <csignal>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

#include "graphs/graphs.h"
#include "platform/commdlg.h"
#include "graphs_fixture.h"

namespace {

using namespace graphtest;
namespace fs = std::filesystem;

constexpr const char* kPdfPrinter = "PDF File,PDFFILE,FILE:";

struct PDFFACTS {
    int pages = 0;
    double width = 0, height = 0;
};

PDFFACTS ReadPdf(const fs::path& p) {
    PDFFACTS f;
    std::string cmd = "pdfinfo '" + p.string() + "' 2>/dev/null";
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, pipe)) {
            std::sscanf(line, "Pages: %d", &f.pages);
            std::sscanf(line, "Page size: %lf x %lf", &f.width, &f.height);
        }
        pclose(pipe);
    }
    return f;
}

bool HaveTool(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The first page rendered without smoothing, so that lines keep their exact colours.
PIXELIMAGE RenderPage(const fs::path& pdf) {
    PIXELIMAGE Image;
    const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "_page");
    std::string cmd = "pdftoppm -r 60 -aa no -aaVector no -singlefile '" + pdf.string() + "' '" +
                      stem.string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return Image;
    std::ifstream in(stem.string() + ".ppm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> Image.width >> Image.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255) return PIXELIMAGE{};
    std::vector<unsigned char> rgb(size_t(Image.width) * Image.height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    for (size_t i = 0; i < rgb.size(); i += 3) Image.pixels.push_back(RGB(rgb[i], rgb[i + 1], rgb[i + 2]));
    return Image;
}

struct BOX {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

BOX Where(const PIXELIMAGE& im, COLORREF c, const BOX* within = nullptr, int margin = 0) {
    BOX b;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            if (within && (x <= within->left + margin || x >= within->right - margin ||
                           y <= within->top + margin || y >= within->bottom - margin))
                continue;
            if (im.at(x, y) != c) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
            ++b.count;
        }
    return b;
}

class Printing : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        ResetPrinterSetup();
        SetProfileDeviceForTest(kPdfPrinter);
        // A folder of this test's own: a name from the process id alone may be one that an
        // earlier process with the same id left behind.
        std::string Template = (fs::path(testing::TempDir()) / "quorvel_graphs_print_XXXXXX").string();
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        dir = Template;
    }
    void TearDown() override {
        fs::remove_all(dir);
        SetProfileDeviceForTest(nullptr);
        ResetPrinterSetup();
        GraphTest::TearDown();
    }
    int SetupsShown() const {
        int n = 0;
        for (const SHOWNMODAL& m : ShownModals()) n += m.kind == "PrinterSetup";
        return n;
    }
    // The printable page of the PDF printer in landscape, pixels.
    static void LandscapePage(int* w, int* h) {
        DEVMODE dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_ORIENTATION | DM_COPIES;
        dm.dmOrientation = DMORIENT_LANDSCAPE;
        dm.dmCopies = 1;
        HDC dc = CreateDC("PDFFILE", "PDF File", "FILE:", &dm);
        *w = GetDeviceCaps(dc, HORZRES);
        *h = GetDeviceCaps(dc, VERTRES);
        DeleteDC(dc);
    }
    fs::path dir;
};

TEST_F(Printing, FirstPrintOpensTheSetupPrimedForLandscapeAndOneCopy) {
    PutGraph(0, 1, {Flat(80.0f)});
    DEVMODE Seen{};
    ScriptPrinterSetup([&](void* p) { Seen = *static_cast<DEVMODE*>(p); }, IDOK);
    ScriptPrintToFile((dir / "first.pdf").string());
    EXPECT_EQ(GraphAmpRespProc(hMain, 2, 1), 0);
    EXPECT_EQ(SetupsShown(), 1);
    EXPECT_STREQ(Seen.dmDeviceName, "PDF File");
    EXPECT_EQ(Seen.dmSpecVersion, 0x030A);
    EXPECT_EQ(Seen.dmSize, 68);
    EXPECT_EQ(Seen.dmFields, 0x7F1Fu);
    EXPECT_EQ(Seen.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(Seen.dmCopies, 1);
    EXPECT_EQ(Seen.dmPaperSize, 0);
    ASSERT_FALSE(ShownModals().empty());
    EXPECT_EQ(ShownModals()[0].caption, "PDF File");
    EXPECT_EQ(ShownModals()[0].text, "FILE:");
    EXPECT_EQ(ShownModals()[0].style, 14u);

    // Later prints go straight to the page.
    ScriptPrintToFile((dir / "second.pdf").string());
    EXPECT_EQ(GraphAmpRespProc(hMain, 2, 1), 0);
    EXPECT_EQ(SetupsShown(), 1);
    if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
    const PDFFACTS Pdf = ReadPdf(dir / "second.pdf");
    EXPECT_EQ(Pdf.pages, 1);
    EXPECT_GT(Pdf.width, Pdf.height) << "landscape";
}

TEST_F(Printing, EachSetupStartsFromTheChoicesBefore) {
    ScriptPrinterSetup(
        [](void* p) {
            auto* dm = static_cast<DEVMODE*>(p);
            dm->dmOrientation = DMORIENT_PORTRAIT;
            dm->dmCopies = 2;
        },
        IDOK);
    EXPECT_EQ(RunPrinterSetup(hMain), 0);
    DEVMODE Seen{};
    ScriptPrinterSetup([&](void* p) { Seen = *static_cast<DEVMODE*>(p); }, IDOK);
    EXPECT_EQ(RunPrinterSetup(hMain), 0);
    EXPECT_EQ(Seen.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(Seen.dmCopies, 2);
    // A cancelled set-up changes nothing; its answer is no failure.
    ScriptPrinterSetup([](void* p) { static_cast<DEVMODE*>(p)->dmCopies = 7; }, IDCANCEL);
    EXPECT_EQ(RunPrinterSetup(hMain), 0);
    ScriptPrinterSetup([&](void* p) { Seen = *static_cast<DEVMODE*>(p); }, IDCANCEL);
    EXPECT_EQ(RunPrinterSetup(hMain), 0);
    EXPECT_EQ(Seen.dmCopies, 2);

    // The print uses them and asks nothing more.
    PutGraph(0, 2, {Flat(0.0f)});
    ScriptPrintToFile((dir / "portrait.pdf").string());
    EXPECT_EQ(GraphPhaseRespProc(hMain, 2, 2), 0);
    EXPECT_EQ(SetupsShown(), 4);
    if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
    const PDFFACTS Pdf = ReadPdf(dir / "portrait.pdf");
    EXPECT_EQ(Pdf.pages, 1);
    EXPECT_LT(Pdf.width, Pdf.height);
}

TEST_F(Printing, AnEntryThatNamesNoLoadablePrinterGives600) {
    const std::string Long(200, 'A');
    const std::string Cases[] = {
        "",
        "LaserPrinter",
        "LaserPrinter,LASER",
        "LaserPrinter,,LPT1:",
        ",LASER,LPT1:",
        "LaserPrinter,LASER,",
        "LaserPrinter,LASER,LPT1:",  // C:\...\LASER.DRV is no driver here
        Long + ",PDFFILE,FILE:",     // cut at 63 characters: no driver part left
        "PDF File," + Long,
    };
    PutGraph(0, 1, {Flat(80.0f)});
    for (const std::string& Entry : Cases) {
        SCOPED_TRACE(Entry);
        SetProfileDeviceForTest(Entry.c_str());
        EXPECT_EQ(SetupPrinterGlobals(), ERR_PRINTERDRIVER);
        EXPECT_EQ(FreePrinterGlobals(), 0);
        EXPECT_EQ(RunPrinterSetup(hMain), ERR_PRINTERDRIVER);
        // A print finds no surface: 400, nothing drawn, nothing left held.
        StartGdiPrinterRecording();
        EXPECT_EQ(GraphAmpRespProc(hMain, 2, 1), ERR_PRINTERDC);
        EXPECT_TRUE(GdiPrinterRecording().empty());
        StopGdiPrinterRecording();
        EXPECT_EQ(SetupsShown(), 0);
    }
    // The set-up never ran, so the first print with a real printer opens it.
    SetProfileDeviceForTest(kPdfPrinter);
    ScriptPrinterSetup([](void*) {}, IDOK);
    ScriptPrintToFile((dir / "now.pdf").string());
    EXPECT_EQ(GraphAmpRespProc(hMain, 2, 1), 0);
    EXPECT_EQ(SetupsShown(), 1);
    EXPECT_TRUE(fs::exists(dir / "now.pdf"));
}

TEST_F(Printing, AJobThatDoesNotStartGives400AndFreesTheSurface) {
    PutGraph(0, 8, {Flat(3.0f)});
    ScriptPrinterSetup([](void*) {}, IDOK);
    ScriptPrintToFile("");  // the user cancels the file choice
    EXPECT_EQ(GraphDirProc(hMain, 2, 1), ERR_PRINTERDC);
    char szFolder[1024];
    EXPECT_FALSE(GetLastFileFolder("pdf", szFolder, sizeof szFolder));
    ScriptPrintToFile((dir / "after.pdf").string());
    EXPECT_EQ(GraphDirProc(hMain, 2, 1), 0);
    EXPECT_TRUE(fs::exists(dir / "after.pdf"));
    // The next Print to File opens where this PDF went.
    ASSERT_TRUE(GetLastFileFolder("pdf", szFolder, sizeof szFolder));
    EXPECT_EQ(fs::path(szFolder), fs::weakly_canonical(dir));
}

TEST_F(Printing, OneSurfaceAtATime) {
    ScriptPrinterSetup([](void*) {}, IDOK);
    HDC First = GetPrinterDC(hMain);
    EXPECT_NE(First, 0);
    EXPECT_EQ(FreePrinterDC(), 0);
    EXPECT_EQ(FreePrinterDC(), 0);
    First = GetPrinterDC(hMain);
    EXPECT_DEATH(GetPrinterDC(hMain), AssertionText("!hPrinterDC", "print.cpp"));
    FreePrinterDC();
}

TEST_F(Printing, PlacementOnThePage) {
    int PageW = 0, PageH = 0;
    LandscapePage(&PageW, &PageH);
    ASSERT_GT(PageW, PageH);
    PutGraph(0, 1, {Flat(80.0f)});
    PutGraph(1, 4, {Flat(70.0f, 180)});
    ScriptPrinterSetup([](void*) {}, IDOK);

    // Frequency graphs: 75 % of the page from a 4 % margin; captions at 90 % of the height.
    ScriptPrintToFile((dir / "amp.pdf").string());
    StartGdiPrinterRecording();
    ASSERT_EQ(GraphAmpRespProc(hMain, 2, 1), 0);
    std::vector<GDICALL> Calls = GdiPrinterRecording();
    StopGdiPrinterRecording();
    const int OrgX = int(PageW * 0.04), OrgY = int(PageH * 0.75 + PageH * 0.04);
    const int ExtX = int(PageW * 0.75), ExtY = int(PageH * 0.75);
    const std::vector<SEGMENT> AmpLines = Segments(Calls);
    const SEGMENT* Top = nullptr;
    for (const SEGMENT& s : AmpLines)
        if (s == Seg(0, 1000, 8192, 1000) && s.penStyle == PS_SOLID) Top = &s;
    ASSERT_NE(Top, nullptr);
    // (8192 * ExtX / 8192 is ExtX exactly.)
    EXPECT_EQ(std::vector<int>({Top->dx1, Top->dy1, Top->dx2, Top->dy2}),
              std::vector<int>({OrgX, OrgY - ExtY, OrgX + ExtX, OrgY - ExtY}));
    const GDICALL* Relative = FindText(Calls, "Relative To:  0.0M , 0.0M");
    ASSERT_NE(Relative, nullptr);
    EXPECT_EQ(Relative->device, (std::vector<int>{OrgX, int(PageH * 0.9)}));
    const GDICALL* Company = FindText(Calls, "Velmora Inc.");
    ASSERT_NE(Company, nullptr);
    EXPECT_EQ(Company->device[1], 0);

    // Polar: the centre at half the width and 75 % of the height, the legend at 85 %.
    ScriptPrintToFile((dir / "polar.pdf").string());
    StartGdiPrinterRecording();
    ASSERT_EQ(GraphPolarDirProc(hMain, 2, 1), 0);
    Calls = GdiPrinterRecording();
    StopGdiPrinterRecording();
    const std::vector<SEGMENT> Lines = Segments(Calls);
    ASSERT_GT(Lines.size(), 16u);
    int ExtPolarX = 0, ExtPolarY = 0;
    RoundPolarExt(int(PageW * 0.75), int(PageH * 0.75 * 0.75), &ExtPolarX, &ExtPolarY);
    EXPECT_EQ(std::vector<int>({Lines[15].dx1, Lines[15].dy1, Lines[15].dx2, Lines[15].dy2}),
              std::vector<int>({int(PageW * 0.5), int(PageH * 0.75), int(PageW * 0.5),
                                int(PageH * 0.75) - ExtPolarY}));
    // The rings are round on the page too.
    int Rings = 0;
    for (const GDICALL& c : Calls)
        if (c.op == "Arc" && ++Rings) {
            EXPECT_EQ(c.device[2] - c.device[0], c.device[3] - c.device[1]) << "ring " << Rings;
        }
    EXPECT_EQ(Rings, 5);
    const GDICALL* Distance = FindText(Calls, "Distance: 10.00 M");
    ASSERT_NE(Distance, nullptr);
    EXPECT_EQ(Distance->device, (std::vector<int>{int(PageW * 0.075) + 800 * ExtPolarX / 1000,
                                                  int(PageH * 0.85) + 25 * ExtPolarY / -1000}));
}

// One page of each kind, in colour: the page is landscape, and the rendered page shows the red
// frame with the current curve inside it (only the curve has that colour there).
TEST_F(Printing, OnePageOfEachGraphTypeShowsFrameAndCurve) {
    if (!HaveTool("pdftoppm") || !HaveTool("pdfinfo"))
        GTEST_SKIP() << "pdftoppm or pdfinfo (poppler-utils) is not installed";
    std::vector<float> Level(FREQDIVISIONS), Phase(FREQDIVISIONS), Q(FREQDIVISIONS);
    for (int i = 0; i < FREQDIVISIONS; ++i) {
        Level[size_t(i)] = 80.0f + 6.0f * std::sin(i / 20.0f);
        Phase[size_t(i)] = std::fmod(i * 7.0f, 360.0f) - 180.0f;
        Q[size_t(i)] = 1.0f + i / 16.0f;
    }
    std::vector<float> Polar(180);
    for (int i = 0; i < 180; ++i) Polar[size_t(i)] = 70.0f + 8.0f * std::sin(i * 3.14159f / 180);
    struct Case {
        PROC proc;
        std::vector<float> data;
        COLORREF curve;  // the current curve's colour on paper
    } cases[] = {
        // The screen's light green is darkened on paper.
        {AMPPROC, Level, PaperColor(RGB(0, 255, 0))},
        {PHASEPROC, Phase, PaperColor(RGB(0, 255, 0))},
        // The first polar curve is white on the screen's black, black on white paper.
        {POLARPROC, Polar, RGB(0, 0, 0)},
        {DIRPROC, Q, PaperColor(RGB(0, 255, 0))},
    };
    ScriptPrinterSetup([](void*) {}, IDOK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proc.name);
        ResetModel();
        PutGraph(0, c.proc.type, {c.data}, true, {1000.0f});
        const fs::path Pdf = dir / (std::string(c.proc.name) + ".pdf");
        ScriptPrintToFile(Pdf.string());
        ASSERT_EQ(c.proc.run(hMain, 2, 1), 0);
        const PDFFACTS Facts = ReadPdf(Pdf);
        EXPECT_EQ(Facts.pages, 1);
        EXPECT_GT(Facts.width, Facts.height) << "landscape";
        const PIXELIMAGE Page = RenderPage(Pdf);
        ASSERT_GT(Page.width, Page.height);
        const BOX Frame = Where(Page, RGB(220, 0, 0));
        ASSERT_GT(Frame.count, 100) << "no frame";
        EXPECT_GT(Frame.right - Frame.left, Page.width / 2);
        const BOX Curve = Where(Page, c.curve, &Frame, 2);
        EXPECT_GT(Curve.count, 50) << "no curve inside the frame";
    }
}


// ---- Pens, colours, names and the written file of a print ------------------------------------------

double Mm(int Pixels, int Dpi) { return Pixels * 25.4 / Dpi; }

int Period(const std::vector<int>& Dashes) {
    int Sum = 0;
    for (int d : Dashes) Sum += d;
    return Sum;
}

// Contrast of a colour with white paper, 1 (none) to 21 (black).
double ContrastWithWhite(COLORREF c) {
    auto Linear = [](int v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double L = 0.2126 * Linear(GetRValue(c)) + 0.7152 * Linear(GetGValue(c)) +
                     0.0722 * Linear(GetBValue(c));
    return 1.05 / (L + 0.05);
}

class PrintPens : public Printing {
protected:
    // One print of Proc at Dpi, its calls recorded.
    std::vector<GDICALL> PrintAt(int Dpi, const PROC& Proc, UINT ColorMode) {
        ScriptPrinterSetup(
            [Dpi](void* p) {
                auto* dm = static_cast<DEVMODE*>(p);
                dm->dmFields |= DM_PRINTQUALITY;
                dm->dmPrintQuality = static_cast<int16_t>(Dpi);
            },
            IDOK);
        EXPECT_EQ(RunPrinterSetup(hMain), 0);
        ScriptPrintToFile((dir / (std::string(Proc.name) + std::to_string(Dpi) + ".pdf")).string());
        StartGdiPrinterRecording();
        EXPECT_EQ(Proc.run(hMain, 2, ColorMode), 0);
        std::vector<GDICALL> Calls = GdiPrinterRecording();
        StopGdiPrinterRecording();
        return Calls;
    }
};

// Black and white: the four styles of the polar curves (and the overlays' dots) keep their
// lengths in millimetres at 300 and 1200 dpi, every line is a quarter millimetre wide, no two
// styles look alike, and each legend sample holds two periods of its pattern.
TEST_F(PrintPens, PolarStylesAreDistinctOnPaperAtAnyResolution) {
    std::vector<std::vector<float>> Sets;
    for (int k = 0; k < 4; ++k) Sets.push_back(Flat(80.0f - 3 * k, 180));
    PutGraph(0, 4, Sets, true, {100.0f, 200.0f, 400.0f, 800.0f});
    PutGraph(1, 4, {Flat(70.0f, 180)});
    const int Styles[] = {PS_SOLID, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
    std::map<int, std::vector<int>> At300;
    for (int Dpi : {300, 1200}) {
        SCOPED_TRACE(testing::Message() << Dpi << " dpi");
        const std::vector<SEGMENT> Lines = Segments(PrintAt(Dpi, POLARPROC, 2));
        std::map<int, std::vector<int>> Dashes;  // by style
        for (const SEGMENT& s : Lines) {
            EXPECT_NEAR(Mm(s.penWidth, Dpi), 0.25, 0.05);
            const auto Known = Dashes.emplace(s.penStyle, s.penDashes).first;
            EXPECT_EQ(Known->second, s.penDashes) << "one pattern per style";
        }
        ASSERT_EQ(Dashes.size(), 5u);
        EXPECT_TRUE(Dashes[PS_SOLID].empty());
        for (int Style : {PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT}) {
            SCOPED_TRACE(testing::Message() << "style " << Style);
            const std::vector<int>& d = Dashes[Style];
            ASSERT_FALSE(d.empty());
            // A dot is at least as long as the line is wide: it shows as a dot.
            EXPECT_GE(*std::min_element(d.begin(), d.end()), Lines[0].penWidth);
            EXPECT_GE(Mm(Period(d), Dpi), 1.0);
            for (int Other : {PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT}) {
                if (Other != Style) { EXPECT_NE(d, Dashes[Other]); }
            }
            if (Dpi == 300) At300[Style] = d;
            else {
                ASSERT_EQ(d.size(), At300[Style].size());
                for (size_t i = 0; i < d.size(); ++i)
                    EXPECT_NEAR(Mm(d[i], 1200), Mm(At300[Style][i], 300), Mm(1, 300));
            }
        }
        // The legend samples: on the upper row at x = 200 k, in the curve's style.
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "sample " << k);
            const SEGMENT* Sample = nullptr;
            for (const SEGMENT& s : Lines)
                if (s.x1 == 200 * k && s.y1 == 50 && s.y2 == 50 && s.x2 > s.x1) Sample = &s;
            ASSERT_NE(Sample, nullptr);
            EXPECT_EQ(Sample->penStyle, Styles[k]);
            const int Length = Sample->dx2 - Sample->dx1;
            EXPECT_GE(Mm(Length, Dpi), 10.0);
            if (!Sample->penDashes.empty()) {
                EXPECT_GE(Length, 2 * Period(Sample->penDashes));
            }
        }
    }
}

// The frequency graphs on paper: the current curve solid, overlays dotted, both a quarter
// millimetre wide, the dots the same size at 300 and 1200 dpi.
TEST_F(PrintPens, FrequencyGraphCurvesOnPaper) {
    for (const PROC& Proc : {AMPPROC, PHASEPROC, DIRPROC}) {
        SCOPED_TRACE(Proc.name);
        ResetModel();
        PutGraph(0, Proc.type, {Flat(3.0f)});
        PutGraph(1, Proc.type, {Flat(2.0f)});
        double DotMm = 0;
        for (int Dpi : {300, 1200}) {
            SCOPED_TRACE(testing::Message() << Dpi << " dpi");
            const std::vector<SEGMENT> Curves = BinSegments(Segments(PrintAt(Dpi, Proc, 2)));
            ASSERT_EQ(Curves.size(), 2u * 255);
            const SEGMENT& Overlay = Curves.front();
            const SEGMENT& Current = Curves.back();
            EXPECT_EQ(Current.penStyle, PS_SOLID);
            EXPECT_TRUE(Current.penDashes.empty());
            EXPECT_EQ(Overlay.penStyle, PS_DOT);
            ASSERT_FALSE(Overlay.penDashes.empty());
            for (const SEGMENT* s : {&Overlay, &Current}) EXPECT_NEAR(Mm(s->penWidth, Dpi), 0.25, 0.05);
            if (Dpi == 300) DotMm = Mm(Period(Overlay.penDashes), Dpi);
            else EXPECT_NEAR(Mm(Period(Overlay.penDashes), Dpi), DotMm, Mm(2, 300));
        }
    }
}

TEST(PaperColour, LightColoursAreDarkenedInTheirOwnHue) {
    struct Case {
        COLORREF screen;
        bool kept;
    } const Cases[] = {
        {RGB(255, 255, 0), false},    // yellow
        {RGB(0, 255, 0), false},      // the screen's green curve and text
        {RGB(100, 200, 60), false},   // light green
        {RGB(200, 200, 200), false},  // light grey
        {RGB(255, 255, 255), false},  // white
        {RGB(0, 196, 196), false},
        {RGB(120, 190, 255), false},  // the frequency lines
        {RGB(0, 0, 200), true},       // blue reads well on white
        {RGB(220, 0, 0), true},       // the frame's red
        {RGB(0, 0, 0), true},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.screen);
        const COLORREF Paper = PaperColor(c.screen);
        EXPECT_GE(ContrastWithWhite(Paper), 4.5);
        if (c.kept) {
            EXPECT_EQ(Paper, c.screen);
            continue;
        }
        // Darker by one factor in every channel: the same hue.
        const int Top = std::max({GetRValue(c.screen), GetGValue(c.screen), GetBValue(c.screen)});
        const int PaperTop = std::max({GetRValue(Paper), GetGValue(Paper), GetBValue(Paper)});
        ASSERT_LT(PaperTop, Top);
        for (int Channel : {0, 8, 16}) {
            const int s = (c.screen >> Channel) & 0xFF, p = (Paper >> Channel) & 0xFF;
            EXPECT_NEAR(p, double(s) * PaperTop / Top, 1.0);
        }
        // Not darker than it needs to be.
        EXPECT_LT(ContrastWithWhite(Paper), 5.0);
    }
}

// A colour print: every line and text on the page reads on white, the polar curves keep their
// hues; the screen keeps its own colours (the colour tests of the graph procedures).
TEST_F(PrintPens, ColourPrintsReadOnWhitePaper) {
    std::vector<std::vector<float>> Sets;
    for (int k = 0; k < 8; ++k) Sets.push_back(Flat(80.0f - k, 180));
    PutGraph(0, 4, Sets);
    PutGraph(1, 4, {Flat(70.0f, 180)});
    for (const PROC& Proc : {POLARPROC, AMPPROC}) {
        SCOPED_TRACE(Proc.name);
        if (Proc.type == 1) {
            ResetModel();
            PutGraph(0, 1, {Flat(80.0f)});
            PutGraph(1, 1, {Flat(70.0f)});
        }
        const std::vector<GDICALL> Calls = PrintAt(300, Proc, 1);
        int Lines = 0;
        for (const GDICALL& c : Calls) {
            if (c.op == "LineTo" || c.op == "Arc") {
                ++Lines;
                EXPECT_GE(ContrastWithWhite(c.penColor), 4.5) << std::hex << c.penColor;
            } else if (c.op == "TextOut") {
                EXPECT_GE(ContrastWithWhite(c.textColor), 4.5) << c.text;
            }
        }
        EXPECT_GT(Lines, 255);
    }
    // The polar curve colours on paper are the screen's, darkened where needed.
    ResetModel();
    PutGraph(0, 4, Sets);
    const std::vector<SEGMENT> Lines = Segments(PrintAt(300, POLARPROC, 1));
    const COLORREF Screen[] = {RGB(255, 255, 255), RGB(0, 196, 196), RGB(255, 255, 0),
                               RGB(0, 255, 0),     RGB(255, 0, 255), RGB(0, 0, 255),
                               RGB(200, 200, 200), RGB(0, 200, 200)};
    ASSERT_EQ(Lines.size(), 16u + 8 * 180);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Lines[16 + 180 * size_t(k)].penColor,
                  k == 0 ? RGB(0, 0, 0) : PaperColor(Screen[k])) << "curve " << k;
}

TEST_F(Printing, TheJobIsNamedAfterTheProjectAndTheGraphKind) {
    struct Case {
        const char* project;
        DWORD type;
        const char* name;
        const char* proposal;
    } const Cases[] = {
        {"/home/eng/designs/threeway.prj", 4, "threeway - Polar Directivity",
         "/home/eng/designs/threeway-polar.pdf"},
        {"/home/eng/designs/threeway.prj", 1, "threeway - Amplitude Response",
         "/home/eng/designs/threeway-amplitude.pdf"},
        {"rel/two.way.prj", 2, "two.way - Phase Response", "rel/two.way-phase.pdf"},
        {"box", 8, "box - Directivity Vs. Frequency", "box-directivity.pdf"},
        {nullptr, 1, "Untitled - Amplitude Response", "Untitled-amplitude.pdf"},  // never saved
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        SetPrintedProjectFile(c.project);
        char szName[64], szPath[128];
        GetPrintJobName(c.type, szName, sizeof szName);
        GetPrintFileProposal(c.type, szPath, sizeof szPath);
        EXPECT_STREQ(szName, c.name);
        EXPECT_STREQ(szPath, c.proposal);
    }
    // Cut to the buffer, never past it.
    char szShort[8];
    GetPrintJobName(4, szShort, sizeof szShort);
    EXPECT_STREQ(szShort, "Untitle");

    // The page: the PDF's title, and the file name and date in the lower right corner.
    SetPrintedProjectFile((dir / "threeway.prj").string().c_str());
    PutGraph(0, 4, {Flat(70.0f, 180)});
    ScriptPrinterSetup([](void*) {}, IDOK);
    const fs::path Pdf = dir / "named.pdf";
    ScriptPrintToFile(Pdf.string());
    StartGdiPrinterRecording();
    ASSERT_EQ(GraphPolarDirProc(hMain, 2, 1), 0);
    const std::vector<GDICALL> Calls = GdiPrinterRecording();
    StopGdiPrinterRecording();
    SetPrintedProjectFile(nullptr);
    char szDate[16];
    const std::time_t Now = std::time(nullptr);
    std::strftime(szDate, sizeof szDate, "%Y-%m-%d", std::localtime(&Now));
    const GDICALL* Note = FindText(Calls, std::string("threeway.prj   ") + szDate);
    ASSERT_NE(Note, nullptr);
    int PageW = 0, PageH = 0;
    LandscapePage(&PageW, &PageH);
    EXPECT_EQ(Note->device, (std::vector<int>{PageW, PageH}));
    EXPECT_EQ(Note->textAlign, UINT(TA_RIGHT | TA_BOTTOM));
    EXPECT_EQ(Note->textColor, RGB(0, 0, 0));
    if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
    std::string Info;
    if (FILE* pipe = popen(("pdfinfo '" + Pdf.string() + "'").c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, pipe)) Info += line;
        pclose(pipe);
    }
    const size_t Title = Info.find("Title:");
    ASSERT_NE(Title, std::string::npos) << Info;
    const std::string TitleLine = Info.substr(Title + 6, Info.find('\n', Title) - Title - 6);
    EXPECT_EQ(TitleLine.substr(TitleLine.find_first_not_of(' ')), "threeway - Polar Directivity");
}

// A disk that fills while the PDF is written (a file size limit stands in for it): the print
// says the page was not written, the PDF printed before stays as it was and nothing is left
// beside it. Afterwards the same file is replaced by a good print.
TEST_F(Printing, APdfThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
    PutGraph(0, 1, {Flat(80.0f)});
    ScriptPrinterSetup([](void*) {}, IDOK);
    const fs::path Pdf = dir / "graph.pdf";
    { std::ofstream(Pdf) << "the PDF printed yesterday"; }
    struct rlimit Old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit Small = Old;
    Small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    ScriptPrintToFile(Pdf.string());
    const ERR Result = GraphAmpRespProc(hMain, 2, 1);
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldSignal);
    EXPECT_EQ(Result, ERR_PRINTWRITE);
    std::ifstream In(Pdf);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "the PDF printed yesterday");
    std::string Left;
    for (const auto& Entry : fs::directory_iterator(dir)) Left += Entry.path().filename().string() + " ";
    EXPECT_EQ(Left, "graph.pdf ") << "no temporary file left";
    ScriptPrintToFile(Pdf.string());
    EXPECT_EQ(GraphAmpRespProc(hMain, 2, 1), 0);
    EXPECT_GT(fs::file_size(Pdf), 1000u);
}

// A lock that fails while the page is being drawn gives the page up: the PDF printed before
// stays as it was, whichever lock fails, and nothing is left beside it.
TEST_F(Printing, AGraphThatFailsHalfWayLeavesTheOldPdf) {
    PutGraph(0, 1, {Flat(80.0f)});
    ScriptPrinterSetup([](void*) {}, IDOK);
    const fs::path Pdf = dir / "graph.pdf";
    // A lock that fails before the job has started may ask for the printer set-up again; only
    // the page matters here, so such a box is answered as the person cancelling it.
    SetUnscriptedModalHandler([](const char*) {});
    int Failures = 0;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(testing::Message() << "lock " << n << " fails");
        { std::ofstream(Pdf) << "the PDF printed yesterday"; }
        ScriptPrintToFile(Pdf.string());
        FailNthGlobalLock(n);
        const ERR Result = GraphAmpRespProc(hMain, 2, 1);
        FailNthGlobalLock(0);
        ClearScript();  // a lock that fails before the job starts leaves the file dialog unasked
        if (Result == 0) continue;
        ++Failures;
        std::ifstream In(Pdf);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "the PDF printed yesterday");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "no temporary file left";
    }
    SetUnscriptedModalHandler([](const char* What) {
        ADD_FAILURE() << "a modal was shown that the test did not script: " << What;
    });
    EXPECT_GT(Failures, 0) << "some lock of the print fails";
}

}  // namespace
