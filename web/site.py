"""Finishes the page folder after the game's link: copies the page files, draws the icons (only
when missing or older than their drawing), stamps the service worker with a hash of every file
it keeps, and writes a gzipped copy of each file beside it for servers that send those (the
transfer sizes the README quotes are these)."""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import icon  # noqa: E402

ICONS = {"icon-192.png": (192, False), "icon-512.png": (512, False),
         "icon-maskable-512.png": (512, True)}
GAME = ["tapstrike.js", "tapstrike.wasm", "tapstrike.data"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--site", required=True)
    args = parser.parse_args()
    site = args.site
    for name in os.listdir(args.page):
        if name != "service-worker.js":
            shutil.copyfile(os.path.join(args.page, name), os.path.join(site, name))
    drawing = os.path.getmtime(icon.__file__)
    for name, (size, full_bleed) in ICONS.items():
        path = os.path.join(site, name)
        if not os.path.exists(path) or os.path.getmtime(path) < drawing:
            with open(path, "wb") as out:
                out.write(icon.draw(size, full_bleed))

    kept = sorted(n for n in os.listdir(site)
                  if not n.endswith(".gz") and n != "service-worker.js" and
                  os.path.isfile(os.path.join(site, n)))
    missing = [n for n in GAME if n not in kept]
    if missing:
        sys.exit("site.py: the build left no " + ", ".join(missing))
    digest = hashlib.sha256()
    for name in kept:
        with open(os.path.join(site, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    with open(os.path.join(args.page, "service-worker.js")) as f:
        worker = f.read()
    worker = worker.replace("@BUILD_HASH@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + kept))
    with open(os.path.join(site, "service-worker.js"), "w") as f:
        f.write(worker)

    for name in kept + ["service-worker.js"]:
        path = os.path.join(site, name)
        packed = path + ".gz"
        if os.path.exists(packed) and os.path.getmtime(packed) >= os.path.getmtime(path):
            continue
        with open(path, "rb") as f, open(packed, "wb") as out:
            # mtime 0: the same input gives the same bytes
            with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9, mtime=0) as z:
                z.write(f.read())


main()
