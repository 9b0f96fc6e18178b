#pragma once
// The benches' clocks and percentiles, so every figure in the README is timed and ranked alike.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <vector>

namespace bench {

/// CPU time of this thread: one core's work, unaffected by other processes taking the core away
/// mid-step on a shared machine.
inline double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

/// Wall time, for work spread over several threads.
inline double WallMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

/// Nearest rank of ascending `sorted` (not empty): the smallest value that at least `fraction`
/// of the values do not exceed.
inline double NearestRank(const std::vector<double>& sorted, double fraction) {
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

} // namespace bench
