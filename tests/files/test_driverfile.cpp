// Driver files: the block character for character, round trips of plain and measured drivers,
// the file dialog step, damaged files, and exports that never destroy the file they replace.
#include "files_fixture.h"
#include "model/model.h"
#include "resources/strings.h"

namespace {

using filestest::DataFile;
using filestest::FileLines;
using filestest::FilesTest;
using filestest::Locked;
using filestest::ReadText;
using filestest::ResponseAt;
using filestest::WriteText;

// Runs driver export and import through the scripted file dialog and checks both the text on disk
// and the record read back. Export and Import script the dialog's answer just before the call that
// asks for it, and Record then copies a slot's fields for comparison. Driver slots count from 1
// and an import takes the next one, so the tests predict slot numbers from how many drivers exist
// already. The driver count and the live block count show whether a failed import left something
// behind.
class DriverFiles : public FilesTest {
protected:
    ERR Export(unsigned Driver, const std::string& File) {
        ScriptFileDialogPath(File);
        return ExportDriverToFile(hHost, GetDriverInfoHndl(Driver));
    }
    // Imports into a new slot as Import Driver does; the slot is freed again on failure.
    ERR Import(const std::string& File, unsigned* lpDriver = nullptr) {
        const unsigned Driver = AddDriver();
        // Set before the import is tried, so after a failure the caller holds the number of a slot
        // that has been freed again.
        if (lpDriver) *lpDriver = Driver;
        ScriptFileDialogPath(File);
        const ERR Result = ImportDriverFromFile(hHost, GetDriverInfoHndl(Driver));
        if (Result != 0) {
            // The new driver is the last one, so lowering the count drops exactly this slot.
            // Without both steps the next AddDriver would move on to a later slot.
            FreeDriverInfoHndl(Driver);
            DecCurDriverCount();
        }
        return Result;
    }
    // A copy of the fields only: the response handles in it still name the driver's own blocks, so
    // ResponseAt works on them until the slot is freed. A failed lock gives a zeroed record.
    static DRIVERINFO Record(unsigned Driver) {
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
        return Info ? *Info : DRIVERINFO{};
    }
};

// fQ is compared exactly, so the values used must survive six decimals: 0.7f is written as
// 0.700000 and must read back as the same float.
void ExpectSameFilter(const FILTER& a, const FILTER& b) {
    EXPECT_EQ(a.dwType, b.dwType);
    EXPECT_EQ(a.dwCutOffFreq, b.dwCutOffFreq);
    EXPECT_EQ(a.uOrder, b.uOrder);
    EXPECT_EQ(a.fQ, b.fQ);
    EXPECT_EQ(a.dwFlags, b.dwFlags);
}

TEST_F(DriverFiles, ADefaultDriverIsWrittenLineByLineAndReadsBackTheSame) {
    AddDriver();
    ASSERT_EQ(Export(1, Path("default.drv")), 0);
    // 7 header lines and 4 filters of 5 lines make 27 lines. Flags 17 is 0x11, with no measured
    // response, so no response lines follow. The later tests build on this 27.
    const std::vector<std::string> Expected = {
        "DRIVERNAME: drv1", "POSITION: 0.000000 0.000000 0.000000", "DIAMETER: 0.250000 0.200000",
        "RELEFFICIENCY: 80.000000", "DRIVERFLAGS: 17", "XOVERIMPTITLE: None",
        "DRIVERIMPTITLE: None",
        "FILTERTYPE: 33", "CUTOFFFREQ: 50000", "ORDER: 2", "Q: 0.700000", "FLAGS: 0",
        "FILTERTYPE: 17", "CUTOFFFREQ: 1", "ORDER: 2", "Q: 0.700000", "FLAGS: 0",
        "FILTERTYPE: 33", "CUTOFFFREQ: 50000", "ORDER: 2", "Q: 0.700000", "FLAGS: 0",
        "FILTERTYPE: 17", "CUTOFFFREQ: 1", "ORDER: 2", "Q: 0.700000", "FLAGS: 0"};
    EXPECT_EQ(FileLines(Path("default.drv")), Expected);
    // FileLines drops the line ends, so a missing newline after the last line would pass the
    // comparison above.
    EXPECT_EQ(ReadText(Path("default.drv")).back(), '\n');

    unsigned Driver = 0;
    ASSERT_EQ(Import(Path("default.drv"), &Driver), 0);
    ASSERT_EQ(Driver, 2u);
    const DRIVERINFO a = Record(1), b = Record(2);
    EXPECT_STREQ(b.cName, "drv1");
    EXPECT_STREQ(b.cXOverImpTitle, "None");
    EXPECT_STREQ(b.cDriverImpTitle, "None");
    EXPECT_EQ(b.posPosition.fX, a.posPosition.fX);
    EXPECT_EQ(b.diamDiameter.fTrue, a.diamDiameter.fTrue);
    EXPECT_EQ(b.diamDiameter.fEffective, a.diamDiameter.fEffective);
    EXPECT_EQ(b.fRelEfficiency, a.fRelEfficiency);
    EXPECT_EQ(b.dwFlags, a.dwFlags);
    ExpectSameFilter(b.filtXOverLo, a.filtXOverLo);
    ExpectSameFilter(b.filtXOverHi, a.filtXOverHi);
    ExpectSameFilter(b.filtDriverLo, a.filtDriverLo);
    ExpectSameFilter(b.filtDriverHi, a.filtDriverHi);
    // The responses are rebuilt from the filters, the total as their product.
    for (int Bin : {0, 128, 255}) {
        // First, middle and last bin. The default crossover cutoffs, 1 and 50000, lie so far out
        // that the response stays within 0.02 of 1.
        const COMPLEX x = ResponseAt(b.hXOverFreqResp, Bin), d = ResponseAt(b.hDriverFreqResp, Bin);
        EXPECT_NEAR(std::abs(x), 1.0, 0.02) << Bin;
        EXPECT_EQ(ResponseAt(b.hTotalFreqResp, Bin), x * d) << Bin;
    }
}

TEST_F(DriverFiles, TheDialogsUseTheDriverSettings) {
    AddDriver();
    // A typed name without extension gets drv.
    ASSERT_EQ(Export(1, Path("woofer")), 0);
    EXPECT_TRUE(filestest::FileExists(Path("woofer.drv")));
    ASSERT_EQ(Import(Path("woofer.drv")), 0);
    const auto& Shown = ShownModals();
    // Exactly one dialog for the export and one for the import, in call order; an extra message
    // box would change the count.
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[0].kind, "GetSaveFileName");
    EXPECT_EQ(Shown[0].caption, "Export Driver");
    EXPECT_EQ(Shown[0].text, "*.drv|*.*");
    EXPECT_EQ(Shown[0].style, 0x0806u);
    EXPECT_EQ(Shown[1].kind, "GetOpenFileName");
    EXPECT_EQ(Shown[1].caption, "Import Driver");
    EXPECT_EQ(Shown[1].style, 0x1804u);
}

