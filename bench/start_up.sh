#!/usr/bin/env bash
# Start-up of the windowed game: how long after the process starts the main menu takes taps, as
# the game itself logs it ("main menu interactive after N ms" in engine.log), over several runs
# on a private Xvfb (software GL) with a fresh data directory each. Prints every run, then the
# median and the spread.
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
    rm -rf "$work"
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

figures=()
for run in $(seq "$runs"); do
    data="$work/run-$run"
    # 300 frames are plenty: the menu takes taps within the first few.
    DISPLAY="$display" timeout 20 "$game" --data-dir "$data" --max-frames 300 >/dev/null 2>&1 || true
    ms="$(sed -n 's/.*main menu interactive after \([0-9]*\) ms.*/\1/p' "$data/engine.log" | head -1)"
    [[ -n "$ms" ]] || { echo "run $run: no \"main menu interactive\" line in $data/engine.log" >&2; exit 1; }
    echo "run $run: main menu interactive after $ms ms"
    figures+=("$ms")
done

printf '%s\n' "${figures[@]}" | sort -n | awk -v runs="$runs" '
    { v[NR] = $1 }
    END {
        median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "main menu interactive: median %s ms, min %s ms, max %s ms over %d runs\n",
               median, v[1], v[NR], runs
    }'
