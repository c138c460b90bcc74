// Printer contexts and print jobs: a system printer (driver "QTPRINT") or a PDF file printer
// (driver "PDFFILE") through QPrinter, at a fixed resolution so that the page in pixels does
// not depend on the printer; the STARTDOC, NEWFRAME, ENDDOC and ABORTDOC escapes.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cctype>
#include <cstring>

#include "platform/gdi_internal.h"
#include "platform/printer.h"

namespace qvp {

struct PrintJob {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;  // declared after the printer: ends before it goes
    bool pdf = false;
    bool printing = false;  // between STARTDOC and ENDDOC/ABORTDOC
    bool pageDue = false;   // NEWFRAME ended a page; the next drawing starts another
};

void PrintJobDeleter::operator()(PrintJob* job) const {
    if (job && job->printing && job->painter) job->painter->end();
    delete job;
}

namespace {

constexpr int kPrinterDpi = 300;

DCObj* DC(HDC hdc) { return Find<DCObj>(hdc); }

bool SameName(const char* a, const char* b) {
    if (!a) return false;
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != *b) return false;
    return *a == *b;
}

// The file of a PDF job: the scripted user's, or the person's choice; false when cancelled.
bool ChoosePdfFile(QString* path) {
    ScriptEntry entry;
    if (TakeScript(ScriptKind::PrintToFile, "Print to File", &entry)) {
        if (entry.cancel || entry.path.empty()) return false;
        *path = QString::fromLocal8Bit(entry.path.c_str());
        return true;
    }
    if (IsScriptedUser()) return false;  // already reported as unscripted
    QFileDialog dialog(QApplication::activeWindow(), "Print to File", QString(), "PDF Files (*.pdf)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *path = dialog.selectedFiles().first();
    return true;
}

int StartDoc(PrintJob& job, int cbInput, LPCSTR lpInData) {
    if (job.printing) return SP_ERROR;
    if (job.pdf) {
        QString path;
        if (!ChoosePdfFile(&path)) return SP_ERROR;
        job.printer->setOutputFileName(path);
    }
    QString name;
    if (lpInData) name = TextOf(lpInData, cbInput > 0 ? int(strnlen(lpInData, cbInput)) : int(std::strlen(lpInData)));
    job.printer->setDocName(name);
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(job.printer.get())) return SP_ERROR;
    job.painter = std::move(painter);
    job.printing = true;
    job.pageDue = false;
    return 1;
}

int NewFrame(PrintJob& job) {
    if (!job.printing) return SP_ERROR;
    // Two frames in a row make an empty page between them, as on paper.
    if (job.pageDue && !job.printer->newPage()) return SP_ERROR;
    job.pageDue = true;
    return 1;
}

int EndDoc(PrintJob& job) {
    if (!job.printing) return SP_ERROR;
    job.printing = false;
    bool ok = job.painter->end() && job.printer->printerState() != QPrinter::Error;
    job.painter.reset();
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(PrintJob& job) {
    if (!job.printing) return SP_ERROR;
    job.printing = false;
    // A PDF engine cannot abort: end it and take away the unfinished file.
    bool aborted = job.printer->abort();
    job.painter->end();
    job.painter.reset();
    if (!aborted && job.pdf && !job.printer->outputFileName().isEmpty())
        QFile::remove(job.printer->outputFileName());
    return 1;
}

}  // namespace

QPainter* PrinterPainter(DCObj& dc) {
    PrintJob* job = dc.job.get();
    if (!job || !job->printing) return nullptr;
    if (job->pageDue) {
        job->pageDue = false;
        if (!job->printer->newPage()) return nullptr;
    }
    return job->painter.get();
}

QSize PrinterPageSize(const DCObj& dc) {
    if (!dc.job) return QSize();
    return dc.job->printer->pageRect(QPrinter::DevicePixel).toRect().size();
}

void EndPrintJob(DCObj& dc) {
    if (dc.job && dc.job->printing) EndDoc(*dc.job);
}

Recording& PrinterRecording() {
    static auto* rec = new Recording();
    return *rec;
}

}  // namespace qvp

using namespace qvp;

HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR, const void* lpInitData) {
    auto job = std::unique_ptr<PrintJob, PrintJobDeleter>(new PrintJob);
    if (SameName(lpszDriver, "QTPRINT")) {
        if (!lpszDevice) return 0;
        QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromLocal8Bit(lpszDevice));
        if (info.isNull()) return 0;
        job->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else if (SameName(lpszDriver, "PDFFILE")) {
        job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        job->printer->setOutputFormat(QPrinter::PdfFormat);
        job->printer->setPageSize(QPageSize(QPageSize::A4));
        job->pdf = true;
    } else {
        return 0;
    }
    QPrinter& pr = *job->printer;
    pr.setResolution(kPrinterDpi);
    pr.setFullPage(false);
    const auto* dm = static_cast<const DEVMODE*>(lpInitData);
    bool landscape = dm && (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE;
    pr.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    pr.setCopyCount(dm && (dm->dmFields & DM_COPIES) && dm->dmCopies > 1 ? dm->dmCopies : 1);
    HDC hdc = NewDC(DCType::Printer, 0, kPrinterDpi);
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    dc->job = std::move(job);
    dc->rec = PrinterRecording();
    return hdc;
}

int Escape(HDC hdc, int nEscape, int cbInput, LPCSTR lpInData, void*) {
    DCObj* dc = DC(hdc);
    bool jobEscape = nEscape == STARTDOC || nEscape == NEWFRAME || nEscape == ENDDOC || nEscape == ABORTDOC;
    // A context that is not a printer's (CreateDC gave none) cannot run a job.
    if (!dc || dc->type != DCType::Printer || !dc->job) return jobEscape ? SP_ERROR : 0;
    switch (nEscape) {
        case STARTDOC: return StartDoc(*dc->job, cbInput, lpInData);
        case NEWFRAME: return NewFrame(*dc->job);
        case ENDDOC: return EndDoc(*dc->job);
        case ABORTDOC: return AbortDoc(*dc->job);
        default: return 0;  // not supported
    }
}
