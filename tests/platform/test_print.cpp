// Printer contexts and print jobs: the PDF file printer (scripted file), page counts,
// orientation and resolution, cancelled, abandoned and failed jobs (the old file is kept),
// and drawing outside a job.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/windows.h"
#include "platform/seams.h"

namespace {

namespace fs = std::filesystem;

struct PdfFacts {
    int pages = 0;
    bool landscape = false;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pages and orientation of a PDF: from pdfinfo when it is installed, else from the file's
// page objects and media box.
PdfFacts ReadPdf(const fs::path& p) {
    PdfFacts f;
    if (fs::exists("/usr/bin/pdfinfo")) {
        std::string cmd = "/usr/bin/pdfinfo '" + p.string() + "' 2>/dev/null";
        if (FILE* pipe = popen(cmd.c_str(), "r")) {
            char line[512];
            double w = 0, h = 0;
            while (fgets(line, sizeof line, pipe)) {
                std::sscanf(line, "Pages: %d", &f.pages);
                std::sscanf(line, "Page size: %lf x %lf", &w, &h);
            }
            pclose(pipe);
            f.landscape = w > h;
            return f;
        }
    }
    std::string pdf = ReadAll(p);
    std::regex page("/Type\\s*/Page[^s]");
    f.pages = int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
    std::smatch box;
    std::regex media("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)");
    if (std::regex_search(pdf, box, media)) f.landscape = std::stod(box[1]) > std::stod(box[2]);
    return f;
}

class PrintTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / ("quorvel_print_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path File(const char* name) const { return dir_ / name; }

    // A PDF printer context with the given orientation (0: no DEVMODE).
    static HDC PdfPrinter(int orientation) {
        DEVMODE dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_ORIENTATION | DM_COPIES;
        dm.dmOrientation = static_cast<int16_t>(orientation);
        dm.dmCopies = 1;
        return CreateDC("PDFFILE", "PDF File", "FILE:", orientation ? &dm : nullptr);
    }

private:
    fs::path dir_;
};

void DrawGraphPage(HDC dc) {
    int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 8192, -1000);
    SetViewportExt(dc, w * 3 / 4, h * 3 / 4);
    SetViewportOrg(dc, w * 4 / 100, h * 3 / 4 + h * 4 / 100);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    Rectangle(dc, 0, 1000, 8192, 0);
    SelectObject(dc, old);
    DeleteObject(pen);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOut(dc, 128, 0, "Velmora Inc.", 12);
}

TEST_F(PrintTest, OnePageLandscapeToAPdfFile) {
    int before = GdiLiveObjectCount();
    HDC dc = PdfPrinter(DMORIENT_LANDSCAPE);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 3000);  // A4 across at 300 dpi, less the margins
    ScriptPrintToFile(File("graph.pdf").string());
    StartGdiPrinterRecording();
    HDC recorded = PdfPrinter(DMORIENT_LANDSCAPE);
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    DrawGraphPage(dc);
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // Printer contexts made after StartGdiPrinterRecording are recorded, drawn or not.
    MoveTo(recorded, 1, 2);
    ASSERT_EQ(GdiPrinterRecording().size(), 1u);
    EXPECT_EQ(GdiPrinterRecording()[0].hdc, recorded);
    StopGdiPrinterRecording();
    DeleteDC(recorded);
    EXPECT_EQ(GdiLiveObjectCount(), before);
    PdfFacts pdf = ReadPdf(File("graph.pdf"));
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_TRUE(pdf.landscape);
}

TEST_F(PrintTest, PagesBeginOnlyWhenDrawnAfterAFrame) {
    HDC dc = PdfPrinter(0);  // no DEVMODE: portrait
    ASSERT_NE(dc, 0);
    EXPECT_LT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    // Drawing before the job starts goes nowhere.
    DrawGraphPage(dc);
    ScriptPrintToFile(File("two.pdf").string());
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    EXPECT_EQ(Escape(dc, STARTDOC, 4, "Test", nullptr), SP_ERROR);  // one job at a time
    DrawGraphPage(dc);
    Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    DrawGraphPage(dc);
    Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), SP_ERROR);  // no job any more
    PdfFacts pdf = ReadPdf(File("two.pdf"));
    EXPECT_EQ(pdf.pages, 2);
    EXPECT_FALSE(pdf.landscape);
    // The same context runs a second job; deleting it mid-job finishes the file.
    ScriptPrintToFile(File("again.pdf").string());
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    DrawGraphPage(dc);
    DeleteDC(dc);
    EXPECT_EQ(ReadPdf(File("again.pdf")).pages, 1);
}

