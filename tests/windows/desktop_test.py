#!/usr/bin/env python3
"""qr5820-updater.exe under wine on an X display of its own, driven by xdotool as a person would drive it:
the title names the embedded firmware's version, a close request asks "Confirmation" while the program is idle
(Alt+F4 and Escape wherever the focus is, and another program's request to end, after which the lists still
drop down), Cancel at the version question leaves the radio's flash untouched, the version question stays
open through a refused log-off and another program's close request until the person answers it, a Write
through the COM port that leads to a virtual radio completes while close requests and the session's end are
refused and no text shows selected in the read-only checksum box, and Exit with OK ends the program with
status 0. Both Writes are recorded in the history file that QR5820_HISTORY names, as the native `qr5820
history` reads it.

usage: desktop_test.py NATIVE_BUILD WINDOWS_BUILD
Screenshots of a failure, the radio's dump and transcript stay in WINDOWS_BUILD/desktop-test/.
Exit 0 when every case passes; 1 on a failure; 2 when the set-up (Xvfb, xdotool, wine, the radio) failed."""

import json
import os
import re
import subprocess
import sys
import time

import desktop_session
import x_display
from desktop_session import BOX_TIMEOUT_S, CONFIRMATION, RADIO_PORT, TITLE, VERSION_QUESTION, transcript
from wine_prefix import fail, report, setup_failure
from x_display import exact

# The Write is about half a minute under wine; the loader search alone may take 20 s.
WRITE_TIMEOUT_S = 300
# Long enough for a box that a key would bring up: one comes within a fraction of a second when it comes.
NO_BOX_WAIT_S = 3
# The lists and the checksum box lie in the top part of the window, above the progress bar.
CONTROLS_ABOVE_THE_BAR = 0.4
# A pixel this far from grey is coloured: selected text or the bar's fill, not a disabled control.
COLOURED = 60
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def embedded_version(cli):
    """The embedded firmware's main version, as the native command line reads it."""
    result = subprocess.run([cli, "image"], capture_output=True, text=True, timeout=60)
    found = re.search(r"^Main version: (\S+)$", result.stdout, re.M)
    if result.returncode != 0 or not found:
        setup_failure("qr5820 image did not name the main version\n" + report(result))
    return found.group(1)


def wait_for_transcript(x, radio, pattern, timeout, after=0):
    number = desktop_session.wait_for_transcript(radio, pattern, timeout, after)
    if number is None:
        fail("the radio's transcript shows no %r within %d s (%s); screenshot %s"
             % (pattern, timeout, radio.transcript, x.screenshot("transcript")))
    return number


def title_names_the_version(x, main, version):
    expected = desktop_session.MAIN_TITLE_START + version
    if x.title(main) != expected:
        fail("the main window is titled %r, not %r; screenshot %s" % (x.title(main), expected, x.screenshot("title")))
    print("main window: %r" % expected)


def still_running(x, main, program, what):
    if program.poll() is not None:
        fail("the program ended (exit %d) %s" % (program.returncode, what))
    if main not in x.windows(exact(x.title(main))):
        fail("the main window went away %s; screenshot %s" % (what, x.screenshot("gone")))


def asks_nothing(x, when):
    time.sleep(NO_BOX_WAIT_S)
    if x.windows(exact(CONFIRMATION)):
        fail("%s: %r came; screenshot %s" % (when, CONFIRMATION, x.screenshot("asked")))


def idle_close_requests_ask(x, main, program, requests):
    # Alt+F4 is the window's Close command, Escape the dialog's cancel; both ask, and Cancel keeps the window.
    for keys in requests:
        x.press(main, keys)
        x.answer(CONFIRMATION, "Escape", BOX_TIMEOUT_S, [main])
        time.sleep(NO_BOX_WAIT_S)
        still_running(x, main, program, "after %s and Cancel at %r" % (keys, CONFIRMATION))
    print("idle: %s ask %r; Cancel keeps the window" % (" and ".join(requests), CONFIRMATION))


def request_close_from_outside(wine):
    """What another program's polite request to end does (taskkill without /f): WM_CLOSE to each of the
    program's top-level windows, its boxes and drop-down lists included."""
    result = wine.wine("taskkill", "/im", "qr5820-updater.exe", timeout=BOX_TIMEOUT_S)
    if result.returncode != 0:
        setup_failure("taskkill found no window of the program\n" + report(result))


def drop_down_windows(x):
    """The program's mapped windows without a title: a drop-down list that is open."""
    found = x.xdotool("search", "--onlyvisible", "--classname", "^qr5820-updater\\.exe$", check=False).split()
    return [w for w in found if not x.title(int(w))]


