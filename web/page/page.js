// The page around the game: checks for WebGL 2, shows the download, keeps the data directory
// on IndexedDB, starts sound on the first touch, installs the offline worker, and exposes
// window.tapstrike (the game's state and events) for the page's test and tools.
"use strict";

(function () {
  const cover = document.getElementById("cover");
  const message = document.getElementById("message");
  const fill = document.getElementById("fill");
  const canvas = document.getElementById("canvas");
  const DATA = "/data"; // the game's data directory, mounted on IndexedDB
  let started = false; // the game's main has run: its frames are on the page's animation frames

  function fail(text) {
    if (cover.classList.contains("failed")) return; // the first word stands
    cover.classList.add("failed");
    cover.classList.remove("gone");
    message.textContent = text;
  }

  // --- the data directory on IndexedDB ---
  // Read back before the game starts; written back after every save (a write to the store's
  // files, coalesced to one sync after the frame) and whenever the page is hidden or closed.
  let syncing = false;
  let again = false;
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.warn("tapstrike: saving to IndexedDB failed", error);
      if (again) { again = false; sync(); }
    });
  }
  let syncQueued = false;
  function syncSoon() {
    if (syncQueued) return;
    syncQueued = true;
    setTimeout(() => { syncQueued = false; sync(); }, 0);
  }
  function mountData() {
    const FS = Module.FS;
    FS.mkdir(DATA);
    FS.mount(Module.IDBFS, {}, DATA);
    // The store writes through FS.write; a write to it is a save.
    const write = FS.write;
    FS.write = function (stream) {
      const written = write.apply(this, arguments);
      if (stream.path && stream.path.startsWith(DATA + "/store.")) syncSoon();
      return written;
    };
    Module.addRunDependency("tapstrike-data");
    FS.syncfs(true, (error) => {
      if (error) console.warn("tapstrike: reading IndexedDB failed; starting afresh", error);
      Module.removeRunDependency("tapstrike-data");
    });
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden" && Module.FS) sync();
  });
  window.addEventListener("pagehide", () => { if (Module.FS) sync(); });

  // --- sound starts with the first touch (browsers keep audio silent until a gesture) ---
  function resumeAudio() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
  }
  for (const type of ["pointerdown", "touchend", "keydown"])
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());

  // --- the safe area: the edges of the screen a phone keeps for itself ---
  // Told to the game as the share of the canvas each edge keeps (the canvas may be a column in
  // the middle of a wider screen, clear of a side's insets), at the start and whenever they may
  // change: the screen turns or resizes, or the insets themselves change (the probe's padding is
  // the insets, so it resizes with them). The game turns the shares into its pixels every frame.
  const safeArea = document.getElementById("safe-area");
  function tellSafeArea() {
    if (!started) return;
    const style = getComputedStyle(safeArea);
    const inset = (side) => parseFloat(style["padding" + side]) || 0;
    const box = canvas.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return;
    const left = Math.max(0, inset("Left") - box.left);
    const right = Math.max(0, box.right - (window.innerWidth - inset("Right")));
    const top = Math.max(0, inset("Top") - box.top);
    const bottom = Math.max(0, box.bottom - (window.innerHeight - inset("Bottom")));
    Module._tapstrike_set_safe_area(left / box.width, right / box.width,
                                    bottom / box.height, top / box.height);
  }
  for (const type of ["resize", "orientationchange"]) window.addEventListener(type, tellSafeArea);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", tellSafeArea);
  if (window.ResizeObserver)
    new ResizeObserver(tellSafeArea).observe(safeArea, { box: "border-box" }); // its padding

  // --- the download ---
  function setStatus(text) {
    if (cover.classList.contains("failed")) return; // the page's word stands
    const got = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
    if (got) {
      fill.style.width = (100 * Number(got[1]) / Number(got[2])).toFixed(1) + "%";
      message.textContent = "Loading…";
    } else if (text) {
      message.textContent = text.replace(/\.\.\.$/, "…");
    }
  }

  // --- what the page exposes ---
  window.tapstrike = {
    /// The game's state (see web/page_bridge.cpp): screen control, targets, tallies, save, the
    /// safe insets the game keeps its controls inside.
    state() {
      if (!started) return { running: false };
      return JSON.parse(Module.UTF8ToString(Module._tapstrike_page_state()));
    },
    /// The analytics events the game reported, oldest first.
    events() {
      try {
        return Module.FS.readFile(DATA + "/events.jsonl", { encoding: "utf8" })
          .split("\n").filter((line) => line).map((line) => JSON.parse(line));
      } catch (error) {
        return [];
      }
    },
    /// Screen pixels of the game (from the bottom-left) to page coordinates (CSS pixels).
    toPage(point) {
      const box = canvas.getBoundingClientRect();
      const size = this.state().screen || [canvas.width, canvas.height];
      return [box.left + point[0] / size[0] * box.width,
              box.top + (1 - point[1] / size[1]) * box.height];
    },
    sync,
    /// Whether a write to IndexedDB is under way or due.
    syncing: () => syncing || syncQueued || again,
    ended: null, // the exit status, once the game has ended
    /// Milliseconds from the page's start: the wasm compiled and the data read (runtime), the
    /// game's main done (started).
    timeline: {},
  };

  window.Module = {
    canvas,
    arguments: ["--data-dir", DATA, "--content-dir", "/content",
                "--ads-settings", "/settings/ad_settings.json"],
    preRun: [mountData],
    onRuntimeInitialized: () => { window.tapstrike.timeline.runtime = performance.now(); },
    postRun: [() => {
      started = true;
      window.tapstrike.timeline.started = performance.now();
      cover.classList.add("gone");
      tellSafeArea();
    }],
    setStatus,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => fail("The game stopped: " + what),
    onGameEnded: (status) => { window.tapstrike.ended = status; sync(); },
  };

  // --- WebGL 2, or a clear word and nothing else ---
  // Asked once the game's script has run and its wasm and data are on their way (the first
  // context of a page can take half a second), of the game's own canvas: the game's window then
  // gets this context back instead of making a second one.
  let webgl2 = null;
  function checkWebGL2() {
    webgl2 = canvas.getContext("webgl2", {
      alpha: false, depth: true, stencil: false, antialias: false, premultipliedAlpha: true,
      preserveDrawingBuffer: false,
    });
    if (!webgl2) {
      fail("This browser cannot show the game: it has no WebGL 2. " +
           "Open the page in a newer browser, or turn on its hardware acceleration.");
    }
  }
  window.Module.preRun.unshift(() => {
    if (!webgl2) throw new Error("no WebGL 2"); // the game never starts
  });

  const script = document.createElement("script");
  script.src = "tapstrike.js";
  script.onload = checkWebGL2;
  script.onerror = () => fail("The game could not be downloaded. Check the connection and reload.");
  document.body.appendChild(script);

  if ("serviceWorker" in navigator && window.isSecureContext)
    navigator.serviceWorker.register("service-worker.js").catch(() => {});

})();
