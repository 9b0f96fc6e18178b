#pragma once
// Worker threads for the debris step's parallel phases. A phase is cut into a fixed number of
// pieces that each write only their own output; which thread runs which piece varies from run
// to run, so the caller merges the outputs in piece order and the results never depend on the
// thread count. A build without threads (WebAssembly without pthreads) runs every piece inline.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TAPSTRIKE_DEBRIS_THREADS 0
#else
#define TAPSTRIKE_DEBRIS_THREADS 1
#endif

namespace engine::debris {

/// A small fixed pool: `threads` counts the calling thread, so 0 or 1 starts no thread at all.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete; // the workers hold a pointer to the pool
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Threads that take part in a Run, the caller included (1 when running inline).
    [[nodiscard]] int ThreadCount() const noexcept { return static_cast<int>(workers.size()) + 1; }

    /// Calls piece(i) once for every i in [0, count), on the workers and the calling thread,
    /// and returns when every call has returned. Not reentrant: one Run at a time.
    template <typename Piece> void Run(std::uint32_t count, Piece&& piece) {
        if (workers.empty() || count <= 1) {
            for (std::uint32_t i = 0; i < count; ++i)
                piece(i);
            return;
        }
        RunShared(count, &Call<Piece>, &piece);
    }

private:
    using Trampoline = void (*)(void* piece, std::uint32_t index);
    template <typename Piece> static void Call(void* piece, std::uint32_t index) {
        (*static_cast<Piece*>(piece))(index);
    }

    struct Job {
        std::uint32_t generation = 0;
        Trampoline call = nullptr;
        void* piece = nullptr;
        std::uint32_t count = 0;
    };

    void RunShared(std::uint32_t count, Trampoline call, void* piece);
    void WorkerLoop();
    // Takes and runs pieces of `job` until none is left or a newer job has replaced it.
    void TakePieces(const Job& job);

    std::vector<std::thread> workers;
    std::mutex jobMutex;
    Job job; // the job on offer, under jobMutex; a worker copies it, then takes pieces
    std::atomic<std::uint32_t> jobGeneration{0}; // workers sleep on it between jobs
    std::atomic<std::uint64_t> work{0};          // generation << 32 | next piece to take
    std::atomic<std::uint32_t> finished{0};      // pieces of the current job done
    [[maybe_unused]] bool stopping = false;      // under jobMutex (unread without threads)
};

} // namespace engine::debris