def list_drops_down(x, main, what):
    # Alt+Down opens the focused list as a click on its arrow does; Escape closes it without leaving.
    x.press(main, "alt+Down")
    deadline = time.monotonic() + BOX_TIMEOUT_S
    while not drop_down_windows(x):
        if time.monotonic() > deadline:
            fail("the port list no longer drops down %s; screenshot %s" % (what, x.screenshot("no-drop-down")))
        time.sleep(x_display.POLL_S)
    x.xdotool("key", "--clearmodifiers", "Escape")
    deadline = time.monotonic() + BOX_TIMEOUT_S
    while drop_down_windows(x):
        if time.monotonic() > deadline:
            fail("the port list's drop-down stayed open; screenshot %s" % x.screenshot("dropped"))
        time.sleep(x_display.POLL_S)


def outside_close_request_asks_and_spares_the_lists(x, wine, main, program):
    request_close_from_outside(wine)
    x.answer(CONFIRMATION, "Escape", BOX_TIMEOUT_S, [main])
    still_running(x, main, program, "after another program's close request and Cancel at %r" % CONFIRMATION)
    list_drops_down(x, main, "after another program's close request")
    print("idle: another program's close request asks %r; the port list still drops down" % CONFIRMATION)


def cancel_at_the_version_question_leaves_the_flash(x, main, radio):
    # The radio's port is the last entry of the port list.
    x.press(main, "End")
    start = len(transcript(radio))
    x.press(main, "alt+w")
    x.answer(VERSION_QUESTION, "Escape", WRITE_TIMEOUT_S, [main])
    # The notice "Operation has been canceled" comes under the same title.
    x.answer(VERSION_QUESTION, "Return", BOX_TIMEOUT_S, [main])
    closed = wait_for_transcript(x, radio, r" port-closed ", BOX_TIMEOUT_S,
                                 after=wait_for_transcript(x, radio, r" fw-info ", BOX_TIMEOUT_S, after=start))
    touched = [line for line in transcript(radio)[start:closed] if re.search(r" (erase|block) ", line)]
    if touched:
        fail("Cancel at the version question still changed the flash:\n" + "\n".join(touched[:5]))
    print("Cancel at %r: the radio's transcript shows no erase" % VERSION_QUESTION)


def question_outlives_a_log_off_and_a_close_request(x, wine, main, radio, start):
    question = x.wait_for_window(exact(VERSION_QUESTION), WRITE_TIMEOUT_S, [main])
    end_session = wine.wine("wineboot", "--end-session", timeout=BOX_TIMEOUT_S)
    if end_session.returncode == 0:
        fail("the session's end was not refused while the version question was open\n" + report(end_session))
    request_close_from_outside(wine)
    # The close request was posted before the key is pressed, so the program has taken it by then.
    try:
        x.press(question, "Return")
        x.wait_until_gone(question, BOX_TIMEOUT_S)
    except x_display.DisplayError:
        fail("the version question closed before it was answered; screenshot %s" % x.screenshot("question-gone"))
    number = wait_for_transcript(x, radio, r" (erase|port-closed) ", BOX_TIMEOUT_S, after=start)
    if " erase " not in transcript(radio)[number]:
        fail("the Write was abandoned though OK was the answer to the version question, after a log-off and a "
             "close request had come while it was open")
    print("version question: a log-off was refused and another program's close request left it open; OK went on")


