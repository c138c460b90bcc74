// Graph files: line counts and x values of both kinds of block, round trips, the dialog
// settings, and damaged blocks refused before anything is created or leaving the slot empty.
#include "files_fixture.h"
#include "model/model.h"

namespace {

using filestest::DataFile;
using filestest::FileLines;
using filestest::FilesTest;
using filestest::Locked;
using filestest::WriteText;

class GraphFiles : public FilesTest {
protected:
    ERR Export(UINT Slot, const std::string& File) {
        ScriptFileDialogPath(File);
        return ExportGraphToFile(hHost, GetGraphInfoHndl(Slot));
    }
    ERR Import(UINT Slot, const std::string& File) {
        ScriptFileDialogPath(File);
        return ImportGraphFromFile(hHost, Slot);
    }
    static float Value(UINT n, int j) { return 60.0f + n * 3.5f + j * 0.123457f; }
};

TEST_F(GraphFiles, AmplitudeAndPolarBlocksHaveTheirLineCountsAndXValues) {
    MakeGraph(0, 1, 1, Value);
    MakeGraph(1, 4, 3, Value, "Polar 3 curves");
    ASSERT_EQ(Export(0, Path("amp.ovl")), 0);
    ASSERT_EQ(Export(1, Path("polar.ovl")), 0);

    const auto Amp = FileLines(Path("amp.ovl"));
    ASSERT_EQ(Amp.size(), 263u);
    EXPECT_EQ(Amp[0], "GRAPHNAME: Current Graph");
    EXPECT_EQ(Amp[1], "TYPE: 1");
    EXPECT_EQ(Amp[2], "FLAGS: 1");
    EXPECT_EQ(Amp[3], "MIN: 60.000000");
    EXPECT_EQ(Amp[5], "NUMDATASETS: 1");
    EXPECT_EQ(Amp[6], "20.0,60.000000");
    EXPECT_EQ(Amp[6 + 85].substr(0, 6), "200.0,");
    EXPECT_EQ(Amp[261], "20000.0,91.481537");
    EXPECT_EQ(Amp[262], "CURVEINFO: 500.000000 -0.000000");

    const auto Polar = FileLines(Path("polar.ovl"));
    ASSERT_EQ(Polar.size(), 549u);
    EXPECT_EQ(Polar[6].substr(0, 6), "-90.0,");
    EXPECT_EQ(Polar[6 + 90].substr(0, 4), "0.0,");
    EXPECT_EQ(Polar[185].substr(0, 5), "89.0,");
    EXPECT_EQ(Polar[186], "CURVEINFO: 500.000000 -0.000000");
    EXPECT_EQ(Polar[548], "CURVEINFO: 1500.000000 -2.500000");

    const auto& Shown = ShownModals();
    EXPECT_EQ(Shown[0].caption, "Export Graph");
    // Every extension a graph is written with, in the first filter.
    EXPECT_EQ(Shown[0].text, "*.ovl;*.grf;*.txt|*.ovl|*.grf|*.txt|*.*");
    EXPECT_EQ(Shown[0].style, 0x0806u);
}

TEST_F(GraphFiles, AnExportedGraphImportsWithTheSameValuesAndItsWholeName) {
    MakeGraph(0, 8, 1, Value);
    MakeGraph(3, 4, 8, Value, "Wide baffle");
    // A typed name without extension gets grf.
    ASSERT_EQ(Export(0, Path("current")), 0);
    ASSERT_EQ(Export(3, Path("polar")), 0);
    ASSERT_EQ(Import(1, Path("current.grf")), 0);
    ASSERT_EQ(Import(2, Path("polar.grf")), 0);
    EXPECT_EQ(ShownModals()[2].caption, "Import Graph");
    EXPECT_EQ(ShownModals()[2].style, 0x1804u);
    EXPECT_EQ(ShownModals()[2].text, "*.ovl;*.grf;*.txt|*.ovl|*.grf|*.txt|*.*")
        << "the exported .grf files are offered";

    // The current graph's name goes to its file's name; other names come back whole.
    for (auto [From, To, Name] :
         {std::tuple{0u, 1u, "current"}, std::tuple{3u, 2u, "Wide baffle"}}) {
        SCOPED_TRACE(Name);
        Locked<GRAPHINFO> a(GetGraphInfoHndl(From));
        Locked<GRAPHINFO> b(GetGraphInfoHndl(To));
        ASSERT_TRUE(a && b);
        EXPECT_STREQ(b->cName, Name);
        EXPECT_EQ(b->dwType, a->dwType);
        EXPECT_EQ(b->dwFlags, a->dwFlags);
        EXPECT_EQ(b->fMin, a->fMin);
        EXPECT_FLOAT_EQ(b->fMax, a->fMax);
        ASSERT_EQ(b->uNumDataSets, a->uNumDataSets);
        const int Points = a->dwType == 4 ? 180 : 256;
        for (UINT n = 0; n < a->uNumDataSets; ++n) {
            EXPECT_EQ(b->fCurveInfo[n][0], a->fCurveInfo[n][0]);
            EXPECT_EQ(b->fCurveInfo[n][1], a->fCurveInfo[n][1]);
            Locked<float> da(a->hDataSet[n]);
            Locked<float> db(b->hDataSet[n]);
            for (int j = 0; j < Points; ++j) ASSERT_NEAR(db.get()[j], da.get()[j], 5e-6) << n << j;
        }
    }
}

TEST_F(GraphFiles, DamagedBlocksLeaveTheSlotEmpty) {
    struct Case {
        const char* file;
        ERR result;
    } const kCases[] = {
        {"type3.ovl", ERR_FILEFORMAT},         // a kind no calculation makes
        {"numsets9.ovl", ERR_FILEFORMAT},      // more data sets than a graph holds
        {"numsets0.ovl", ERR_FILEFORMAT},
        {"cut-in-data.ovl", ERR_FILEFORMAT},
        {"no-curveinfo.ovl", ERR_FILEFORMAT},
        {"bad-data-line.ovl", ERR_FILEFORMAT},
    };
    const int Blocks = KernelLiveBlockCount();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Import(1, DataFile(c.file)), c.result);
        EXPECT_EQ(GetGraphInfoHndl(1), 0);
        EXPECT_EQ(KernelLiveBlockCount(), Blocks);
    }
    // An occupied slot is the graph store's to refuse.
    MakeGraph(2, 1, 1, Value);
    EXPECT_EQ(Import(2, DataFile("missing-values.ovl")), ERR_GRAPHNOTFREE);
}

