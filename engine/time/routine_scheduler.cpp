// Resumption rules of routines and delayed calls (see routine.h for the waits).
#include "engine/time/routine_scheduler.h"

#include "engine/core/assert.h"

#include <algorithm>

namespace engine {

// A nested routine starts and ends by handing its record over: `current` names the frame to run
// next and ResumeRecord's loop resumes it, the same order a direct transfer would give.
void Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    RoutineRecord* record = parent.promise().record;
    // The nested routine takes over the awaiting one's record, so waits and further nesting inside
    // it act on the same entry, and a stop of that id ends the whole chain.
    handle.promise().record = record;
    handle.promise().continuation = parent;
    ENGINE_ASSERT(record != nullptr,
                  "a routine awaited another before it was started; start it with a behaviour's "
                  "StartRoutine() instead of calling it directly");
    record->current = handle;
    record->handOver = true;
}

void Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (!p.record) return;
    if (p.continuation) { // back into the routine that awaited this one
        p.record->current = p.continuation;
        p.record->handOver = true;
        return;
    }
    // No continuation means this is the root. The record is only marked here, and ResumeRecord
    // destroys the frame once resume() has returned.
    p.record->done = true;
}

namespace internal {
void SuspendOn(std::coroutine_handle<Routine::promise_type> h, RoutineWait wait, double seconds) {
    RoutineRecord* record = h.promise().record;
    ENGINE_ASSERT(record != nullptr,
                  "a routine waited before it was started; start it with a behaviour's "
                  "StartRoutine() instead of calling it directly");
    // Keeps the innermost frame, so that a wait made inside a nested routine resumes there and not
    // at the root.
    record->current = h;
    record->scheduler->BeginWait(*record, wait, seconds);
}
} // namespace internal

RoutineScheduler::~RoutineScheduler() {
    for (auto& r : records)
        r->root.Reset();
}

RoutineId RoutineScheduler::Start(const void* owner, Routine routine) {
    // An empty routine gets no record and an unset id. A fresh one is still suspended at its
    // start, so none of its body has run yet.
    if (!routine.IsValid() || routine.IsDone()) return {};
    auto record = std::make_unique<RoutineRecord>();
    record->scheduler = this;
    record->id = nextId++;
    record->owner = owner;
    record->root = std::move(routine);
    record->root.handle.promise().record = record.get();
    record->current = record->root.handle;
    // This reference outlives growth of `records`, which holds pointers: the routine may itself
    // start others during its first run.
    RoutineRecord& r = *record;
    // Listed before its first resume, so that a StopAll made by the routine's own code finds it.
    records.push_back(std::move(record));
    ResumeRecord(r);
    const RoutineId started = r.done ? RoutineId{} : RoutineId{r.id}; // `r` may go in Collect
    // Within a pass, erasing would shift the indexes ResumeWhere walks and free records still
    // being resumed further up the stack, so the outermost pass collects instead.
    if (passDepth == 0) Collect();
    return started;
}

// Notes where each counter stands, so that the passes can ask for a strictly later one.
// GameSeconds{0.3} begun in frame 10 at game time 2.0 gets wakeAt 2.3 and is looked at from frame
// 11 on.
void RoutineScheduler::BeginWait(RoutineRecord& record, RoutineWait wait, double seconds) {
    record.wait = wait;
    record.waitFrame = time.FrameCount();
    record.waitStep = physicsSteps;
    record.waitEndTick = endOfFrameTicks;
    if (wait == RoutineWait::GameSeconds) record.wakeAt = time.GameTime() + seconds;
    if (wait == RoutineWait::RealSeconds) record.wakeAt = time.RealTime() + seconds;
}

void RoutineScheduler::ResumeRecord(RoutineRecord& record) {
    record.wait = RoutineWait::None;
    record.running = true;
    ++passDepth;
    // Each turn runs one frame until it waits, awaits another routine or ends. When A awaits B and
    // B waits for the next frame, the first turn resumes A, which sets handOver, and the second
    // resumes B, which leaves it false and ends the loop. The flag has to be cleared before
    // resume(), since the resumed code is what sets it.
    do {
        record.handOver = false;
        record.current.resume();
    } while (record.handOver);
    --passDepth;
    record.running = false;
    // A stop asked for while the routine ran takes effect here, when its frames are suspended and
    // can be destroyed, even if it has just begun a new wait.
    if (record.stopRequested || record.done) EndRecord(record);
}

void RoutineScheduler::EndRecord(RoutineRecord& record) {
    ENGINE_ASSERT(!record.running, "internal: ending a running routine");
    // Marked before the frames go: their locals' destructors run in Reset, and a Stop or StopAll
    // made there then passes over this record.
    record.done = true;
    record.wait = RoutineWait::None;
    record.root.Reset(); // destroys the frames of the routine and of any nested one
}

