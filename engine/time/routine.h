#pragma once
// Routines: C++20 coroutines that a behaviour starts and the frame loop resumes at the phase of
// what they wait for. A routine returns `Routine` and suspends with
//     co_await NextFrame{};          // the timed-waits phase of the next frame
//     co_await NextPhysicsStep{};    // after the next physics step (never at time scale 0)
//     co_await GameSeconds{0.3};     // game time, stands still at time scale 0
//     co_await RealSeconds{5.0};     // real time, runs at any time scale
//     co_await EndOfFrame{};         // after rendering, before destruction
//     co_await OtherRoutine();       // runs a nested routine to its end
// A wait lasts at least until the next frame (EndOfFrame: until this frame's end; NextPhysicsStep:
// until the next step). A routine belongs to its behaviour and ends when stopped, when its object
// is deactivated or destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class RoutineScheduler;
struct RoutineRecord;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;      // shared by a routine and its nested ones
        std::coroutine_handle<> continuation; // the routine awaiting this one, if nested

        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); } // game code throws nothing
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) noexcept : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete; // a coroutine frame has exactly one owner
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    [[nodiscard]] bool IsValid() const noexcept { return static_cast<bool>(handle); }
    [[nodiscard]] bool IsDone() const noexcept { return !handle || handle.done(); }

    // Awaiting a routine from another routine runs it nested, in the same record: the awaiting
    // one suspends and the scheduler's loop resumes the nested one (no coroutine resumes another
    // directly, so the build needs no tail calls).
    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineScheduler;
    void Reset() noexcept {
        if (handle) handle.destroy();
        handle = {};
    }
    std::coroutine_handle<promise_type> handle;
};

enum class RoutineWait : std::uint8_t {
    None,
    NextFrame,
    NextPhysicsStep,
    GameSeconds,
    RealSeconds,
    EndOfFrame
};

namespace internal {
void SuspendOn(std::coroutine_handle<Routine::promise_type> h, RoutineWait wait, double seconds);
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        internal::SuspendOn(h, RoutineWait::NextFrame, 0.0);
    }
    void await_resume() const noexcept {}
};
struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        internal::SuspendOn(h, RoutineWait::NextPhysicsStep, 0.0);
    }
    void await_resume() const noexcept {}
};
struct GameSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        internal::SuspendOn(h, RoutineWait::GameSeconds, seconds);
    }
    void await_resume() const noexcept {}
};
struct RealSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        internal::SuspendOn(h, RoutineWait::RealSeconds, seconds);
    }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        internal::SuspendOn(h, RoutineWait::EndOfFrame, 0.0);
    }
    void await_resume() const noexcept {}
};

/// Identifies a started routine, for stopping it.
struct RoutineId {
    std::uint64_t value = 0;
    [[nodiscard]] bool IsSet() const noexcept { return value != 0; }
    friend bool operator==(const RoutineId&, const RoutineId&) = default;
};

} // namespace engine