TEST_F(GraphFiles, ALineWithoutItsDataValueRepeatsTheOneBefore) {
    ASSERT_EQ(Import(1, DataFile("missing-values.ovl")), 0);
    Locked<GRAPHINFO> g(GetGraphInfoHndl(1));
    ASSERT_TRUE(g);
    EXPECT_STREQ(g->cName, "Sparse");
    ASSERT_EQ(g->uNumDataSets, 2u);
    Locked<float> s0(g->hDataSet[0]);
    Locked<float> s1(g->hDataSet[1]);
    EXPECT_EQ(s0.get()[0], 0.0f) << "the block's first line without a value stores 0";
    EXPECT_EQ(s0.get()[1], 71.5f);
    EXPECT_EQ(s0.get()[2], 71.5f) << "no comma";
    EXPECT_EQ(s0.get()[3], 71.5f) << "a blank line";
    EXPECT_EQ(s0.get()[4], 72.0f);
    EXPECT_EQ(s1.get()[0], 72.0f) << "the line before is the last of the set before";
    EXPECT_EQ(s1.get()[255], 80.0f);
    EXPECT_EQ(g->fCurveInfo[1][0], 0.0f) << "a CURVEINFO line without values";
}

// A name is written whole and read back whole, blanks included, up to its 15 characters; an
// imported "Current Graph" takes its file's name, and only an import does.
TEST_F(GraphFiles, NamesComeBackAsWrittenAndAnImportedCurrentGraphTakesItsFilesName) {
    struct Case {
        const char* name;  // the graph's name when exported
        const char* file;  // the file it is exported to
        const char* read;  // the imported overlay's name
    } const kCases[] = {
        {"Current Graph", "woofer-on-axis.grf", "woofer-on-axis"},
        {"Current Graph", "a-long-file-name-of-a-graph.ovl", "a-long-file-nam"},
        {"Current Graph", "no-extension", "no-extension"},  // saved as no-extension.grf
        {"Sealed 12 litre", "sealed.grf", "Sealed 12 litre"},  // 15 characters, two blanks
        {"Vented box, port tuned to 40 Hz", "vented.grf", "Vented box, por"},
        {" Leading blank", "lead.grf", " Leading blank"},
        {"Trailing blank ", "trail.grf", "Trailing blank "},
        {"", "unnamed.grf", ""},
        {"Current Graph 2", "near.grf", "Current Graph 2"},  // not the current graph's name
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(FreeAllMemoryForGraphs(), 0);
        MakeGraph(3, 1, 1, Value);
        {
            Locked<GRAPHINFO> g(GetGraphInfoHndl(3));
            std::snprintf(g->cName, sizeof g->cName, "%s", c.name);
        }
        ASSERT_EQ(Export(3, Path(c.file)), 0);
        std::string Saved = Path(c.file);
        if (Saved.find('.', Saved.find_last_of('/')) == std::string::npos) Saved += ".grf";
        EXPECT_EQ(FileLines(Saved)[0], std::string("GRAPHNAME: ") + c.name);
        ASSERT_EQ(Import(1, Saved), 0);
        Locked<GRAPHINFO> g(GetGraphInfoHndl(1));
        ASSERT_TRUE(g);
        EXPECT_STREQ(g->cName, c.read);
    }

    // A CR LF file reads the same name, without its line end.
    std::string Text = filestest::ReadText(Path("sealed.grf"));
    Text.replace(0, Text.find('\n'), "GRAPHNAME: Two words");
    WriteText(Path("crlf.grf"), filestest::WithCrLf(Text));
    ASSERT_EQ(FreeAllMemoryForGraphs(), 0);
    ASSERT_EQ(Import(1, Path("crlf.grf")), 0);
    Locked<GRAPHINFO> g(GetGraphInfoHndl(1));
    ASSERT_TRUE(g);
    EXPECT_STREQ(g->cName, "Two words");
}

}  // namespace
