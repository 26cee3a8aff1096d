#!/usr/bin/env python3
"""Figures of the web page in headless Chromium over a local http.server (not pass/fail).

    bench/web_page.py [page folder] [runs]     (build/web and 5 unless given)

- the bytes the page transfers: index.html, crisis.js and crisis.wasm, raw and gzipped;
- the time from navigation to the drawn title, against a trivial static page that draws a
  canvas, served the same way (the medians of the runs, the browser's cache off);
- the main thread's task time over 5 s at the load question (Chromium's TaskDuration metric);
- the briefing's typed-out part from its first character drawn to its last, against its
  nominal time (707 characters in 60 ms slots and two 500 ms pauses: 43,360 ms);
- the page's log during the briefing: the entries it adds (one a line is the goal), and the time
  from each typed-out line's last character drawn to its entry in the log (the game itself
  writes the line's end 60 ms after its last letter: that letter's tone and silence);
- playing offline, side by side in one browser: the time to the drawn title at a first visit
  (nothing of the site kept), at a return visit online and at one with the server stopped (both
  from the service worker's cache); the bytes the first visit's server sends, the page's and the
  worker's; Chromium's installability check; the game in one file's size.
Every draw is timed in the page, by a wrapper around the canvas's putImageData, and every entry
of the log by a MutationObserver.
"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "web"))
import crisis_page  # noqa: E402

PAGE_FILES = ("index.html", "crisis.js", "crisis.wasm")
ONE_FILE_GOAL = 60_000
NOMINAL_BRIEFING_MS = 706 * 60 + 2 * 500
# The lines the briefing types out, "This mission is TOP SECRET!" to "unit our scientists made.".
BRIEFING_LINES = 11

TRIVIAL_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>canvas</title><link rel="icon" href="data:,"></head>
<body style="background:#000"><canvas id="screen" width="640" height="400"></canvas>
<script>
const context = document.getElementById("screen").getContext("2d");
const image = context.createImageData(640, 400);
image.data.fill(255);
context.putImageData(image, 0, 0);
</script></body></html>
"""

# Records the moment of every draw (the first one, the title's, each single cell's) and of every
# tone the game starts (the gain of the speaker's square wave going up).
DRAW_TIMER = """
window.__draws = {first: null, title: null, cells: null, tones: null};
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, dx, dy, w, h) {
  put.apply(this, arguments);
  const now = performance.now();
  const draws = window.__draws;
  if (draws.first === null) draws.first = now;
  if (draws.title === null && window.crisis && window.crisis.screen().rows[21].startsWith("Press any key"))
    draws.title = now;
  if (draws.cells && w === 8 && h === 16) draws.cells.push(now);
};
// The log's entries as they come: each paragraph added, with its text.
window.__entries = null;
new MutationObserver((records) => {
  if (!window.__entries) return;
  const now = performance.now();
  for (const record of records) {
    for (const node of record.addedNodes) {
      if (node.nodeName === "P") window.__entries.push([now, node.textContent]);
    }
  }
}).observe(document, { childList: true, subtree: true });
const set = AudioParam.prototype.setValueAtTime;
AudioParam.prototype.setValueAtTime = function (value, at) {
  if (window.__draws.tones && value > 0 && value < 1) window.__draws.tones.push(performance.now());
  return set.apply(this, arguments);
};
"""


def byte_counts(folder):
    raw = zipped = 0
    rows = []
    for name in PAGE_FILES:
        with open(os.path.join(folder, name), "rb") as file:
            data = file.read()
        packed = len(gzip.compress(data, 9))
        rows.append((name, len(data), packed))
        raw += len(data)
        zipped += packed
    for name, size, packed in rows:
        print(f"  {name:12} {size:9,} bytes, {packed:9,} gzipped")
    print(f"  {'in all':12} {raw:9,} bytes, {zipped:9,} gzipped (goal 50,000 gzipped)")


def draw_time(s, url, key):
    s.driver.get("about:blank")
    s.driver.get(url)
    s.wait_until(lambda: s.js("return window.__draws && window.__draws.%s" % key) is not None,
                 "the drawing of " + url)
    return s.js("return window.__draws.%s" % key)


