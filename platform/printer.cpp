// Printer configuration: the default-printer entry of the profile, the two printer driver
// modules the layer knows, and their ExtDeviceMode set-up that works on a DEVMODE record.
//
// "QTPRINT" prints on a system printer through Qt; "PDFFILE" writes a PDF file (its file name
// is asked for when a job starts, not here). Nothing is ever written to the system's settings.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>

#include "platform/internal.h"

namespace qvp {
namespace {

constexpr const char* kPdfEntry = "PDF File,PDFFILE,FILE:";
constexpr const char* kQtDriver = "QTPRINT";
constexpr const char* kPdfDriver = "PDFFILE";

constexpr int16_t kMaxCopies = 999;
constexpr DWORD kDmPaperSize = 0x0000002L;  // DM_PAPERSIZE of the original platform

std::optional<std::string> g_testDevice;

// ---- Driver modules ----------------------------------------------------------------------------
// Their own small table: module handles must be 32 or more, which the shared handle table
// cannot promise.
struct Driver {
    const char* name;
    int uses;
};
std::array<Driver, 2> g_drivers{{{kQtDriver, 0}, {kPdfDriver, 0}}};
constexpr HMODULE kFirstModule = 0x0100;

Driver* DriverOf(HMODULE h) {
    if (h < kFirstModule || h >= kFirstModule + g_drivers.size()) return nullptr;
    Driver* d = &g_drivers[h - kFirstModule];
    return d->uses > 0 ? d : nullptr;
}

bool SameTextNoCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// "C:\QUORVEL\SYSTEM\PDFFILE.DRV" -> "PDFFILE".
std::string ModuleName(const char* path) {
    std::string name = path;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() >= 4 && strncasecmp(name.c_str() + name.size() - 4, ".DRV", 4) == 0)
        name.erase(name.size() - 4);
    return name;
}

std::string SystemDeviceEntry() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    std::string name = info.isNull() ? std::string() : info.printerName().toStdString();
    // The entry is split at commas, so a name holding one cannot be told apart.
    if (name.empty() || name.find(',') != std::string::npos) return kPdfEntry;
    return name + "," + kQtDriver + "," + name;
}

void CopyName(char (&to)[CCHDEVICENAME], const char* from) {
    std::memset(to, 0, sizeof to);
    if (from) std::strncpy(to, from, sizeof to - 1);
}

// The driver's own settings, before any from the program.
DEVMODE DefaultDevMode(const char* device) {
    DEVMODE dm{};
    CopyName(dm.dmDeviceName, device);
    dm.dmSpecVersion = 0x030A;
    dm.dmSize = sizeof(DEVMODE);
    dm.dmFields = DM_ORIENTATION | DM_COPIES;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmCopies = 1;
    return dm;
}

// Settings the driver cannot print with are replaced by its defaults.
void KeepPrintable(DEVMODE& dm) {
    if (dm.dmOrientation != DMORIENT_PORTRAIT && dm.dmOrientation != DMORIENT_LANDSCAPE)
        dm.dmOrientation = DMORIENT_PORTRAIT;
    if (dm.dmCopies < 1) dm.dmCopies = 1;
    if (dm.dmCopies > kMaxCopies) dm.dmCopies = kMaxCopies;
    dm.dmDeviceName[CCHDEVICENAME - 1] = 0;
}

// ---- Paper sizes: the original platform's numbers and Qt's ------------------------------------
struct Paper {
    int16_t dm;
    QPageSize::PageSizeId qt;
};
constexpr Paper kPapers[] = {
    {1, QPageSize::Letter},  {3, QPageSize::Tabloid}, {5, QPageSize::Legal},
    {7, QPageSize::Executive}, {8, QPageSize::A3},    {9, QPageSize::A4},
    {11, QPageSize::A5},     {13, QPageSize::B5},
};

std::optional<QPageSize::PageSizeId> QtPaper(int16_t dm) {
    for (const Paper& p : kPapers)
        if (p.dm == dm) return p.qt;
    return std::nullopt;
}

