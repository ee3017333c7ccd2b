#!/usr/bin/env python3
"""The browser build end to end, in headless Chromium against the publisher tool.

    tools/web-tests.py --dist build-web/dist --publisher build/bin/brambleyard-publisher

Serves the game's dist/ folder with brambleyard-publisher on 127.0.0.1, drives
Chromium through its DevTools protocol over a pipe (no extra packages), and checks:

  menu      the start screen reaches the menu and a screenshot of it is not blank
            once a finger's tap has closed the ad over it; sound started; two
            fingers hold two buttons at once; a mouse click on PLAY opens the
            level page
  phone     at two device pixels per CSS pixel the canvas has them all and the
            picture is drawn to its scale
  level1    a scenario in the page's address drives level 1 with the autopilot
            to the parking goal ("Successs" on the console)
  prefs     a preference written before a reload is read back after it, and
            after the tab is closed and the page opened in a new one
  help-tap  on a phone a tap takes the first drive's help card away
  quality   the driving scene's 3D picture is drawn (not black) at each graphics
            quality, its multisampled buffer in the canvas's format
  first-tap on a phone the first tap starts the sound and goes full screen
  hidden    a hidden page pauses the drive, its sound and its screen wake lock, and it
            stays paused
  missing-files  a missing .data or .wasm gives a message that says what to do
  layout    on a phone, across and upright, every button is at least 44 CSS pixels
            to a finger and inside the screen
  install   Chromium finds the page installable to a home screen (its manifest and
            icons load, no favicon is missing)
  save-file the settings screen's EXPORT downloads the progress, IMPORT in a fresh
            profile restores it, and a foreign file changes nothing
  offline   once the offline worker controls the page, the menu draws with the
            server stopped

It prints what it measured (download size compressed, time to the first menu
frame, driving frame time) and closes with "N passed, N failed". Chromium is
found on PATH, or named by $CHROMIUM.
"""
import argparse
import gzip
import json
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    # WebGL 2 on the CPU: with no GPU, Chromium draws WebGL only through SwiftShader when told.
    "--enable-unsafe-swiftshader",
    # Sound waits for a gesture, as in a player's browser (headless would start it at once).
    "--autoplay-policy=document-user-activation-required",
    "--window-size=1280,720", "--remote-debugging-pipe",
]