TEST_F(DriverFiles, CancelAndDialogErrorsChangeNoFile) {
    AddDriver();
    ScriptFileDialogCancel();
    EXPECT_EQ(ExportDriverToFile(hHost, GetDriverInfoHndl(1)), ERR_CANCELLED);
    ScriptFileDialogError(FNERR_BUFFERTOOSMALL);
    ScriptMessageBoxAnswer(IDOK);
    EXPECT_EQ(ExportDriverToFile(hHost, GetDriverInfoHndl(1)), ERR_SHOWN);
    ScriptFileDialogError(CDERR_DIALOGFAILURE);
    ScriptMessageBoxAnswer(IDOK);
    EXPECT_EQ(ImportDriverFromFile(hHost, GetDriverInfoHndl(1)), ERR_SHOWN);
    EXPECT_TRUE(DirEntries().empty());

    const auto& Shown = ShownModals();
    // The cancel shows its dialog alone, while either error shows a dialog and then a message box:
    // 1 + 2 + 2 = 5. The boxes are therefore entries 2 and 4.
    ASSERT_EQ(Shown.size(), 5u);
    EXPECT_EQ(Shown[2].kind, "MessageBox");
    EXPECT_EQ(Shown[2].caption, "WARNING");
    // The box gives the dialog's error code in decimal: FNERR_BUFFERTOOSMALL is 12291, and
    // CDERR_DIALOGFAILURE below is 65535.
    EXPECT_EQ(Shown[2].text, "GetOpenFileName returned Error #12291");
    EXPECT_EQ(Shown[2].style, UINT(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(Shown[4].text, "GetOpenFileName returned Error #65535");
}

TEST_F(DriverFiles, NamesComeBackAsTheirFirstWordCutToTheField) {
    AddDriver([](DRIVERINFO& d) {
        std::strcpy(d.cName, "Mid 5in");
        std::strcpy(d.cXOverImpTitle, "xo resp.dat");
    });
    ASSERT_EQ(Export(1, Path("mid.drv")), 0);
    EXPECT_EQ(FileLines(Path("mid.drv"))[0], "DRIVERNAME: Mid 5in") << "written whole";
    ASSERT_EQ(Import(Path("mid.drv")), 0);
    // Writing keeps the space but reading stops at it, so a name of several words does not survive
    // a round trip.
    EXPECT_STREQ(Record(2).cName, "Mid");
    EXPECT_STREQ(Record(2).cXOverImpTitle, "xo");

    // A file from elsewhere with words longer than the fields: cut, never written past them.
    ASSERT_EQ(Import(DataFile("longnames.drv")), 0);
    const DRIVERINFO Long = Record(3);
    // 31 characters of the name are kept, and 15 of either title below.
    EXPECT_EQ(std::string(Long.cName), std::string("Woofer_with_a_very_long_model_n"));
    EXPECT_EQ(std::string(Long.cXOverImpTitle), "crossover_measu");
    EXPECT_EQ(std::string(Long.cDriverImpTitle), "driver_measurem");
    EXPECT_EQ(Long.posPosition.fX, 0.1f) << "the field after the name is read normally";
}

TEST_F(DriverFiles, MeasuredResponsesAreStoredBinByBinCrossoverFirst) {
    struct Case {
        DWORD dwFlags;
        size_t lines;
        // In dwFlags the low hex digit 2 marks a measured crossover response and the high digit 2
        // a measured driver response: 18 is 0x12, crossover alone; 0x21 is the driver alone; 34 is
        // 0x22, both. A measured response adds 256 lines.
        bool xover, driver;
    } const kCases[] = {{18, 27 + 256, true, false}, {0x21, 27 + 256, false, true},
                        {34, 27 + 512, true, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.dwFlags);
        const unsigned Driver = AddDriver([&](DRIVERINFO& d) {
            d.dwFlags = c.dwFlags;
            // Filters that would give a quite different response if they were used.
            d.filtXOverLo.dwCutOffFreq = 100;
            d.filtDriverHi.dwCutOffFreq = 5000;
        });
        // These handles belong to the original driver, whose slot stays in use, so hX can still be
        // compared with the imported copy further down.
        const HGLOBAL hX = Record(Driver).hXOverFreqResp, hD = Record(Driver).hDriverFreqResp;
        filestest::FillResponse(hX, [](int b) { return COMPLEX(0.5 + b / 1000.0, -0.25); });
        filestest::FillResponse(hD, [](int b) { return COMPLEX(-1.5, b * 0.001234567); });
        const std::string File = Path("measured" + std::to_string(c.dwFlags) + ".drv");
        ASSERT_EQ(Export(Driver, File), 0);
        const auto Lines = FileLines(File);
        ASSERT_EQ(Lines.size(), c.lines);
        // Index 27 is the first line after the parameters. With both responses stored it must come
        // from the crossover, which shows the order of the two blocks.
        EXPECT_EQ(Lines[27], c.xover ? "0.500000,-0.250000" : "-1.500000,0.000000");
        // Bin 255 gives 255 * 0.001234567 = 0.314814585, written as 0.314815, for the driver, and
        // 0.5 + 0.255 = 0.755 for the crossover.
        EXPECT_EQ(Lines.back(), c.driver ? "-1.500000,0.314815" : "0.755000,-0.250000");

        unsigned Copy = 0;
        ASSERT_EQ(Import(File, &Copy), 0);
        const DRIVERINFO In = Record(Copy);
        for (int Bin : {0, 100, 255}) {
            SCOPED_TRACE(Bin);
            const COMPLEX x = ResponseAt(In.hXOverFreqResp, Bin);
            const COMPLEX d = ResponseAt(In.hDriverFreqResp, Bin);
            if (c.xover) {
                // Six decimals round by at most 0.0000005, so a tolerance of 1e-6 covers what the
                // text loses.
                EXPECT_NEAR(x.real(), 0.5 + Bin / 1000.0, 1e-6);
                EXPECT_NEAR(x.imag(), -0.25, 1e-6);
            } else {
                // This response was not in the file, so the import derives it from the filters,
                // whose 100 Hz cutoff gives something unlike the values filled in above.
                EXPECT_NE(x, ResponseAt(hX, Bin)) << "computed from the filters";
            }
            if (c.driver) {
                EXPECT_NEAR(d.imag(), Bin * 0.001234567, 1e-6);
            }
            EXPECT_EQ(ResponseAt(In.hTotalFreqResp, Bin), x * d);
        }
        // Freed only after the last look at In, whose handles die with the slot. The originals
        // stay, so the next case starts one slot higher.
        FreeDriverInfoHndl(Copy);
        DecCurDriverCount();
    }
}

TEST_F(DriverFiles, DamagedFilesAreRefusedAndTheNewSlotFreed) {
    struct Case {
        const char* file;
        ERR result;
    } const kCases[] = {
        {"flags-letter.drv", ERR_FILEFORMAT},      // DRIVERFLAGS followed by a letter
        {"cut-in-response.drv", ERR_FILEFORMAT},   // ends inside the crossover response lines
        {"cut-in-filters.drv", ERR_FILEFORMAT},
        {"empty.drv", ERR_FILEFORMAT},
        {"response-line-bad.drv", ERR_FILEFORMAT},  // a response line whose real part is not a number
    };
    // Taken before the first import, so it is the level to which a refused import must return,
    // including the new slot's record and responses.
    const int Blocks = KernelLiveBlockCount();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Import(DataFile(c.file)), c.result);
        // Back to 0 after a refusal, so the next file is again read into slot 1 and the cases do
        // not affect one another.
        EXPECT_EQ(GetCurDriverCount(), 0u);
        EXPECT_EQ(KernelLiveBlockCount(), Blocks);
    }
}

