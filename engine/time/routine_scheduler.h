#pragma once
// Keeps every started routine and delayed call of one Engine and resumes them at their phase of
// the frame. Owners are behaviours, identified by address; an owner's routines and calls are
// stopped before it goes away, so an address never outlives its behaviour here.

#include "engine/time/routine.h"
#include "engine/time/time.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct RoutineRecord {
    RoutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    const void* owner = nullptr;
    Routine root;
    std::coroutine_handle<> current; // innermost suspended frame (root or nested)
    bool handOver = false; // `current` changed without a wait: the scheduler's loop resumes it
    RoutineWait wait = RoutineWait::None;
    double wakeAt = 0.0;           // for the seconds waits
    std::uint64_t waitFrame = 0;   // frame in which the wait began
    std::uint64_t waitStep = 0;    // physics steps run when the wait began
    std::uint64_t waitEndTick = 0; // end-of-frame passes run when the wait began
    bool running = false;
    bool stopRequested = false; // stopped while running: end it once it suspends
    bool done = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time(time) {}
    RoutineScheduler(const RoutineScheduler&) = delete; // records point back at their scheduler
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // --- routines ---
    /// Runs `routine` at once up to its first wait; returns an unset id if it already ended.
    RoutineId Start(const void* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const void* owner);
    [[nodiscard]] bool IsRunning(RoutineId id) const;
    [[nodiscard]] std::size_t RunningCount() const;

    // --- delayed calls (game time) ---
    std::uint64_t CallAfter(const void* owner, double gameSeconds, std::function<void()> call);
    void CancelCalls(const void* owner);
    void CancelCall(std::uint64_t callId);
    [[nodiscard]] bool HasPendingCalls(const void* owner) const;

    // --- driven by the frame loop ---
    void ResumeAfterPhysicsStep(std::uint64_t stepsRun);
    /// NextFrame, GameSeconds and RealSeconds waits whose time has come, then delayed calls.
    void ResumeTimed();
    void ResumeAtEndOfFrame();

    // Used by the awaitables.
    void BeginWait(RoutineRecord& record, RoutineWait wait, double seconds);

private:
    struct DelayedCall {
        std::uint64_t id = 0;
        const void* owner = nullptr;
        double fireAt = 0.0;
        std::uint64_t registeredFrame = 0;
        std::function<void()> call;
        bool cancelled = false;
    };

    template <typename Predicate> void ResumeWhere(Predicate ready);
    void ResumeRecord(RoutineRecord& record);
    void EndRecord(RoutineRecord& record);
    void Collect();
    RoutineRecord* Find(RoutineId id) const;

    const Time& time;
    std::vector<std::unique_ptr<RoutineRecord>> records;
    std::vector<DelayedCall> calls;
    std::uint64_t nextId = 1;
    std::uint64_t physicsSteps = 0;
    std::uint64_t endOfFrameTicks = 0;
    int passDepth = 0;
};

} // namespace engine
