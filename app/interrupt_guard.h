#pragma once
// Ctrl+C during a headless run: the run stops after the frame in progress and still reports
// (summary, record file) instead of dying mid-frame.

namespace app {

/// Exit status of a run stopped by Ctrl+C, as shells expect.
inline constexpr int InterruptedStatus = 130;

/// Installs the Ctrl+C handler for its lifetime and puts the previous one back afterwards.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete; // one handler slot per process
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    /// Ctrl+C came since the guard was installed.
    [[nodiscard]] bool Requested() const noexcept;

private:
    void (*previous)(int);
};

} // namespace app
