// Driver slots: the new driver record, allocation and lock failures with nothing left behind,
// counts and focus, deleting with the drivers above moving down, the scratch copy, the filter
// check and the on/off check boxes.
#include <cstring>
#include <limits>
#include <string>

#include "model/model.h"
#include "model_fixture.h"

namespace {

using modeltest::AssertionText;
using modeltest::Locked;
using modeltest::ModelTest;

class DriverSlots : public ModelTest {
protected:
    // Drivers in slots 1..n, as Create New Driver leaves them, each named after its slot.
    void AddDrivers(unsigned n) {
        for (unsigned d = 1; d <= n; ++d) {
            ASSERT_EQ(IncCurDriverCount(), 0);
            ASSERT_EQ(AllocNewDriverInfoHndl(d), 0);
            Locked<DRIVERINFO> Info(GetDriverInfoHndl(d));
            ASSERT_TRUE(Info);
            std::strcpy(Info->cName, ("woofer" + std::to_string(d)).c_str());
        }
    }
    static std::string NameOf(unsigned d) {
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(d));
        return Info ? Info->cName : "<cannot lock>";
    }
    static void FillResponse(HGLOBAL h, double v) {
        Locked<COMPLEX> Resp(h);
        ASSERT_TRUE(Resp);
        for (int i = 0; i < FREQDIVISIONS; ++i) Resp.get()[i] = COMPLEX(v, -v - i);
    }
    static COMPLEX ResponseAt(HGLOBAL h, int Bin) {
        Locked<COMPLEX> Resp(h);
        return Resp ? Resp.get()[Bin] : COMPLEX(-999, -999);
    }
};

void ExpectDefaultFilter(const FILTER& f, DWORD dwType, DWORD dwCutOff) {
    EXPECT_EQ(f.dwType, dwType);
    EXPECT_EQ(f.dwCutOffFreq, dwCutOff);
    EXPECT_EQ(f.uOrder, 2u);
    EXPECT_EQ(f.fQ, 0.7f);
    EXPECT_EQ(f.dwFlags, 0u);
}

TEST_F(DriverSlots, ANewDriverIsNamedAfterItsSlotAndPracticallyUnfiltered) {
    for (unsigned Driver : {3u, unsigned(TEMPDRIVER)}) {
        SCOPED_TRACE(Driver);
        EXPECT_EQ(GetDriverSlotStatus(Driver), 0u);
        ASSERT_EQ(AllocNewDriverInfoHndl(Driver), 0);
        EXPECT_EQ(GetDriverSlotStatus(Driver), 1u);
        const HGLOBAL h = GetDriverInfoHndl(Driver);
        EXPECT_EQ(GlobalFlags(h), 0u) << "handed back unlocked";
        Locked<DRIVERINFO> Info(h);
        ASSERT_TRUE(Info);
        EXPECT_EQ(std::string(Info->cName), "drv" + std::to_string(Driver));
        EXPECT_STREQ(Info->cXOverImpTitle, "None");
        EXPECT_STREQ(Info->cDriverImpTitle, "None");
        EXPECT_EQ(Info->posPosition.fX, 0.0f);
        EXPECT_EQ(Info->posPosition.fY, 0.0f);
        EXPECT_EQ(Info->posPosition.fZ, 0.0f);
        EXPECT_EQ(Info->posPosition.uSystem, 2u);
        EXPECT_EQ(Info->diamDiameter.fTrue, 0.25f);
        EXPECT_EQ(Info->diamDiameter.fEffective, 0.2f);
        EXPECT_EQ(Info->diamDiameter.uSystem, 2u);
        EXPECT_EQ(Info->fRelEfficiency, 80.0f);
        ExpectDefaultFilter(Info->filtXOverLo, 0x21, 50000);
        ExpectDefaultFilter(Info->filtDriverLo, 0x21, 50000);
        ExpectDefaultFilter(Info->filtXOverHi, 0x11, 1);
        ExpectDefaultFilter(Info->filtDriverHi, 0x11, 1);
        EXPECT_EQ(Info->dwFlags, 0x11u);
        const HGLOBAL Arrays[3] = {Info->hXOverFreqResp, Info->hDriverFreqResp,
                                   Info->hTotalFreqResp};
        for (HGLOBAL a : Arrays) {
            EXPECT_NE(a, 0);
            EXPECT_NE(a, h);
            EXPECT_EQ(GlobalSize(a), 4096u);
        }
        EXPECT_NE(Arrays[0], Arrays[1]);
        EXPECT_NE(Arrays[1], Arrays[2]);
    }
}

