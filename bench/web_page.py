"""The web page's figures in headless Chromium (not a test; run by hand after scripts/web):
the transfer (what the browser received, gzipped as scripts/web serve sends it) and the time
from opening the page to the main menu taking taps, over several fresh browsers.
Usage: /usr/bin/python3 bench/web_page.py [RUNS]   (default 5)"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "web"))
from devtools import Browser, PageServer  # noqa: E402

MENU = ("(() => { const s = window.tapstrike ? tapstrike.state() : {}; return s.control && "
        "s.control.key === 'main menu: start' ? performance.now() : 0; })()")


def one_run(server):
    browser = Browser()
    try:
        browser.phone_viewport()
        browser.send("Network.enable")
        browser.send("Page.navigate", url=server.url)
        menu_ms = browser.wait_for(MENU, 60, "the main menu")
        sizes = {}
        urls = {e["params"]["requestId"]: e["params"]["response"]["url"]
                for e in browser.events if e.get("method") == "Network.responseReceived"}
        for e in browser.events:
            if e.get("method") == "Network.loadingFinished":
                name = urls.get(e["params"]["requestId"], "?").rsplit("/", 1)[-1] or "index.html"
                sizes[name] = sizes.get(name, 0) + e["params"]["encodedDataLength"]
        timeline = browser.evaluate("tapstrike.timeline")
        return menu_ms, sizes, timeline
    finally:
        browser.close()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    server = PageServer()
    try:
        results = [one_run(server) for _ in range(runs)]
    finally:
        server.close()
    times = sorted(r[0] for r in results)
    sizes = results[-1][1]
    for name, size in sorted(sizes.items(), key=lambda kv: -kv[1]):
        print(f"  {name:28s} {size / 1e3:9.1f} KB")
    print(f"transfer: {sum(sizes.values()) / 1e6:.2f} MB")
    print("page open to main menu taking taps: median %.0f ms, min %.0f, max %.0f (%d runs)" %
          (statistics.median(times), times[0], times[-1], runs))
    print("  last run: runtime ready %.0f ms, game started %.0f ms" %
          (results[-1][2].get("runtime", 0), results[-1][2].get("started", 0)))


main()