def log_figures(cells, entries):
    """The log during the briefing: the entries it adds, and for each typed-out line the time
    from its last character drawn to its entry. The next line's first character is drawn in the
    same task as the entry, just before it, so the line's last is the latest draw before that."""
    texts = [text for _, text in entries if text.strip()]
    print(f"the log during the briefing: {len(texts)} entries, {len(set(texts))} different "
          f"({BRIEFING_LINES} typed-out lines and the prompt after them; goal one a line)")
    delays = []
    for at, text in entries:
        if not text.strip() or text.strip() == "GOOD LUCK!!!":
            continue
        drawn = [cell for cell in cells if cell <= at - 5]
        if drawn:
            delays.append(at - drawn[-1])
    paced = sorted(delay for delay in delays if delay < 400)
    print(f"  a line's last character drawn to its entry: median {statistics.median(paced):.1f} ms, "
          f"min {paced[0]:.1f}, max {paced[-1]:.1f} over {len(paced)} lines whose end the game writes "
          f"60 ms after their last letter; {len(delays) - len(paced)} after its 500 ms pause: "
          f"{', '.join('%.1f' % d for d in delays if d >= 400)} ms")
    print(f"  so from the line's end to its entry: median {statistics.median(paced) - 60:+.1f} ms, "
          f"max {paced[-1] - 60:+.1f} ms (goal 50 ms)")


def worker_active(s):
    s.wait_until(lambda: s.js_async("navigator.serviceWorker.getRegistration()"
                                    ".then((r) => r && r.active && r.active.state)") == "activated",
                 "the worker's activation")


def offline_figures(folder, runs):
    """The title's time at a first visit, and from the worker's cache online and with the server
    stopped, alternating in one browser; what the first visit's server sent."""
    with crisis_page.Server(folder) as server, crisis_page.PageSession(server.url) as s:
        s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": DRAW_TIMER})
        worker_active(s)
        errors = s.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
        print("Chromium's installability check (Page.getInstallabilityErrors): %s"
              % ("no errors" if not errors else errors))
        first, online, offline, sent = [], [], [], None
        for _ in range(runs):
            s.driver.get("about:blank")
            s.driver.execute_cdp_cmd("Storage.clearDataForOrigin",
                                     {"origin": server.url.rstrip("/"), "storageTypes": "all"})
            s.driver.execute_cdp_cmd("Network.clearBrowserCache", {})
            answered = len(server.answers)
            first.append(draw_time(s, server.url, "title"))
            assert s.js("return navigator.serviceWorker.controller") is None, "a first visit under a worker"
            worker_active(s)
            sent = server.answers[answered:]
            online.append(draw_time(s, server.url, "title"))
            server.stop()
            offline.append(draw_time(s, server.url, "title"))
            assert s.js("return navigator.serviceWorker.controller") is not None
            server.start()
    print("navigation to the drawn title, playing offline (median of %d, alternating):" % runs)
    for what, times in (("first visit, nothing kept", first), ("return visit, online", online),
                        ("return visit, server stopped", offline)):
        print(f"  {what:29} {statistics.median(times):7.1f} ms  (runs: {', '.join('%.0f' % t for t in times)})")
    print(f"  cached with no network against the first visit: "
          f"{statistics.median(offline) - statistics.median(first):+.1f} ms (goal no slower)")
    whole = sum(size for _, _, size in sent)
    page = sum(size for path, status, size in sent if path.lstrip("/") in ("",) + PAGE_FILES[1:] and status == 200)
    print("the first visit's answers from the server, until the worker is active (path, status, bytes; "
          "http.server sends no gzip):")
    print("  " + ", ".join("%s %d %s" % (path, status, f"{size:,}") for path, status, size in sent))
    print(f"  in all {whole:,} bytes: the page's three files {page:,}, the rest {whole - page:,} (the "
          "manifest and icon the browser reads, the worker, and the files it keeps that the page had not "
          "fetched; the ones it had are revalidated, 304)")


