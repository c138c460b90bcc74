// Benchmarks of the program as the user meets it, through the offscreen platform with the real
// windows: a recorded drag of a driver in the Driver Layout window with Live Update on (frames
// per second and the worst frame, for every graph kind, and for amplitude and phase with edge
// diffraction on); a whole plot command from the key press posted to the main window to the
// finished picture in its backing image, for every kind at its largest workload; a resize of
// the main window at 1920 x 1080 with the current graph of each kind drawn again; and start-up
// to the first painted main window, inside the process and as a whole new process. Eight
// drivers, switched on. The user's settings go to a folder of the run, never the home.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/eight_drivers.h"
#include "engine/engine.h"
#include "include/baffle.h"
#include "model/model.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/settings_file.h"
#include "platform/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

HWND hMain = 0;
HACCEL hAccel = 0;
std::string SettingsFolder;
int UnscriptedModals = 0;

void CountUnscripted(const char* what) {
    ++UnscriptedModals;
    std::fprintf(stderr, "bench_app: a modal was shown: %s\n", what);
}

// WINMAIN's loop until nothing waits.
void RunQueue() {
    MSG msg;
    for (int Guard = 0; Guard < 100000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++Guard) {
        if (msg.message == WM_QUIT) continue;
        if (TranslateAccelerator(hMain, hAccel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// The program started as the fixture of the shell tests starts it: a quit waiting makes the loop
// return once the main window has been painted, leaving the windows alive.
bool StartProgram() {
    PostQuitMessage(0);
    WINMAIN(PLATFORM_HINSTANCE, 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    hMain = GetMainWndHndl();
    if (!IsWindow(hMain)) return false;
    hAccel = LoadAccelerators(PLATFORM_HINSTANCE, "OpenPrjAccelerators");
    return true;
}

// New Project, the eight drivers and the largest workload of every kind.
bool SetUpProject() {
    SendMessage(hMain, WM_COMMAND, IDM_NEWPROJECT, 0);
    RunQueue();
    if (!IsProjectOpen()) return false;
    MICINFO Mic = GetMicInfo(1);
    Mic.bSpatialAvg = 1;  // the whole half circle: 37 angles
    Mic.iStartDeg = -90;
    Mic.iEndDeg = 90;
    Mic.fDistance = 2.0f;
    Mic.fRelativeX = 0.25f;
    Mic.fRelativeY = 0.55f;
    if (SetMicInfo(1, Mic) != 0) return false;
    POLARINFO Polar = GetPolarInfo();
    Polar.dwCalcMethod = 2;  // eight averaged curves over the whole band
    Polar.uNumCurves = 8;
    Polar.dwStartFreq = 20;
    Polar.dwBandwidth = 19980;
    Polar.fDistance = 2.0f;
    Polar.fOnAxisX = 0.25f;
    Polar.fOnAxisY = 0.55f;
    if (SetPolarInfo(Polar) != 0) return false;
    DIRINFO Dir = GetDirInfo();
    Dir.dwResolution = 2;
    Dir.fDistance = 2.0f;
    Dir.fOnAxisX = 0.25f;
    Dir.fOnAxisY = 0.55f;
    if (SetDirInfo(Dir) != 0) return false;
    if (!benchproject::AddEightDrivers(benchproject::BAFFLEMIDX, benchproject::BAFFLEMIDY)) return false;
    RunQueue();
    return true;
}

// Every driver's Z, set to 0 for the edge-diffraction runs (the front face) and back after.
std::vector<float> SetDriverDepths(const std::vector<float>& Depths) {
    std::vector<float> Old;
    for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
        auto* Info = static_cast<DRIVERINFO*>(GlobalLock(GetDriverInfoHndl(Driver)));
        if (Info == nullptr) continue;
        Old.push_back(Info->posPosition.fZ);
        Info->posPosition.fZ = Depths.empty() ? 0.0f : Depths[Driver - 1];
        GlobalUnlock(GetDriverInfoHndl(Driver));
    }
    return Old;
}

// Edge diffraction on (drivers on the front face of a box 0.3 m deep) for the life of the
// guard; with bOneMicrophone the frequency response is taken at the one point, not averaged.
class EDGESON {
public:
    EDGESON(bool bOn, bool bOneMicrophone) : bOn_(bOn), bOneMicrophone_(bOneMicrophone) {
        if (bOneMicrophone_) SetAveraging(0);
        if (!bOn_) return;
        Depths_ = SetDriverDepths({});
        SetEdgeDiffraction(TRUE);
        SetCabinetDepth(0.3f);
    }
    ~EDGESON() {
        if (bOneMicrophone_) SetAveraging(1);
        if (!bOn_) return;
        SetEdgeDiffraction(FALSE);
        SetDriverDepths(Depths_);
    }
    EDGESON(const EDGESON&) = delete;
    EDGESON& operator=(const EDGESON&) = delete;

private:
    static void SetAveraging(BOOL bOn) {
        MICINFO Mic = GetMicInfo(1);
        Mic.bSpatialAvg = bOn;
        SetMicInfo(1, Mic);
    }
    bool bOn_;
    bool bOneMicrophone_;
    std::vector<float> Depths_;
};

constexpr UINT PlotKeys[] = {VK_F1, VK_F2, VK_F3, VK_F4};
constexpr const char* KindNames[] = {"amplitude", "phase", "polar", "directivity"};

// The key as the window system posts it, then the loop until the command and everything it
// queued (the panes' repaint) is done: the picture is then complete in the backing image.
void PressPlotKey(UINT Key) {
    PostMessage(hMain, WM_KEYDOWN, Key, 0);
    RunQueue();
}

// ---- A whole plot command ------------------------------------------------------------------------

void BM_PlotCommand(benchmark::State& state, int Kind, bool bEdges, bool bOneMicrophone) {
    const EDGESON Edges(bEdges, bOneMicrophone);
    const DWORD Types[] = {1, 2, 4, 8};
    for (auto _ : state) {
        PressPlotKey(PlotKeys[Kind]);
        if (GetCurGraphType() != Types[Kind] || GetGraphInfoHndl(0) == 0) {
            state.SkipWithError("the plot command did not draw its graph");
            break;
        }
    }
    state.SetLabel(KindNames[Kind]);
}
BENCHMARK_CAPTURE(BM_PlotCommand, Amplitude37Angles, 0, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlotCommand, Phase37Angles, 1, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlotCommand, PolarEightCurvesWholeBand, 2, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlotCommand, DirectivityHighResolution, 3, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlotCommand, DiffractionAmplitudeOneMicrophone, 0, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlotCommand, DiffractionPhaseOneMicrophone, 1, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
// With edge diffraction the averaged response is seconds today: one run each, for the record.
BENCHMARK_CAPTURE(BM_PlotCommand, DiffractionAmplitude37Angles, 0, true, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_PlotCommand, DiffractionPhase37Angles, 1, true, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The drawing part alone: the main window painted again from the graphs in memory (the graph
// procedure with its overlays, then the layout), as every repaint does.
void BM_RepaintOnly(benchmark::State& state, int Kind) {
    PressPlotKey(PlotKeys[Kind]);
    for (auto _ : state) {
        InvalidateRect(hMain, nullptr, TRUE);
        RunQueue();
    }
    state.SetLabel(KindNames[Kind]);
}
BENCHMARK_CAPTURE(BM_RepaintOnly, Amplitude, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RepaintOnly, Phase, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RepaintOnly, Polar, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RepaintOnly, Directivity, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Resizing the main window ------------------------------------------------------------------------

// One step of a resize to 1920 x 1080 (from 1900 x 1060, as a drag of the window's corner goes),
// timed from the new size given to the window until the loop is idle: the panes in their new
// places with their contents laid out again, the current graph with its overlays and the layout
// drawn again at the new size. The step back is not timed. The window's size at the start is
// put back afterwards.
void BM_Resize(benchmark::State& state, int Kind) {
    PressPlotKey(PlotKeys[Kind]);
    RECT Start;
    GetWindowRect(hMain, &Start);
    for (auto _ : state) {
        MoveWindow(hMain, 0, 0, 1900, 1060, TRUE);
        RunQueue();
        const Clock::time_point Begin = Clock::now();
        MoveWindow(hMain, 0, 0, 1920, 1080, TRUE);
        RunQueue();
        state.SetIterationTime(Milliseconds(Clock::now() - Begin) / 1000.0);
        RECT Client;
        GetClientRect(hMain, &Client);
        if (GetMainRect().right != Client.right || GetMainRect().bottom != Client.bottom) {
            state.SkipWithError("the main window was not laid out for its new size");
            break;
        }
    }
    MoveWindow(hMain, Start.left, Start.top, Start.right - Start.left, Start.bottom - Start.top, TRUE);
    RunQueue();
    state.SetLabel(KindNames[Kind]);
}
BENCHMARK_CAPTURE(BM_Resize, Amplitude, 0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Resize, Phase, 1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Resize, Polar, 2)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Resize, Directivity, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- A recorded drag with Live Update on ------------------------------------------------------------

constexpr int DragMoves = 120;

// The layout pixel of driver 3 ("mid 1"), through the window's own hit test.
bool FindDraggedDriver(POINT* lpPoint) {
    const HWND hBaf = GetBafWndHndl();
    RECT Client;
    GetClientRect(hBaf, &Client);
    POSITION Centre = benchproject::EightDrivers[2].posPosition;
    Centre.fX += benchproject::BAFFLEMIDX;
    Centre.fY += benchproject::BAFFLEMIDY;
    float Best = 1e9f;
    for (int16_t y = 0; y < Client.bottom; ++y)
        for (int16_t x = 0; x < Client.right; ++x) {
            const POSITION p = ConvertMouseCoordToMeters(POINT{x, y});
            const float d = std::hypot(p.fX - Centre.fX, p.fY - Centre.fY);
            if (d < Best) {
                Best = d;
                *lpPoint = POINT{x, y};
            }
        }
    return DriverInSights(ConvertMouseCoordToMeters(*lpPoint)) == 3;
}

// The recording: 120 moves round a circle of 12 pixels through the press point, as a hand
// sweeps a driver back and forth over the middle of the baffle.
std::vector<POINT> RecordedDrag(POINT Press) {
    std::vector<POINT> Moves;
    for (int i = 1; i <= DragMoves; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / DragMoves;
        Moves.push_back(POINT{static_cast<int16_t>(Press.x + std::lround(12.0 * std::sin(a))),
                              static_cast<int16_t>(Press.y + std::lround(12.0 * (1.0 - std::cos(a))))});
    }
    return Moves;
}

// One iteration replays the whole drag; each move is timed from its posting to its frame drawn
// (every move waits for its frame here, the slowest way a drag can go). The undo that puts the
// driver back is not timed.
void BM_LiveDrag(benchmark::State& state, int Kind, bool bEdges, bool bOneMicrophone) {
    const EDGESON Edges(bEdges, bOneMicrophone);
    PressPlotKey(PlotKeys[Kind]);
    if (!IsLiveUpdateOn()) SendMessage(hMain, WM_COMMAND, IDM_LIVEUPDATE, 0);
    POINT Press{};
    if (!FindDraggedDriver(&Press)) {
        state.SkipWithError("the dragged driver is not under the mouse");
        return;
    }
    const std::vector<POINT> Moves = RecordedDrag(Press);
    const HWND hBaf = GetBafWndHndl();
    double Worst = 0.0, Total = 0.0;
    int64_t Frames = 0;
    for (auto _ : state) {
        SimulateMouse(hBaf, WM_LBUTTONDOWN, Press.x, Press.y);
        RunQueue();
        const UINT FramesBefore = GetLiveFrameCount();
        double Iteration = 0.0;
        for (const POINT& p : Moves) {
            const Clock::time_point Start = Clock::now();
            SimulateMouse(hBaf, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
            RunQueue();
            const double Frame = Milliseconds(Clock::now() - Start);
            Worst = std::max(Worst, Frame);
            Iteration += Frame;
        }
        SimulateMouse(hBaf, WM_LBUTTONUP, Moves.back().x, Moves.back().y);
        RunQueue();
        Frames += GetLiveFrameCount() - FramesBefore;
        SendMessage(hMain, WM_COMMAND, IDM_UNDODRIVERMOVE, 0);
        RunQueue();
        state.SetIterationTime(Iteration / 1000.0);
        Total += Iteration;
    }
    SendMessage(hMain, WM_COMMAND, IDM_LIVEUPDATE, 0);
    if (Frames < static_cast<int64_t>(state.iterations()) * DragMoves) {
        state.SkipWithError("a move was not drawn");
        return;
    }
    state.counters["fps"] = Total > 0.0 ? static_cast<double>(Frames) / (Total / 1000.0) : 0.0;
    state.counters["worst_ms"] = Worst;
    state.counters["frames"] = static_cast<double>(Frames);
    state.SetLabel(KindNames[Kind]);
}
// Every kind at its largest workload; with edge diffraction, amplitude and phase at one
// microphone, and the averaged amplitude once (far from a frame's time: each frame recomputes
// the moved driver's edge series).
BENCHMARK_CAPTURE(BM_LiveDrag, Amplitude37Angles, 0, false, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_LiveDrag, Phase37Angles, 1, false, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_LiveDrag, PolarEightCurvesWholeBand, 2, false, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_LiveDrag, DirectivityHighResolution, 3, false, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_LiveDrag, DiffractionAmplitudeOneMicrophone, 0, true, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_LiveDrag, DiffractionPhaseOneMicrophone, 1, true, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_LiveDrag, DiffractionAmplitude37Angles, 0, true, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- Start-up to the first painted main window ------------------------------------------------------

// Inside the process: the classes registered, the main window and its panes made, shown and
// painted (the loop takes the paint before the quit waiting behind it). The application object
// exists already; the next benchmark counts it too.
void BM_StartUpInProcess(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        PlatformResetForTest();
        ResetProjectState(RESET_PROGRAMSTART);
        state.ResumeTiming();
        if (!StartProgram()) {
            state.SkipWithError("the main window was not made");
            break;
        }
    }
    // The project of the other benchmarks again, for any that run after this one.
    if (!SetUpProject()) state.SkipWithError("the project could not be set up again");
}
BENCHMARK(BM_StartUpInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string SelfPath;

// A whole new process: this program started again with --start-up-child, which makes the
// application, runs WINMAIN to the first painted main window and exits. Process start, the
// loading of Qt and the exit are counted too, so the figure is an upper bound.
void BM_StartUpNewProcess(benchmark::State& state) {
    for (auto _ : state) {
        const pid_t Child = fork();
        if (Child == 0) {
            execl(SelfPath.c_str(), SelfPath.c_str(), "--start-up-child", SettingsFolder.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int Status = 0;
        waitpid(Child, &Status, 0);
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
            state.SkipWithError("the child did not paint its main window");
            break;
        }
    }
}
BENCHMARK(BM_StartUpNewProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The child of BM_StartUpNewProcess: 0 once the main window has been painted.
int StartUpChild(int argc, char** argv, const char* lpszSettings) {
    SetUserSettingsFolderForTest(lpszSettings);
    PlatformInit(argc, argv);
    SetScriptedUser(true);
    SetUnscriptedModalHandler(CountUnscripted);
    if (!StartProgram()) return 1;
    // The logo is in the middle of a painted window with no project.
    const PIXELIMAGE Image = GetWindowImage(hMain);
    int Drawn = 0;
    for (COLORREF c : Image.pixels) Drawn += c != RGB(0, 0, 0);
    return Drawn > 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 3 && std::strcmp(argv[1], "--start-up-child") == 0) {
        int ChildArgc = 1;
        return StartUpChild(ChildArgc, argv, argv[2]);
    }
    char Folder[] = "/tmp/quorvel-bench-settings-XXXXXX";
    if (mkdtemp(Folder) == nullptr) return 1;
    SettingsFolder = Folder;
    SetUserSettingsFolderForTest(Folder);
    char Self[4096];
    const ssize_t n = readlink("/proc/self/exe", Self, sizeof Self - 1);
    SelfPath = n > 0 ? std::string(Self, static_cast<size_t>(n)) : std::string(argv[0]);

    PlatformInit(argc, argv);
    SetScriptedUser(true);
    SetUnscriptedModalHandler(CountUnscripted);
    if (!StartProgram() || !SetUpProject()) {
        std::fprintf(stderr, "bench_app: the program or its eight-driver project could not be set up\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ResetUserSettingsForTest();
    rmdir(Folder);
    if (UnscriptedModals != 0) {
        std::fprintf(stderr, "bench_app: %d modal(s) were shown; the figures are not of the plain path\n",
                     UnscriptedModals);
        return 1;
    }
    return 0;
}
