// The line rules every reader shares: keys at column 0 and case-exact, scanf-like acceptance,
// values that are not converted keep their contents, words cut to their field, the 256-character
// line buffer, and numbers written as printf writes them whatever the user's locale.
#include <clocale>

#include "files_fixture.h"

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

TEST(LineRules, NumbersAreWrittenAndReadInTheCLocaleWhateverTheUsersLocale) {
    // The window system takes the locale from the environment; a decimal comma must not
    // reach a file. Try a locale with one, if the machine has any.
    const std::string Before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* Comma : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C"})
        if (std::setlocale(LC_NUMERIC, Comma)) break;
    std::string Line;
    AppendFixed(Line, 0.25);
    Line += ',';
    AppendFixed(Line, -20000.0f, 1);
    Line += ' ';
    AppendFixed(Line, 80.0f);
    float x = 0, Value = 0;
    LINESCAN Scan;
    BeginScan(&Scan, Line.c_str(), "");
    ScanFloat(&Scan, &x);
    ScanLiteral(&Scan, ',');
    ScanFloat(&Scan, &Value);
    std::setlocale(LC_NUMERIC, Before.c_str());
    EXPECT_EQ(Line, "0.250000,-20000.0 80.000000");
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(Value, -20000.0f);
}

}  // namespace
