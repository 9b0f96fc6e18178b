// The Ctrl+C handler of headless runs.
#include "app/interrupt_guard.h"

#include <csignal>

namespace app {

namespace {

// Set by the signal handler; a signal handler may touch nothing else.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void OnInterrupt(int) {
    interruptRequested = 1;
}

} // namespace

InterruptGuard::InterruptGuard() : previous(std::signal(SIGINT, OnInterrupt)) {
    interruptRequested = 0;
}

InterruptGuard::~InterruptGuard() {
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
}

bool InterruptGuard::Requested() const noexcept {
    return interruptRequested != 0;
}

} // namespace app
