#!/usr/bin/env python3
"""Pictures of qr5820-updater.exe under wine, each cut to its window as it stands on the screen, with the frame
and caption that wine draws as Windows does: the main window idle with the virtual radio's port chosen
(windows-main.png), the same in the middle of a Write (windows-writing.png), and the Special Settings dialog of
a start with the word "set" (windows-special-settings.png).

usage: windows_screenshots.py NATIVE_BUILD WINDOWS_BUILD OUTPUT_FOLDER
A screenshot of a failure stays in WINDOWS_BUILD/windows-screenshots/.
Exit 0 when every picture was written; 1 when the program did not behave; 2 when the set-up failed."""

import os
import sys
import time

import desktop_session
from desktop_session import BOX_TIMEOUT_S, TITLE, VERSION_QUESTION
from wine_prefix import fail, setup_failure
from x_display import exact

WRITE_TIMEOUT_S = 300
# The bar is caught at about two fifths of the 7936 main blocks.
SHOWN_BLOCK = 3200
# A window repaints itself some moments after a change; a picture taken sooner may show the old state.
PAINT_S = 0.5


def save(x, window, folder, name):
    print("wrote " + x.screenshot(name, window, path=os.path.join(folder, name)))


def main_window_idle_and_writing(x, wine, exe, radio, out):
    program, main = desktop_session.start(x, wine, exe)
    # The radio's port is the last entry of the port list.
    x.press(main, "End")
    time.sleep(PAINT_S)
    save(x, main, out, "windows-main.png")
    start = len(desktop_session.transcript(radio))
    x.press(main, "alt+w")
    x.answer(VERSION_QUESTION, "Return", WRITE_TIMEOUT_S, [main])
    if desktop_session.wait_for_transcript(radio, r" block %d " % SHOWN_BLOCK, WRITE_TIMEOUT_S, start) is None:
        fail("the Write did not reach block %d; screenshot %s" % (SHOWN_BLOCK, x.screenshot("no-block")))
    # At once: the Write goes on while the picture is taken.
    save(x, main, out, "windows-writing.png")
    x.answer(TITLE, "Return", WRITE_TIMEOUT_S, [main])
    ends(x, main, program)


def special_settings(x, wine, exe, out):
    program, main = desktop_session.start(x, wine, exe, "set")
    # The focus starts on the port list; the button before it in the tab order is Special Settings.
    x.press(main, "shift+Tab", "space")
    dialog = x.wait_for_window(exact("Special Settings"), BOX_TIMEOUT_S, [main])
    time.sleep(PAINT_S)
    save(x, dialog, out, "windows-special-settings.png")
    x.press(dialog, "Escape")
    x.wait_until_gone(dialog, BOX_TIMEOUT_S)
    ends(x, main, program)


def ends(x, main, program):
    status = desktop_session.exit_program(x, main, program)
    if status != 0:
        fail("the program ended with status %s after Exit and OK" % status)


def main():
    if len(sys.argv) != 4:
        setup_failure(__doc__)
    native, windows, out = (os.path.abspath(d) for d in sys.argv[1:])
    exe = os.path.join(windows, "src", "winapp", "qr5820-updater.exe")
    radio_program = os.path.join(native, "tools", "virtual-radio", "qr5820-virtual-radio")
    for needed in (exe, radio_program):
        if not os.path.exists(needed):
            setup_failure("missing " + needed)
    os.makedirs(out, exist_ok=True)
    with desktop_session.session(windows, "windows-screenshots", radio_program, "--entry-baud", "9600",
                                 framed=True) as (x, wine, radio):
        main_window_idle_and_writing(x, wine, exe, radio, out)
        special_settings(x, wine, exe, out)


if __name__ == "__main__":
    main()