def coloured_pixels(path, height):
    """How many pixels of the picture's top rows (up to height) are coloured rather than grey."""
    result = subprocess.run(["convert", path, "-crop", "x%d+0+0" % height, "+repage", "txt:-"],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        setup_failure("convert could not read %s\n%s" % (path, report(result)))
    rgb = (tuple(int(v) for v in m.groups()) for m in re.finditer(r"\((\d+),(\d+),(\d+)", result.stdout))
    return sum(1 for pixel in rgb if max(pixel) - min(pixel) > COLOURED)


def no_text_selected_while_writing(x, main):
    # The focus stays off the read-only checksum box, which would show its text selected and a caret.
    picture = x.screenshot("writing", main)
    height = int(x.geometry(main)[3] * CONTROLS_ABOVE_THE_BAR)
    if coloured_pixels(picture, height):
        fail("during the Write a control above the bar shows selected text; screenshot %s" % picture)
    print("during the Write no control above the bar shows selected text")


def write_completes_and_refuses_close_requests(x, wine, main, program, radio):
    start = len(transcript(radio))
    started = time.monotonic()
    x.press(main, "alt+w")
    question_outlives_a_log_off_and_a_close_request(x, wine, main, radio, start)
    # While the bar moves, neither the Close command nor the cancel key may end the Write or ask to.
    first = wait_for_transcript(x, radio, r" block 1 ", WRITE_TIMEOUT_S, after=start)
    no_text_selected_while_writing(x, main)
    for keys in ("alt+F4", "Escape"):
        x.press(main, keys)
    asks_nothing(x, "Alt+F4 and Escape during the Write")
    still_running(x, main, program, "after Alt+F4 and Escape during the Write")
    # A log-off or shut-down asks every program first: this one says no while it writes.
    end_session = wine.wine("wineboot", "--end-session", timeout=BOX_TIMEOUT_S)
    if end_session.returncode == 0:
        fail("the session's end was not refused during the Write\n" + report(end_session))
    still_running(x, main, program, "after the session's end was asked for during the Write")
    blocks = [line for line in transcript(radio)[first:] if " block " in line]
    if len(blocks) < 2:
        fail("the Write stopped after Alt+F4, Escape and the session's end: %d blocks" % len(blocks))
    # "Writing completed." comes under the program's own title; a failure would come under another.
    x.answer(TITLE, "Return", WRITE_TIMEOUT_S, [main])
    # A refused request is dropped, not kept for the moment the Write has ended.
    asks_nothing(x, "after the Write, Alt+F4 and Escape made during it")
    print("Write through COM%d completed in %.1f s; Alt+F4, Escape and the session's end during it were refused"
          % (RADIO_PORT, time.monotonic() - started))


def flash_matches(radio, srec):
    radio.stop()
    check = subprocess.run([os.path.join(ROOT, "scripts", "flash-matches-srec"), radio.dump, srec],
                           capture_output=True, text=True)
    if check.returncode != 0:
        fail("the radio's flash differs from the firmware\n" + report(check))
    print(check.stdout, end="")


def exit_with_ok_ends_the_program(x, main, program):
    status = desktop_session.exit_program(x, main, program)
    if status != 0:
        fail("the program ended with status %s after Exit and OK" % status)
    print("Escape and OK at %r: the program ended with status 0" % CONFIRMATION)


def windows_path(path):
    """A file of this machine as a Windows program under wine names it: on drive Z:, the root folder."""
    return "Z:" + path.replace("/", "\\")


def history_holds_both_writes(cli, history, version):
    result = subprocess.run([cli, "history", "--json", "--history", history], capture_output=True, text=True,
                            timeout=60)
    if result.returncode != 0:
        fail("qr5820 history could not read the desktop program's history\n" + report(result))
    records = [json.loads(line) for line in result.stdout.splitlines()]
    # Newest first: the Write that completed, then the one canceled at the version question.
    if [r["outcome"] for r in records] != ["completed", "canceled"]:
        fail("the history does not hold a completed and a canceled Write:\n" + result.stdout)
    done, canceled = records
    expected = {"kind": "write", "front_end": "desktop", "program": "qr5820-updater", "port": str(RADIO_PORT),
                "written_firmware_version": version, "image_source": "embedded", "flash_touched": True}
    if not expected.items() <= done.items() or not done["written_boot_version"] or not done["firmware_version"]:
        fail("the completed Write's record is not as expected %s:\n%s" % (expected, json.dumps(done, indent=1)))
    if not canceled["cancel_question"] or canceled["flash_touched"] or canceled["front_end"] != "desktop":
        fail("the canceled Write's record does not name its question:\n" + json.dumps(canceled, indent=1))
    print("history: the completed Write (%s written) and the canceled one, front end desktop" % version)


def run_cases(x, wine, exe, radio, version, srec, history):
    # "boot": the Write checks the radio's boot program and rewrites it.
    program, main = desktop_session.start(x, wine, exe, "boot", env={"QR5820_HISTORY": windows_path(history)})
    try:
        title_names_the_version(x, main, version)
        # At start the keyboard focus is on the port list.
        idle_close_requests_ask(x, main, program, ["alt+F4", "Escape"])
        outside_close_request_asks_and_spares_the_lists(x, wine, main, program)
        cancel_at_the_version_question_leaves_the_flash(x, main, radio)
        idle_close_requests_ask(x, main, program, ["alt+F4", "Escape"])
        write_completes_and_refuses_close_requests(x, wine, main, program, radio)
        flash_matches(radio, srec)
        exit_with_ok_ends_the_program(x, main, program)
    finally:
        if program.poll() is None:
            program.kill()


def main():
    if len(sys.argv) != 3:
        setup_failure(__doc__)
    native, windows = (os.path.abspath(d) for d in sys.argv[1:])
    exe = os.path.join(windows, "src", "winapp", "qr5820-updater.exe")
    radio_program = os.path.join(native, "tools", "virtual-radio", "qr5820-virtual-radio")
    cli = os.path.join(native, "src", "cli", "qr5820")
    srec = os.path.join(native, "firmware", "sample-firmware.srec")
    for needed in (exe, radio_program, cli, srec):
        if not os.path.exists(needed):
            setup_failure("missing " + needed)
    version = embedded_version(cli)

    started = time.monotonic()
    # The radio's boot program is older, so the Write rewrites both ranges that the dump is checked on; it
    # answers at the first trial speed, so the loader search costs no time.
    with desktop_session.session(windows, "desktop-test", radio_program, "--boot-version", "B0.90.00",
                                 "--entry-baud", "9600") as (x, wine, radio):
        history = os.path.join(windows, "desktop-test", "history.sqlite")
        run_cases(x, wine, exe, radio, version, srec, history)
        history_holds_both_writes(cli, history, version)
    print("qr5820-updater.exe under wine: all cases passed in %.1f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
