"""The web build in a real browser (scripts/test web): headless Chromium in a 540x960 touch
viewport opens the built page and plays it through touches, as a person on a phone would.
  1. the main menu is shown: a picture of it, not the loading cover, not a blank canvas;
  2. a phone's safe-area insets (a notch and a home bar, emulated) reach the game through CSS
     env(safe-area-inset-*) and lift the start control clear of the home bar;
  3. a touch on the start control starts level 1 (the game's level_start event);
  4. touches on enemies kill them, until the level is won (the level's kills and its
     level_finish event, which the page exposes);
  5. a reload keeps the progress: the saved game read back from IndexedDB is the one saved;
  6. without WebGL 2 the page says so and the game does not start.
Then a run recorded natively replays exactly in the node build, and one recorded there natively.
Prints what it measured (load time, transfer); asserts no timings (bench/web_page.py measures)."""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import ROOT, Browser, Failure, PageServer  # noqa: E402

NATIVE = os.path.join(ROOT, "build", "release", "app", "tapstrike")
NODE = os.path.join(ROOT, "build", "web-node", "tapstrike.js")
COVER = (29, 43, 83)  # the loading cover's colour
SAFE_TOP, SAFE_BOTTOM = 44, 34  # CSS pixels: a phone's notch and home bar
MENU_PICTURE = os.path.join(ROOT, "build", "web-test", "menu.png")  # kept for a look


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok:", what)


def state(browser):
    return browser.evaluate("tapstrike.state()")


def wait_for_menu(browser):
    """Milliseconds from the page's start until the menu's start control takes a tap."""
    return browser.wait_for(
        "(() => { const s = window.tapstrike ? tapstrike.state() : {}; return s.control && "
        "s.control.key === 'main menu: start' ? performance.now() : 0; })()",
        60, "the main menu to take taps")