TEST_F(PrintTest, JobsThatDoNotStartOrAreAbandoned) {
    // No such printer, no such driver: no context; a missing context fails STARTDOC.
    EXPECT_EQ(CreateDC("QTPRINT", "No Such Printer Anywhere", "none", nullptr), 0);
    EXPECT_EQ(CreateDC("LASER", "LaserPrinter", "LPT1:", nullptr), 0);
    EXPECT_EQ(CreateDC(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_LT(Escape(0, STARTDOC, 4, "Test", nullptr), 0);
    // The user cancels the file choice.
    HDC dc = PdfPrinter(DMORIENT_PORTRAIT);
    ASSERT_NE(dc, 0);
    ScriptPrintToFile("");
    EXPECT_EQ(Escape(dc, STARTDOC, 4, "Test", nullptr), SP_ERROR);
    // A file that cannot be written.
    ScriptPrintToFile((File("no such dir") / "x.pdf").string());
    EXPECT_EQ(Escape(dc, STARTDOC, 4, "Test", nullptr), SP_ERROR);
    // An abandoned job leaves no file behind.
    ScriptPrintToFile(File("abandoned.pdf").string());
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    DrawGraphPage(dc);
    EXPECT_GT(Escape(dc, ABORTDOC, 0, nullptr, nullptr), 0);
    EXPECT_FALSE(fs::exists(File("abandoned.pdf")));
    EXPECT_TRUE(DeleteDC(dc));
}


TEST_F(PrintTest, ResolutionComesFromThePrintQualityWithinLimits) {
    struct Case {
        int16_t quality;
        DWORD fields;
        int dpi;
    } const Cases[] = {
        {1200, DM_PRINTQUALITY, 1200}, {600, DM_PRINTQUALITY, 600}, {72, DM_PRINTQUALITY, 72},
        {0, DM_PRINTQUALITY, 300},     // the set-up's primed record: the default
        {2400, DM_PRINTQUALITY, 300},  // a page that 16-bit coordinates cannot hold
        {-4, DM_PRINTQUALITY, 300},    // a quality class, not dots per inch
        {1200, 0, 300},                // not asked for
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.quality);
        DEVMODE dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_ORIENTATION | c.fields;
        dm.dmOrientation = DMORIENT_LANDSCAPE;
        dm.dmPrintQuality = c.quality;
        HDC dc = CreateDC("PDFFILE", "PDF File", "FILE:", &dm);
        ASSERT_NE(dc, 0);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        // A4 across, less the margins.
        EXPECT_NEAR(GetDeviceCaps(dc, HORZRES) * 25.4 / c.dpi, 280.0, 15.0);
        EXPECT_LT(GetDeviceCaps(dc, HORZRES), 32768);
        DeleteDC(dc);
    }
}

// A job writes beside the chosen file and replaces it only when complete: an abandoned job, a
// write that fails (a file size limit stands in for a full disk) and a target that is no file
// leave what was there.
TEST_F(PrintTest, AJobReplacesTheFileOnlyWhenComplete) {
    const fs::path Old = File("old.pdf");
    { std::ofstream(Old) << "yesterday"; }
    HDC dc = PdfPrinter(DMORIENT_LANDSCAPE);
    ASSERT_NE(dc, 0);
    ScriptPrintToFile(Old.string());
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    DrawGraphPage(dc);
    EXPECT_GT(Escape(dc, ABORTDOC, 0, nullptr, nullptr), 0);
    EXPECT_EQ(ReadAll(Old), "yesterday");

    struct rlimit Limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Limit), 0);
    const struct rlimit Before = Limit;
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    Limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
    ScriptPrintToFile(Old.string());
    const int Started = Escape(dc, STARTDOC, 4, "Test", nullptr);
    DrawGraphPage(dc);
    Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    const int Ended = Escape(dc, ENDDOC, 0, nullptr, nullptr);
    setrlimit(RLIMIT_FSIZE, &Before);
    std::signal(SIGXFSZ, OldSignal);
    EXPECT_GT(Started, 0);
    EXPECT_EQ(Ended, SP_ERROR) << "the failed write is reported";
    EXPECT_EQ(ReadAll(Old), "yesterday");

    ScriptPrintToFile(File("").string());  // the folder itself
    EXPECT_EQ(Escape(dc, STARTDOC, 4, "Test", nullptr), SP_ERROR);
    EXPECT_EQ(std::distance(fs::directory_iterator(File("")), fs::directory_iterator()), 1)
        << "no temporary file left";

    ScriptPrintToFile(Old.string());
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    DrawGraphPage(dc);
    EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_EQ(ReadPdf(Old).pages, 1);
    DeleteDC(dc);
}


// On paper a dashed curve drawn as many short segments, each begun where the last one ended,
// keeps its pattern: the printed line has its gaps (restarted at every 5-pixel segment, the
// 2 mm dash would cover it all).
TEST_F(PrintTest, ADashedCurveOfShortSegmentsKeepsItsGapsOnPaper) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm";
    HDC dc = PdfPrinter(DMORIENT_LANDSCAPE);
    ASSERT_NE(dc, 0);
    ScriptPrintToFile(File("dashes.pdf").string());
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    for (int x = 200; x < 1700; x += 5) {
        MoveTo(dc, x, 500);
        LineTo(dc, x + 5, 500);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    const std::string stem = File("dashes").string();
    ASSERT_EQ(std::system(("pdftoppm -r 300 -gray -aa no -aaVector no -singlefile '" +
                           File("dashes.pdf").string() + "' '" + stem + "'")
                              .c_str()),
              0);
    std::ifstream in(stem + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    ASSERT_EQ(magic, "P5");
    std::vector<unsigned char> px(size_t(w) * h);
    in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    // The darkest row is the line; count its dark runs.
    int bestRow = 0, bestDark = 0;
    for (int y = 0; y < h; ++y) {
        int dark = 0;
        for (int x = 0; x < w; ++x) dark += px[size_t(y) * w + x] < 128;
        if (dark > bestDark) bestDark = dark, bestRow = y;
    }
    // Gaps of 8 pixels or more (the pattern's are 1 mm, 12 pixels) between dark pixels; the
    // seams where two segments meet are narrower.
    int gaps = 0, light = 0;
    bool seenDark = false;
    for (int x = 0; x < w; ++x) {
        if (px[size_t(bestRow) * w + x] < 128) {
            gaps += seenDark && light >= 8;
            seenDark = true;
            light = 0;
        } else {
            ++light;
        }
    }
    EXPECT_GE(gaps, 30) << "one gap per 3 mm dash period over 127 mm";
    EXPECT_LE(gaps, 50);
}

}  // namespace
