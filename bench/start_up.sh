#!/usr/bin/env bash
# Start-up of the windowed game: how long after the process starts the main menu takes taps, as
# the game itself logs it ("main menu interactive after N ms" in engine.log), over several runs
# on a private Xvfb (software GL), each a first launch on a fresh data directory and a later
# launch on the same one. Prints every run, then the median and the spread of each.
#
#   bench/start_up.sh [RUNS] [TAPSTRIKE]     (default 15 runs of build/release/app/tapstrike)
set -euo pipefail

runs="${1:-15}"
game="${2:-build/release/app/tapstrike}"
[[ -x "$game" ]] || { echo "start_up: no game at $game (build the release preset first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "start_up: Xvfb is needed" >&2; exit 2; }

work="$(mktemp -d)"
display=""
cleanup() {
    [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
    [[ -n "${KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT
# A free display number of our own, so that nothing else draws there.
for n in $(seq 140 199); do
    if [[ ! -e "/tmp/.X11-unix/X$n" && ! -e "/tmp/.X$n-lock" ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "start_up: no free X display" >&2; exit 2; }
Xvfb "$display" -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break; sleep 0.05; done

# Each run starts twice on its own data directory: a first launch (the store is created: a few
# fsyncs on the way) and a later one (the store and its save are there).
first=()
later=()
launch() { # data directory, run number, which launch; prints the figure
    DISPLAY="$display" timeout 20 "$game" --data-dir "$1" --max-frames 300 >/dev/null 2>&1 || true
    local ms
    ms="$(sed -n 's/.*main menu interactive after \([0-9]*\) ms.*/\1/p' "$1/engine.log" | tail -1)"
    [[ -n "$ms" ]] || { echo "run $2 ($3): no \"main menu interactive\" line in $1/engine.log" >&2; exit 1; }
    echo "$ms"
}
for run in $(seq "$runs"); do
    data="$work/run-$run"
    a="$(launch "$data" "$run" "first launch")"
    b="$(launch "$data" "$run" "later launch")"
    echo "run $run: main menu interactive after $a ms (first launch), $b ms (later launch)"
    first+=("$a")
    later+=("$b")
done

summary() { # label, figures...
    local label="$1"
    shift
    printf '%s\n' "$@" | sort -n | awk -v label="$label" '
        { v[NR] = $1 }
        END {
            median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "main menu interactive, %s: median %s ms, min %s ms, max %s ms over %d runs\n",
                   label, median, v[1], v[NR], NR
        }'
}
summary "first launch" "${first[@]}"
summary "later launch" "${later[@]}"