def check_menu_picture(browser):
    width, height, rows = browser.screenshot(keep=MENU_PICTURE)
    counts = {}
    for row in rows[::4]:
        for pixel in row[::4]:
            key = tuple(c // 8 for c in pixel)
            counts[key] = counts.get(key, 0) + 1
    samples = sum(counts.values())
    commonest = max(counts.values()) / samples
    cover = counts.get(tuple(c // 8 for c in COVER), 0) / samples
    check((width, height) == (540, 960), f"the page is 540x960 (it is {width}x{height})")
    check(cover < 0.2, f"the loading cover is gone ({cover:.0%} of the picture has its colour)")
    check(len(counts) > 100 and commonest < 0.8,
          f"the menu is drawn: {len(counts)} colours, the commonest covers {commonest:.0%}")


def emulate_safe_area(browser, top, bottom):
    """A phone's insets, as its browser reports them through CSS env(): DevTools' emulation where
    this Chromium has it, else the page's --safe-* variables set as env() would set them.
    Returns which."""
    try:
        browser.send("Emulation.setSafeAreaInsetsOverride",
                     insets={"top": top, "bottom": bottom, "left": 0, "right": 0})
        return "DevTools' safe-area emulation"
    except Failure:
        browser.evaluate("(() => { const root = document.documentElement.style; "
                         f"root.setProperty('--safe-top', '{top}px'); "
                         f"root.setProperty('--safe-bottom', '{bottom}px'); }})()")
        return "the page's CSS variables"


def check_safe_area(browser):
    before = state(browser)
    check(before["safeInsets"] == [0, 0, 0, 0], "without insets the game keeps no edge")
    how = emulate_safe_area(browser, SAFE_TOP, SAFE_BOTTOM)
    height = browser.evaluate("document.getElementById('canvas').getBoundingClientRect().height")
    scale = before["screen"][1] / height  # the game's pixels per CSS pixel
    want = [0, 0, SAFE_BOTTOM * scale, SAFE_TOP * scale]
    after = browser.wait_for("(() => { const s = tapstrike.state(); "
                             "return s.safeInsets[3] > 0 && s.control && s; })()",
                             10, "the safe insets to reach the game")
    check(all(abs(got - w) < 1 for got, w in zip(after["safeInsets"], want)),
          f"the insets reach the game in its pixels through {how}: "
          f"{after['safeInsets']} for {want}")
    rose = after["control"]["point"][1] - before["control"]["point"][1]
    check(after["control"]["key"] == "main menu: start" and abs(rose - want[2]) < 2,
          f"the start control rose {rose:.0f} px, clear of the home bar")


def tap(browser, point):
    x, y = browser.evaluate(f"tapstrike.toPage({json.dumps(point)})")
    browser.touch(x, y)


def play_level(browser):
    """Touches the enemies the game offers until the level ends; the level's kills."""
    deadline = time.monotonic() + 150
    kills = 0
    last_touch = 0.0
    touches = 0
    first = s = state(browser)
    while time.monotonic() < deadline:
        s = state(browser)
        kills = max(kills, s.get("killsOnLevel", 0))
        if s["levelsWon"] + s["levelsLost"] > 0:
            return s, kills
        control = s.get("control")
        if control and control["key"].startswith(("second chance", "roulette")):
            tap(browser, control["point"])  # a blow on the player: take the chance and go on
        elif s["targets"] and time.monotonic() - last_touch > 0.7:
            tap(browser, s["targets"][0])  # the weapon in hand needs a moment to come back
            last_touch = time.monotonic()
            touches += 1
        time.sleep(0.1)
    # What the game was doing, for whoever looks into it.
    control = (s.get("control") or {}).get("key")
    raise Failure(f"the level did not end within 150 s ({kills} kills, {touches} touches, "
                  f"{s['frame'] - first['frame']} frames; at the end {len(s['targets'])} "
                  f"targets, the control {control!r})")


def events(browser, name):
    return [e for e in browser.evaluate("tapstrike.events()") if e["event"] == name]


def browser_checks():
    server = PageServer()
    browser = Browser()
    try:
        browser.phone_viewport()
        browser.send("Network.enable")
        browser.send("Page.navigate", url=server.url)
        menu_ms = wait_for_menu(browser)
        transfer = sum(e["params"]["encodedDataLength"] for e in browser.events
                       if e.get("method") == "Network.loadingFinished")
        print(f"measured: main menu taking taps {menu_ms:.0f} ms after the page opened; "
              f"{transfer / 1e6:.2f} MB transferred")
        check_menu_picture(browser)
        check_safe_area(browser)

        start = state(browser)["control"]["point"]
        tap(browser, start)
        browser.wait_for("tapstrike.events().some(e => e.event === 'level_start')", 20,
                         "level_start after the touch on the start control")
        check(True, "a touch on the start control starts level 1")

        ended, kills = play_level(browser)
        finish = events(browser, "level_finish")
        check(kills > 0, f"touches on enemies killed {kills} of them")
        check(ended["levelsWon"] == 1 and finish and finish[-1]["params"]["result"] == "win",
              "the level was won by touches and reported so")

        saved = json.loads(ended["saved"])
        check(saved["playerInfo"]["levelProgress"] >= 1, "the win is in the saved game")
        browser.wait_for("!tapstrike.syncing()", 10, "the save to reach IndexedDB")
        browser.send("Page.reload")
        wait_for_menu(browser)
        reloaded = state(browser)
        check(reloaded["frame"] < ended["frame"] and reloaded["saved"] == ended["saved"],
              "after a reload the game starts again from the saved progress")
    finally:
        browser.close()
        server.close()


def without_webgl2_check():
    """A browser without WebGL 2 gets the page's message, and the game does not start."""
    server = PageServer()
    browser = Browser(flags=["--disable-webgl2"])
    try:
        browser.send("Page.navigate", url=server.url)
        text = browser.wait_for(
            "(() => { const c = document.getElementById('cover'); return c && "
            "c.classList.contains('failed') && document.getElementById('message').textContent; })()",
            30, "the page's message")
        check("WebGL 2" in text and not browser.evaluate("tapstrike.state().running"),
              "without WebGL 2 the page says so and the game does not start: " + text)
    finally:
        browser.close()
        server.close()


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def replay_checks():
    """A recording replays exactly on the other build (both compare the final state hash)."""
    node = ["node", "--no-experimental-fetch", NODE]
    with tempfile.TemporaryDirectory() as folder:
        for recorder, player, what in ((
                [NATIVE], node, "a run recorded natively replays exactly in the node build"),
                (node, [NATIVE], "a run recorded in the node build replays exactly natively")):
            record = os.path.join(folder, "run.jsonl")
            # From a fresh save: a run goes on from the one it finds, and the default data
            # directory holds whatever the last run on this machine left there.
            data = tempfile.mkdtemp(dir=folder)
            made = run(recorder + ["--headless", "--autoplay", "--levels", "3", "--seed", "7",
                                   "--data-dir", data, "--record", record])
            if made.returncode != 0:
                raise Failure("recording failed: " + made.stdout[-500:])
            replayed = run(player + ["--replay", record])
            check(replayed.returncode == 0, what + ("" if replayed.returncode == 0
                                                    else ": " + replayed.stdout[-500:]))


def main():
    for path in (os.path.join(ROOT, "build", "web", "index.html"), NODE, NATIVE):
        if not os.path.exists(path):
            raise Failure(f"{path} is missing: scripts/test web builds it")
    browser_checks()
    without_webgl2_check()
    replay_checks()


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("web: all checks passed")