int16_t DmPaper(QPageSize::PageSizeId id) {
    for (const Paper& p : kPapers)
        if (p.qt == id) return p.dm;
    return 0;
}

// ---- The set-up dialog -----------------------------------------------------------------------------
void PrepareFromDevMode(QPrinter& printer, const DEVMODE& dm, bool pdf) {
    if (pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer.setPrinterName(QString::fromLocal8Bit(dm.dmDeviceName));
    }
    printer.setPageOrientation(dm.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
    if ((dm.dmFields & kDmPaperSize) && QtPaper(dm.dmPaperSize))
        printer.setPageSize(QPageSize(*QtPaper(dm.dmPaperSize)));
}

void ReadBack(const QPrinter& printer, int copies, DEVMODE& dm) {
    dm.dmOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                           ? DMORIENT_LANDSCAPE
                           : DMORIENT_PORTRAIT;
    dm.dmCopies = static_cast<int16_t>(copies);
    dm.dmFields |= DM_ORIENTATION | DM_COPIES;
    if (int16_t paper = DmPaper(printer.pageLayout().pageSize().id())) {
        dm.dmPaperSize = paper;
        dm.dmFields |= kDmPaperSize;
    }
}

// Runs a Qt dialog modal to its owner through the layer's modal loop.
int RunDialog(QDialog* dialog) {
    bool finished = false;
    QObject::connect(dialog, &QDialog::finished, dialog, [&finished](int) { finished = true; });
    dialog->open();
    RunModalLoop([&] { return finished; });
    return dialog->result();
}

// The real dialog: paper, orientation and copies; for a system printer also Qt's page set-up,
// which knows the printer's own paper sizes. (Qt's page set-up cannot serve the PDF printer.)
int ShowSetupDialog(HWND hwnd, const char* device, const char* port, bool pdf, DEVMODE& dm) {
    QPrinter printer(QPrinter::HighResolution);
    PrepareFromDevMode(printer, dm, pdf);

    QDialog dialog(OwnerWidget(hwnd));
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Printer:"),
                 new QLabel(QString::fromLocal8Bit(device) + QStringLiteral(" on ") +
                            QString::fromLocal8Bit(port)));
    auto* paper = new QComboBox;
    for (const Paper& p : kPapers) paper->addItem(QPageSize::name(p.qt), int(p.qt));
    form->addRow(QStringLiteral("&Paper:"), paper);
    auto* portrait = new QRadioButton(QStringLiteral("P&ortrait"));
    auto* landscape = new QRadioButton(QStringLiteral("&Landscape"));
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);
    orientation->addStretch(1);
    form->addRow(QStringLiteral("Orientation:"), orientation);
    auto* copies = new QSpinBox;
    copies->setRange(1, kMaxCopies);
    copies->setValue(dm.dmCopies);
    form->addRow(QStringLiteral("&Copies:"), copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* pageSetup = nullptr;
    if (printer.outputFormat() == QPrinter::NativeFormat)
        pageSetup = buttons->addButton(QStringLiteral("Page &Setup..."),
                                       QDialogButtonBox::ActionRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The printer holds the choices; the controls show them.
    auto showPrinter = [&] {
        QPageLayout page = printer.pageLayout();
        int index = paper->findData(int(page.pageSize().id()));
        if (index < 0) {
            paper->addItem(page.pageSize().name(), int(page.pageSize().id()));
            index = paper->count() - 1;
        }
        paper->setCurrentIndex(index);
        (page.orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    };
    showPrinter();
    QObject::connect(paper, &QComboBox::activated, &dialog, [&](int index) {
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper->itemData(index).toInt())));
    });
    QObject::connect(landscape, &QRadioButton::toggled, &dialog, [&](bool on) {
        printer.setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait);
    });
    if (pageSetup)
        QObject::connect(pageSetup, &QPushButton::clicked, &dialog, [&] {
            QPageSetupDialog qtSetup(&printer, &dialog);
            RunDialog(&qtSetup);
            showPrinter();
        });

    if (RunDialog(&dialog) != QDialog::Accepted) return IDCANCEL;
    ReadBack(printer, copies->value(), dm);
    return IDOK;
}

