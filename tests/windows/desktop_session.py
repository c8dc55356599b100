"""qr5820-updater.exe as a person meets it under wine: an X display and a wine prefix of its own with a virtual
radio behind COM42; the program started with its command-line words and the box of each word answered, its main
window found, ended through Exit and "Confirmation"; and the radio's transcript, which shows what reached the
radio."""

import contextlib
import os
import re
import shutil
import subprocess
import time

import wine_prefix
import x_display
from wine_prefix import fail, setup_failure
from wine_test import Radio
from x_display import starting_with

TITLE = "Updater for QR-5820"
MAIN_TITLE_START = TITLE + "     Ver. "
CONFIRMATION = "Confirmation"
VERSION_QUESTION = "Trelmar Updater"
# The radio's port number is above wine's own COM ports, so its entry is the last of the port list.
RADIO_PORT = 42
# The first start in a prefix also starts the wine server.
START_TIMEOUT_S = 90
BOX_TIMEOUT_S = 30


@contextlib.contextmanager
def session(windows_build, name, radio_program, *radio_options, framed=False):
    """An XDisplay, a booted wine prefix that shows its windows there (framed as Windows frames them, when
    framed is set) and a virtual radio started with radio_options behind COM42, as x, wine, radio. The display's
    log, the screenshots of a failure and the radio's dump and transcript go into WINDOWS_BUILD/NAME/, which is
    emptied first and kept. A window that does not come is a failure (exit 1); Xvfb, xdotool, wine or the radio
    that cannot be used is a set-up failure (exit 2)."""
    folder = os.path.join(windows_build, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        with x_display.XDisplay(folder) as x, wine_prefix.scratch_prefix(windows_build, name + "-", x.name) as wine:
            if framed:
                x_display.framed_windows(wine)
            radio = Radio(radio_program, os.path.join(folder, "flash.bin"), *radio_options)
            try:
                wine.map_com_ports({RADIO_PORT: radio.path})
                yield x, wine, radio
            finally:
                wine.stop()
                radio.stop()
    except x_display.WindowMissing as missing:
        fail(str(missing))
    except (wine_prefix.SetupError, x_display.DisplayError) as error:
        setup_failure(str(error))


def start(x, wine, exe, *words, env=None):
    """Starts the program with command-line words, each "set" or "boot", and answers the box that each brings
    before the main window shows; the process and the main window. env: variables added to the prefix's."""
    program = wine.popen(["wine", exe, *words], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    try:
        for _ in words:
            x.answer(TITLE, "Return", START_TIMEOUT_S)
        return program, x.wait_for_window(starting_with(MAIN_TITLE_START), START_TIMEOUT_S)
    except BaseException:
        program.kill()
        program.wait()
        raise


def exit_program(x, main, program):
    """Exit as a person does it (Escape, then OK at "Confirmation"); the program's exit status, or None when it
    has not ended within the time limit."""
    x.press(main, "Escape")
    x.answer(CONFIRMATION, "Return", BOX_TIMEOUT_S, [main])
    x.wait_until_gone(main, BOX_TIMEOUT_S)
    try:
        return program.wait(timeout=BOX_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        return None


def transcript(radio):
    """The lines of the radio's transcript so far."""
    if not os.path.exists(radio.transcript):
        return []
    with open(radio.transcript) as f:
        return f.read().splitlines()


def wait_for_transcript(radio, pattern, timeout, after=0):
    """The number of the first line of the radio's transcript, from line number after on, that matches pattern,
    once there is one; None after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        for number, line in enumerate(transcript(radio)[after:], after):
            if re.search(pattern, line):
                return number
        if time.monotonic() > deadline:
            return None
        time.sleep(x_display.POLL_S)
