// Graph store: new graphs and their data sets, the occupied-slot refusal, allocation and lock
// failures without leftovers, freeing, moving between slots, and the display state.
#include <cstring>

#include "model/model.h"
#include "model_fixture.h"

namespace {

using modeltest::AssertionText;
using modeltest::Locked;
using modeltest::ModelTest;

class GraphStore : public ModelTest {};

TEST_F(GraphStore, ANewGraphHasZeroedDataSetsSizedByItsType) {
    struct Case {
        UINT slot;
        DWORD type;
        UINT sets;
        DWORD bytes;
    };
    const Case kCases[] = {
        {0, 1, 1, 1024}, {0, 2, 8, 1024}, {4, 4, 3, 720}, {10, 8, 2, 1024},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " type " << c.type);
        ASSERT_EQ(SetupGraphInfoHndl(c.slot, c.type, c.sets, 1), 0);
        const HGLOBAL h = GetGraphInfoHndl(c.slot);
        ASSERT_NE(h, 0);
        EXPECT_EQ(GlobalFlags(h), 0u) << "handed back unlocked";
        {
            Locked<GRAPHINFO> Graph(h);
            ASSERT_TRUE(Graph);
            EXPECT_STREQ(Graph->cName, c.slot == 0 ? "Current Graph" : "");
            EXPECT_EQ(Graph->dwType, c.type);
            EXPECT_EQ(Graph->dwFlags, 1u);
            EXPECT_EQ(Graph->uNumDataSets, c.sets);
            EXPECT_EQ(Graph->fMin, 100000.0f);
            EXPECT_EQ(Graph->fMax, -100000.0f);
            for (UINT n = 0; n < MAXDATASETS; ++n) {
                SCOPED_TRACE(n);
                if (n >= c.sets) {
                    EXPECT_EQ(Graph->hDataSet[n], 0);
                    continue;
                }
                EXPECT_EQ(GlobalSize(Graph->hDataSet[n]), c.bytes);
                EXPECT_EQ(Graph->fCurveInfo[n][0], 0.0f);
                EXPECT_EQ(Graph->fCurveInfo[n][1], 0.0f);
                Locked<float> Data(Graph->hDataSet[n]);
                ASSERT_TRUE(Data);
                for (DWORD i = 0; i < c.bytes / sizeof(float); ++i) ASSERT_EQ(Data.get()[i], 0.0f);
            }
        }
        EXPECT_EQ(FreeGraphInfoHndl(c.slot), 0);
        EXPECT_EQ(GetGraphInfoHndl(c.slot), 0);
    }
}

TEST_F(GraphStore, AGraphInAnOtherSlotKeepsTheNameItsCreatorWrites) {
    ASSERT_EQ(SetupGraphInfoHndl(5, 1, 1, 1), 0);
    {
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(5));
        std::strcpy(Graph->cName, "Sealed box");
    }
    EXPECT_EQ(SetupGraphInfoHndl(5, 2, 4, 0), ERR_GRAPHNOTFREE);
    Locked<GRAPHINFO> Graph(GetGraphInfoHndl(5));
    EXPECT_STREQ(Graph->cName, "Sealed box") << "the occupied slot is left untouched";
    EXPECT_EQ(Graph->dwType, 1u);
    EXPECT_EQ(Graph->uNumDataSets, 1u);
}

TEST_F(GraphStore, FailedCreationLeavesTheSlotEmptyAndNothingAllocated) {
    struct Case {
        const char* what;
        int failAlloc, failLock;
        ERR result;
    };
    const Case kCases[] = {
        {"record", 1, 0, ERR_GRAPHALLOC},
        {"record lock", 0, 1, ERR_GRAPHLOCK},
        {"first data set", 2, 0, ERR_DATASETALLOC},
        {"fifth data set", 6, 0, ERR_DATASETALLOC},
        {"last data set", 9, 0, ERR_DATASETALLOC},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const int Blocks = KernelLiveBlockCount();
        FailNthGlobalAlloc(c.failAlloc);
        FailNthGlobalLock(c.failLock);
        EXPECT_EQ(SetupGraphInfoHndl(0, 1, 8, 1), c.result);
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        EXPECT_EQ(GetGraphInfoHndl(0), 0);
        EXPECT_EQ(KernelLiveBlockCount(), Blocks);
        EXPECT_EQ(KernelLockedBlockCount(), 0);
    }
}

TEST_F(GraphStore, FreeingAnEmptySlotIsFineAndALockFailureStillEmptiesTheSlot) {
    EXPECT_EQ(FreeGraphInfoHndl(7), 0);

    const int Blocks = KernelLiveBlockCount();
    ASSERT_EQ(SetupGraphInfoHndl(7, 4, 2, 1), 0);
    HGLOBAL Sets[2];
    {
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(7));
        Sets[0] = Graph->hDataSet[0];
        Sets[1] = Graph->hDataSet[1];
    }
    FailNthGlobalLock(1);
    EXPECT_EQ(FreeGraphInfoHndl(7), ERR_GRAPHLOCK);
    EXPECT_EQ(GetGraphInfoHndl(7), 0) << "the slot can be used again";
    // Without the record its data sets cannot be found; only they are left over.
    EXPECT_EQ(KernelLiveBlockCount(), Blocks + 2);
    GlobalFree(Sets[0]);
    GlobalFree(Sets[1]);
}