class Browser:
    """Chromium with the DevTools protocol on file descriptors 3 (to it) and 4 (from it)."""

    def __init__(self, executable, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        flags = list(CHROMIUM_FLAGS) + ["--user-data-dir=" + profile]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start as root otherwise

        def wire():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.log = open(os.path.join(profile, "chromium.log"), "wb")
        self.process = subprocess.Popen([executable] + flags + ["about:blank"], pass_fds=(3, 4),
                                        preexec_fn=wire, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 1
        self.events = []
        self.session = None

    def close(self):
        try:
            self.call("Browser.close", timeout=5, session=False)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        self.log.close()

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("Chromium closed the DevTools pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, timeout=30, session=True):
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        self.next_id += 1
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply is None:
                raise TimeoutError(method + " got no answer")
            if reply.get("id") == message["id"]:
                if "error" in reply:
                    raise RuntimeError(method + ": " + reply["error"].get("message", "error"))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append((time.monotonic(), reply))

    def open_page(self):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.call("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                             session=False)
        self.session = attached["sessionId"]
        self.target = target["targetId"]
        self.call("Runtime.enable")
        self.call("Page.enable")

    def close_page(self):
        target = self.target
        self.session = None
        self.call("Target.closeTarget", {"targetId": target}, session=False)

    def wait_for_console(self, pattern, timeout):
        """The first console line matching `pattern` (regex) since the last navigation, and when it came."""
        deadline = time.monotonic() + timeout
        regex = re.compile(pattern)
        while True:
            for at, line in self.console_lines():
                if regex.search(line):
                    return at, line
            left = deadline - time.monotonic()
            if left <= 0:
                return None, None
            event = self._read_message(min(deadline, time.monotonic() + 1.0))
            if event and "method" in event:
                self.events.append((time.monotonic(), event))

    def console_lines(self):
        lines = []
        for at, event in self.events:
            if event.get("method") == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"])
                lines.append((at, text))
            elif event.get("method") == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                lines.append((at, "exception: " + details.get("exception", {}).get("description", details["text"])))
        return lines

    def navigate(self, url):
        self.events = []
        started = time.monotonic()
        self.call("Page.navigate", {"url": url})
        return started

    def reload(self, ignore_cache=True):
        self.events = []
        started = time.monotonic()
        self.call("Page.reload", {"ignoreCache": ignore_cache})
        return started

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result.get("result", {}).get("value")

    def touch(self, kind, points):
        """A touch event with these fingers down (CSS pixels), numbered in order."""
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.call("Input.dispatchTouchEvent",
                  {"type": kind, "touchPoints": [{"x": x, "y": y, "id": i + 1} for i, (x, y) in enumerate(points)]})

    def tap(self, x, y):
        """One finger down and up at (x, y), CSS pixels of the page."""
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
        time.sleep(0.1)
        self.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def click(self, x, y):
        """The left mouse button pressed and released at (x, y), CSS pixels of the page."""
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" else "none",
                       "clickCount": 1})
            time.sleep(0.05)

    def screenshot(self):
        import base64
        return base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"})["data"])


def png_pixels(data):
    """(width, height, rows of RGB tuples) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG kind"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(row[x * channels:x * channels + 3]) for x in range(width)])
        previous = row
    return width, height, rows


def picture_problem(png):
    """Why a screenshot looks blank (one colour nearly everywhere, or hardly any colours), or None."""
    width, height, rows = png_pixels(png)
    counts = {}
    for row in rows[::4]:
        for pixel in row[::4]:
            counts[pixel] = counts.get(pixel, 0) + 1
    sampled = sum(counts.values())
    commonest = max(counts.values())
    if commonest > 0.9 * sampled:
        return "one colour covers %d%% of the picture" % (100 * commonest // sampled)
    if len(counts) < 32:
        return "only %d colours" % len(counts)
    return None


def pixel(png, x, y):
    return png_pixels(png)[2][y][x]


def darker(pressed, normal):
    """Whether `pressed` is the button's tint of `normal` (every channel down by a tenth or more)."""
    return all(p <= 0.9 * n + 2 for p, n in zip(pressed, normal)) and sum(normal) - sum(pressed) > 30


def share_changed(png_a, png_b):
    """The share of sampled pixels that differ between two screenshots of the same size."""
    _, _, a = png_pixels(png_a)
    _, _, b = png_pixels(png_b)
    changed = total = 0
    for row_a, row_b in zip(a[::4], b[::4]):
        for pa, pb in zip(row_a[::4], row_b[::4]):
            total += 1
            changed += sum(abs(x - y) for x, y in zip(pa, pb)) > 30
    return changed / max(total, 1)


def scenario_url(base, scenario, extra=""):
    data = "data:application/json," + urllib.parse.quote(json.dumps(scenario))
    return base + "index.html?scenario=" + urllib.parse.quote(data, safe="") + extra


def level_budget(assets, level):
    with open(os.path.join(assets, "courses", "level_%02d.json" % level)) as f:
        length = json.load(f)["length"]
    return 18 + length / 8.5  # game seconds: as the desktop's every-level test allows


def trace_lines(browser, kind):
    found = []
    for _, line in browser.console_lines():
        if line.startswith("{"):
            try:
                entry = json.loads(line)
            except ValueError:
                continue
            if entry.get("kind") == kind:
                found.append(entry)
    return found


def configured_start_wait(assets):
    with open(os.path.join(assets, "builtin", "com.brambleyard.heavyparking"), encoding="utf-8") as f:
        match = re.search(r'LoadingWaitTimeOnGameStart="([0-9.]+)"', f.read())
    return float(match.group(1)) if match else None


def test_menu(browser, base, assets, report):
    started = browser.navigate(base + "index.html?trace=1")
    at, _ = browser.wait_for_console(r'"kind":"scene".*"name":"GUI"', 60)
    if at is None:
        return "the menu scene never loaded"
    first, _ = browser.wait_for_console(r'"kind":"scene".*"name":"Start"', 1)
    report["first frame, start screen (s)"] = round(first - started, 2) if first else None
    report["first menu frame (s)"] = round(at - started, 2)
    # The start screen waits as long as the ad configuration says before the
    # menu: offline here, the built-in copy's wait.
    wait = configured_start_wait(assets)
    if wait is not None:
        report["first menu frame less the configured %g s wait (s)" % wait] = round(at - started - wait, 2)
    time.sleep(1.5)  # the menu's panels slide in
    with_ad = browser.screenshot()
    # The menu opens under a full-screen house ad: a finger on its close button
    # (top right) takes it away.
    browser.tap(1235, 45)
    time.sleep(1.0)
    png = browser.screenshot()
    with open(report["screenshot"], "wb") as f:
        f.write(png)
    problem = picture_problem(png)
    if problem:
        return problem
    silent, line = browser.wait_for_console(r"No audio device", 0)
    if silent is not None:
        return "no sound: " + line
    if share_changed(with_ad, png) < 0.2:
        return "the ad stayed after a tap on its close button"
    # Two fingers at once hold two buttons, each drawn in its pressed tint; they
    # slide off before lifting, so nothing is clicked.
    play, quit_ = (560, 250), (800, 390)
    browser.touch("touchStart", [play, quit_])
    time.sleep(1.0)
    held = browser.screenshot()
    browser.touch("touchMove", [(60, 200), (60, 600)])
    time.sleep(0.3)
    browser.touch("touchEnd", [])
    time.sleep(0.5)
    for name, (x, y) in (("PLAY", play), ("QUIT", quit_)):
        if not darker(pixel(held, x, y), pixel(png, x, y)):
            return "%s is not drawn pressed under the second finger" % name
    # A desktop browser's mouse: a click on PLAY opens the level page over the menu.
    browser.click(640, 270)
    time.sleep(1.5)
    if share_changed(png, browser.screenshot()) < 0.1:
        return "a mouse click on PLAY changed nothing"
    return None


def phone_picture_problem(browser):
    size = browser.evaluate("[canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]")
    if size != [1800, 800, 900, 400]:
        return "the canvas is %r, not 1800 x 800 device pixels over 900 x 400 CSS pixels" % (size,)
    # The start screen's spinner turns in the middle of the lower half: drawn
    # at the wrong scale it lands elsewhere or off the picture.
    width, height, rows = png_pixels(browser.screenshot())
    xs = [x for row in rows[int(height * 0.6)::2] for x, (r, g, b) in enumerate(row)
          if r > 200 and g > 150 and b < 110]
    if len(xs) < 50:
        return "no spinner in the lower half of the picture"
    centre = sum(xs) / len(xs) / width
    if abs(centre - 0.5) > 0.05:
        return "the spinner is at %.2f of the width, not in the middle" % centre
    return None


def test_phone(browser, base, report):
    """A phone held sideways: a small page at two device pixels per CSS pixel."""
    browser.call("Emulation.setDeviceMetricsOverride",
                 {"width": 900, "height": 400, "deviceScaleFactor": 2, "mobile": True})
    try:
        browser.navigate(base + "index.html?trace=1")
        at, _ = browser.wait_for_console(r'"kind":"scene".*"name":"Start"', 60)
        if at is None:
            return "the start screen never loaded"
        # Until the first frames are drawn the canvas shows nothing: a few tries.
        problem, deadline = None, time.monotonic() + 15
        while time.monotonic() < deadline:
            time.sleep(1)
            problem = phone_picture_problem(browser)
            if problem is None:
                break
        return problem
    finally:
        browser.call("Emulation.clearDeviceMetricsOverride")


def test_level1(browser, base, assets, report):
    # A small page: the drive is what is checked, and on the CPU every pixel of a
    # lit, shadowed frame costs time.
    browser.call("Emulation.setDeviceMetricsOverride",
                 {"width": 480, "height": 270, "deviceScaleFactor": 1, "mobile": False})
    try:
        return drive_level1(browser, base, assets, report)
    finally:
        browser.call("Emulation.clearDeviceMetricsOverride")


def drive_level1(browser, base, assets, report):
    problem = time_driving_frames(browser, base, report)
    if problem:
        return problem
    # The whole course without drawing the scene (the UI still is): the drive
    # is what is checked here, and the browser's frames come no faster than
    # the page's animation frames.
    budget = level_budget(assets, 1)
    scenario = {"network": "offline", "steps": [
        {"prefs": {"level_number": 1, "driving_help_seen": 1}}, {"load": "GamePlay"}, {"run": 1},
        {"click": "Selectbtn"}, {"autopilot": True}, {"run": budget}, {"dump": "end"}]}
    browser.navigate(scenario_url(base, scenario, "&draw-only-shots=1"))
    begun, _ = browser.wait_for_console(r'"kind":"scene".*"name":"GamePlay"', 60)
    if begun is None:
        return "the driving scene never loaded"
    # Frames are 1/60 s of game time each, however long they take.
    ended, line = browser.wait_for_console(r"finished with status|Successs|Failll", 60 + budget * 20)
    if ended is None:
        return "no completion within the time allowed"
    success, _ = browser.wait_for_console(r"Successs", 1)
    done, status = browser.wait_for_console(r"finished with status", 60 + budget * 20)
    if success is None:
        return "the drive ended without success: " + line
    if done is None or not status.endswith("status 0"):
        return "the scenario did not end cleanly: " + str(status)
    if not trace_lines(browser, "dump"):
        return "no dump at the end"
    return None


def time_driving_frames(browser, base, report):
    """Wall time per drawn frame over 30 frames of level 1 driven by the autopilot."""
    frames = 30
    scenario = {"network": "offline", "steps": [
        {"prefs": {"level_number": 1, "driving_help_seen": 1}}, {"load": "GamePlay"}, {"frames": 2},
        {"click": "Selectbtn"}, {"autopilot": True}, {"frames": 10}, {"dump": "from"},
        {"frames": frames}, {"dump": "to"}]}
    browser.navigate(scenario_url(base, scenario))
    done, status = browser.wait_for_console(r"finished with status", 600)
    if done is None or not status.endswith("status 0"):
        return "the timed drive did not end cleanly: " + str(status)
    # When each dump reached the console, and the frame it was written in.
    dumps = []
    for at, line in browser.console_lines():
        if line.startswith("{") and '"kind":"dump"' in line:
            dumps.append((at, json.loads(line)))
    if len(dumps) != 2:
        return "the timed drive wrote %d dumps, not 2" % len(dumps)
    (start, first), (end, last) = dumps
    report["driving frame at 480x270 (ms)"] = round(1000 * (end - start) / (last["frame"] - first["frame"]), 1)
    return None


def test_prefs(browser, base, report):
    value = 4711 + int(time.time()) % 1000
    write = {"network": "offline", "steps": [{"prefs": {"web_probe": value}}, {"frames": 2}]}
    browser.navigate(scenario_url(base, write))
    done, status = browser.wait_for_console(r"finished with status", 60)
    if done is None or not status.endswith("status 0"):
        return "the writing run did not finish: " + str(status)
    # The copy to IndexedDB runs after the write; the page says when it is through.
    deadline = time.monotonic() + 10
    while browser.evaluate("Module.brambleyardSaving === false") is not True:
        if time.monotonic() > deadline:
            return "the saved data was never copied to IndexedDB"
        time.sleep(0.1)
    read = {"network": "offline", "steps": [{"frames": 1}, {"dump": "after"}]}
    # The page loaded again with another scenario (a new address, the same origin
    # and storage), then in a new tab once this one is closed.
    for after in ("the reload", "the tab was closed"):
        if after == "the tab was closed":
            browser.close_page()
            browser.open_page()
        browser.navigate(scenario_url(base, read))
        done, status = browser.wait_for_console(r"finished with status", 60)
        dumps = trace_lines(browser, "dump")
        if not dumps:
            return "the reading run after %s dumped nothing: %s" % (after, status)
        got = dumps[-1].get("prefs", {}).get("web_probe")
        if got != value:
            return "web_probe is %r after %s, %d was written" % (got, after, value)
    return None


def phone(browser, width, height, scale=1):
    """A phone's page: its size in CSS pixels, device pixels per CSS pixel, touch."""
    browser.call("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})
    browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def desktop(browser):
    browser.call("Emulation.clearDeviceMetricsOverride")
    browser.call("Emulation.setTouchEmulationEnabled", {"enabled": False})


def wait_for_dump(browser, label, timeout):
    """The trace's dump of this label, once it has come."""
    deadline = time.monotonic() + timeout
    while True:
        for entry in trace_lines(browser, "dump"):
            if entry.get("label") == label:
                return entry
        if time.monotonic() > deadline:
            return None
        event = browser._read_message(min(deadline, time.monotonic() + 1.0))
        if event and "method" in event:
            browser.events.append((time.monotonic(), event))


def wait_for_trace(browser, kind, matches, timeout):
    """Whether a trace line of `kind` that `matches` comes within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while not any(matches(e) for e in trace_lines(browser, kind)):
        if time.monotonic() > deadline:
            return False
        event = browser._read_message(min(deadline, time.monotonic() + 1.0))
        if event and "method" in event:
            browser.events.append((time.monotonic(), event))
    return True


def pref_written(browser, key, value):
    return any(e.get("key") == key and e.get("value") == value for e in trace_lines(browser, "pref"))


def test_help_tap(browser, base, report):
    """On a phone the first drive's help card goes at a tap, and the level's clock runs."""
    phone(browser, 844, 390)
    try:
        scenario = {"network": "offline", "steps": [
            {"prefs": {"level_number": 1, "driving_help_seen": 0, "graphics_quality": 0}},
            {"load": "GamePlay"}, {"frames": 2}, {"click": "Selectbtn"}, {"run": 5}, {"dump": "card"},
            {"run": 600}]}
        browser.navigate(scenario_url(base, scenario, "&draw-only-shots=1"))
        card = wait_for_dump(browser, "card", 120)
        if card is None:
            return "the drive never got past its loading overlay"
        if "DrivingHelp" not in card["active"]:
            return "no help card on the first drive"
        browser.tap(422, 195)
        deadline = time.monotonic() + 10
        while not pref_written(browser, "driving_help_seen", 1):
            if time.monotonic() > deadline:
                return "a tap did not take the help card away"
            browser.wait_for_console(r"(?!)", 0.5)  # reads the console for half a second
        return None
    finally:
        desktop(browser)


def dark_share(png):
    """The share of sampled pixels that are (nearly) black."""
    _, _, rows = png_pixels(png)
    dark = total = 0
    for row in rows[::6]:
        for r, g, b in row[::6]:
            total += 1
            dark += r + g + b < 40
    return dark / max(total, 1)


def test_quality(browser, base, report):
    """The driving scene's 3D picture (its showroom, which needs no long drive) is drawn
    at each graphics quality: multisampling resolved, not black. A phone's GPU refuses to
    resolve a buffer whose format is not the canvas's, SwiftShader does not: the formats
    the game asks for are checked against the canvas as well."""
    browser.call("Emulation.setDeviceMetricsOverride",
                 {"width": 320, "height": 180, "deviceScaleFactor": 1, "mobile": False})
    recorder = browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.colourBuffers = [];
        const storage = WebGL2RenderingContext.prototype.renderbufferStorageMultisample;
        WebGL2RenderingContext.prototype.renderbufferStorageMultisample = function (t, n, format, w, h) {
          if (format !== this.DEPTH_COMPONENT24) window.colourBuffers.push(format);
          return storage.call(this, t, n, format, w, h);
        };"""})["identifier"]
    try:
        for quality, name in enumerate(("LOW", "MEDIUM", "HIGH")):
            scenario = {"network": "offline", "steps": [
                {"prefs": {"level_number": 1, "driving_help_seen": 1, "graphics_quality": quality}},
                {"load": "GamePlay"}, {"frames": 20}, {"dump": "showroom"}, {"run": 600}]}
            browser.navigate(scenario_url(base, scenario))
            if wait_for_dump(browser, "showroom", 120) is None:
                return "%s: the showroom never came" % name
            time.sleep(0.3)
            share = dark_share(browser.screenshot())
            report["black share of the showroom at %s" % name] = round(share, 2)
            if share > 0.3:
                return "%s: %d%% of the picture is black" % (name, 100 * share)
            alpha = browser.evaluate("GL.currentContext.GLctx.getContextAttributes().alpha")
            formats = browser.evaluate("window.colourBuffers")
            wanted = 0x8058 if alpha else 0x8051  # RGBA8, RGB8
            if name != "LOW" and not formats:
                return "%s: no multisampled buffer" % name
            if any(f != wanted for f in formats):
                return "%s: multisampled buffers %s for a canvas %s alpha" % (
                    name, [hex(f) for f in formats], "with" if alpha else "without")
        return None
    finally:
        browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": recorder})
        desktop(browser)


def audio_state(browser):
    return browser.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : null")


def wait_until(browser, expression, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if browser.evaluate(expression):
            return True
        time.sleep(0.2)
    return False


def test_first_tap(browser, base, report):
    """On a phone the first tap starts the sound and goes full screen; the page has a full-screen button."""
    phone(browser, 844, 390)
    try:
        browser.navigate(base + "index.html?trace=1")
        if browser.wait_for_console(r'"kind":"scene".*"name":"Start"', 60)[0] is None:
            return "the start screen never loaded"
        if not wait_until(browser, "!!(Module.SDL2 && Module.SDL2.audioContext)", 10):
            return "no audio context"
        if audio_state(browser) != "suspended":
            return "sound ran before any gesture (%s): the test cannot tell" % audio_state(browser)
        if browser.evaluate("getComputedStyle(document.getElementById('fullscreen')).display") == "none":
            return "no full-screen button"
        browser.tap(422, 300)
        if not wait_until(browser, "Module.SDL2.audioContext.state === 'running'", 5):
            return "sound is %s after the first tap" % audio_state(browser)
        if not wait_until(browser, "!!document.fullscreenElement", 5):
            return "the first tap did not go full screen"
        # The button hides on the page's fullscreenchange event, which may come a moment later.
        if not wait_until(browser, "getComputedStyle(document.getElementById('fullscreen')).display === 'none'", 3):
            return "the full-screen button stays in full screen"
        return None
    finally:
        browser.evaluate("document.fullscreenElement && document.exitFullscreen()")
        desktop(browser)


# Stands in for the screen wake lock before the page's scripts run: each request and release is logged.
WAKE_LOCK_STUB = """
window.wakeLog = [];
Object.defineProperty(navigator, 'wakeLock', {configurable: true, value: {request: (kind) => {
  wakeLog.push('request ' + kind);
  const lock = new EventTarget();
  lock.release = () => { wakeLog.push('release'); return Promise.resolve(); };
  return Promise.resolve(lock);
}}});
"""


def test_hidden(browser, base, report):
    """A hidden page pauses the drive (as its pause button does), its sound and its screen wake lock;
    back, it stays paused."""
    scenario = {"network": "offline", "steps": [
        {"prefs": {"level_number": 1, "driving_help_seen": 1, "graphics_quality": 0}},
        {"load": "GamePlay"}, {"frames": 2}, {"click": "Selectbtn"}, {"run": 5}, {"dump": "driving"},
        {"run": 600}]}
    stub = browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": WAKE_LOCK_STUB})["identifier"]
    try:
        browser.navigate(scenario_url(base, scenario, "&draw-only-shots=1"))
        if wait_for_dump(browser, "driving", 120) is None:
            return "the drive never started"
    finally:
        browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": stub})
    if browser.evaluate("wakeLog.join()") != "request screen":
        return "driving, the screen wake lock was not asked for: %r" % browser.evaluate("wakeLog")
    browser.click(640, 200)  # the road: a gesture that starts the sound and presses nothing
    if not wait_until(browser, "Module.SDL2.audioContext.state === 'running'", 5):
        return "no sound while driving: %s" % audio_state(browser)
    hide = ("Object.defineProperty(document, 'hidden', {value: %s, configurable: true});"
            "document.dispatchEvent(new Event('visibilitychange'))")
    browser.evaluate(hide % "true")
    if browser.wait_for_console(r'"text":"Pauseee"', 5)[0] is None:
        return "the drive did not pause when the page was hidden"
    if not wait_until(browser, "Module.SDL2.audioContext.state === 'suspended'", 5):
        return "the sound plays on in a hidden page: %s" % audio_state(browser)
    if not wait_until(browser, "wakeLog.join() === 'request screen,release'", 5):
        return "paused, the screen wake lock was kept: %r" % browser.evaluate("wakeLog")
    browser.evaluate(hide % "false")
    if browser.wait_for_console(r"page: back", 5)[0] is None:
        return "the page did not notice it was shown again"
    time.sleep(1)
    if browser.wait_for_console(r"HBB Bresume", 0)[0] is not None:
        return "the drive resumed by itself"
    if browser.evaluate("wakeLog.length") != 2:
        return "paused, the screen wake lock was asked for again: %r" % browser.evaluate("wakeLog")
    return None


def test_missing_files(browser, base, dist, publisher, report):
    """With the packed data or the .wasm missing the page says what to do instead of waiting for ever."""
    for missing in ("brambleyard.data", "brambleyard.wasm"):
        folder = tempfile.mkdtemp(prefix="brambleyard-missing-")
        server = None
        try:
            for name in os.listdir(dist):
                if name != missing:
                    shutil.copy(os.path.join(dist, name), os.path.join(folder, name))
            server = subprocess.Popen([publisher, "--root", folder, "--port", "0"],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            match = re.search(r"(http://127\.0\.0\.1:\d+/)", server.stdout.readline())
            if not match:
                return "the second publisher did not start"
            browser.navigate(match.group(1) + "index.html")
            if browser.wait_for_console(r"page: problem download", 30)[0] is None:
                return "no message for a missing " + missing
            text = browser.evaluate("document.getElementById('problem').offsetHeight > 0 && "
                                    "document.getElementById('problem-text').textContent")
            if not text or "connection" not in text or "reload" not in text.lower():
                return "the message for a missing %s is %r" % (missing, text)
        finally:
            if server:
                server.terminate()
                server.wait()
            shutil.rmtree(folder, ignore_errors=True)
    return None


def test_layout(browser, base, report):
    """On a phone held across (844 x 390 CSS pixels, two device pixels each) every button of the
    menu, the drive and the pause dialog can be pressed over at least 44 CSS pixels each way, inside
    the screen; held upright (390 x 844) the page asks to turn it and its own buttons are as big."""
    scale = 2
    phone(browser, 844, 390, scale)
    try:
        scenario = {"network": "offline", "steps": [
            {"prefs": {"level_number": 1, "driving_help_seen": 1}}, {"load": "GUI"}, {"frames": 90},
            {"dump": "menu"}, {"load": "GamePlay"}, {"frames": 30}, {"dump": "showroom"},
            {"click": "Selectbtn"}, {"frames": 30}, {"dump": "driving"}, {"call": "PlayUI.OnPause"},
            {"frames": 30}, {"dump": "pause"}, {"run": 600}]}
        browser.navigate(scenario_url(base, scenario, "&draw-only-shots=1"))
        problems, checked = [], 0
        for label in ("menu", "showroom", "driving", "pause"):
            dump = wait_for_dump(browser, label, 60)
            if dump is None:
                return "no %s dump" % label
            for button in dump["buttons"]:
                if not button["usable"]:
                    continue
                checked += 1
                _, _, w, h = (v / scale for v in button["touch"])
                x, y, rw, rh = (v / scale for v in button["rect"])
                if w < 44 or h < 44:
                    problems.append("%s %s is %.0fx%.0f to a finger" % (label, button["object"], w, h))
                on_screen = x < 844 and y < 390 and x + rw > 0 and y + rh > 0  # a panel slid away is not
                if on_screen and (x < -0.5 or y < -0.5 or x + rw > 844.5 or y + rh > 390.5):
                    problems.append("%s %s is cut off: %.0fx%.0f at (%.0f, %.0f)" % (
                        label, button["object"], rw, rh, x, y))
        report["buttons checked at 844x390"] = checked
        if checked < 10:
            return "only %d buttons on four screens" % checked
        if problems:
            return "buttons too small or off the screen: " + "; ".join(problems[:8])
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": 390, "height": 844, "deviceScaleFactor": scale, "mobile": True})
        if browser.wait_for_console(r"page: away", 5)[0] is None:
            return "held upright, the game did not pause"
        shown = browser.evaluate("""[...document.querySelectorAll('button')].filter(b => b.offsetWidth)
            .map(b => { const r = b.getBoundingClientRect(); return [b.id, r.left, r.top, r.width, r.height]; })""")
        if browser.evaluate("document.getElementById('turn').offsetHeight") == 0:
            return "held upright, no hint to turn the phone"
        for name, x, y, w, h in shown:
            if w < 44 or h < 44 or x < 0 or y < 0 or x + w > 390 or y + h > 844:
                return "held upright, the page's %s button is %.0fx%.0f at (%.0f, %.0f)" % (name, w, h, x, y)
        return None
    finally:
        desktop(browser)


def test_install(browser, base, report):
    """The manifest, its icons and the favicon load and Chromium has no objection to installing."""
    missing = []
    browser.call("Network.enable")
    browser.navigate(base + "index.html")
    if browser.wait_for_console(r"page: offline copy ready", 60)[0] is None:
        return "the offline worker never took over the page"
    for _, event in browser.events:
        if event.get("method") == "Network.responseReceived":
            response = event["params"]["response"]
            if response["status"] >= 400:
                missing.append("%s %d" % (response["url"], response["status"]))
    browser.call("Network.disable")
    if missing:
        return "requests failed: " + ", ".join(missing)
    errors = browser.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
    if errors:
        return "not installable: " + ", ".join(e.get("errorId", "?") for e in errors)
    manifest = browser.call("Page.getAppManifest")
    if manifest.get("errors"):
        return "manifest errors: %r" % manifest["errors"]
    return None


def settings_button_centre(browser, base, steps, name):
    """Runs a scenario that opens the settings screen; the centre of its button `name` (CSS pixels)."""
    scenario = {"network": "offline", "steps": steps + [
        {"load": "GUI"}, {"frames": 30}, {"click": "SettingsButton"}, {"frames": 5}, {"dump": "settings"},
        {"run": 600}]}
    browser.navigate(scenario_url(base, scenario))
    dump = wait_for_dump(browser, "settings", 60)
    for button in (dump or {}).get("buttons", []):
        if button["object"] == name:
            x, y, w, h = button["rect"]
            return x + w / 2, y + h / 2
    return None


def pick_file(browser, base, steps, path):
    """Opens the settings screen, presses IMPORT with the mouse and picks the file at `path`."""
    at = settings_button_centre(browser, base, steps, "SettingsImportbtn")
    if at is None:
        return "no IMPORT button on the settings screen"
    browser.call("Page.setInterceptFileChooserDialog", {"enabled": True})
    browser.click(*at)
    deadline = time.monotonic() + 10
    while True:
        chosen = [e for _, e in browser.events if e.get("method") == "Page.fileChooserOpened"]
        if chosen:
            break
        if time.monotonic() > deadline:
            return "IMPORT opened no file picker"
        event = browser._read_message(time.monotonic() + 0.5)
        if event and "method" in event:
            browser.events.append((time.monotonic(), event))
    browser.call("DOM.enable")
    browser.call("DOM.setFileInputFiles", {"files": [path], "backendNodeId": chosen[0]["params"]["backendNodeId"]})
    return None


def test_save_file(browser, base, chromium, report):
    work = tempfile.mkdtemp(prefix="brambleyard-save-")
    try:
        browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": work,
                                                     "eventsEnabled": True}, session=False)
        at = settings_button_centre(browser, base, [{"prefs": {"cashin": 4321, "compare": 6}}],
                                    "SettingsExportbtn")
        if at is None:
            return "no EXPORT button on the settings screen"
        browser.click(*at)
        saved = os.path.join(work, "brambleyard-saved-data.json")
        deadline = time.monotonic() + 10
        while not os.path.exists(saved) or os.path.getsize(saved) == 0:
            if time.monotonic() > deadline:
                return "EXPORT downloaded nothing: %r" % os.listdir(work)
            time.sleep(0.2)
        with open(saved) as f:
            values = json.load(f).get("values", {})
        if values.get("cashin") != 4321 or values.get("compare") != 6:
            return "the exported file holds %r" % values
        foreign = os.path.join(work, "foreign.json")
        with open(foreign, "w") as f:
            json.dump({"format": "brambleyard-saved-data", "version": 1, "values": {"cashin": 1, "who": 2}}, f)
        # A fresh profile: nothing saved until the file is brought back.
        profile = os.path.join(work, "profile")
        os.makedirs(profile)
        fresh = Browser(chromium, profile)
        try:
            fresh.open_page()
            problem = pick_file(fresh, base, [{"prefs": {"cashin": 50}}], foreign)
            if problem:
                return problem
            time.sleep(1)  # the refused file's writes, were there any, are committed by now
            problem = pick_file(fresh, base, [{"dump": "before"}], saved)
            if problem:
                return problem
            dumps = trace_lines(fresh, "dump")
            if not dumps or dumps[0].get("prefs", {}).get("cashin") != 50:
                return "a foreign file changed the coins: %r" % (dumps[0].get("prefs") if dumps else None)
            if not wait_for_trace(fresh, "pref", lambda e: e.get("key") == "cashin" and e.get("value") == 4321, 10):
                return "the import did not restore the coins"
            if not wait_for_trace(fresh, "pref", lambda e: e.get("key") == "compare" and e.get("value") == 6, 5):
                return "the import did not restore the levels"
            scenes = [e for e in trace_lines(fresh, "scene") if e.get("name") == "GUI"]
            if len(scenes) < 2 and not wait_for_trace(fresh, "scene", lambda e: e.get("name") == "GUI", 5):
                return "after a good import the menu did not come back"
            # Kept in the browser: the next visit reads the restored progress.
            deadline = time.monotonic() + 10
            while fresh.evaluate("!!Module.brambleyardSaving"):
                if time.monotonic() > deadline:
                    return "the imported progress was never stored in the browser"
                time.sleep(0.2)
            fresh.navigate(scenario_url(base, {"network": "offline", "steps": [{"dump": "after"}, {"run": 600}]}))
            kept = (wait_for_dump(fresh, "after", 60) or {}).get("prefs", {})
            if kept.get("cashin") != 4321 or kept.get("compare") != 6:
                return "after a reload the imported progress is gone: %r" % kept
        finally:
            fresh.close()
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def test_offline(browser, dist, publisher, report):
    """Served by a publisher of its own (an origin of its own), the page is kept by its worker; with that
    server stopped a reload still reaches the menu."""
    server = subprocess.Popen([publisher, "--root", dist, "--port", "0"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        match = re.search(r"(http://127\.0\.0\.1:\d+/)", server.stdout.readline())
        if not match:
            return "the second publisher did not start"
        browser.navigate(match.group(1) + "index.html?trace=1")
        if browser.wait_for_console(r"page: offline copy ready", 60)[0] is None:
            return "the offline worker never took over the page"
    finally:
        server.terminate()
        server.wait()
    browser.reload(ignore_cache=False)
    if browser.wait_for_console(r'"kind":"scene".*"name":"GUI"', 60)[0] is None:
        return "with no server the menu never loaded"
    problem = browser.evaluate("document.getElementById('problem').offsetHeight > 0")
    return "with no server the page shows a problem" if problem else None


def download_size(dist):
    total = 0
    for name in ("brambleyard.wasm", "brambleyard.js", "brambleyard.data", "index.html"):
        with open(os.path.join(dist, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", required=True)
    parser.add_argument("--publisher", required=True)
    parser.add_argument("--assets", default=os.path.join(os.path.dirname(__file__), "..", "assets"))
    parser.add_argument("--keep", help="folder to keep the menu screenshot in")
    parser.add_argument("--only", help="run only this test")
    args = parser.parse_args()

    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("web-tests: chromium not found on PATH (Debian package chromium)")
        return 1
    work = tempfile.mkdtemp(prefix="brambleyard-web-")
    publisher = subprocess.Popen([args.publisher, "--root", args.dist, "--port", "0"],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    browser = None
    passed = failed = 0
    try:
        first = publisher.stdout.readline()
        match = re.search(r"(http://127\.0\.0\.1:\d+/)", first)
        if not match:
            print("web-tests: the publisher did not start: " + first.strip())
            return 1
        base = match.group(1)
        profile = os.path.join(work, "profile")
        os.makedirs(profile)
        browser = Browser(chromium, profile)
        browser.open_page()
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
        report = {"screenshot": os.path.join(args.keep or work, "menu.png")}
        tests = [("menu", lambda: test_menu(browser, base, args.assets, report)),
                 ("phone", lambda: test_phone(browser, base, report)),
                 ("level1", lambda: test_level1(browser, base, args.assets, report)),
                 ("prefs", lambda: test_prefs(browser, base, report)),
                 ("help-tap", lambda: test_help_tap(browser, base, report)),
                 ("quality", lambda: test_quality(browser, base, report)),
                 ("first-tap", lambda: test_first_tap(browser, base, report)),
                 ("hidden", lambda: test_hidden(browser, base, report)),
                 ("layout", lambda: test_layout(browser, base, report)),
                 ("install", lambda: test_install(browser, base, report)),
                 ("save-file", lambda: test_save_file(browser, base, chromium, report)),
                 ("offline", lambda: test_offline(browser, args.dist, args.publisher, report)),
                 ("missing-files", lambda: test_missing_files(browser, base, args.dist, args.publisher, report))]
        for name, run in tests:
            if args.only and name != args.only:
                continue
            started = time.monotonic()
            try:
                problem = run()
            except Exception as error:  # a protocol or time-out failure fails this test only
                problem = "%s: %s" % (type(error).__name__, error)
            took = time.monotonic() - started
            if problem:
                failed += 1
                print("FAILED %s (%.1f s): %s" % (name, took, problem))
                for _, line in browser.console_lines()[-15:]:
                    print("    console: " + line[:300])
            else:
                passed += 1
                print("ok     %s (%.1f s)" % (name, took))
        report["download, compressed (MB)"] = round(download_size(args.dist) / 1e6, 2)
        for key, value in report.items():
            print("web-tests: %s: %s" % (key, value))
    finally:
        if browser:
            browser.close()
        publisher.terminate()
        publisher.wait()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