TEST_F(DriverSlots, AnOccupiedSlotIsNotAllocatedAgain) {
    AddDrivers(1);
    const HGLOBAL Before = GetDriverInfoHndl(1);
    const int Blocks = KernelLiveBlockCount();
    EXPECT_EQ(AllocNewDriverInfoHndl(1), ERR_DRIVERNOTFREE);
    EXPECT_EQ(GetDriverInfoHndl(1), Before);
    EXPECT_EQ(NameOf(1), "woofer1");
    EXPECT_EQ(KernelLiveBlockCount(), Blocks);
}

TEST_F(DriverSlots, FailedAllocationsLeaveTheSlotEmptyAndNothingAllocated) {
    struct Case {
        const char* what;
        int failAlloc, failLock;
        ERR result;
    };
    const Case kCases[] = {
        {"record", 1, 0, 2},          {"record lock", 0, 1, 3},
        {"crossover array", 2, 0, 4}, {"driver array", 3, 0, 4},
        {"total array", 4, 0, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const int Blocks = KernelLiveBlockCount();
        FailNthGlobalAlloc(c.failAlloc);
        FailNthGlobalLock(c.failLock);
        EXPECT_EQ(AllocNewDriverInfoHndl(2), c.result);
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        EXPECT_EQ(GetDriverSlotStatus(2), 0u);
        EXPECT_EQ(KernelLiveBlockCount(), Blocks);
        EXPECT_EQ(KernelLockedBlockCount(), 0);
    }
    EXPECT_EQ(AllocNewDriverInfoHndl(2), 0) << "the slot is usable after the failures";
}

TEST_F(DriverSlots, FreeingReleasesTheRecordAndItsArrays) {
    const int Blocks = KernelLiveBlockCount();
    EXPECT_EQ(FreeDriverInfoHndl(4), 0) << "an empty slot";
    AddDrivers(1);
    EXPECT_EQ(KernelLiveBlockCount(), Blocks + 4);

    FailNthGlobalLock(1);
    EXPECT_EQ(FreeDriverInfoHndl(1), ERR_DRIVERLOCK);
    EXPECT_EQ(GetDriverSlotStatus(1), 1u) << "a failed lock leaves the slot as it is";
    EXPECT_EQ(KernelLiveBlockCount(), Blocks + 4);

    EXPECT_EQ(FreeDriverInfoHndl(1), 0);
    EXPECT_EQ(GetDriverSlotStatus(1), 0u);
    EXPECT_EQ(KernelLiveBlockCount(), Blocks);
}

TEST_F(DriverSlots, FreeAllStopsAtTheFirstFailureAndKeepsTheScratchSlot) {
    AddDrivers(3);
    ASSERT_EQ(AllocNewDriverInfoHndl(TEMPDRIVER), 0);
    FailNthGlobalLock(2);  // slot 1 locks, slot 2 does not
    EXPECT_EQ(FreeAllMemoryForDrivers(), ERR_DRIVERLOCK);
    EXPECT_EQ(GetDriverSlotStatus(1), 0u);
    EXPECT_EQ(GetDriverSlotStatus(2), 1u);
    EXPECT_EQ(GetDriverSlotStatus(3), 1u) << "slots after the failure are not touched";
    EXPECT_EQ(FreeAllMemoryForDrivers(), 0);
    for (unsigned d = 1; d <= DRIVERS; ++d) EXPECT_EQ(GetDriverSlotStatus(d), 0u);
    EXPECT_EQ(GetDriverSlotStatus(TEMPDRIVER), 1u);
}

TEST_F(DriverSlots, CountAndFocusLimits) {
    for (int i = 0; i < DRIVERS; ++i) ASSERT_EQ(IncCurDriverCount(), 0);
    EXPECT_EQ(IncCurDriverCount(), ERR_DRIVERSFULL);
    EXPECT_EQ(GetCurDriverCount(), 8u);
    EXPECT_EQ(ResetCurDriverCount(), 0);
    EXPECT_EQ(GetCurDriverCount(), 0u);
    EXPECT_EQ(DecCurDriverCount(), ERR_NODRIVERSOPEN);
    EXPECT_EQ(GetCurDriverCount(), 0u);

    ASSERT_EQ(SetDriverInFocus(8), 0);
    EXPECT_EQ(SetDriverInFocus(0), ERR_BADFOCUSDRIVER);
    EXPECT_EQ(SetDriverInFocus(9), ERR_BADFOCUSDRIVER);
    EXPECT_EQ(GetDriverInFocus(), 8u) << "a refused focus keeps the old one";
    for (unsigned d = 1; d <= DRIVERS; ++d) EXPECT_EQ(GetDriverSelectStatus(d), d == 8 ? 1u : 0u);
}

TEST_F(DriverSlots, DeletingMovesTheDriversAboveDownWithTheirStates) {
    AddDrivers(4);
    const HGLOBAL h3 = GetDriverInfoHndl(3);
    const HGLOBAL h4 = GetDriverInfoHndl(4);
    SetDriverCheckBoxStatus(1, 1);
    SetDriverCheckBoxStatus(2, 1);
    SetDriverCheckBoxStatus(3, 0);
    SetDriverCheckBoxStatus(4, 1);
    SetDriverInFocus(2);
    const int Blocks = KernelLiveBlockCount();

    EXPECT_EQ(DeleteDriver(2), 0);
    EXPECT_EQ(GetCurDriverCount(), 3u);
    EXPECT_EQ(GetDriverInfoHndl(2), h3);
    EXPECT_EQ(GetDriverInfoHndl(3), h4);
    EXPECT_EQ(GetDriverSlotStatus(4), 0u);
    EXPECT_EQ(NameOf(1), "woofer1");
    EXPECT_EQ(NameOf(2), "woofer3");
    EXPECT_EQ(NameOf(3), "woofer4");
    EXPECT_TRUE(GetDriverCheckBoxStatus(1));
    EXPECT_FALSE(GetDriverCheckBoxStatus(2)) << "driver 3 was off";
    EXPECT_TRUE(GetDriverCheckBoxStatus(3)) << "driver 4 was on";
    EXPECT_FALSE(GetDriverCheckBoxStatus(4));
    EXPECT_EQ(GetDriverInFocus(), 2u) << "the focus stays on the slot";
    EXPECT_EQ(KernelLiveBlockCount(), Blocks - 4);

    // The last driver: the focus is left on the now empty slot.
    SetDriverInFocus(3);
    EXPECT_EQ(DeleteDriver(3), 0);
    EXPECT_EQ(GetCurDriverCount(), 2u);
    EXPECT_EQ(GetDriverSlotStatus(3), 0u);
    EXPECT_FALSE(GetDriverCheckBoxStatus(3));
    EXPECT_EQ(GetDriverInFocus(), 3u);

    // An empty slot: nothing changes, not even a check box.
    SetDriverCheckBoxStatus(5, 1);
    EXPECT_EQ(DeleteDriver(5), 0);
    EXPECT_EQ(GetCurDriverCount(), 2u);
    EXPECT_TRUE(GetDriverCheckBoxStatus(5));
}

TEST_F(DriverSlots, TheScratchCopyCopiesContentsAndKeepsEachSlotsArrays) {
    AddDrivers(1);
    ASSERT_EQ(AllocNewDriverInfoHndl(TEMPDRIVER), 0);
    HGLOBAL TargetArrays[3];
    HGLOBAL TempArrays[3];
    {
        Locked<DRIVERINFO> Target(GetDriverInfoHndl(1));
        Locked<DRIVERINFO> Temp(GetDriverInfoHndl(TEMPDRIVER));
        TargetArrays[0] = Target->hXOverFreqResp;
        TargetArrays[1] = Target->hDriverFreqResp;
        TargetArrays[2] = Target->hTotalFreqResp;
        TempArrays[0] = Temp->hXOverFreqResp;
        TempArrays[1] = Temp->hDriverFreqResp;
        TempArrays[2] = Temp->hTotalFreqResp;
        std::strcpy(Temp->cName, "Tweeter");
        std::strcpy(Temp->cXOverImpTitle, "xo.dat");
        std::strcpy(Temp->cDriverImpTitle, "tw.dat");
        Temp->posPosition = POSITION{0.1f, 0.7f, 0.01f, 2};
        Temp->diamDiameter = DIAMETER{0.03f, 0.025f, 2};
        Temp->fRelEfficiency = 91.5f;
        Temp->filtXOverHi = FILTER{0x12, 3000, 4, 0.5f, 0};
        Temp->filtXOverLo = FILTER{0x24, 20000, 1, 0.7f, 1};
        Temp->filtDriverHi = FILTER{0x11, 900, 2, 0.7f, 0};
        Temp->filtDriverLo = FILTER{0x21, 25000, 3, 0.7f, 0};
        Temp->dwFlags = 0x21;
    }
    for (int i = 0; i < 3; ++i) FillResponse(TempArrays[i], i + 1.0);

    // A record that cannot be locked: nothing is copied.
    for (int FailLock : {1, 2, 3, 8}) {
        SCOPED_TRACE(FailLock);
        FailNthGlobalLock(FailLock);
        EXPECT_EQ(CopyTempDriverInfoToDriver(1), FailLock <= 2 ? 3 : 101);
        FailNthGlobalLock(0);
        EXPECT_EQ(NameOf(1), "woofer1");
        EXPECT_EQ(ResponseAt(TargetArrays[2], 0), COMPLEX(0, 0));
    }

    ASSERT_EQ(CopyTempDriverInfoToDriver(1), 0);
    {
        Locked<DRIVERINFO> Target(GetDriverInfoHndl(1));
        EXPECT_STREQ(Target->cName, "Tweeter");
        EXPECT_STREQ(Target->cXOverImpTitle, "xo.dat");
        EXPECT_STREQ(Target->cDriverImpTitle, "tw.dat");
        EXPECT_EQ(Target->posPosition.fY, 0.7f);
        EXPECT_EQ(Target->diamDiameter.fEffective, 0.025f);
        EXPECT_EQ(Target->fRelEfficiency, 91.5f);
        EXPECT_EQ(Target->filtXOverHi.dwCutOffFreq, 3000u);
        EXPECT_EQ(Target->filtXOverLo.dwFlags, 1u);
        EXPECT_EQ(Target->filtDriverHi.dwCutOffFreq, 900u);
        EXPECT_EQ(Target->filtDriverLo.uOrder, 3u);
        EXPECT_EQ(Target->dwFlags, 0x21u);
        EXPECT_EQ(Target->hXOverFreqResp, TargetArrays[0]) << "the driver keeps its own arrays";
        EXPECT_EQ(Target->hDriverFreqResp, TargetArrays[1]);
        EXPECT_EQ(Target->hTotalFreqResp, TargetArrays[2]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ResponseAt(TargetArrays[i], 0), COMPLEX(i + 1.0, -i - 1.0));
        EXPECT_EQ(ResponseAt(TargetArrays[i], 255), COMPLEX(i + 1.0, -i - 1.0 - 255));
    }
    FillResponse(TempArrays[2], 42.0);
    EXPECT_EQ(ResponseAt(TargetArrays[2], 0), COMPLEX(3.0, -3.0))
        << "editing the scratch slot afterwards leaves the driver alone";
}

TEST_F(DriverSlots, FilterCheckOrder) {
    struct Case {
        DWORD cutoff;
        UINT order;
        float q;
        ERR result;
    };
    const Case kCases[] = {
        {1, 1, 0.01f, 0},
        {50000, 4, 10.0f, 0},
        {0, 2, 0.7f, ERR_CUTOFFFREQ},
        {0, 5, 0.7f, ERR_CUTOFFFREQ},
        {100, 0, 0.7f, ERR_FILTERORDER},
        {100, 5, 0.0f, ERR_FILTERORDER},
        {100, 2, 0.0f, ERR_FILTERQ},
        {100, 2, -1.0f, ERR_FILTERQ},
        {100, 2, std::numeric_limits<float>::quiet_NaN(), ERR_FILTERQ},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cutoff << " " << c.order << " " << c.q);
        EXPECT_EQ(CheckFilterInfo(FILTER{0xFF, c.cutoff, c.order, c.q, 0}), c.result);
    }
}

