// The engine's worker threads: one pool for the program, sized to the processors it may run on.
//
// A job is a count of tasks claimed one at a time from a shared counter, by the calling thread
// and by the workers allowed to join it. Workers spin a short while after each job before they
// sleep, because a calculation hands out several jobs in a row and waking a sleeping thread
// costs more than most of its tasks.
#include "engine/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Threads the calculations may use, the calling thread included; 0 is every processor.
UINT uThreadCount = 0;

// Turns of the short wait, each a processor pause: some tens of microseconds.
constexpr int SPINS = 4000;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

struct JOB {
    void (*Task)(void*, UINT);
    void* Context;
    UINT Count;
    UINT HelpersWanted;
    std::atomic<UINT> Joined{0};
    std::atomic<UINT> Next{0};
    std::atomic<UINT> Finished{0};
};

void RunClaims(JOB& Job) {
    for (UINT i; (i = Job.Next.fetch_add(1, std::memory_order_relaxed)) < Job.Count;) {
        Job.Task(Job.Context, i);
        Job.Finished.fetch_add(1, std::memory_order_release);
    }
}

// A job is posted and joined without a lock: a helper counts itself in Active before it reads
// the job, and the calling thread withdraws the job and then waits for Active to fall to zero,
// so no helper can still hold a job that has ended (both sides in one sequentially consistent
// order). Only sleeping and waking take the mutex.
struct POOL {
    std::atomic<JOB*> lpJob{nullptr};
    std::atomic<UINT> Active{0};
    std::atomic<uint64_t> Generation{0};  // counts the jobs posted
    std::atomic<UINT> Sleepers{0};
    std::mutex Mutex;
    std::condition_variable Wake;
    std::vector<std::thread> Workers;
};

// True when the worker took part in the job.
bool HelpWith(POOL* Pool) {
    Pool->Active.fetch_add(1);
    JOB* lpJob = Pool->lpJob.load();
    const bool Joined =
        lpJob != nullptr && lpJob->Joined.fetch_add(1) < lpJob->HelpersWanted;
    if (Joined) RunClaims(*lpJob);
    Pool->Active.fetch_sub(1);
    return Joined;
}

void WorkerLoop(POOL* Pool) {
    uint64_t Seen = 0;
    bool Helped = false;
    for (;;) {
        // Only a worker that was wanted last time expects the next job soon; the others would
        // take processor time from those that work.
        for (int s = 0; Helped && s < SPINS &&
                        Pool->Generation.load(std::memory_order_acquire) == Seen;
             ++s)
            CpuRelax();
        if (Pool->Generation.load() == Seen) {
            std::unique_lock<std::mutex> Lock(Pool->Mutex);
            Pool->Sleepers.fetch_add(1);
            Pool->Wake.wait(Lock, [&] { return Pool->Generation.load() != Seen; });
            Pool->Sleepers.fetch_sub(1);
        }
        Seen = Pool->Generation.load();
        Helped = HelpWith(Pool);
    }
}

UINT CountMachineThreads() {
#if defined(__linux__)
    // The processors this program may run on, which a container or taskset can make fewer
    // than the machine has.
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof Set, &Set) == 0) {
        const int Count = CPU_COUNT(&Set);
        if (Count > 0) return static_cast<UINT>(std::min(Count, 256));
    }
#endif
    const unsigned Count = std::thread::hardware_concurrency();
    return static_cast<UINT>(std::clamp(Count, 1u, 256u));
}

// The pool is never destroyed: its workers sleep through the program's exit, and no static
// destructor has to wait for them.
POOL* lpPool = nullptr;

#if defined(__linux__)
// A forked child (a death test) has none of the workers; it starts a pool of its own. The old
// one's mutex may have been held by a worker at the fork, so it is left alone.
void ForgetPoolInChild() { lpPool = nullptr; }
#endif

POOL* GetPool() {
    if (lpPool == nullptr) {
#if defined(__linux__)
        static const bool Registered = pthread_atfork(nullptr, nullptr, ForgetPoolInChild) == 0;
        (void)Registered;
#endif
        auto* Pool = new POOL;
        const UINT Helpers = GetEngineMachineThreads() - 1;
        Pool->Workers.reserve(Helpers);
        for (UINT t = 0; t < Helpers; ++t) Pool->Workers.emplace_back(WorkerLoop, Pool);
        for (std::thread& Worker : Pool->Workers) Worker.detach();
        lpPool = Pool;
    }
    return lpPool;
}

}  // namespace

UINT GetEngineMachineThreads() {
    static const UINT Count = CountMachineThreads();
    return Count;
}

void SetEngineThreadCount(UINT uThreads) { uThreadCount = uThreads; }

UINT GetEngineThreadCount() {
    const UINT Machine = GetEngineMachineThreads();
    return uThreadCount == 0 || uThreadCount > Machine ? Machine : uThreadCount;
}

void RunEngineTasks(UINT Count, void (*Task)(void* Context, UINT i), void* Context) {
    const UINT Threads = GetEngineThreadCount();
    if (Threads <= 1 || Count <= 1) {
        for (UINT i = 0; i < Count; ++i) Task(Context, i);
        return;
    }
    POOL* Pool = GetPool();
    JOB Job;
    Job.Task = Task;
    Job.Context = Context;
    Job.Count = Count;
    Job.HelpersWanted = std::min(Threads, Count) - 1;
    Pool->lpJob.store(&Job);
    const UINT Sleepers = Pool->Sleepers.load();
    // The workers still spinning from the last job take this one at once; only the shortfall is
    // woken, since a wake costs a system call each and a job fewer threads than the machine has
    // would otherwise wake every sleeper for nothing.
    const UINT Awake = static_cast<UINT>(Pool->Workers.size()) - std::min<UINT>(Sleepers, Pool->Workers.size());
    if (Sleepers > 0 && Awake < Job.HelpersWanted) {
        // Under the mutex, so that no sleeper misses it; a worker that falls asleep just as a
        // job is posted without it misses that job only, which the others finish.
        {
            std::lock_guard<std::mutex> Lock(Pool->Mutex);
            Pool->Generation.fetch_add(1);
        }
        const UINT Wanted = Job.HelpersWanted - Awake;
        if (Wanted >= Sleepers)
            Pool->Wake.notify_all();
        else
            for (UINT i = 0; i < Wanted; ++i) Pool->Wake.notify_one();
    } else {
        Pool->Generation.fetch_add(1);
    }
    RunClaims(Job);
    // The last tasks are usually a moment from done; then the job is withdrawn, and it lasts
    // until every helper that may have seen it has let it go.
    for (int s = 0; Job.Finished.load(std::memory_order_acquire) < Count; ++s) {
        if (s < SPINS)
            CpuRelax();
        else
            std::this_thread::yield();
    }
    Pool->lpJob.store(nullptr);
    for (int s = 0; Pool->Active.load() != 0; ++s) {
        if (s < SPINS)
            CpuRelax();
        else
            std::this_thread::yield();
    }
}
