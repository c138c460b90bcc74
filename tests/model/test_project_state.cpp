// The project record: its one reset against a freshly started record, what a new project keeps,
// and the on/off states that live in the model with the pane check boxes only showing them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "model/project_state.h"
#include "tests/app/shell_fixture.h"
#include "tests/model/model_fixture.h"

namespace {

// Reading stops at the terminator or at the end of the field, so a name that fills its array is
// still read within bounds, and leftover bytes behind the terminator never count as a difference.
std::string Text(const char* Field, size_t Size) {
    return std::string(Field, strnlen(Field, Size));
}

// Comparing a tuple of members keeps padding bytes out of the result. The name goes through Text
// because make_tuple would turn the array into a pointer, and the comparison would then be of
// addresses.
auto Fields(const MICINFO& m) {
    return std::make_tuple(Text(m.cName, sizeof m.cName), m.bSpatialAvg, m.iStartDeg, m.iEndDeg,
                           m.dwDirection, m.fHorzAngle, m.fVertAngle, m.fDistance, m.fRelativeX,
                           m.fRelativeY, m.fPhaseCorrection);
}
// The frequencies are copied into a vector for the same reason as the name above: as a bare array
// they would be compared by address. A member added to a record has to be added to its tuple too,
// or its changes go unnoticed.
auto Fields(const POLARINFO& p) {
    return std::make_tuple(std::vector<DWORD>(std::begin(p.dwFreq), std::end(p.dwFreq)),
                           p.dwStartFreq, p.dwBandwidth, p.uNumCurves, p.dwCurveBandwidth,
                           p.dwDirection, p.dwCalcMethod, p.fDistance, p.bUseMicPreset,
                           p.uMicPreset, p.fOnAxisX, p.fOnAxisY);
}
auto Fields(const DIRINFO& d) {
    return std::make_tuple(d.dwType, d.bUseMicPreset, d.uMicPreset, d.fOnAxisX, d.fOnAxisY,
                           d.fDistance, d.dwResolution);
}
auto Fields(const RESPFILEINFO& r) {
    return std::make_tuple(Text(r.cFileName, sizeof r.cFileName), r.dwType, r.dwStartFreq,
                           r.dwEndFreq);
}
// Plain values such as counts, floats and handles pass through unchanged. The record overloads
// above win over this template because they are not templates, and arrays skip it because a
// function cannot return one.
template <typename T>
T Fields(const T& Value) {
    return Value;
}
// Works through an array element by element. The overloads for the elements must be declared
// before this template, since the call inside it does not find ones that come later in this
// namespace.
template <typename T, size_t N>
auto Fields(const T (&Records)[N]) {
    std::vector<decltype(Fields(Records[0]))> All;
    for (const T& r : Records) All.push_back(Fields(r));
    return All;
}

// The names of the values that differ between two records, the attached windows left out.
std::vector<std::string> Differences(const PROJECTSTATE& a, const PROJECTSTATE& b) {
    std::vector<std::string> Names;
// The macro makes the reported name from the member itself, so the text in a failure always
// matches what was compared.
#define QV_COMPARE(Field) \
    if (!(Fields(a.Field) == Fields(b.Field))) Names.push_back(#Field)
    QV_COMPARE(BaffleHeight);
    QV_COMPARE(BaffleWidth);
    QV_COMPARE(MicInfo);
    QV_COMPARE(CurMicNum);
    QV_COMPARE(PolarInfo);
    QV_COMPARE(DirInfo);
    QV_COMPARE(CurRespFileInfo);
    QV_COMPARE(DriverInfoHndl);
    QV_COMPARE(bDriverOn);
    QV_COMPARE(CurDriverCount);
    QV_COMPARE(DriverInFocus);
    QV_COMPARE(GraphInfoHndl);
    QV_COMPARE(ScreenArea);
    QV_COMPARE(dwCurGraphType);
    QV_COMPARE(OverlayCount);
    QV_COMPARE(TotalOverlayCount);
    QV_COMPARE(OLayInFocus);
    QV_COMPARE(bOLayOn);
#undef QV_COMPARE
    return Names;
}

// Vectors compare in order, so this list has to follow the sequence of the QV_COMPARE lines. A new
// value of the record goes into both at the same place.
const std::vector<std::string> EveryValue = {
    "BaffleHeight", "BaffleWidth", "MicInfo", "CurMicNum", "PolarInfo", "DirInfo",
    "CurRespFileInfo", "DriverInfoHndl", "bDriverOn", "CurDriverCount", "DriverInFocus",
    "GraphInfoHndl", "ScreenArea", "dwCurGraphType", "OverlayCount", "TotalOverlayCount",
    "OLayInFocus", "bOLayOn"};

class ProjectRecord : public modeltest::ModelTest {
protected:
    // A project that has moved every value of the record away from its start.
    static void ChangeEverything() {
        // A failed ASSERT leaves only this helper, and the calling test runs on with a
        // half-changed project.
        ASSERT_EQ(SetBaffleHeight(2.0f), 0);
        ASSERT_EQ(SetBaffleWidth(1.5f), 0);
        // Each record is read, altered in one place and stored whole, so its other members keep
        // values that the setter accepts.
        MICINFO Mic = GetMicInfo(3);
        Mic.fDistance = 3.0f;
        ASSERT_EQ(SetMicInfo(3, Mic), 0);
        SetCurMicNum(3);
        POLARINFO Polar = GetPolarInfo();
        Polar.uNumCurves = 4;
        ASSERT_EQ(SetPolarInfo(Polar), 0);
        DIRINFO Dir = GetDirInfo();
        Dir.dwResolution = 2;
        ASSERT_EQ(SetDirInfo(Dir), 0);
        RESPFILEINFO Resp = GetCurRespFileInfo();
        Resp.dwStartFreq = 100;
        Resp.dwEndFreq = 200;
        ASSERT_EQ(SetCurRespFileInfo(Resp), 0);
        // The name is set after the band because the record stored above carries the name as it
        // was when read, and would overwrite a newer one.
        SetCurRespFileName("/data/woofer.dat");
        for (unsigned Driver = 1; Driver <= 3; ++Driver) {
            ASSERT_EQ(IncCurDriverCount(), 0);
            ASSERT_EQ(AllocNewDriverInfoHndl(Driver), 0);
        }
        // The scratch slot gets a block without the driver count being raised, so the count stays
        // at 3 while four blocks are held.
        ASSERT_EQ(AllocNewDriverInfoHndl(TEMPDRIVER), 0);
        SetDriverCheckBoxStatus(1, 1);
        SetDriverCheckBoxStatus(3, 1);
        SetDriverInFocus(2);
        ASSERT_EQ(SetupGraphInfoHndl(0, 1, 1, 1), 0);
        // Saving is what moves both overlay counts. Slot 0 is set up once more afterwards, so that
        // the project holds a current graph and an overlay when it is reset.
        ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
        ASSERT_EQ(SetupGraphInfoHndl(0, 4, 2, 1), 0);
        SetOLayCheckBoxStatus(1, 1);
        SetOLayInFocus(3);
        SetScreenArea(FULLSCREEN);
        SetCurGraphType(4);
    }

    // Both sides are reduced to on or off before comparing. Drivers count from 1, but graph slots
    // count from 0, where slot 0 is the current graph, so there is one more box than there are
    // overlays.
    void ExpectBoxesShowTheStates() const {
        for (unsigned d = 1; d <= DRIVERS; ++d)
            EXPECT_EQ(SendMessage(hDriverBox[d], BM_GETCHECK, 0, 0) != 0,
                      GetDriverCheckBoxStatus(d) != 0)
                << "driver " << d;
        for (UINT k = 0; k <= MAXOVERLAYS; ++k)
            EXPECT_EQ(SendMessage(hOLayBox[k], BM_GETCHECK, 0, 0) != 0,
                      GetOLayCheckBoxStatus(k) != 0)
                << "slot " << k;
    }

    // Built from the type's own initial values and not copied from ProjectState, so nothing the
    // fixture did beforehand can slip into the expected values.
    const PROJECTSTATE Fresh{};  // the record as the program starts
};

TEST_F(ProjectRecord, ResetToProgramStartPutsBackEveryStartValue) {
    ChangeEverything();
    // Guards the test itself: a value still at its start would pass the check after the reset even
    // if the reset forgot it.
    ASSERT_EQ(Differences(ProjectState, Fresh), EveryValue) << "the project changes every value";
    const PROJECTSTATE Before = ProjectState;

    EXPECT_EQ(ResetProjectState(RESET_PROGRAMSTART), 0);
    EXPECT_EQ(Differences(ProjectState, Fresh), std::vector<std::string>{});
    // A handle that was zeroed without being freed looks right in the record, so only the block
    // count shows the leak.
    EXPECT_EQ(KernelLiveBlockCount(), BlocksAtStart) << "every block freed, scratch slot too";
    // The windows belong to their creators and stay registered, showing the states.
    EXPECT_EQ(ProjectState.MainWndHndl, Before.MainWndHndl);
    for (unsigned d = 1; d <= DRIVERS; ++d) EXPECT_EQ(GetDriverCheckBoxWndHndl(d), hDriverBox[d]);
    for (UINT k = 0; k <= MAXOVERLAYS; ++k) EXPECT_EQ(GetOLayCheckBoxWndHndl(k), hOLayBox[k]);
    ExpectBoxesShowTheStates();
}

TEST_F(ProjectRecord, NewProjectKeepsWhatANewProjectKeeps) {
    ChangeEverything();
    const PROJECTSTATE Before = ProjectState;

    EXPECT_EQ(ResetProjectState(RESET_NEWPROJECT), 0);
    // These are the values that differ from program start, not the ones left untouched. MicInfo is
    // listed because a new project writes named presets where the start record has none. The six
    // names missing here, such as CurDriverCount and ScreenArea, are back at their start.
    const std::vector<std::string> Kept = {
        "BaffleHeight", "BaffleWidth", "MicInfo", "CurMicNum", "PolarInfo", "DirInfo",
        "CurRespFileInfo", "DriverInfoHndl", "GraphInfoHndl", "TotalOverlayCount", "OLayInFocus",
        "bOLayOn"};
    EXPECT_EQ(Differences(ProjectState, Fresh), Kept);

    EXPECT_EQ(GetBaffleHeight(), 2.0f);
    EXPECT_EQ(GetBaffleWidth(), 1.5f);
    EXPECT_EQ(Text(GetMicInfo(3).cName, 10), "Mic3");
    EXPECT_EQ(GetMicInfo(3).fDistance, 1.0f) << "presets back at their defaults";
    EXPECT_EQ(GetCurMicNum(), 1u);
    EXPECT_EQ(GetPolarInfo().uNumCurves, 1u);
    EXPECT_EQ(GetDirInfo().dwResolution, 1u);
    const RESPFILEINFO Resp = GetCurRespFileInfo();
    EXPECT_EQ(Text(Resp.cFileName, sizeof Resp.cFileName), "/data/woofer.dat");
    EXPECT_EQ(Resp.dwStartFreq, 2000u);
    EXPECT_EQ(Resp.dwEndFreq, 3000u);
    // Driver numbers start at 1 and the array at 0, hence the subtraction; graph slots index their
    // array directly. This surviving block is the reason DriverInfoHndl is in the list above.
    EXPECT_EQ(GetDriverInfoHndl(TEMPDRIVER), Before.DriverInfoHndl[TEMPDRIVER - 1]);
    for (unsigned d = 1; d <= DRIVERS; ++d) EXPECT_EQ(GetDriverInfoHndl(d), 0) << d;
    EXPECT_EQ(GetGraphInfoHndl(0), Before.GraphInfoHndl[0]) << "the current graph stays";
    for (UINT k = 1; k <= MAXOVERLAYS; ++k) EXPECT_EQ(GetGraphInfoHndl(k), 0) << k;
    EXPECT_EQ(GetOLayInFocus(), 3u);
    // Slot 1 was switched on by the project and must now be off, while slot 0 is on. That is why
    // bOLayOn still differs from the start record.
    for (UINT k = 0; k <= MAXOVERLAYS; ++k) EXPECT_EQ(GetOLayCheckBoxStatus(k) != 0, k == 0) << k;
    ExpectBoxesShowTheStates();

    // The overlay names of the run go on.
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    modeltest::Locked<GRAPHINFO> Overlay(GetGraphInfoHndl(1));
    ASSERT_TRUE(Overlay);
    EXPECT_STREQ(Overlay->cName, "Overlay2");
}

// Without any window the states are kept all the same, move with DeleteDriver, and a box
// registered later shows them.
TEST_F(ProjectRecord, OnOffStatesNeedNoWindow) {
    // The boxes go before any state is set, so the answers below can come only from the model.
    for (unsigned d = 1; d <= DRIVERS; ++d) DestroyWindow(hDriverBox[d]);
    for (UINT k = 0; k <= MAXOVERLAYS; ++k) DestroyWindow(hOLayBox[k]);
    for (unsigned Driver = 1; Driver <= 3; ++Driver) {
        ASSERT_EQ(IncCurDriverCount(), 0);
        ASSERT_EQ(AllocNewDriverInfoHndl(Driver), 0);
    }
    SetDriverCheckBoxStatus(3, 1);
    SetOLayCheckBoxStatus(4, 1);
    EXPECT_TRUE(AreThereAnyDriversOn());
    EXPECT_TRUE(AreThereAnyOLaysOn());

    // Removing driver 1 shifts the others down: the state set for driver 3 is now found at 2, and
    // place 3 must be cleared rather than keep a stale copy.
    ASSERT_EQ(DeleteDriver(1), 0);
    EXPECT_FALSE(GetDriverCheckBoxStatus(1));
    EXPECT_TRUE(GetDriverCheckBoxStatus(2)) << "the state moved down with its driver";
    EXPECT_FALSE(GetDriverCheckBoxStatus(3));

    // The new box starts unchecked and nothing sets a state after this, so the check mark can come
    // only from registering it for driver 2.
    const HWND hBox = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, 2, 20, 16, 16, hHost,
                                   100, PLATFORM_HINSTANCE, nullptr);
    ASSERT_NE(hBox, 0);
    ASSERT_EQ(SetDriverCheckBoxWndHndl(hBox, 2), 0);
    EXPECT_EQ(SendMessage(hBox, BM_GETCHECK, 0, 0), BST_CHECKED);
}

// The real panes: their boxes show the model's states and a click writes the new state back.
class PaneCheckBoxes : public shelltest::ShellTest {
protected:
    // Press and release hit the same point inside the box, which a button needs to count as a
    // click. Messages and queue are then run so that the caller reads the state after the click
    // has taken effect.
    void Click(HWND hBox) {
        SimulateMouse(hBox, WM_LBUTTONDOWN, 5, 5);
        SimulateMouse(hBox, WM_LBUTTONUP, 5, 5);
        PumpMessages();
        RunQueue();
    }
};

TEST_F(PaneCheckBoxes, ShowTheStatesAndWriteClicksBack) {
    NewProject();
    EXPECT_EQ(SendMessage(GetOLayCheckBoxWndHndl(0), BM_GETCHECK, 0, 0), BST_CHECKED)
        << "New Project switches the current graph on";
    SetDriverCheckBoxStatus(2, 1);
    EXPECT_EQ(SendMessage(GetDriverCheckBoxWndHndl(2), BM_GETCHECK, 0, 0), BST_CHECKED);

    // The lambdas capture nothing, so they convert to plain function pointers, each with its own
    // slot number built in.
    const struct {
        const char* what;
        HWND hBox;
        BOOL (*State)();
    } Cases[] = {
        {"driver 5", GetDriverCheckBoxWndHndl(5), [] { return GetDriverCheckBoxStatus(5); }},
        {"graph slot 4", GetOLayCheckBoxWndHndl(4), [] { return GetOLayCheckBoxStatus(4); }},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.hBox, 0);
        EXPECT_FALSE(c.State());
        // Two clicks are needed: the first shows that on is written back, the second that off is
        // too, and the slot ends as it began.
        Click(c.hBox);
        EXPECT_TRUE(c.State());
        Click(c.hBox);
        EXPECT_FALSE(c.State());
    }
    EXPECT_TRUE(GetDriverCheckBoxStatus(2)) << "a click changes its own slot only";
}

}  // namespace