TEST_F(DriverFiles, MissingValuesKeepTheNewDriversDefaultsAndCrLfReadsTheSame) {
    // POSITION with one number; an empty name; response parts missing on some lines.
    unsigned Driver = 0;
    ASSERT_EQ(Import(DataFile("sparse.drv"), &Driver), 0);
    const DRIVERINFO d = Record(Driver);
    EXPECT_STREQ(d.cName, "drv1") << "an empty name reads back as the slot's default";
    EXPECT_EQ(d.posPosition.fX, 0.125f);
    EXPECT_EQ(d.posPosition.fY, 0.0f);
    EXPECT_EQ(d.posPosition.fZ, 0.0f);
    EXPECT_EQ(ResponseAt(d.hXOverFreqResp, 0), COMPLEX(0.0, 0.0)) << "blank first line";
    EXPECT_EQ(ResponseAt(d.hXOverFreqResp, 1), COMPLEX(0.5, 0.0)) << "no comma: imaginary 0";
    EXPECT_EQ(ResponseAt(d.hXOverFreqResp, 2), COMPLEX(0.75, 0.25));
    EXPECT_EQ(ResponseAt(d.hXOverFreqResp, 3), COMPLEX(0.5, 0.25)) << "repeats the line before";
    // The values of the last line read carry over from one response block to the next; they are
    // not reset to zero between them.
    EXPECT_EQ(ResponseAt(d.hDriverFreqResp, 0), COMPLEX(0.5, 0.125))
        << "the line before the driver response is the last crossover line";

    // The same file with CR LF line ends.
    const std::string CrLf = Path("sparse-crlf.drv");
    WriteText(CrLf, filestest::WithCrLf(ReadText(DataFile("sparse.drv"))));
    unsigned Other = 0;
    ASSERT_EQ(Import(CrLf, &Other), 0);
    const DRIVERINFO e = Record(Other);
    // This import went into slot 2, so the default that the empty name leaves in place is drv2,
    // not drv1.
    EXPECT_STREQ(e.cName, "drv2");
    EXPECT_STREQ(e.cXOverImpTitle, d.cXOverImpTitle);
    EXPECT_EQ(e.dwFlags, d.dwFlags);
    // Compared exactly, since the same digits must give the same numbers. ASSERT stops at the
    // first differing bin instead of reporting up to 256.
    for (int Bin = 0; Bin < FREQDIVISIONS; ++Bin)
        ASSERT_EQ(ResponseAt(e.hTotalFreqResp, Bin), ResponseAt(d.hTotalFreqResp, Bin)) << Bin;
}