// The "ExtDeviceMode" entry of both drivers.
int ExtDeviceMode(HWND hwnd, HMODULE hDriver, LPDEVMODE lpdmOutput, LPSTR lpszDevice,
                  LPSTR lpszPort, LPDEVMODE lpdmInput, LPSTR, UINT wMode) {
    // Mode 0 asks how large the driver's record is.
    if (wMode == 0) return sizeof(DEVMODE);
    const char* device = lpszDevice ? lpszDevice : "";
    const char* port = lpszPort ? lpszPort : "";
    Driver* driver = DriverOf(hDriver);
    const bool pdf = driver ? std::strcmp(driver->name, kPdfDriver) == 0 : SameTextNoCase(port, "FILE:");

    DEVMODE dm = DefaultDevMode(device);
    if ((wMode & DM_MODIFY) && lpdmInput) dm = *lpdmInput;  // a copy: input may be the output
    KeepPrintable(dm);

    int answer = IDOK;
    if (wMode & DM_PROMPT) {
        RecordShownModal("PrinterSetup", device, port, wMode);
        ScriptEntry entry;
        if (TakeScript(ScriptKind::PrinterSetup, "Printer Setup", &entry)) {
            if (entry.printerScript) entry.printerScript(&dm);
            answer = entry.answer == IDOK ? IDOK : IDCANCEL;
            KeepPrintable(dm);
        } else if (IsScriptedUser()) {
            answer = IDCANCEL;  // unscripted: already reported, the set-up is cancelled
        } else {
            answer = ShowSetupDialog(hwnd, device, port, pdf, dm);
        }
    }
    if ((wMode & DM_COPY) && lpdmOutput && answer == IDOK) *lpdmOutput = dm;
    return answer;
}

}  // namespace
}  // namespace qvp

void SetProfileDeviceForTest(const char* entry) {
    if (entry)
        qvp::g_testDevice = entry;
    else
        qvp::g_testDevice.reset();
}

int GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                     LPSTR lpszReturnBuffer, int cbReturnBuffer) {
    if (!lpszReturnBuffer || cbReturnBuffer <= 0) return 0;
    std::string value = lpszDefault ? lpszDefault : "";
    // Profile names are not case-sensitive. The default printer is the only entry there is.
    if (lpszSection && lpszEntry && strcasecmp(lpszSection, "windows") == 0 &&
        strcasecmp(lpszEntry, "device") == 0)
        value = qvp::g_testDevice ? *qvp::g_testDevice : qvp::SystemDeviceEntry();
    size_t n = value.size();
    if (n > size_t(cbReturnBuffer - 1)) n = size_t(cbReturnBuffer - 1);
    std::memcpy(lpszReturnBuffer, value.data(), n);
    lpszReturnBuffer[n] = 0;
    return int(n);
}

HMODULE LoadLibrary(LPCSTR lpszLibFileName) {
    constexpr HMODULE kFileNotFound = 2;
    if (!lpszLibFileName) return kFileNotFound;
    std::string name = qvp::ModuleName(lpszLibFileName);
    for (size_t i = 0; i < qvp::g_drivers.size(); ++i) {
        if (qvp::SameTextNoCase(name, qvp::g_drivers[i].name)) {
            ++qvp::g_drivers[i].uses;
            return static_cast<HMODULE>(qvp::kFirstModule + i);
        }
    }
    return kFileNotFound;
}

void FreeLibrary(HMODULE hModule) {
    if (qvp::Driver* d = qvp::DriverOf(hModule)) --d->uses;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpszProcName) {
    if (!qvp::DriverOf(hModule) || !lpszProcName || IS_INTRESOURCE(lpszProcName)) return NULL;
    // Exported names of the original platform's drivers are matched without regard to case.
    if (strcasecmp(lpszProcName, "ExtDeviceMode") != 0) return NULL;
    // Through void(*)(): the generic function pointer type, as the caller casts it back.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&qvp::ExtDeviceMode));
}
