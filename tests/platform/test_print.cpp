// Printer contexts and print jobs: the PDF file printer (scripted file), page counts,
// orientation, cancelled and abandoned jobs, and drawing outside a job.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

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

}  // namespace
