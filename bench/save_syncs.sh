#!/usr/bin/env bash
# Where the saves' fsyncs happen: a headless 10-level campaign (seed 1, a fresh data directory)
# under strace, once with the store written on the game's thread (TAPSTRIKE_STORE_WRITES=inline)
# and once behind it (the default); counts the fdatasync/fsync calls of the game's thread apart
# from the writer thread's, with the time they took. The game's thread's count includes the
# store's creation (first launch) and its closing at quit, both outside any frame.
#
#   bench/save_syncs.sh [TAPSTRIKE] [LEVELS]     (default build/release/app/tapstrike, 10)
set -euo pipefail

game="${1:-build/release/app/tapstrike}"
levels="${2:-10}"
[[ -x "$game" ]] || { echo "save_syncs: no game at $game (build the release preset first)" >&2; exit 2; }
command -v strace >/dev/null || { echo "save_syncs: strace is needed (scripts/packages.txt)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for writes in inline behind; do
    trace="$work/$writes.txt"
    TAPSTRIKE_STORE_WRITES="$writes" strace -f -T -e trace=fdatasync,fsync -o "$trace" \
        "$game" --headless --autoplay --levels "$levels" --seed 1 --data-dir "$work/$writes" \
        >"$work/$writes.out"
    hash="$(sed -n 's/^state hash: //p' "$work/$writes.out")"
    # The first line of an strace -f log is the main thread's; its id is the process's.
    main="$(awk 'NR == 1 { print $1 }' "$trace")"
    awk -v main="$main" -v writes="$writes" -v hash="$hash" '
        /sync\(/ {
            t = $NF; gsub(/[<>]/, "", t); t *= 1000
            if ($1 == main) { n++; s += t; if (t > mx) mx = t } else { wn++; ws += t }
        }
        END {
            printf "store written %-6s: game thread %2d syncs (%.1f ms, longest %.1f ms), writer thread %2d syncs (%.1f ms); state hash %s\n",
                   writes, n, s, mx, wn, ws, hash
        }' "$trace"
done
