r"""An X display of a test's own for the Windows desktop program under wine, and what a person does on it,
through xdotool only.

    with x_display.XDisplay(folder) as x:               # Xvfb on a free display; no window manager
        wine = wine_prefix.WinePrefix(folder, x.name)
        main = x.wait_for_window(x_display.starting_with("Updater for QR-5820     Ver. "), 60)
        x.press(main, "alt+w")                           # the keyboard focus first, as a click gives it
        x.answer("Trelmar Updater", "Return", 30, [main])  # the next window, titled exactly so

Xvfb runs no window manager, so nothing gives a window the keyboard focus but the test, and wine draws no
frame around a window unless told to (framed_windows). Every wait has a time limit; a window that does not come
raises WindowMissing with a screenshot of the whole screen saved into the folder."""

import os
import re
import shutil
import subprocess
import time

START_TIMEOUT_S = 30
XDOTOOL_TIMEOUT_S = 30
POLL_S = 0.05
SCREEN = "1280x1024x24"
# Wine activates a window some moments after the X focus reaches it; keys sent sooner may go to the window that
# had the focus before.
FOCUS_SETTLE_S = 0.3
WINE_X11_KEY = r"HKEY_CURRENT_USER\Software\Wine\X11 Driver"


class DisplayError(Exception):
    """Xvfb, xdotool, import or wine's window settings could not be used: a set-up failure, not a fault of the
    program under test."""


class WindowMissing(Exception):
    """A window that a test waited for did not come (or did not go) in time; the message names the screenshot."""


def exact(title):
    """An xdotool name pattern that matches this title and nothing longer (xdotool's patterns are POSIX
    extended regular expressions, matched without regard to letter case)."""
    return "^" + re.sub(r"([.\[\]()*+?{}|^$\\])", r"\\\1", title) + "$"


def starting_with(text):
    """An xdotool name pattern for titles that begin with text."""
    return exact(text)[:-1]


def framed_windows(wine):
    """Lets wine draw each window's frame and caption itself, as Windows does, where no window manager would;
    for pictures of the windows. Before the first program of the prefix starts."""
    result = wine.set_registry_value(WINE_X11_KEY, "Decorated", "REG_SZ", "N")
    if result.returncode != 0:
        raise DisplayError("wine reg add Decorated failed: %s" % result.stderr)


class XDisplay:
    """Xvfb on a display that no one else uses, for as long as the with block runs."""

    def __init__(self, folder):
        self.folder = folder
        self.name = None
        self.process = None
        self.screenshots = 0

    def __enter__(self):
        for tool in ("Xvfb", "xdotool", "import"):
            if not shutil.which(tool):
                raise DisplayError("%s is not installed (scripts/install-deps)" % tool)
        # Xvfb picks a free display and writes its number once it accepts clients.
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.folder, "xvfb.log"), "w")
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
                                         "-nolisten", "tcp"], pass_fds=(write_end,), stdout=log, stderr=log)
        os.close(write_end)
        log.close()
        number = self._read_display_number(read_end)
        if number is None:
            self.__exit__(None, None, None)
            raise DisplayError("Xvfb did not start (%s)" % os.path.join(self.folder, "xvfb.log"))
        self.name = ":" + number
        return self

    def _read_display_number(self, read_end):
        deadline = time.monotonic() + START_TIMEOUT_S
        text = b""
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            os.set_blocking(read_end, False)
            while time.monotonic() < deadline and self.process.poll() is None:
                try:
                    chunk = pipe.read()
                except BlockingIOError:
                    chunk = None
                if chunk:
                    text += chunk
                if text.endswith(b"\n"):
                    return text.decode().strip()
                time.sleep(POLL_S)
        return None

    def __exit__(self, *_):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return False

    def xdotool(self, *args, check=True):
        """Runs xdotool on this display; its stdout. A failure raises DisplayError when check is set."""
        try:
            result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=XDOTOOL_TIMEOUT_S,
                                    env=dict(os.environ, DISPLAY=self.name))
        except subprocess.TimeoutExpired:
            raise DisplayError("xdotool %s took longer than %d s" % (" ".join(args), XDOTOOL_TIMEOUT_S))
        if check and result.returncode != 0:
            raise DisplayError("xdotool %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def windows(self, pattern):
        """The mapped windows whose titles match an xdotool name pattern, in the order xdotool lists them."""
        # xdotool search exits 1 when nothing matches.
        return [int(w) for w in self.xdotool("search", "--onlyvisible", "--name", pattern, check=False).split()]

    def title(self, window):
        return self.xdotool("getwindowname", str(window)).rstrip("\n")

    def visible_titles(self):
        """Every mapped window's title, for a report."""
        return [self.title(w) for w in self.windows(".")]

    def wait_for_window(self, pattern, timeout, unlike=()):
        """A mapped window whose title matches pattern and whose id is not in unlike (the last that xdotool
        lists, when there are several)."""
        deadline = time.monotonic() + timeout
        while True:
            found = [w for w in self.windows(pattern) if w not in unlike]
            if found:
                return found[-1]
            if time.monotonic() > deadline:
                raise WindowMissing("no window titled %s within %d s; on the screen: %s; screenshot %s"
                                    % (pattern, timeout, self.visible_titles(), self.screenshot("missing")))
            time.sleep(POLL_S)

    def wait_until_gone(self, window, timeout):
        """Waits until the window (one with a title) is no longer mapped."""
        deadline = time.monotonic() + timeout
        while window in self.windows("."):
            if time.monotonic() > deadline:
                raise WindowMissing("the window %r still stands after %d s; screenshot %s"
                                    % (self.title(window), timeout, self.screenshot("still-there")))
            time.sleep(POLL_S)

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", str(window))
        time.sleep(FOCUS_SETTLE_S)

    def press(self, window, *keys):
        """Gives the window the keyboard focus, then presses the keys (xdotool key names, such as alt+w)."""
        self.focus(window)
        self.xdotool("key", "--clearmodifiers", *keys)

    def answer(self, title, key, timeout, unlike=()):
        """Waits for the next window (one whose id is not in unlike), which must be the box with exactly this
        title, presses key in it and waits until it has gone. Another window that comes first is a failure at
        once, rather than after the whole wait."""
        box = self.wait_for_window(".", timeout, unlike)
        if self.title(box) != title:
            raise WindowMissing("%r came where %r was awaited; screenshot %s"
                                % (self.title(box), title, self.screenshot("instead")))
        self.press(box, key)
        self.wait_until_gone(box, timeout)

    def geometry(self, window):
        """The window's place and size on the screen: x, y, width, height."""
        values = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", str(window))
                      .splitlines() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def screenshot(self, name, window=None, path=None):
        """Saves what the screen shows (only the window's area, when given) as a PNG file; its path. Without a
        path, a new file NAME-N.png in the folder."""
        if path is None:
            self.screenshots += 1
            path = os.path.join(self.folder, "%s-%d.png" % (name, self.screenshots))
        crop = []
        if window is not None:
            x, y, width, height = self.geometry(window)
            crop = ["-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage"]
        # Written beside the target and renamed, so that a picture is never left half-written.
        partial = path + ".part"
        try:
            result = subprocess.run(["import", "-display", self.name, "-window", "root", *crop, "png:" + partial],
                                    capture_output=True, text=True, timeout=XDOTOOL_TIMEOUT_S)
            if result.returncode != 0:
                raise DisplayError("import failed: %s" % result.stderr.strip())
            os.replace(partial, path)
        finally:
            if os.path.exists(partial):
                os.remove(partial)
        return path