void RoutineScheduler::Stop(RoutineId id) {
    RoutineRecord* r = Find(id);
    if (!r || r->done) return;
    if (r->running) {
        r->stopRequested = true;
    } else {
        // The record stays listed as done until the next Collect, so stopping does not itself move
        // entries under a pass in progress.
        EndRecord(*r);
    }
}

void RoutineScheduler::StopAll(const void* owner) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        RoutineRecord& r = *records[i];
        if (r.owner != owner || r.done) continue;
        if (r.running) {
            r.stopRequested = true;
        } else {
            EndRecord(r);
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    const RoutineRecord* r = Find(id);
    return r && !r->done && !r->stopRequested;
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(records.begin(), records.end(),
                      [](const auto& r) { return !r->done && !r->stopRequested; }));
}

RoutineRecord* RoutineScheduler::Find(RoutineId id) const {
    if (!id.IsSet()) return nullptr;
    for (const auto& r : records) {
        if (r->id == id.value) return r.get();
    }
    return nullptr;
}

template <typename Predicate> void RoutineScheduler::ResumeWhere(Predicate ready) {
    ++passDepth;
    // Routines started during the pass ran already up to their first wait; leave them for the
    // next pass by looking only at the records that existed when it began.
    const std::size_t count = records.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *records[i];
        // `running` keeps a pass begun from inside a routine from resuming that same routine
        // again.
        if (r.done || r.running || r.wait == RoutineWait::None || !ready(r)) continue;
        ResumeRecord(r);
    }
    --passDepth;
    if (passDepth == 0) Collect();
}

void RoutineScheduler::ResumeAfterPhysicsStep(std::uint64_t stepsRun) {
    // Set before the pass: a wait begun at step 7 is ready at 8, and a routine that waits again
    // during this pass notes 8 and so needs 9.
    physicsSteps = stepsRun;
    ResumeWhere([&](const RoutineRecord& r) {
        return r.wait == RoutineWait::NextPhysicsStep && physicsSteps > r.waitStep;
    });
}

void RoutineScheduler::ResumeTimed() {
    const std::uint64_t frame = time.FrameCount();
    ResumeWhere([&](const RoutineRecord& r) {
        // Holds back waits begun in this very frame, even those of zero seconds, so a loop of such
        // waits runs once per frame.
        if (frame <= r.waitFrame) return false;
        switch (r.wait) {
        case RoutineWait::NextFrame:
            return true;
        case RoutineWait::GameSeconds:
            return time.GameTime() >= r.wakeAt;
        case RoutineWait::RealSeconds:
            return time.RealTime() >= r.wakeAt;
        default:
            return false;
        }
    });

    // Delayed calls may schedule further calls; those wait for a later frame.
    const std::size_t count = calls.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (calls[i].cancelled || frame <= calls[i].registeredFrame ||
            time.GameTime() < calls[i].fireAt) {
            continue;
        }
        // Marked first, so HasPendingCalls no longer counts the call while it runs and the erase
        // below drops it.
        calls[i].cancelled = true;
        // Moved out because the call may use CallAfter, which can reallocate `calls` and would
        // destroy the function while it runs.
        std::function<void()> call = std::move(calls[i].call);
        call();
    }
    std::erase_if(calls, [](const DelayedCall& c) { return c.cancelled; });
}

void RoutineScheduler::ResumeAtEndOfFrame() {
    // Counted before the pass, so a routine that waits for the end of frame again during it notes
    // the new count and resumes in the next one.
    ++endOfFrameTicks;
    ResumeWhere([&](const RoutineRecord& r) {
        return r.wait == RoutineWait::EndOfFrame && endOfFrameTicks > r.waitEndTick;
    });
}

void RoutineScheduler::Collect() {
    std::erase_if(records, [](const std::unique_ptr<RoutineRecord>& r) { return r->done; });
}

std::uint64_t RoutineScheduler::CallAfter(const void* owner, double gameSeconds,
                                          std::function<void()> call) {
    DelayedCall c;
    // Routines and calls draw on one counter that starts at 1, so their ids differ and 0 stays
    // free for unset.
    c.id = nextId++;
    c.owner = owner;
    c.fireAt = time.GameTime() + gameSeconds;
    c.registeredFrame = time.FrameCount();
    c.call = std::move(call);
    calls.push_back(std::move(c));
    return calls.back().id;
}

void RoutineScheduler::CancelCalls(const void* owner) {
    for (DelayedCall& c : calls) {
        // Only marked, since this may be called from a delayed call while ResumeTimed walks the
        // list by index; ResumeTimed erases it later.
        if (c.owner == owner) c.cancelled = true;
    }
}

void RoutineScheduler::CancelCall(std::uint64_t callId) {
    for (DelayedCall& c : calls) {
        if (c.id == callId) c.cancelled = true;
    }
}

bool RoutineScheduler::HasPendingCalls(const void* owner) const {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const DelayedCall& c) { return c.owner == owner && !c.cancelled; });
}

} // namespace engine
