// Printing: the default printer entry and its set-up, the settings kept through the run, the
// one printer surface, and one printed page of each graph type on the PDF file printer, looked
// at through pdftoppm.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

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
        dir = fs::path(testing::TempDir()) / ("quorvel_graphs_print_" + std::to_string(::getpid()));
        fs::create_directories(dir);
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
        EXPECT_EQ(SetupPrinterGlobals(), 600);
        EXPECT_EQ(FreePrinterGlobals(), 0);
        EXPECT_EQ(RunPrinterSetup(hMain), 600);
        // A print finds no surface: 400, nothing drawn, nothing left held.
        StartGdiPrinterRecording();
        EXPECT_EQ(GraphAmpRespProc(hMain, 2, 1), 400);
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
    EXPECT_EQ(GraphDirProc(hMain, 2, 1), 400);
    ScriptPrintToFile((dir / "after.pdf").string());
    EXPECT_EQ(GraphDirProc(hMain, 2, 1), 0);
    EXPECT_TRUE(fs::exists(dir / "after.pdf"));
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
    EXPECT_EQ(std::vector<int>({Lines[15].dx1, Lines[15].dy1, Lines[15].dx2, Lines[15].dy2}),
              std::vector<int>({int(PageW * 0.5), int(PageH * 0.75), int(PageW * 0.5),
                                int(PageH * 0.75) - int(PageH * 0.75 * 0.75)}));
    const GDICALL* Distance = FindText(Calls, "Distance: 10.00 M");
    ASSERT_NE(Distance, nullptr);
    const int ExtPolarX = int(PageW * 0.75), ExtPolarY = int(PageH * 0.75 * 0.75);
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
        {AMPPROC, Level, RGB(0, 255, 0)},
        {PHASEPROC, Phase, RGB(0, 255, 0)},
        // The first polar curve is white on the screen's black, black on white paper.
        {POLARPROC, Polar, RGB(0, 0, 0)},
        {DIRPROC, Q, RGB(0, 255, 0)},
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

}  // namespace