TEST_F(DriverFiles, AFailedExportLeavesTheOldFileAsItWas) {
    // 18 marks the crossover response as measured, so the export has a response block to lock as
    // well as the driver record.
    AddDriver([](DRIVERINFO& d) { d.dwFlags = 18; });
    const std::string File = Path("keep.drv");
    WriteText(File, "the user's old driver\n");
    struct Case {
        const char* what;
        int failLock;
        ERR result;
    } const kCases[] = {{"driver record", 1, ERR_DRIVERLOCK}, {"measured response", 2, ERR_RESPLOCK}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ScriptFileDialogPath(File);
        // Armed right before the export so that the count starts with its own locks: the 1st is
        // the driver record, the 2nd the measured response.
        FailNthGlobalLock(c.failLock);
        EXPECT_EQ(ExportDriverToFile(hHost, GetDriverInfoHndl(1)), c.result);
        // Switched off before the next steps, so that no later lock is made to fail.
        FailNthGlobalLock(0);
        EXPECT_EQ(ReadText(File), "the user's old driver\n");
        EXPECT_EQ(DirEntries(), std::vector<std::string>{"keep.drv"}) << "no temporary file left";
    }
    // With no lock failing, the same export does replace the old text, with 27 parameter lines and
    // 256 crossover lines, and again leaves just the one file.
    ASSERT_EQ(Export(1, File), 0);
    EXPECT_EQ(FileLines(File).size(), 27u + 256u);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"keep.drv"});
}

}  // namespace
