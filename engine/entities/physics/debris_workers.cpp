// The debris worker pool: one job at a time, its pieces handed out through one atomic counter
// that also carries the job's generation, so a worker that slept through a job cannot take a
// piece of the next one by mistake.

#include "engine/entities/physics/debris_workers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine::debris {

#if TAPSTRIKE_DEBRIS_THREADS

namespace {

// A step hands out about ten jobs with short serial parts between them: a worker that has just
// finished one looks for the next for a while (some tens of microseconds) before it sleeps, as
// being woken costs as much again.
constexpr int SpinRounds = 4000;

void Pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits until `value` differs from `old`: spins a while, then sleeps.
template <typename T> void AwaitChange(const std::atomic<T>& value, T old) noexcept {
    for (int round = 0; round < SpinRounds; ++round) {
        if (value.load(std::memory_order_acquire) != old) return;
        Pause();
    }
    value.wait(old, std::memory_order_acquire);
}

} // namespace

WorkerPool::WorkerPool(int threads) {
    for (int i = 1; i < threads; ++i)
        workers.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(jobMutex);
        stopping = true;
        jobGeneration.fetch_add(1, std::memory_order_release);
    }
    jobGeneration.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

void WorkerPool::RunShared(std::uint32_t count, Trampoline call, void* piece) {
    Job offered;
    {
        const std::lock_guard lock(jobMutex);
        offered = {jobGeneration.load(std::memory_order_relaxed) + 1, call, piece, count};
        job = offered;
        finished.store(0, std::memory_order_relaxed);
        work.store(std::uint64_t{offered.generation} << 32, std::memory_order_release);
        jobGeneration.store(offered.generation, std::memory_order_release);
    }
    jobGeneration.notify_all();

    TakePieces(offered);
    for (std::uint32_t done = finished.load(std::memory_order_acquire); done != count;
         done = finished.load(std::memory_order_acquire)) {
        AwaitChange(finished, done);
    }
}

void WorkerPool::TakePieces(const Job& taken) {
    std::uint64_t current = work.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(current >> 32) != taken.generation) return;
        const auto index = static_cast<std::uint32_t>(current);
        if (index >= taken.count) return;
        if (!work.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
            continue; // another thread took it; `current` holds the new value
        }
        taken.call(taken.piece, index);
        if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == taken.count) {
            finished.notify_all();
        }
        current = work.load(std::memory_order_acquire);
    }
}

void WorkerPool::WorkerLoop() {
    std::uint32_t seen = 0;
    for (;;) {
        AwaitChange(jobGeneration, seen);
        Job taken;
        {
            const std::lock_guard lock(jobMutex);
            if (stopping) return;
            taken = job;
        }
        seen = taken.generation;
        TakePieces(taken);
    }
}

#else // no threads in this build: every piece runs on the calling thread

WorkerPool::WorkerPool(int /*threads*/) {}

WorkerPool::~WorkerPool() = default;

void WorkerPool::RunShared(std::uint32_t count, Trampoline call, void* piece) {
    for (std::uint32_t i = 0; i < count; ++i)
        call(piece, i);
}

void WorkerPool::TakePieces(const Job& /*taken*/) {}

void WorkerPool::WorkerLoop() {}

#endif

} // namespace engine::debris