def one_file_size(folder):
    with open(os.path.join(folder, "crisis.html"), "rb") as file:
        data = file.read()
    packed = len(gzip.compress(data, 9))
    print(f"the game in one file, crisis.html: {len(data):,} bytes, {packed:,} gzipped "
          f"(goal {ONE_FILE_GOAL:,} gzipped)")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "web")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    crisis_page.PAGE_FOLDER = folder
    crisis_page.check_or_exit()
    print("bytes the page transfers:")
    byte_counts(folder)
    one_file_size(folder)

    served = tempfile.mkdtemp(prefix="crisis-web-bench-")
    try:
        os.rmdir(served)
        shutil.copytree(folder, served)
        with open(os.path.join(served, "trivial.html"), "w") as file:
            file.write(TRIVIAL_PAGE)
        offline_figures(served, runs)
        with crisis_page.serve(served) as url, crisis_page.PageSession(url) as s:
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": DRAW_TIMER})
            s.driver.execute_cdp_cmd("Network.enable", {})
            # The network's figures: the HTTP cache off, and the worker, which installs behind
            # the first visit, kept out of the page's requests.
            s.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
            s.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
            trivial, title = [], []
            for _ in range(runs):
                trivial.append(draw_time(s, url + "trivial.html", "first"))
                title.append(draw_time(s, url, "title"))
            median_trivial, median_title = statistics.median(trivial), statistics.median(title)
            print("navigation to the drawn title (median of %d, cache off):" % runs)
            print(f"  the page's title  {median_title:7.1f} ms  (runs: {', '.join('%.0f' % t for t in title)})")
            print(f"  a trivial canvas  {median_trivial:7.1f} ms  (runs: {', '.join('%.0f' % t for t in trivial)})")
            print(f"  difference        {median_title - median_trivial:+7.1f} ms (budget +150 ms)")

            # Idle at a prompt: the cursor's blink is the only thing that runs.
            s.wait_for("Press any key to continue")
            s.type("x")
            s.cursor_after("Do you wish to load a saved game? ")
            s.driver.execute_cdp_cmd("Performance.enable", {})
            time.sleep(0.5)

            def task_seconds():
                metrics = s.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
                return next(m["value"] for m in metrics if m["name"] == "TaskDuration")
            before = task_seconds()
            time.sleep(5)
            busy = (task_seconds() - before) * 1000
            print(f"main-thread task time over 5 s at the load question: {busy:.1f} ms (budget 50 ms)")

            # The briefing, typed out after the code.
            code = crisis_page.name_a_new_campaign(s)
            s.type("k")
            s.wait_for("Enter your verification code.")
            s.type(code)
            time.sleep(0.2)
            s.js("window.__draws.cells = []; window.__draws.tones = []; window.__entries = [];")
            s.line("")
            s.wait_for("GOOD LUCK!!!", timeout=120)
            time.sleep(0.3)
            cells = s.js("return window.__draws.cells")
            entries = s.js("return window.__entries")
            tones = s.js("return window.__draws.tones")
            span = cells[-1] - cells[0]
            print(f"the briefing's typed-out part: {len(cells)} characters drawn, first to last "
                  f"{span:,.2f} ms against {NOMINAL_BRIEFING_MS:,} ms nominal ({span - NOMINAL_BRIEFING_MS:+.2f} ms; "
                  "budget within 50 ms)")
            span = tones[-1] - tones[0]
            print(f"  its tones: {len(tones)} started, first to last {span:,.2f} ms "
                  f"({span - NOMINAL_BRIEFING_MS:+.2f} ms)")
            gaps = sorted(b - a for a, b in zip(cells, cells[1:]) if b - a < 400)
            print(f"  gaps between characters drawn, pauses left out: median "
                  f"{statistics.median(gaps):.2f} ms, min {gaps[0]:.2f} ms, max {gaps[-1]:.2f} ms")
            log_figures(cells, entries)
    finally:
        shutil.rmtree(served, ignore_errors=True)


if __name__ == "__main__":
    main()
