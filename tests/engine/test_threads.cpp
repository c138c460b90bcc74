// The engine's threads: the pool runs every task once whatever the thread count, the
// calculations report progress from the calling thread only, and with the baffle's edge
// diffraction on (the golden test covers it off) one, two and all threads give the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/diffraction.h"
#include "engine/engine.h"
#include "engine/thread_pool.h"
#include "model/model.h"
#include "tests/model/model_fixture.h"

namespace {

using modeltest::Locked;

// The thread count and the vector width go back to all after each test.
class Threads : public modeltest::ModelTest {
protected:
    void TearDown() override {
        SetEngineThreadCount(0);
        SetEngineVectorUnits(true);
        SetEngineHost(nullptr);
        ModelTest::TearDown();
    }
};

TEST_F(Threads, TheCountIsOneTwoOrAllAndNeverMoreThanTheMachine) {
    const UINT Machine = GetEngineMachineThreads();
    ASSERT_GE(Machine, 1u);
    EXPECT_EQ(GetEngineThreadCount(), Machine) << "all, from the start";
    const struct {
        UINT Set, Expected;
    } Cases[] = {{1, 1},
                 {2, static_cast<UINT>(Machine < 2 ? Machine : 2)},
                 {0, Machine},
                 {static_cast<UINT>(Machine + 1), Machine},
                 {65535, Machine}};
    for (const auto& c : Cases) {
        SetEngineThreadCount(c.Set);
        EXPECT_EQ(GetEngineThreadCount(), c.Expected) << c.Set;
    }
}

TEST_F(Threads, EveryTaskRunsOnceAndOneThreadIsTheCallingThread) {
    const std::thread::id Caller = std::this_thread::get_id();
    for (UINT Count : {1u, 2u, 7u, 4000u}) {
        for (UINT Threads : {1u, 2u, 0u}) {
            SCOPED_TRACE(std::to_string(Count) + " tasks, " + std::to_string(Threads) + " threads");
            SetEngineThreadCount(Threads);
            std::vector<std::atomic<int>> Runs(Count);
            std::mutex Mutex;
            std::set<std::thread::id> Ids;
            auto Task = [&](UINT i) {
                Runs[i].fetch_add(1);
                // Enough work per task that helpers get to join a long job.
                volatile double x = i;
                for (int k = 0; k < 2000; ++k) x = x * 1.0000001 + 1e-9;
                const std::lock_guard<std::mutex> Lock(Mutex);
                Ids.insert(std::this_thread::get_id());
            };
            RunEngineTasks(Count, Task);
            for (UINT i = 0; i < Count; ++i) ASSERT_EQ(Runs[i].load(), 1) << "task " << i;
            if (Threads == 1 || Count == 1) {
                EXPECT_EQ(Ids, std::set<std::thread::id>{Caller});
            } else {
                EXPECT_LE(Ids.size(), std::min<size_t>(GetEngineThreadCount(), Count));
                if (Count == 4000 && GetEngineThreadCount() > 1) {
                    EXPECT_GT(Ids.size(), 1u) << "the workers took part";
                }
            }
        }
    }
    // No task at all returns at once.
    auto Never = [](UINT) { ADD_FAILURE() << "a task of an empty job ran"; };
    RunEngineTasks(0, Never);
}

// ---- The calculations on several threads ------------------------------------------------------

std::vector<std::thread::id>& ProgressThreads() {
    static std::vector<std::thread::id> Ids;
    return Ids;
}

void RecordThread(const char*) { ProgressThreads().push_back(std::this_thread::get_id()); }

const ENGINEHOST ThreadRecordingHost = {RecordThread};

void AddDriver(POSITION Pos, float Diameter, float Efficiency, FILTER Low, FILTER High) {
    ASSERT_EQ(IncCurDriverCount(), 0);
    const UINT Driver = GetCurDriverCount();
    ASSERT_EQ(AllocNewDriverInfoHndl(Driver), 0);
    Locked<DRIVERINFO> Info(GetDriverInfoHndl(Driver));
    ASSERT_TRUE(Info);
    Info->posPosition = Pos;
    Info->diamDiameter.fEffective = Diameter;
    Info->fRelEfficiency = Efficiency;
    Info->filtXOverLo = Low;
    Info->filtXOverHi = High;
    ASSERT_EQ(CalcRespOfFilters(Info->filtXOverLo, Info->filtXOverHi, Info->hXOverFreqResp), 0);
    ASSERT_EQ(CalcRespOfFilters(Info->filtDriverLo, Info->filtDriverHi, Info->hDriverFreqResp), 0);
    ASSERT_EQ(Convolve(Info->hDriverFreqResp, Info->hXOverFreqResp, Info->hTotalFreqResp), 0);
    SetDriverCheckBoxStatus(Driver, 1);
}

// A two-way on a small thin plate (so that the edge model has little to do), its sweeps
// centred between the drivers.
void LoadTwoWayOnAPlate() {
    ASSERT_EQ(SetBaffleWidth(0.2f), 0);
    ASSERT_EQ(SetBaffleHeight(0.3f), 0);
    ASSERT_EQ(SetCabinetDepth(0.0f), 0);
    SetEdgeDiffraction(TRUE);
    AddDriver({0.1f, 0.1f, 0.0f, 2}, 0.1f, 88.0f, {0x21, 2500, 4, 0.7f, 0},
              {0x11, 40, 2, 0.7f, 0});
    AddDriver({0.09f, 0.22f, 0.0f, 2}, 0.025f, 91.0f, {0x21, 30000, 2, 0.7f, 0},
              {0x11, 2500, 4, 0.7f, 1});
    MICINFO Mic = GetMicInfo(1);
    Mic.bSpatialAvg = 1;
    Mic.iStartDeg = -10;
    Mic.iEndDeg = 10;
    Mic.fDistance = 2.0f;
    Mic.fRelativeX = 0.1f;
    Mic.fRelativeY = 0.15f;
    ASSERT_EQ(SetMicInfo(1, Mic), 0);
    POLARINFO Polar = GetPolarInfo();
    // Entered frequencies: one step per curve keeps the edge model's work small.
    Polar.dwCalcMethod = 1;
    Polar.uNumCurves = 2;
    Polar.dwFreq[0] = 250;
    Polar.dwFreq[1] = 3000;
    Polar.fDistance = 2.0f;
    Polar.fOnAxisX = 0.1f;
    Polar.fOnAxisY = 0.15f;
    ASSERT_EQ(SetPolarInfo(Polar), 0);
    DIRINFO Dir = GetDirInfo();
    Dir.dwResolution = 1;
    Dir.fDistance = 2.0f;
    Dir.fOnAxisX = 0.1f;
    Dir.fOnAxisY = 0.15f;
    ASSERT_EQ(SetDirInfo(Dir), 0);
}

// The current graph's range, curve frequencies and values, as bytes.
std::string GraphBytes() {
    Locked<GRAPHINFO> Graph(GetGraphInfoHndl(0));
    if (!Graph) return "";
    std::string Bytes(reinterpret_cast<const char*>(&Graph->fMin), 2 * sizeof(float));
    Bytes.append(reinterpret_cast<const char*>(Graph->fCurveInfo), sizeof Graph->fCurveInfo);
    for (UINT n = 0; n < Graph->uNumDataSets; ++n) {
        Locked<float> Data(Graph->hDataSet[n]);
        Bytes.append(reinterpret_cast<const char*>(Data.get()), GlobalSize(Graph->hDataSet[n]));
    }
    return Bytes;
}

// Each run forms the edges' orders afresh (nothing kept from the last), so that every one of them
// is computed with its own threads and vector width.
TEST_F(Threads, WithEdgeDiffractionEveryThreadCountAndWidthGivesTheSameBits) {
    LoadTwoWayOnAPlate();
    const struct {
        const char* What;
        std::function<ERR()> Calc;
    } Calcs[] = {
        {"amplitude", [] { return CalcFreqResp(1); }},
        {"polar", CalcCurPolarData},
        {"directivity", CalcDirectivity},
    };
    const std::thread::id Caller = std::this_thread::get_id();
    SetEngineHost(&ThreadRecordingHost);
    for (const auto& c : Calcs) {
        SCOPED_TRACE(c.What);
        std::string OneThread;
        const struct {
            UINT Threads, Lanes;
        } Runs[] = {{1, 8}, {2, 8}, {0, 8}, {0, 4}, {0, 1}, {2, 1}};
        for (const auto& Run : Runs) {
            const UINT Threads = Run.Threads;
            SCOPED_TRACE(std::to_string(Threads) + " threads, " + std::to_string(Run.Lanes) +
                         " lanes");
            SetEngineThreadCount(Threads);
            SetEngineVectorLanes(Run.Lanes);
            ForgetDiffractionOrders();
            ProgressThreads().clear();
            ASSERT_EQ(c.Calc(), 0);
            ASSERT_TRUE(Locked<GRAPHINFO>(GetGraphInfoHndl(0))->bEdgeDiffraction);
            const std::string Bytes = GraphBytes();
            ASSERT_FALSE(Bytes.empty());
            if (OneThread.empty()) {
                OneThread = Bytes;
            } else {
                EXPECT_TRUE(Bytes == OneThread)
                    << "a value depends on the thread count or the vector width";
            }
            // Every progress text comes from the thread that asked for the graph.
            ASSERT_FALSE(ProgressThreads().empty());
            for (const std::thread::id& Id : ProgressThreads()) EXPECT_EQ(Id, Caller);
        }
    }
}

}  // namespace
