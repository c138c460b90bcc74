// Fuzz target: a project through to the engine. A project that opens is calculated as all four
// plot commands would (its switched-on drivers, or every driver when none is on), and every
// graph is written by the graph writer. Fails on any stored value that is not finite, on a
// written "inf" or "nan", and on a project that opens but whose calculation is not finite: the
// readers' bounds are to keep such a project out.
#include <cmath>

#include "engine/engine.h"
#include "fuzz_common.h"
#include "model/model.h"
#include "platform/platform.h"
#include "resources/strings.h"

namespace {

LRESULT CALLBACK HostProc(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, unMessage, wParam, lParam);
}

// The main window the program registers, never shown. The drivers' and graphs' on/off states
// are the model's and need no check boxes; the calculations report their progress to the null
// host.
void CreateHostWindows() {
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = PLATFORM_HINSTANCE;
    wc.lpszClassName = "FuzzHostClass";
    fuzz::Check(RegisterClass(&wc) != 0, "host class");
    const HWND hHost = CreateWindow("FuzzHostClass", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400,
                                    0, 0, PLATFORM_HINSTANCE, nullptr);
    fuzz::Check(hHost != 0, "host window");
    SetMainWndHndl(hHost);
}

bool Finite(const float* Values, size_t Count) {
    for (size_t i = 0; i < Count; ++i)
        if (!std::isfinite(Values[i])) return false;
    return true;
}

// Every value of the graph in the slot finite, and the graph written without "inf" or "nan".
void CheckGraph(UINT Slot) {
    const HGLOBAL hGraphInfo = GetGraphInfoHndl(Slot);
    if (hGraphInfo == 0) return;
    auto* Info = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    fuzz::Check(Info != nullptr, "graph locks");
    fuzz::Check(Info->uNumDataSets >= 1 && Info->uNumDataSets <= MAXDATASETS, "data set count");
    fuzz::Check(std::isfinite(Info->fMin) && std::isfinite(Info->fMax), "finite MIN and MAX");
    const size_t Points = Info->dwType == 4 ? 180 : FREQDIVISIONS;
    for (UINT n = 0; n < Info->uNumDataSets; ++n) {
        fuzz::Check(Finite(Info->fCurveInfo[n], 2), "finite curve information");
        const auto* Values = static_cast<const float*>(GlobalLock(Info->hDataSet[n]));
        fuzz::Check(Values != nullptr, "data set locks");
        fuzz::Check(Finite(Values, Points), "finite graph values");
        GlobalUnlock(Info->hDataSet[n]);
    }
    fuzz::MEMORYFILE Written;
    fuzz::BeginMemoryFile(&Written);
    fuzz::Check(TransferGraphInfoFromMemToFile(Written.File, Info) == 0, "graph writes");
    GlobalUnlock(hGraphInfo);
    const std::string Text = fuzz::EndMemoryFile(&Written);
    fuzz::Check(Text.find("inf") == std::string::npos && Text.find("nan") == std::string::npos,
                "no inf or nan written");
}

// One plot command's calculation. A failure is a message to the user (a project whose graph
// slots are all taken; 110 for a sum that overflows, which extreme values within the bounds
// can still reach), never a graph: what fails is a non-finite value that gets stored.
void Calculate(ERR (*Calc)()) {
    const ERR Result = Calc();
    fuzz::Check(KernelLockedBlockCount() == 0, "nothing left locked by a calculation");
    if (Result == 0) {
        fuzz::Check(GetGraphInfoHndl(0) != 0, "a calculation that succeeds makes a graph");
        CheckGraph(0);
    } else {
        fuzz::Check(GetGraphInfoHndl(0) == 0, "a failed calculation leaves no current graph");
    }
}

ERR Amplitude() { return CalcFreqResp(1); }
ERR Phase() { return CalcFreqResp(2); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformInit(*argc, *argv);
    RegisterQuorvelResources();
    CreateHostWindows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FILE* Input = fuzz::OpenInput(Data, Size);
    if (Input == nullptr) return 0;
    fuzz::ResetModel();
    ResetAllDriverCheckBoxes();
    ResetAllOLayCheckBoxes();
    const ERR Result = GetProjectInfoFromFileToMem(Input);
    std::fclose(Input);
    if (Result == 0 && GetCurDriverCount() > 0) {
        for (UINT Slot = 1; Slot <= MAXOVERLAYS; ++Slot) CheckGraph(Slot);
        if (!AreThereAnyDriversOn())
            for (unsigned Driver = 1; Driver <= GetCurDriverCount(); ++Driver)
                SetDriverCheckBoxStatus(Driver, 1);
        Calculate(Amplitude);
        Calculate(Phase);
        Calculate(CalcCurPolarData);
        Calculate(CalcDirectivity);
    }
    fuzz::ResetModel();
    fuzz::CheckNoBlocksLeft();
    return 0;
}
