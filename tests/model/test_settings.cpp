// Settings store: validation bounds and order, refused values kept out, defaults of the resets,
// the response file name, and the preconditions.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "model/model.h"
#include "model_fixture.h"

namespace {

using modeltest::AssertionText;
using modeltest::ModelTest;

// Every ordered comparison with NaN is false, so a check that only asks whether a value is too
// small or too large would let it through.
const float NaN = std::numeric_limits<float>::quiet_NaN();
// These give the neighbouring float, the closest value outside a bound, so a limit that is off by
// a single rounding step is noticed.
float Above(float v) { return std::nextafter(v, std::numeric_limits<float>::infinity()); }
float Below(float v) { return std::nextafter(v, -std::numeric_limits<float>::infinity()); }

class SettingsStore : public ModelTest {};

TEST_F(SettingsStore, BaffleDimensionsAcceptTheTypedBoundsAndKeepTheOldValueOnRefusal) {
    struct Case {
        float value;
        ERR result;
    };
    // The float nearest to 0.01 is about 0.0099999998, slightly below the double 0.01. A check
    // against the double would refuse the very bound a user types, so the limit has to be compared
    // as a float.
    const Case kCases[] = {
        {0.01f, 0},  {0.0101f, 0}, {5.0f, 0},
        {static_cast<float>(0.01), 0},  // "0.01" read as a double, then stored as a float
        {0.009f, ERR_BAFFLESIZE},       {5.01f, ERR_BAFFLESIZE},
        {Below(0.01f), ERR_BAFFLESIZE}, {Above(5.0f), ERR_BAFFLESIZE},
        {0.0f, ERR_BAFFLESIZE},         {-1.0f, ERR_BAFFLESIZE},
        {NaN, ERR_BAFFLESIZE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        // Height and width start from different valid values, so a refusal that changed one of
        // them, or a mix-up of the two, shows in the results below.
        ASSERT_EQ(SetBaffleHeight(2.0f), 0);
        ASSERT_EQ(SetBaffleWidth(3.0f), 0);
        EXPECT_EQ(SetBaffleHeight(c.value), c.result);
        EXPECT_EQ(SetBaffleWidth(c.value), c.result);
        // A refused value must leave 2 and 3 in place. NaN is among the refused ones, so it is
        // never the expected value here, where it would not even equal itself.
        EXPECT_EQ(GetBaffleHeight(), c.result ? 2.0f : c.value);
        EXPECT_EQ(GetBaffleWidth(), c.result ? 3.0f : c.value);
    }
}

TEST_F(SettingsStore, NewProjectResetsLeaveTheBaffleAlone) {
    ASSERT_EQ(SetBaffleHeight(1.5f), 0);
    ASSERT_EQ(SetBaffleWidth(0.75f), 0);
    // These four resets restore the microphone, polar, directivity and response file settings. The
    // dimensions compare exactly because 1.5 and 0.75 have no rounding error as floats.
    ResetAllMics();
    ResetPolarInfo();
    ResetDirInfo();
    ResetCurResponseFileInfo();
    EXPECT_EQ(GetBaffleHeight(), 1.5f);
    EXPECT_EQ(GetBaffleWidth(), 0.75f);
}

// A preset that passes all checks and differs from the reset defaults in every member, so a member
// that is not stored, or not reset, stands out.
MICINFO GoodMic() {
    MICINFO Mic{};
    std::strcpy(Mic.cName, "Probe");
    Mic.bSpatialAvg = 1;
    Mic.iStartDeg = -30;
    Mic.iEndDeg = 30;
    Mic.dwDirection = 2;
    Mic.fHorzAngle = 10.0f;
    Mic.fVertAngle = -5.0f;
    Mic.fDistance = 2.0f;
    Mic.fRelativeX = 0.1f;
    Mic.fRelativeY = 0.2f;
    Mic.fPhaseCorrection = 0.003f;
    return Mic;
}

TEST_F(SettingsStore, MicrophonePresetValidation) {
    struct Case {
        const char* what;
        float horz, vert, dist;
        int16_t start, end;
        ERR result;
    };
    // Angles must stay within 89.99 either way and distances between 0.001 and 1000. A sweep must
    // lie within -90 to 90 and run upwards by at least 5 degrees: 10 to 14 is refused, 10 to 15
    // passes. The last two rows break two rules at once, which pins the order of the checks:
    // angle, then distance, then sweep.
    const Case kCases[] = {
        {"inside", 10, -5, 2, -30, 30, 0},
        {"typed angle bounds", 89.99f, -89.99f, 1, -90, 90, 0},
        {"angle as a double", static_cast<float>(89.99), static_cast<float>(-89.99), 1, 0, 5, 0},
        {"negative angle", -45, 0, 1, 0, 90, 0},
        {"horizontal 90", 90, 0, 1, 0, 90, ERR_MICANGLE},
        {"horizontal just past", Above(89.99f), 0, 1, 0, 90, ERR_MICANGLE},
        {"vertical just past", 0, Below(-89.99f), 1, 0, 90, ERR_MICANGLE},
        {"NaN angle", NaN, 0, 1, 0, 90, ERR_MICANGLE},
        {"typed distance bounds", 0, 0, 0.001f, 0, 90, 0},
        {"largest distance", 0, 0, 1000.0f, 0, 90, 0},
        {"distance too short", 0, 0, Below(0.001f), 0, 90, ERR_MICDISTANCE},
        {"distance too far", 0, 0, Above(1000.0f), 0, 90, ERR_MICDISTANCE},
        {"sweep of 4 degrees", 0, 0, 1, 10, 14, ERR_SWEEPDEGREES},
        {"sweep of 5 degrees", 0, 0, 1, 10, 15, 0},
        {"sweep reversed", 0, 0, 1, 30, -30, ERR_SWEEPDEGREES},
        {"sweep start past -90", 0, 0, 1, -91, 0, ERR_SWEEPDEGREES},
        {"sweep end past 90", 0, 0, 1, 0, 91, ERR_SWEEPDEGREES},
        {"angle reported before distance", 95, 0, 0, 0, 90, ERR_MICANGLE},
        {"distance reported before sweep", 0, 0, 0, 10, 11, ERR_MICDISTANCE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the defaults, so after a refusal preset 3 must still read Mic3 at
        // distance 1.
        ResetAllMics();
        MICINFO Mic = GoodMic();
        Mic.fHorzAngle = c.horz;
        Mic.fVertAngle = c.vert;
        Mic.fDistance = c.dist;
        Mic.iStartDeg = c.start;
        Mic.iEndDeg = c.end;
        EXPECT_EQ(SetMicInfo(3, Mic), c.result);
        const MICINFO Stored = GetMicInfo(3);
        if (c.result == 0) {
            // The comparison covers every byte of the record, including what follows the end of
            // the name, so it is stricter than comparing members.
            EXPECT_EQ(std::memcmp(&Stored, &Mic, sizeof Mic), 0) << "the whole record is stored";
        } else {
            EXPECT_STREQ(Stored.cName, "Mic3") << "a refused preset stores nothing";
            EXPECT_EQ(Stored.fDistance, 1.0f);
        }
    }
}

TEST_F(SettingsStore, PresetsAreCopiesAndResetToMic1ToMic6) {
    // The last preset is the one changed, so the reset has to reach the end of the table to pass
    // the loop below.
    ASSERT_EQ(SetMicInfo(6, GoodMic()), 0);
    MICINFO Copy = GetMicInfo(6);
    Copy.fDistance = 99.0f;
    EXPECT_NE(GetMicInfo(6).fDistance, Copy.fDistance) << "the store keeps its own record";

    ResetAllMics();
    for (unsigned n = 1; n <= MAXNUMMICS; ++n) {
        SCOPED_TRACE(n);
        const MICINFO Mic = GetMicInfo(n);
        EXPECT_EQ(std::string(Mic.cName), "Mic" + std::to_string(n));
        EXPECT_EQ(Mic.bSpatialAvg, 0);
        EXPECT_EQ(Mic.iStartDeg, -90);
        EXPECT_EQ(Mic.iEndDeg, 90);
        EXPECT_EQ(Mic.dwDirection, 1u);
        EXPECT_EQ(Mic.fHorzAngle, 0.0f);
        EXPECT_EQ(Mic.fVertAngle, 0.0f);
        EXPECT_EQ(Mic.fDistance, 1.0f);
        EXPECT_EQ(Mic.fRelativeX, 0.0f);
        EXPECT_EQ(Mic.fRelativeY, 0.0f);
        EXPECT_EQ(Mic.fPhaseCorrection, 0.0f);
    }
}

TEST_F(SettingsStore, AnUnterminatedNameIsCutToItsField) {
    MICINFO Mic = GoodMic();
    // No terminator is left in the field, so the setter has to supply one. It takes the last byte,
    // which leaves nine letters.
    std::memset(Mic.cName, 'A', sizeof Mic.cName);
    ASSERT_EQ(SetMicInfo(1, Mic), 0);
    EXPECT_STREQ(GetMicInfo(1).cName, "AAAAAAAAA");

    RESPFILEINFO Info = GetCurRespFileInfo();
    // The expected length comes from the size of the field, so this check holds if the field is
    // resized. The band in the record is the valid one just read, so only the name is under test.
    std::memset(Info.cFileName, 'x', sizeof Info.cFileName);
    ASSERT_EQ(SetCurRespFileInfo(Info), 0);
    EXPECT_EQ(std::strlen(GetCurRespFileInfo().cFileName), sizeof Info.cFileName - 1);
}

// Field by field: the record has padding after uNumCurves.
bool SamePolar(const POLARINFO& a, const POLARINFO& b) {
    // The frequency array can be compared as bytes because its integers have no gaps between them.
    // A member added to POLARINFO must be added here, or losing it in the store would go
    // unnoticed.
    return std::memcmp(a.dwFreq, b.dwFreq, sizeof a.dwFreq) == 0 &&
           a.dwStartFreq == b.dwStartFreq && a.dwBandwidth == b.dwBandwidth &&
           a.uNumCurves == b.uNumCurves && a.dwCurveBandwidth == b.dwCurveBandwidth &&
           a.dwDirection == b.dwDirection && a.dwCalcMethod == b.dwCalcMethod &&
           a.fDistance == b.fDistance && a.bUseMicPreset == b.bUseMicPreset &&
           a.uMicPreset == b.uMicPreset && a.fOnAxisX == b.fOnAxisX && a.fOnAxisY == b.fOnAxisY;
}

TEST_F(SettingsStore, PolarSetupValidationOrder) {
    struct Case {
        const char* what;
        int freqIndex;  // -1: leave the single frequencies alone
        DWORD freq;
        DWORD start, bandwidth;
        UINT curves;
        ERR result;
    };
    // All eight single frequencies are checked even when one curve is asked for, so a 0 in the
    // last place is refused. The band end is start plus bandwidth: 19000 + 1000 gives 20000 and
    // passes, 1001 gives 20001 and fails. Rows with two errors fix the order: 20001 + 1 reports
    // the start, 20 + 19981 reports the bandwidth, and nine curves are reported only once the
    // frequencies and the band are in order.
    const Case kCases[] = {
        {"defaults", -1, 0, 500, 1000, 1, 0},
        {"single frequency bounds", 0, 20, 500, 1000, 1, 0},
        {"single frequency top", 3, 20000, 500, 1000, 8, 0},
        {"unused last frequency 0", 7, 0, 500, 1000, 1, ERR_SINGLEFREQ},
        {"single frequency 19", 2, 19, 500, 1000, 1, ERR_SINGLEFREQ},
        {"single frequency 20001", 5, 20001, 500, 1000, 1, ERR_SINGLEFREQ},
        {"start 19", -1, 0, 19, 1000, 1, ERR_STARTFREQ},
        {"start 20001", -1, 0, 20001, 1, 1, ERR_STARTFREQ},
        {"bandwidth 0", -1, 0, 500, 0, 1, ERR_BANDWIDTH},
        {"bandwidth 19981", -1, 0, 20, 19981, 1, ERR_BANDWIDTH},
        {"band end exactly 20000", -1, 0, 19000, 1000, 1, 0},
        {"band end 20001", -1, 0, 19000, 1001, 1, ERR_ENDFREQ},
        {"widest band", -1, 0, 20, 19980, 1, 0},
        {"no curves", -1, 0, 500, 1000, 0, ERR_CURVESFULL},
        {"nine curves", -1, 0, 500, 1000, 9, ERR_CURVESFULL},
        {"frequency reported before curves", 1, 0, 500, 1000, 9, ERR_SINGLEFREQ},
        {"band end reported before curves", -1, 0, 19000, 1001, 9, ERR_ENDFREQ},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Undoes what the last accepted case stored, and gives the record a distance of 10, which
        // a refused setup must leave there. The 3.5 set below tells the two outcomes apart.
        ResetPolarInfo();
        POLARINFO Polar = GetPolarInfo();
        if (c.freqIndex >= 0) Polar.dwFreq[c.freqIndex] = c.freq;
        Polar.dwStartFreq = c.start;
        Polar.dwBandwidth = c.bandwidth;
        Polar.uNumCurves = c.curves;
        Polar.fDistance = 3.5f;  // within its bounds, stored with the rest
        EXPECT_EQ(SetPolarInfo(Polar), c.result);
        const POLARINFO Stored = GetPolarInfo();
        if (c.result == 0)
            EXPECT_TRUE(SamePolar(Stored, Polar));
        else
            EXPECT_EQ(Stored.fDistance, 10.0f) << "a refused setup stores nothing";
    }
}

// The bounds the design left open (reference point, phase offset, sweep radius and origin):
// refused with their own messages, after the designed checks; NaN and 1e38 among them.
TEST_F(SettingsStore, ReferencePointsOffsetsAndSweepsAreHeldToTheirBounds) {
    const float NaN = std::nanf("");
    const struct {
        const char* what;
        float value;
        ERR result;
    } kMic[] = {{"reference x at the edge", 5.0f, 0},
                {"reference x 5.01", 5.01f, ERR_REFPOINT},
                {"reference x -1e38", -1e38f, ERR_REFPOINT},
                {"reference x NaN", NaN, ERR_REFPOINT}};
    // Each value is tried first as x and then as y, since both coordinates share the same limits.
    for (const auto& c : kMic) {
        SCOPED_TRACE(c.what);
        ResetAllMics();
        MICINFO Mic = GetMicInfo(1);
        Mic.fRelativeX = c.value;
        EXPECT_EQ(SetMicInfo(1, Mic), c.result);
        // The preset is read again so that y is tested on a valid record. After a refusal the
        // stored x is still 0, whereas the local copy would carry the bad x into the second call
        // and hide a missing check on y.
        Mic = GetMicInfo(1);
        Mic.fRelativeY = c.value;
        EXPECT_EQ(SetMicInfo(1, Mic), c.result);
    }
    ResetAllMics();
    MICINFO Mic = GetMicInfo(2);
    Mic.fPhaseCorrection = 1000.5f;
    EXPECT_EQ(SetMicInfo(2, Mic), ERR_PHASEOFFSET);
    // The bad phase offset stays in the record while the distance is spoiled as well. Getting the
    // distance error shows which of the two checks runs first.
    Mic.fDistance = 0.0f;
    EXPECT_EQ(SetMicInfo(2, Mic), ERR_MICDISTANCE) << "the designed checks come first";

    // Polar and directivity setups obey the same rules for radius and origin, so each row goes
    // through both setters and expects the same answer. The origin has the limits of the reference
    // point, 5 either way, and the radius may be as small as 0.001 but not 100.01.
    const struct {
        const char* what;
        float distance, x, y;
        ERR result;
    } kSweep[] = {{"defaults", 10.0f, 0.0f, 0.0f, 0},
                  {"bounds", 0.001f, -5.0f, 5.0f, 0},
                  {"radius 0", 0.0f, 0.0f, 0.0f, ERR_DISTANCE},
                  {"radius 100.01", 100.01f, 0, 0, ERR_DISTANCE},
                  {"radius NaN", NaN, 0.0f, 0.0f, ERR_DISTANCE},
                  {"origin x 1e38", 2.0f, 1e38f, 0, ERR_ONAXISORIGIN},
                  {"origin y -5.01", 2.0f, 0.0f, -5.01f, ERR_ONAXISORIGIN}};
    for (const auto& c : kSweep) {
        SCOPED_TRACE(c.what);
        // Both records go back to radius 10, because an accepted row before this one would
        // otherwise leave its own radius for the refusal check to find.
        ResetPolarInfo();
        ResetDirInfo();
        POLARINFO Polar = GetPolarInfo();
        Polar.fDistance = c.distance;
        Polar.fOnAxisX = c.x;
        Polar.fOnAxisY = c.y;
        EXPECT_EQ(SetPolarInfo(Polar), c.result);
        DIRINFO Dir = GetDirInfo();
        Dir.fDistance = c.distance;
        Dir.fOnAxisX = c.x;
        Dir.fOnAxisY = c.y;
        EXPECT_EQ(SetDirInfo(Dir), c.result);
        if (c.result != 0) {
            EXPECT_EQ(GetPolarInfo().fDistance, 10.0f) << "nothing stored";
            EXPECT_EQ(GetDirInfo().fDistance, 10.0f);
        }
    }
}

TEST_F(SettingsStore, PolarAndDirectivityDefaults) {
    POLARINFO Polar = GetPolarInfo();
    // Moves values away from their defaults first, so that the resets further down have something
    // to undo.
    Polar.uNumCurves = 4;
    Polar.dwCalcMethod = 1;
    ASSERT_EQ(SetPolarInfo(Polar), 0);
    // The braces fill the members in the order DIRINFO declares them, so reordering the type would
    // change what these numbers mean.
    DIRINFO Dir{4, 1, 6, 1.0f, 2.0f, 0.5f, 7};  // only radius and origin are checked
    ASSERT_EQ(SetDirInfo(Dir), 0);
    const DIRINFO StoredDir = GetDirInfo();
    EXPECT_EQ(std::memcmp(&StoredDir, &Dir, sizeof Dir), 0);

    ResetPolarInfo();
    ResetDirInfo();
    Polar = GetPolarInfo();
    // Each frequency is twice the one before, one octave apart, from 40 up to 5120.
    const DWORD kFreqs[8] = {40, 80, 160, 320, 640, 1280, 2560, 5120};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Polar.dwFreq[i], kFreqs[i]);
    EXPECT_EQ(Polar.dwStartFreq, 500u);
    EXPECT_EQ(Polar.dwBandwidth, 1000u);
    EXPECT_EQ(Polar.uNumCurves, 1u);
    EXPECT_EQ(Polar.dwCurveBandwidth, 1u);
    EXPECT_EQ(Polar.dwDirection, 1u);
    EXPECT_EQ(Polar.dwCalcMethod, 2u);
    EXPECT_EQ(Polar.fDistance, 10.0f);
    EXPECT_EQ(Polar.bUseMicPreset, 0);
    EXPECT_EQ(Polar.uMicPreset, 1u);
    EXPECT_EQ(Polar.fOnAxisX, 0.0f);
    EXPECT_EQ(Polar.fOnAxisY, 0.0f);
    // Guards against defaults and limits drifting apart: with a default out of bounds, a record
    // read from the store and left unchanged could not be stored again.
    EXPECT_EQ(SetPolarInfo(Polar), 0) << "the defaults pass their own checks";

    Dir = GetDirInfo();
    EXPECT_EQ(Dir.dwType, 1u);
    EXPECT_EQ(Dir.bUseMicPreset, 0);
    EXPECT_EQ(Dir.uMicPreset, 1u);
    EXPECT_EQ(Dir.fOnAxisX, 0.0f);
    EXPECT_EQ(Dir.fOnAxisY, 0.0f);
    EXPECT_EQ(Dir.fDistance, 10.0f);
    EXPECT_EQ(Dir.dwResolution, 1u);
}

TEST_F(SettingsStore, ResponseFileBand) {
    struct Case {
        DWORD start, end;
        ERR result;
    };
    // The start must lie within 20 to 20000 and below the end, so 2000 to 2001 is accepted but
    // 2000 to 2000 is a start error. In 20001 to 30000 both ends are out of range and the start is
    // the one reported. The end error appears only when the start is valid, as in 100 to 20001.
    const Case kCases[] = {
        {20, 20000, 0},
        {2000, 2001, 0},
        {2000, 2000, ERR_RESPSTARTFREQ},
        {3000, 2000, ERR_RESPSTARTFREQ},
        {19, 2000, ERR_RESPSTARTFREQ},
        {20001, 30000, ERR_RESPSTARTFREQ},
        {100, 20001, ERR_RESPENDFREQ},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        ResetCurResponseFileInfo();
        // The reset keeps the file name, so it is cleared separately. Otherwise the name stored by
        // an accepted case would still be there when a later refusal expects an empty one.
        SetCurRespFileName("");
        RESPFILEINFO Info{};
        std::strcpy(Info.cFileName, "/data/tweeter.dat");
        // The type is stored as given; this value differs from the default of 1, so it shows that
        // the record went in.
        Info.dwType = 7;
        Info.dwStartFreq = c.start;
        Info.dwEndFreq = c.end;
        EXPECT_EQ(SetCurRespFileInfo(Info), c.result);
        const RESPFILEINFO Stored = GetCurRespFileInfo();
        if (c.result == 0) {
            EXPECT_STREQ(Stored.cFileName, "/data/tweeter.dat") << "the name goes in with the band";
            EXPECT_EQ(Stored.dwType, 7u);
            EXPECT_EQ(Stored.dwEndFreq, c.end);
        } else {
            // The name was valid, but it must stay out along with the refused band: the record is
            // stored whole or not at all.
            EXPECT_STREQ(Stored.cFileName, "");
            EXPECT_EQ(Stored.dwStartFreq, 2000u);
            EXPECT_EQ(Stored.dwEndFreq, 3000u);
        }
    }
}

TEST_F(SettingsStore, TheResponseFileNameSurvivesTheResetAndIsCutToItsField) {
    ASSERT_EQ(SetCurRespFileName("/home/eng/woofer.dat"), 0);
    RESPFILEINFO Info = GetCurRespFileInfo();
    Info.dwType = 5;
    // The band and type are moved off their defaults, so the reset is seen to restore them while
    // leaving the name.
    Info.dwStartFreq = 100;
    Info.dwEndFreq = 200;
    ASSERT_EQ(SetCurRespFileInfo(Info), 0);
    ResetCurResponseFileInfo();
    Info = GetCurRespFileInfo();
    EXPECT_STREQ(Info.cFileName, "/home/eng/woofer.dat");
    EXPECT_EQ(Info.dwType, 1u);
    EXPECT_EQ(Info.dwStartFreq, 2000u);
    EXPECT_EQ(Info.dwEndFreq, 3000u);

    // At 2001 characters the path is longer than the field. That is not an error: the setter
    // returns 0 and keeps as many leading characters as fit before the terminator.
    const std::string LongPath = "/" + std::string(2000, 'p');
    ASSERT_EQ(SetCurRespFileName(LongPath.c_str()), 0);
    Info = GetCurRespFileInfo();
    EXPECT_EQ(std::string(Info.cFileName), LongPath.substr(0, sizeof Info.cFileName - 1));
    EXPECT_EQ(Info.dwStartFreq, 2000u) << "only the name changes";
}

TEST_F(SettingsStore, WindowHandlesAndTheStatusBox) {
    HWND Status = CreateWindow("STATIC", "", WS_CHILD | WS_BORDER, 160, 0, 200, 32, hHost, 0,
                               PLATFORM_HINSTANCE, nullptr);
    ASSERT_NE(Status, 0);
    ASSERT_EQ(SetMainWndHndl(hHost), 0);
    ASSERT_EQ(SetCalcStatusWndHndl(Status), 0);
    EXPECT_EQ(GetMainWndHndl(), hHost);
    EXPECT_EQ(GetCalcStatusWndHndl(), Status);
    // The text is written through the stored handle and read back through the original one, so the
    // stored handle is shown to work on the real window.
    SetWindowText(GetCalcStatusWndHndl(), "Driver: 3");
    char Text[32] = {};
    GetWindowText(Status, Text, sizeof Text);
    EXPECT_STREQ(Text, "Driver: 3");

    // The highest preset number that is accepted; 7 stops the program in the death test below.
    ASSERT_EQ(SetCurMicNum(6), 0);
    EXPECT_EQ(GetCurMicNum(), 6u);
}

using SettingsStoreDeathTest = SettingsStore;

TEST_F(SettingsStoreDeathTest, PreconditionsStopWithTheirExpression) {
    // Each statement runs in a child process, so a stop there leaves this process and its settings
    // as they were and the next line can run. The expected texts repeat the assertions word for
    // word, so rewording one in settings.cpp means changing it here.
    EXPECT_DEATH(SetMainWndHndl(0), AssertionText("hNewHndl != NULL", "settings.cpp"));
    EXPECT_DEATH(SetCalcStatusWndHndl(0), AssertionText("hNewHndl != NULL", "settings.cpp"));
    EXPECT_DEATH(SetCurMicNum(0), AssertionText("NewMicNum > 0", "settings.cpp"));
    EXPECT_DEATH(SetCurMicNum(7), AssertionText("NewMicNum <= MAXNUMMICS", "settings.cpp"));
    // The number is unsigned, so 0 - 1 wraps to a huge value and this single comparison catches 0
    // as well as 7, where 7 - 1 = 6 is no longer below the six presets.
    EXPECT_DEATH(GetMicInfo(0), AssertionText("(MicNum - 1) < MAXNUMMICS", "settings.cpp"));
    EXPECT_DEATH(SetMicInfo(7, GoodMic()),
                 AssertionText("(MicNum - 1) < MAXNUMMICS", "settings.cpp"));
}

}  // namespace
