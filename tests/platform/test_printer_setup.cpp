// The default-printer entry, the printer driver modules and their ExtDeviceMode set-up.
#include <gtest/gtest.h>

#include <QPrinterInfo>

#include <cstring>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/seams.h"

namespace {

// Follows the way from the default-printer entry to a driver's set-up call: the device string read
// through GetProfileString, driver modules loaded by name, and the ExtDeviceMode function taken
// from a module and called with DEVMODE records. The set-up tests get that function through
// LoadSetup and free the module only after their last call. A scripted callback plays the user in
// the prompt. TearDown removes the device override so that it does not reach the next test.
class PrinterSetupTest : public testing::Test {
protected:
    void TearDown() override { SetProfileDeviceForTest(nullptr); }
};

// Fills the buffer with 'x' first so that the byte just past the allowed size shows an overrun; cb
// must therefore stay below 300. The returned length leaves out the terminator.
std::string Profile(LPCSTR section, LPCSTR key, LPCSTR def, int cb = 64) {
    char buf[300];
    std::memset(buf, 'x', sizeof buf);
    int n = GetProfileString(section, key, def, buf, cb);
    EXPECT_EQ(n, int(std::strlen(buf)));
    EXPECT_EQ(buf[cb], 'x') << "wrote past the buffer";
    return buf;
}

TEST_F(PrinterSetupTest, DeviceEntryComesFromTheTestOverrideOrTheSystem) {
    SetProfileDeviceForTest("LaserPrinter,LASER,LPT1:");
    EXPECT_EQ(Profile("windows", "device", ""), "LaserPrinter,LASER,LPT1:");
    // Eight bytes hold seven characters and the terminator, so the entry is cut after "LaserPr".
    EXPECT_EQ(Profile("windows", "device", "", 8), "LaserPr");
    EXPECT_EQ(Profile("windows", "spooler", "yes"), "yes");
    EXPECT_EQ(Profile("devices", "device", ""), "");
    EXPECT_EQ(Profile("windows", "other", nullptr), "");

    SetProfileDeviceForTest(nullptr);
    QPrinterInfo system = QPrinterInfo::defaultPrinter();
    std::string name = system.printerName().toStdString();
    // Commas separate the entry's three fields, so a printer name containing one cannot be written
    // there; the PDF file printer is expected instead, as when there is no default printer.
    if (system.isNull() || name.empty() || name.find(',') != std::string::npos)
        EXPECT_EQ(Profile("windows", "device", ""), "PDF File,PDFFILE,FILE:");
    else
        EXPECT_EQ(Profile("windows", "device", "", 128), name + ",QTPRINT," + name);
}

TEST_F(PrinterSetupTest, OnlyTheKnownDriversLoadAndOfferExtDeviceMode) {
    // The name is matched without folder, extension or case: qtprint.drv loads, while a path
    // ending in a backslash leaves no name to match.
    struct Case {
        const char* path;
        bool known;
    } cases[] = {
        {"C:\\QUORVEL\\SYSTEM\\PDFFILE.DRV", true},
        {"C:\\QUORVEL\\SYSTEM\\QTPRINT.DRV", true},
        {"qtprint.drv", true},
        {"/usr/lib/PDFFILE", true},
        {"C:\\QUORVEL\\SYSTEM\\LASER.DRV", false},
        {"C:\\QUORVEL\\SYSTEM\\.DRV", false},
        {"C:\\PDFFILE.DRV\\", false},
        {"", false},
    };
    for (const Case& c : cases) {
        HMODULE h = LoadLibrary(c.path);
        SCOPED_TRACE(c.path);
        if (!c.known) {
            // Results below 32 are error codes, not handles, as in 16-bit Windows.
            EXPECT_LT(h, 32);
            EXPECT_EQ(GetProcAddress(h, "ExtDeviceMode"), nullptr);
            continue;
        }
        ASSERT_GE(h, 32);
        EXPECT_NE(GetProcAddress(h, "ExtDeviceMode"), nullptr);
        EXPECT_EQ(GetProcAddress(h, "DeviceMode"), nullptr);
        FreeLibrary(h);
        EXPECT_EQ(GetProcAddress(h, "ExtDeviceMode"), nullptr) << "unloaded";
    }
    EXPECT_EQ(LoadLibrary(nullptr), 2);
}

LPFNDEVMODE LoadSetup(HMODULE* module) {
    *module = LoadLibrary("C:\\QUORVEL\\SYSTEM\\PDFFILE.DRV");
    // A failed lookup stays null through both casts, and callers assert on that before calling.
    return reinterpret_cast<LPFNDEVMODE>(
        reinterpret_cast<void (*)()>(GetProcAddress(*module, "ExtDeviceMode")));
}

// The record as the program primes it before its first set-up.
DEVMODE Primed() {
    DEVMODE dm{};
    std::strcpy(dm.dmDeviceName, "PDF File");
    dm.dmSpecVersion = 0x030A;
    dm.dmSize = 68;
    dm.dmFields = 0x7F1F;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmCopies = 1;
    return dm;
}

TEST_F(PrinterSetupTest, ScriptedSetupStartsFromTheInputAndWritesTheChoicesBack) {
    EXPECT_EQ(sizeof(DEVMODE), 68u);
    HMODULE module;
    LPFNDEVMODE setup = LoadSetup(&module);
    ASSERT_NE(setup, nullptr);
    char device[] = "PDF File", port[] = "FILE:";
    DEVMODE dm = Primed();
    int seenOrientation = 0, seenCopies = 0;
    ScriptPrinterSetup(
        [&](void* p) {
            auto* d = static_cast<DEVMODE*>(p);
            seenOrientation = d->dmOrientation;
            seenCopies = d->dmCopies;
            d->dmOrientation = DMORIENT_PORTRAIT;
            d->dmCopies = 3;
        },
        IDOK);
    // The program passes one record as both input and output.
    EXPECT_EQ(setup(0, module, &dm, device, port, &dm, nullptr, DM_PROMPT | DM_COPY | DM_MODIFY),
              IDOK);
    // Portrait is the driver's default, so seeing landscape here proves that the callback was
    // given the caller's settings.
    EXPECT_EQ(seenOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(seenCopies, 1);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(dm.dmFields & (DM_ORIENTATION | DM_COPIES), DWORD(DM_ORIENTATION | DM_COPIES));
    EXPECT_STREQ(dm.dmDeviceName, "PDF File");

    ASSERT_FALSE(ShownModals().empty());
    const SHOWNMODAL& shown = ShownModals().back();
    EXPECT_EQ(shown.kind, "PrinterSetup");
    EXPECT_EQ(shown.caption, "PDF File");
    EXPECT_EQ(shown.text, "FILE:");
    // 14 is DM_COPY (2) + DM_PROMPT (4) + DM_MODIFY (8), the mode passed above.
    EXPECT_EQ(shown.style, 14u);

    // Cancelled: the record stays as it was.
    ScriptPrinterSetup([](void* p) { static_cast<DEVMODE*>(p)->dmCopies = 9; }, IDCANCEL);
    EXPECT_EQ(setup(0, module, &dm, device, port, &dm, nullptr, 14), IDCANCEL);
    // The callback wrote 9, yet the 3 from the accepted set-up remains.
    EXPECT_EQ(dm.dmCopies, 3);
    FreeLibrary(module);
}

TEST_F(PrinterSetupTest, UnprintableInputIsReplacedByTheDriverDefaults) {
    HMODULE module;
    LPFNDEVMODE setup = LoadSetup(&module);
    ASSERT_NE(setup, nullptr);
    char device[] = "PDF File", port[] = "FILE:";
    // Mode 0 with no records only asks how large a DEVMODE is.
    EXPECT_EQ(setup(0, module, nullptr, device, port, nullptr, nullptr, 0), int(sizeof(DEVMODE)));

    // All zero, as before any set-up succeeded; and a name that fills its field unended.
    DEVMODE in{}, out{};
    std::memset(in.dmDeviceName, 'A', sizeof in.dmDeviceName);
    in.dmCopies = -4;
    EXPECT_EQ(setup(0, module, &out, device, port, &in, nullptr, DM_COPY | DM_MODIFY), IDOK);
    EXPECT_EQ(out.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(out.dmCopies, 1);
    // The 32 unended letters come back as 31 and a terminator.
    EXPECT_EQ(std::strlen(out.dmDeviceName), size_t(CCHDEVICENAME - 1));

    // Without DM_MODIFY the driver's own settings are reported.
    out = DEVMODE{};
    // The input still holds -4 copies and the run of A's; getting the driver's name and 1 copy
    // shows that it was not used.
    EXPECT_EQ(setup(0, module, &out, device, port, &in, nullptr, DM_COPY), IDOK);
    EXPECT_STREQ(out.dmDeviceName, "PDF File");
    EXPECT_EQ(out.dmCopies, 1);
    EXPECT_TRUE(ShownModals().empty()) << "no prompt was asked for";
    FreeLibrary(module);
}

}  // namespace
