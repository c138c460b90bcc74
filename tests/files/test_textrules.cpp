// The line rules every reader shares: keys at column 0 and case-exact, scanf-like acceptance,
// values that are not converted keep their contents, words cut to their field, the 256-character
// line buffer, and numbers written as printf writes them whatever the user's locale.
#include <clocale>
#include <locale>

#include <locale.h>

#include "files_fixture.h"
#include "model/model.h"

namespace {

// A line matched against "POSITION: %f %f %f" from the values (1, 2, 3).
struct PositionCase {
    const char* line;
    bool accepted;
    float x, y, z;
};

TEST(LineRules, KeyedLinesAreMatchedAsScanfMatchesThem) {
    const PositionCase kCases[] = {
        {"POSITION: 0.5 -0.25 1e-3\n", true, 0.5f, -0.25f, 0.001f},
        {"POSITION:0.5 0.25 7", true, 0.5f, 0.25f, 7.0f},  // the blank after the colon is optional
        {"POSITION: 0.5\n", true, 0.5f, 2, 3},              // one number: the rest keep theirs
        {"POSITION: 0.5 x 9\n", true, 0.5f, 2, 3},
        {"POSITION:\n", true, 1, 2, 3},                     // nothing after the key
        {"POSITION:   \r\n", true, 1, 2, 3},
        {"POSITION: abc\n", false, 1, 2, 3},                // the first value is not a number
        {"POSITION: ,5\n", false, 1, 2, 3},
        {"position: 0.5\n", false, 1, 2, 3},                // case-exact
        {" POSITION: 0.5\n", false, 1, 2, 3},               // column 0
        {"POSITIO", false, 1, 2, 3},                        // the line ends inside the key
        {"POSITION: .5 -.25 +2\n", true, 0.5f, -0.25f, 2},
        {"POSITION: inf 0.5 0.5\n", false, 1, 2, 3},        // no infinity or NaN is a number
        {"POSITION: 0.5 nan -INF\n", true, 0.5f, 2, 3},
        {"POSITION: 0.5 1e39 7\n", true, 0.5f, 2, 3},       // beyond a float
        {"POSITION: 0x1p3 5 6\n", true, 0, 2, 3},           // hexadecimal reads as its 0
        {"POSITION: . 5 6\n", false, 1, 2, 3},
        {"\n", false, 1, 2, 3},
    };
    for (const PositionCase& c : kCases) {
        SCOPED_TRACE(c.line);
        float x = 1, y = 2, z = 3;
        LINESCAN Scan;
        BeginScan(&Scan, c.line, "POSITION:");
        ScanFloat(&Scan, &x);
        ScanFloat(&Scan, &y);
        ScanFloat(&Scan, &z);
        EXPECT_EQ(ScanAccepted(&Scan) != 0, c.accepted);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
    }
}

TEST(LineRules, DataLinesWithoutKey) {
    struct Case {
        const char* line;
        bool accepted;
        float x, value;
    } const kCases[] = {
        {"20.0,81.250000\n", true, 20.0f, 81.25f},
        {"20.0\n", true, 20.0f, 7},      // no comma: the data value keeps its contents
        {"20.0 ,5\n", true, 20.0f, 7},   // no blank may stand before the literal comma
        {"20.0,\n", true, 20.0f, 7},
        {"\n", true, 9, 7},              // a blank line
        {"\r\n", true, 9, 7},
        {",5\n", false, 9, 7},
        {"x,5\n", false, 9, 7},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        float x = 9, Value = 7;
        LINESCAN Scan;
        BeginScan(&Scan, c.line, "");
        ScanFloat(&Scan, &x);
        ScanLiteral(&Scan, ',');
        ScanFloat(&Scan, &Value);
        EXPECT_EQ(ScanAccepted(&Scan) != 0, c.accepted);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(Value, c.value);
    }
}

TEST(LineRules, IntegersSaturateAtTheirWidthInsteadOfWrappingIntoRange) {
    struct Case {
        const char* text;
        DWORD dw;     // "%lu"
        UINT u;       // "%u", 16 bits
        int16_t d;    // "%d", 16 bits
    } const kCases[] = {
        {"17", 17, 17, 17},
        {"17x", 17, 17, 17},
        {"+5", 5, 5, 5},
        {"-1", 0xFFFFFFFFu, 0xFFFF, -1},
        {"65537", 65537, 0xFFFF, 32767},
        {"4294967297", 0xFFFFFFFFu, 0xFFFF, 32767},
        {"-99999", 0xFFFE7961u, 0xFFFF, -32768},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        DWORD dw = 0;
        UINT u = 0;
        int16_t d = 0;
        LINESCAN Scan;
        BeginScan(&Scan, c.text, "");
        ScanDword(&Scan, &dw);
        BeginScan(&Scan, c.text, "");
        ScanUint(&Scan, &u);
        BeginScan(&Scan, c.text, "");
        ScanInt16(&Scan, &d);
        EXPECT_EQ(dw, c.dw);
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(d, c.d);
    }
    for (const char* NotANumber : {"x1", "-", "--5", "1.5e3"}) {
        SCOPED_TRACE(NotANumber);
        DWORD dw = 42;
        LINESCAN Scan;
        BeginScan(&Scan, NotANumber, "");
        ScanDword(&Scan, &dw);
        // "1.5e3" reads as 1 and stops at the point, as "%lu" does.
        EXPECT_EQ(ScanAccepted(&Scan) != 0, std::string(NotANumber) == "1.5e3");
    }
}

TEST(LineRules, AWordIsCutToItsFieldAndAMissingWordLeavesTheFieldAlone) {
    char Field[10];
    std::strcpy(Field, "Mic1");
    LINESCAN Scan;
    BeginScan(&Scan, "MICNAME: \r\n", "MICNAME:");
    ScanWord(&Scan, Field, sizeof Field);
    EXPECT_TRUE(ScanAccepted(&Scan));
    EXPECT_STREQ(Field, "Mic1");

    BeginScan(&Scan, "MICNAME: Near field\r\n", "MICNAME:");
    ScanWord(&Scan, Field, sizeof Field);
    EXPECT_STREQ(Field, "Near");

    char Guarded[12];
    std::memset(Guarded, '#', sizeof Guarded);
    BeginScan(&Scan, "MICNAME: ABCDEFGHIJKLMNOPQRSTUVWXYZ", "MICNAME:");
    ScanWord(&Scan, Guarded, 10);
    EXPECT_STREQ(Guarded, "ABCDEFGHI");
    EXPECT_EQ(Guarded[10], '#') << "nothing is written past the field";
}

TEST(LineRules, ALongLineIsSplitAndItsRestReadAsTheNextLine) {
    const std::string Long = "DRIVERNAME: " + std::string(300, 'w') + "\nPOSITION: 1\n";
    FILE* File = fmemopen(const_cast<char*>(Long.data()), Long.size(), "r");
    ASSERT_NE(File, nullptr);
    char Line[LINECHARS];
    ASSERT_TRUE(ReadFileLine(File, Line, sizeof Line));
    EXPECT_EQ(std::strlen(Line), 255u);
    ASSERT_TRUE(ReadFileLine(File, Line, sizeof Line));
    EXPECT_EQ(std::string(Line), std::string(300 - 243, 'w') + "\n");
    ASSERT_TRUE(ReadFileLine(File, Line, sizeof Line));
    EXPECT_STREQ(Line, "POSITION: 1\n");
    EXPECT_FALSE(ReadFileLine(File, Line, sizeof Line));
    std::fclose(File);
}

// ---- Under a user's locale with a decimal comma -----------------------------------------------
// The window system sets the C and C++ locales from the environment, so the program runs in
// the user's; a decimal comma must never reach a file, nor change how one is read.

const char* const kCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8"};

// Switches both locales to one with a decimal comma for the life of the guard.
class CommaLocaleGuard {
public:
    CommaLocaleGuard() : Before(std::setlocale(LC_ALL, nullptr)) {
        for (const char* Name : kCommaLocales) {
            if (!std::setlocale(LC_ALL, Name)) continue;
            std::locale::global(std::locale(Name));
            bSwitched = true;
            return;
        }
    }
    ~CommaLocaleGuard() {
        std::locale::global(BeforeCpp);
        std::setlocale(LC_ALL, Before.c_str());
    }
    bool bSwitched = false;

private:
    const std::string Before;
    const std::locale BeforeCpp;
};

bool HaveCommaLocale() {
    for (const char* Name : kCommaLocales)
        if (locale_t l = newlocale(LC_ALL_MASK, Name, static_cast<locale_t>(nullptr))) {
            freelocale(l);
            return true;
        }
    return false;
}

class CommaLocale : public filestest::FilesTest {
protected:
    void SetUp() override {
        filestest::FilesTest::SetUp();
        if (!HaveCommaLocale())
            GTEST_SKIP() << "no de_DE.UTF-8 locale is installed, so nothing here could be "
                            "checked; `make deps` generates it";
    }
    // The locale really is switched, for printf and for a new stream alike.
    static void ExpectCommaInForce() {
        char Text[16];
        std::snprintf(Text, sizeof Text, "%.2f", 0.25);
        EXPECT_STREQ(Text, "0,25") << "the C locale was not switched";
        std::ostringstream Stream;
        Stream << 0.25;
        EXPECT_EQ(Stream.str(), "0,25") << "the C++ locale was not switched";
    }
};

// A value line as each scan of it leaves the fields.
std::string ScanResult(const char* Line) {
    float x = 1, Value = 2;
    LINESCAN Scan;
    BeginScan(&Scan, Line, "");
    ScanFloat(&Scan, &x);
    ScanLiteral(&Scan, ',');
    ScanFloat(&Scan, &Value);
    float Resp = 3;
    const BOOL bResp = ScanRespField(Line, &Resp);
    std::ostringstream Out;
    Out.imbue(std::locale::classic());
    Out << std::hexfloat << x << ' ' << Value << ' ' << Scan.iState << ' ' << Scan.nConverted
        << ' ' << bResp << ' ' << Resp;
    return Out.str();
}

TEST_F(CommaLocale, NumbersAreWrittenWithAPointAndReadAsInTheCLocale) {
    const char* const Lines[] = {
        "0.25,-20000.0\n",  // the "%f,%f" lines of the graph and response blocks
        "1e-3, 7.5\n",
        "0,25,1,5\n",       // commas are separators, never decimals
        "-0.000001 80.5\n",
        ",5\n",
    };
    std::vector<std::string> InC;
    for (const char* Line : Lines) InC.push_back(ScanResult(Line));

    CommaLocaleGuard Comma;
    ASSERT_TRUE(Comma.bSwitched);
    ExpectCommaInForce();
    std::string Line;
    AppendFixed(Line, 0.25);
    Line += ',';
    AppendFixed(Line, -20000.0f, 1);
    Line += ' ';
    AppendFixed(Line, 80.0f);
    EXPECT_EQ(Line, "0.250000,-20000.0 80.000000");
    for (size_t i = 0; i < std::size(Lines); ++i)
        EXPECT_EQ(ScanResult(Lines[i]), InC[i]) << Lines[i];
}

TEST_F(CommaLocale, AProjectIsSavedAsInTheCLocaleAndOpensToTheSameValues) {
    // A driver, a baffle and a graph whose values all have decimals.
    AddDriver([](DRIVERINFO& d) {
        std::strcpy(d.cName, "Woofer");
        d.posPosition = POSITION{0.05f, -0.15f, 0.012f, 2};
        d.diamDiameter = DIAMETER{0.17f, 0.13f, 2};
        d.fRelEfficiency = 87.5f;
        d.filtXOverLo = FILTER{0x22, 2200, 2, 0.55f, 1};
    });
    SetBaffleWidth(0.32f);
    MakeGraph(0, 1, 1, [](UINT, int j) { return 80.0f + j * 0.01f; });
    SetCurGraphType(1);
    const std::string InC = Path("c.prj"), InComma = Path("comma.prj");
    ScriptFileDialogPath(InC);
    ASSERT_EQ(SaveProject(hHost, 0), 0);

    CommaLocaleGuard Comma;
    ASSERT_TRUE(Comma.bSwitched);
    ExpectCommaInForce();
    ScriptFileDialogPath(InComma);
    ASSERT_EQ(SaveProject(hHost, 0), 0);
    EXPECT_EQ(filestest::ReadText(InComma), filestest::ReadText(InC));

    ResetModel();
    ScriptFileDialogPath(InComma);
    ASSERT_EQ(OpenProject(hHost), 0);
    EXPECT_EQ(GetBaffleWidth(), 0.32f);
    {
        filestest::Locked<DRIVERINFO> Woofer(GetDriverInfoHndl(1));
        ASSERT_TRUE(Woofer);
        EXPECT_EQ(Woofer->posPosition.fY, -0.15f);
        EXPECT_EQ(Woofer->diamDiameter.fTrue, 0.17f);
        EXPECT_EQ(Woofer->fRelEfficiency, 87.5f);
        EXPECT_EQ(Woofer->filtXOverLo.fQ, 0.55f);
    }
    // Six decimals tell every float of the graph's range apart.
    filestest::Locked<GRAPHINFO> Graph(GetGraphInfoHndl(0));
    ASSERT_TRUE(Graph);
    filestest::Locked<float> Data(Graph->hDataSet[0]);
    ASSERT_TRUE(Data);
    for (int j = 0; j < FREQDIVISIONS; ++j) ASSERT_EQ(Data.get()[j], 80.0f + j * 0.01f) << j;
}

}  // namespace
