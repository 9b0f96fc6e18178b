#!/usr/bin/env python3
"""CPU time of headless games, as the balance report plays them.

Plays a fixed set of games one after another (one level each, `--headless --autoplay --levels 1
--start-level W:L --bot-skill SKILL --bot-rescue no`, a fixed seed per game, a fresh data
directory each) and measures the CPU seconds (user + system) the game processes took. Repeats
the whole set several times and prints each pass, then the sum of each game's median over the
passes, and that per game.

    bench/headless_games.py [--passes N] [--game PATH]...   (default 5 passes of
                                                             build/release/app/tapstrike)
With several --game builds (before and after a change) each game is played by each build in
turn, so that a busy machine slows them alike. Pin it to a free core for steady figures:
`taskset -c 6 bench/headless_games.py`.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# One middle level of each world, at each skill: the debris, the ragdolls and the bot's work as a
# report sees them.
LEVELS = ["1:5", "2:5", "3:5", "4:5"]
SKILLS = ["novice", "casual", "expert"]


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def play(game, level, skill, seed):
    with tempfile.TemporaryDirectory() as data:
        before = children_cpu()
        subprocess.run([game, "--headless", "--autoplay", "--levels", "1", "--start-level", level,
                        "--bot-skill", skill, "--bot-rescue", "no", "--seed", str(seed),
                        "--data-dir", data], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return children_cpu() - before


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--passes", type=int, default=5)
    parser.add_argument("--game", action="append",
                        help="a build of the game (repeat to compare builds)")
    args = parser.parse_args()
    builds = args.game or [os.path.join(ROOT, "build/release/app/tapstrike")]
    for game in builds:
        if not os.access(game, os.X_OK):
            print(f"headless_games: no game at {game} (build the release preset first)",
                  file=sys.stderr)
            return 2
    games = [(level, skill, 1000 + i) for i, (level, skill) in
             enumerate((level, skill) for level in LEVELS for skill in SKILLS)]
    # times[build][game]: the CPU seconds of each pass
    times = [[[] for _ in games] for _ in builds]
    for n in range(1, args.passes + 1):
        for i, game in enumerate(games):
            for b, build in enumerate(builds):
                times[b][i].append(play(build, *game))
        for b, build in enumerate(builds):
            print(f"pass {n}, {build}: {len(games)} games in "
                  f"{sum(t[-1] for t in times[b]):.2f} s of CPU", flush=True)
    # Each game's median over the passes, so that a pass slowed by a busy machine counts once.
    for b, build in enumerate(builds):
        total = sum(statistics.median(t) for t in times[b])
        print(f"{build}: median per game over {args.passes} passes: {total:.2f} s of CPU for "
              f"the {len(games)} games, {total / len(games):.3f} s per game")
    return 0


if __name__ == "__main__":
    sys.exit(main())