TEST_F(GraphStore, MovingAGraphMovesItsHandleOnly) {
    ASSERT_EQ(SetupGraphInfoHndl(0, 1, 1, 1), 0);
    ASSERT_EQ(SetupGraphInfoHndl(2, 2, 1, 1), 0);
    const HGLOBAL Current = GetGraphInfoHndl(0);
    const HGLOBAL Occupant = GetGraphInfoHndl(2);

    EXPECT_EQ(CopyGraphHndlToHndl(3, 4), ERR_OLAYSLOTEMPTY) << "from an empty slot";
    EXPECT_EQ(CopyGraphHndlToHndl(0, 2), ERR_OLAYSLOTTAKEN) << "into an occupied slot";
    EXPECT_EQ(GetGraphInfoHndl(0), Current);
    EXPECT_EQ(GetGraphInfoHndl(2), Occupant);

    const int Blocks = KernelLiveBlockCount();
    EXPECT_EQ(CopyGraphHndlToHndl(0, 1), 0);
    EXPECT_EQ(GetGraphInfoHndl(0), 0);
    EXPECT_EQ(GetGraphInfoHndl(1), Current);
    EXPECT_EQ(KernelLiveBlockCount(), Blocks) << "nothing is copied";
    EXPECT_EQ(CopyGraphHndlToHndl(0, 3), ERR_OLAYSLOTEMPTY) << "the current graph was already moved";
}

TEST_F(GraphStore, FreeAllStopsAtTheFirstFailure) {
    ASSERT_EQ(SetupGraphInfoHndl(0, 1, 1, 1), 0);
    ASSERT_EQ(SetupGraphInfoHndl(3, 1, 1, 1), 0);
    ASSERT_EQ(SetupGraphInfoHndl(9, 1, 1, 1), 0);
    HGLOBAL LostSet;
    {
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(3));
        LostSet = Graph->hDataSet[0];
    }
    FailNthGlobalLock(2);  // slot 0 locks, slot 3 does not
    EXPECT_EQ(FreeAllMemoryForGraphs(), ERR_GRAPHLOCK);
    EXPECT_EQ(GetGraphInfoHndl(0), 0);
    EXPECT_EQ(GetGraphInfoHndl(3), 0);
    EXPECT_NE(GetGraphInfoHndl(9), 0) << "later slots are not touched";
    GlobalFree(LostSet);
    EXPECT_EQ(FreeAllMemoryForGraphs(), 0);
    for (UINT g = 0; g <= MAXOVERLAYS; ++g) EXPECT_EQ(GetGraphInfoHndl(g), 0);
}

TEST_F(GraphStore, DisplayState) {
    EXPECT_EQ(SetScreenArea(FULLSCREEN), 0);
    EXPECT_EQ(GetScreenArea(), UINT(FULLSCREEN));
    EXPECT_EQ(SetScreenArea(PARTSCREEN), 0);
    EXPECT_EQ(GetScreenArea(), UINT(PARTSCREEN));
    EXPECT_EQ(SetCurGraphType(77), 0) << "stored unchecked";
    EXPECT_EQ(GetCurGraphType(), 77u);
}

using GraphStoreDeathTest = GraphStore;

TEST_F(GraphStoreDeathTest, PreconditionsStopWithTheirExpression) {
    EXPECT_DEATH(SetScreenArea(2),
                 AssertionText("(NewArea == PARTSCREEN) || (NewArea == FULLSCREEN)", "graph_store.cpp"));
    EXPECT_DEATH(SetupGraphInfoHndl(11, 1, 1, 1),
                 AssertionText("uGraphNum <= MAXOVERLAYS", "graph_store.cpp"));
    const std::string Sets = "(uNumDataSets > 0) && (uNumDataSets <= MAXDATASETS)";
    EXPECT_DEATH(SetupGraphInfoHndl(0, 1, 0, 1), AssertionText(Sets, "graph_store.cpp"));
    EXPECT_DEATH(SetupGraphInfoHndl(0, 1, 9, 1), AssertionText(Sets, "graph_store.cpp"));
    EXPECT_DEATH(SetupGraphInfoHndl(0, 3, 1, 1),
                 AssertionText("BytesToAllocPerDataSet > 0", "graph_store.cpp"));
    EXPECT_DEATH(FreeGraphInfoHndl(11), AssertionText("uGraphNum <= MAXOVERLAYS", "graph_store.cpp"));
    EXPECT_DEATH(GetGraphInfoHndl(11), AssertionText("uGraphNum <= MAXOVERLAYS", "graph_store.cpp"));
    EXPECT_DEATH(CopyGraphHndlToHndl(11, 1), AssertionText("From <= MAXOVERLAYS", "graph_store.cpp"));
    EXPECT_DEATH(CopyGraphHndlToHndl(1, 11), AssertionText("To <= MAXOVERLAYS", "graph_store.cpp"));

    ASSERT_EQ(SetupGraphInfoHndl(1, 1, 1, 1), 0);
    {
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(1));
        Graph->uNumDataSets = 9;
    }
    EXPECT_DEATH(FreeGraphInfoHndl(1),
                 AssertionText("lpGraphInfo->uNumDataSets <= MAXDATASETS", "graph_store.cpp"));
    {
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(1));
        Graph->uNumDataSets = 1;
    }
}

}  // namespace
