#!/usr/bin/env python3
"""From process start to a mapped main window: qr5820-updater.exe is started under wine, in a booted prefix
whose COM42 leads to a virtual radio, and the times until its first window (the banner) and its main window
("Updater for QR-5820     Ver. ...", after the port probe) are mapped on the X display are taken over several
runs. The Windows counterpart of bench_desktop_startup; prints the figures, never passes or fails on time.

usage: bench_windows_startup.py NATIVE_BUILD WINDOWS_BUILD [RUNS]"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "windows"))

import desktop_session  # noqa: E402
import x_display  # noqa: E402
from wine_prefix import setup_failure  # noqa: E402

RUNS = 5
MAP_TIMEOUT_S = 60
POLL_S = 0.01
# The X class that wine gives every window of the program: its file name.
PROGRAM_CLASS = "^qr5820-updater\\.exe$"


def time_to_mapped_windows(x, wine, exe):
    """Milliseconds from the start of the program to its first mapped window and to its mapped main window;
    the program is ended afterwards."""
    started = time.monotonic()
    program = wine.popen(["wine", exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    try:
        pattern = x_display.starting_with(desktop_session.MAIN_TITLE_START)
        first = None
        while not x.windows(pattern):
            if first is None and x.xdotool("search", "--onlyvisible", "--classname", PROGRAM_CLASS, check=False):
                first = time.monotonic() - started
            if time.monotonic() - started > MAP_TIMEOUT_S:
                setup_failure("no main window within %d s; screenshot %s" % (MAP_TIMEOUT_S, x.screenshot("missing")))
            time.sleep(POLL_S)
        main = time.monotonic() - started
        if desktop_session.exit_program(x, x.windows(pattern)[0], program) != 0:
            setup_failure("the program did not end with status 0 after Exit and OK")
        return (main if first is None else first) * 1000, main * 1000
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main():
    if len(sys.argv) not in (3, 4):
        setup_failure(__doc__)
    native, windows = (os.path.abspath(d) for d in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else RUNS
    exe = os.path.join(windows, "src", "winapp", "qr5820-updater.exe")
    radio_program = os.path.join(native, "tools", "virtual-radio", "qr5820-virtual-radio")
    for needed in (exe, radio_program):
        if not os.path.exists(needed):
            setup_failure("missing " + needed)
    with desktop_session.session(windows, "bench-windows-startup", radio_program) as (x, wine, _radio):
        # A wine server that stays, and one start that is not counted: what is measured is the program's own
        # start, not the server's, as on Windows.
        wine.popen(["wineserver", "--persistent"]).wait(timeout=MAP_TIMEOUT_S)
        time_to_mapped_windows(x, wine, exe)
        times = [time_to_mapped_windows(x, wine, exe) for _ in range(runs)]
    print("Windows desktop start to a mapped main window (wine, Xvfb, %d runs, COM%d leads to a virtual radio):"
          % (runs, desktop_session.RADIO_PORT))
    for name, figures in (("banner", [t[0] for t in times]), ("main window", [t[1] for t in times])):
        print("  %-12s median %.1f ms   fastest %.1f ms   slowest %.1f ms"
              % (name, statistics.median(figures), min(figures), max(figures)))


if __name__ == "__main__":
    main()
