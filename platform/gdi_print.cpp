// Printer contexts and print jobs: a system printer (driver "QTPRINT") or a PDF file printer
// (driver "PDFFILE") through QPrinter, at the resolution the DEVMODE asks for (300 dpi unless
// it asks), so that the page in pixels does not depend on the printer; the STARTDOC, NEWFRAME,
// ENDDOC and ABORTDOC escapes. A PDF is written beside its file and put in place when complete.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/commdlg.h"
#include "platform/gdi_internal.h"
#include "platform/printer.h"

namespace qvp {

struct PrintJob {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;  // declared after the printer: ends before it goes
    bool pdf = false;
    std::string target;     // a PDF job: the file chosen, and the one being written beside it
    std::string temp;
    bool printing = false;  // between STARTDOC and ENDDOC/ABORTDOC
    bool pageDue = false;   // NEWFRAME ended a page; the next drawing starts another
};

void PrintJobDeleter::operator()(PrintJob* job) const {
    if (job && job->printing && job->painter) job->painter->end();
    delete job;
}

namespace {

constexpr int kPrinterDpi = 300;
// Resolutions a DEVMODE may ask for; beyond 1200 dpi a large page would not fit the 16-bit
// coordinates.
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 1200;

std::string g_proposal;  // what "Print to File" proposes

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
        RememberFileFolder("pdf", entry.path.c_str());
        return true;
    }
    if (IsScriptedUser()) return false;  // already reported as unscripted
    // The proposed name in the folder the last PDF went to, where there was one; else the
    // proposal as it stands (beside the project).
    QString proposal = QString::fromLocal8Bit(g_proposal.c_str());
    char folder[1024];
    if (!proposal.isEmpty() && GetLastFileFolder("pdf", folder, sizeof folder))
        proposal = QDir(QString::fromLocal8Bit(folder)).filePath(QFileInfo(proposal).fileName());
    QFileDialog dialog(QApplication::activeWindow(), "Print to File", QString(), "PDF Files (*.pdf)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("pdf");
    if (!proposal.isEmpty()) dialog.selectFile(proposal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *path = dialog.selectedFiles().first();
    RememberFileFolder("pdf", path->toLocal8Bit().constData());
    return true;
}

// A new file beside the target, made here so that no other file is taken over (O_EXCL); the
// target itself is left alone until the job is complete. False when the target is no file
// that may be replaced, or nothing can be made in its folder.
bool MakeTempBeside(PrintJob& job, const QString& path) {
    job.target = path.toLocal8Bit().toStdString();
    job.temp.clear();
    struct stat old {};
    const bool exists = stat(job.target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode) || access(job.target.c_str(), W_OK) != 0) return false;
        // A link keeps naming the file: the new one goes beside the file it names.
        if (char* real = realpath(job.target.c_str(), nullptr)) {
            job.target = real;
            std::free(real);
        }
    }
    int fd = -1;
    for (int n = 0; n < 100 && fd < 0; ++n) {
        job.temp = job.target + ".tmp" + (n > 0 ? std::to_string(n) : std::string());
        fd = open(job.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        job.temp.clear();
        return false;
    }
    if (exists) fchmod(fd, old.st_mode & 07777);
    close(fd);
    return true;
}

void DropTemp(PrintJob& job) {
    if (!job.temp.empty()) unlink(job.temp.c_str());
    job.temp.clear();
}

// The PDF engine reports no failed write, so the file is checked: on the disk (fsync) and
// complete (it ends with the end-of-file marker). Then it replaces the target.
bool PutPdfInPlace(PrintJob& job) {
    const int fd = open(job.temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool whole = fsync(fd) == 0;
    struct stat st {};
    whole = whole && fstat(fd, &st) == 0 && st.st_size > 16;
    char tail[32] = {};
    if (whole) {
        const off_t at = st.st_size > off_t(sizeof tail - 1) ? st.st_size - off_t(sizeof tail - 1) : 0;
        const ssize_t n = pread(fd, tail, sizeof tail - 1, at);
        whole = n > 0 && std::strstr(tail, "%%EOF") != nullptr;
    }
    close(fd);
    if (!whole || std::rename(job.temp.c_str(), job.target.c_str()) != 0) return false;
    job.temp.clear();
    return true;
}

int StartDoc(PrintJob& job, int cbInput, LPCSTR lpInData) {
    if (job.printing) return SP_ERROR;
    if (job.pdf) {
        QString path;
        if (!ChoosePdfFile(&path) || !MakeTempBeside(job, path)) return SP_ERROR;
        job.printer->setOutputFileName(QString::fromLocal8Bit(job.temp.c_str()));
    }
    QString name;
    if (lpInData) name = TextOf(lpInData, cbInput > 0 ? int(strnlen(lpInData, cbInput)) : int(std::strlen(lpInData)));
    job.printer->setDocName(name);
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(job.printer.get())) {
        DropTemp(job);
        return SP_ERROR;
    }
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
    if (job.pdf) {
        ok = ok && PutPdfInPlace(job);
        DropTemp(job);
    }
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(PrintJob& job) {
    if (!job.printing) return SP_ERROR;
    job.printing = false;
    // A PDF engine cannot abort: end it and take away the unfinished file.
    job.printer->abort();
    job.painter->end();
    job.painter.reset();
    // The unfinished file goes; a file the user had under that name stays.
    DropTemp(job);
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
    const auto* dm = static_cast<const DEVMODE*>(lpInitData);
    int dpi = kPrinterDpi;
    if (dm && (dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality >= kMinDpi &&
        dm->dmPrintQuality <= kMaxDpi)
        dpi = dm->dmPrintQuality;
    pr.setResolution(dpi);
    pr.setFullPage(false);
    bool landscape = dm && (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE;
    pr.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    pr.setCopyCount(dm && (dm->dmFields & DM_COPIES) && dm->dmCopies > 1 ? dm->dmCopies : 1);
    HDC hdc = NewDC(DCType::Printer, 0, dpi);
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

void SetPrintFileProposal(LPCSTR lpszPath) { qvp::g_proposal = lpszPath ? lpszPath : ""; }