// The states are the model's; a registered box shows them, and a box that changes behind the
// model's back (no pane writing its click back) changes nothing.
TEST_F(DriverSlots, OnOffStatesAreShownByTheCheckBoxes) {
    SetDriverCheckBoxStatus(3, 1);
    EXPECT_EQ(SendMessage(hDriverBox[3], BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(GetDriverCheckBoxStatus(3));
    EXPECT_TRUE(AreThereAnyDriversOn()) << "an empty slot's state counts";
    ResetAllDriverCheckBoxes();
    EXPECT_EQ(SendMessage(hDriverBox[3], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(AreThereAnyDriversOn());

    SendMessage(hDriverBox[8], BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_FALSE(GetDriverCheckBoxStatus(8));
    EXPECT_EQ(GetDriverCheckBoxWndHndl(8), hDriverBox[8]);
}

using DriverSlotsDeathTest = DriverSlots;

TEST_F(DriverSlotsDeathTest, PreconditionsStopWithTheirExpression) {
    const std::string Slot = "((Driver - 1) < DRIVERS) || (Driver == TEMPDRIVER)";
    EXPECT_DEATH(AllocNewDriverInfoHndl(0), AssertionText(Slot, "drivers.cpp"));
    EXPECT_DEATH(FreeDriverInfoHndl(10), AssertionText(Slot, "drivers.cpp"));
    EXPECT_DEATH(GetDriverInfoHndl(0), AssertionText(Slot, "drivers.cpp"));
    EXPECT_DEATH(GetDriverSlotStatus(10), AssertionText(Slot, "drivers.cpp"));
    EXPECT_DEATH(CopyTempDriverInfoToDriver(1),
                 AssertionText("DriverInfoHndl[TEMPDRIVER - 1] != NULL", "drivers.cpp"));
    EXPECT_DEATH(SetDriverCheckBoxStatus(0, 1),
                 AssertionText("(Driver - 1) < DRIVERS", "drivers.cpp"));
    EXPECT_DEATH(GetDriverCheckBoxStatus(9),
                 AssertionText("(Driver - 1) < DRIVERS", "drivers.cpp"));
    EXPECT_DEATH(SetDriverCheckBoxWndHndl(0, 1),
                 AssertionText("hNewWndHndl != NULL", "drivers.cpp"));
    EXPECT_DEATH(DeleteDriver(TEMPDRIVER), AssertionText("(Driver - 1) < DRIVERS", "drivers.cpp"));
    EXPECT_DEATH(GetDriverSelectStatus(0),
                 AssertionText("(DriverSelect - 1) < DRIVERS", "drivers.cpp"));
}

}  // namespace
