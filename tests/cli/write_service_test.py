#!/usr/bin/env python3
"""End-to-end cases of `qr5820 write` as a service bench uses it: interrupts, open errors, detail lines,
--json, --trace, several radios at once, `qr5820 ports`. One case per CTest test:
write_service_test.py CASE."""

import fcntl
import grp
import json
import os
import pty
import re
import signal
import struct
import subprocess
import termios
import time

from cli_support import (COMPLETED, MAIN_FIRST, NOBODY, Radio, embedded_ranges, expect, main_range, report, run_case,
                         start_write, wait_for_line, wait_for_text, write)

CANCELED = "Canceled before the radio's flash was touched."
CANNOT_OPEN = "Error\nThe COM port cannot be opened."
INCOMPLETE = "The radio holds incomplete firmware: write it again."
UNTOUCHED = "The radio's flash was not touched."
TIOCGEXCL = 0x80045440  # Linux: is the terminal in exclusive mode


def finish(process, timeout_s=60):
    out, err = process.communicate(timeout=timeout_s)
    return subprocess.CompletedProcess(process.args, process.returncode, out, err)


def no_flash_touched(radio):
    return not radio.events("erase") and not radio.events("block")


def interrupt_during_loader_search_cancels(args, tmp):
    # The loader answers only at the last trial speed, so the search is still running when the signal comes.
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        with Radio(args, tmp, name="radio-%d" % sig, entry_baud="57600") as radio:
            process = start_write(args, "--port", radio.path, "--yes")
            wait_for_line(process.stderr, "Writing through")
            radio.wait_for_events("ignored")  # an entry command went out at a speed the loader does not answer
            sent = time.monotonic()
            process.send_signal(sig)
            result = finish(process)
            stopped_after = time.monotonic() - sent
        expect(result.returncode == 3, "%s\n%s" % (sig, report(result)))
        expect(CANCELED in result.stderr, report(result))
        expect(COMPLETED not in result.stdout, report(result))
        expect(stopped_after < 3, "%s took %.1f s to stop" % (sig, stopped_after))
        expect(no_flash_touched(radio), radio.transcript())


def interrupt_at_a_question_answers_cancel(args, tmp):
    master, slave = pty.openpty()  # a terminal to ask on
    with Radio(args, tmp) as radio:
        process = start_write(args, "--port", radio.path, stdin=slave)
        wait_for_line(process.stdout, "Please confirm the version change")
        asked = wait_for_text(process.stderr, "OK or Cancel?")  # the prompt is waiting for an answer
        process.send_signal(signal.SIGINT)
        result = finish(process)
        result.stderr = asked + result.stderr
    os.close(master)
    os.close(slave)
    expect(result.returncode == 3, report(result))
    expect("Cancel (interrupted)" in result.stdout and "Operation has been canceled" in result.stdout, report(result))
    expect(CANCELED in result.stderr, report(result))
    expect(no_flash_touched(radio), radio.transcript())
    expect(radio.events("end"), "the loader was not told to end:\n" + radio.transcript())


def interrupt_while_flash_is_written(args, tmp):
    with Radio(args, tmp) as radio:
        process = start_write(args, "--port", radio.path, "--yes")
        wait_for_line(process.stderr, "Progress:  10%")
        process.send_signal(signal.SIGINT)
        warning = wait_for_line(process.stderr, "being written")
        blocks_at_first = len(radio.events("block"))
        time.sleep(3.5)  # past the window: the write goes on
        expect(process.poll() is None, "one interrupt stopped the write")
        process.send_signal(signal.SIGINT)
        wait_for_line(process.stderr, "being written")  # taken as a first interrupt again
        process.send_signal(signal.SIGINT)
        result = finish(process)
    expect("Interrupt again within 3 s to abandon" in warning, warning)
    expect(result.returncode == 1, report(result))
    match = re.search(r"Abandoned after block (\d+) of 7936 \(the last acknowledged\)\. " + re.escape(INCOMPLETE),
                      result.stderr)
    expect(match, report(result))
    blocks = radio.events("block")
    expect(len(blocks) > blocks_at_first + 100, "the write did not go on after one interrupt")
    # The radio's transcript counts blocks as the abandon line does.
    last = blocks[-1].split()
    expect(int(last[2]) == int(match.group(1)) and last[-1] == "ACK", blocks[-1])
    expect(not radio.events("verify") and not radio.events("end"), radio.transcript())


def own_terminal_is_refused(args, tmp):
    master, slave = pty.openpty()
    name = os.ttyname(slave)
    result = write(args, "--port", name, "--yes", stdin=slave)
    os.close(master)
    os.close(slave)
    expect(result.returncode == 2, report(result))
    expect("own terminal" in result.stderr, report(result))


def port_settings_are_restored_on_close(args, tmp):
    # A terminal of someone's own given as the port: after the write it must be as it was, and unlocked.
    master, slave = pty.openpty()
    name = os.ttyname(slave)
    attributes = termios.tcgetattr(slave)
    attributes[4] = attributes[5] = termios.B4800  # speeds
    attributes[3] |= termios.ICANON | termios.ECHO  # cooked, echoing
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    before = termios.tcgetattr(slave)
    os.close(slave)  # the master keeps the terminal and its settings
    process = start_write(args, "--port", name, "--yes")
    wait_for_line(process.stderr, "Writing through")
    deadline = time.monotonic() + 30
    while termios.tcgetattr(master)[3] & termios.ICANON and time.monotonic() < deadline:
        time.sleep(0.01)  # until the write has set the line raw for a trial speed
    process.send_signal(signal.SIGINT)
    result = finish(process)
    slave = os.open(name, os.O_RDWR | os.O_NOCTTY)
    after = termios.tcgetattr(slave)
    exclusive = fcntl.ioctl(slave, TIOCGEXCL, b"\0\0\0\0")
    os.close(slave)
    os.close(master)
    expect(result.returncode == 3 and CANCELED in result.stderr, report(result))
    expect(after == before, "settings before %s, after %s" % (before, after))
    expect(struct.unpack("i", exclusive)[0] == 0, "the terminal was left in exclusive mode")


def open_errors_name_the_cause(args, tmp):
    plain = os.path.join(tmp, "plain-file")
    open(plain, "w").close()
    rows = [
        ("no such device", ["--port", "/dev/qr5820-absent"], None, "no such device (see `qr5820 ports`)"),
        ("a regular file", ["--port", plain], None, "not a serial device"),
        ("a device that is no tty", ["--port", "/dev/null"], None, "not a serial device"),
        ("a number outside the table", ["--port", "250"], None, "Port 250 is not in the port table"),
    ]
    for name, options, user, cause in rows:
        result = write(args, *options, "--yes", user=user)
        expect(result.returncode == 1, "%s\n%s" % (name, report(result)))
        expect(CANNOT_OPEN in result.stderr and cause in result.stderr, "%s\n%s" % (name, report(result)))
        expect("Writing through" not in result.stderr, "%s: the search was announced\n%s" % (name, report(result)))

    with Radio(args, tmp) as radio:
        holder = os.open(radio.path, os.O_RDWR | os.O_NOCTTY)
        held = write(args, "--port", radio.path, "--yes")
        os.close(holder)
        if os.geteuid() == 0:
            # A pseudo-terminal's slave belongs to root, mode 620: nobody else may open it.
            group = grp.getgrgid(os.stat(radio.path).st_gid).gr_name
            denied = write(args, "--port", radio.path, "--yes", **NOBODY)
            expect(denied.returncode == 1 and "permission denied: the device belongs to group '%s'" % group
                   in denied.stderr and "ask the administrator" in denied.stderr, report(denied))
        else:
            print("permission case not run: it needs root to switch to another user")
    expect(held.returncode == 1, report(held))
    expect(CANNOT_OPEN in held.stderr and "in use by another program (pid %d: python3)" % os.getpid() in held.stderr,
           report(held))
    expect(not radio.events("entry"), "a write reached a port held by another program:\n" + radio.transcript())


def second_write_on_a_port_is_refused(args, tmp):
    with Radio(args, tmp, entry_baud="57600") as radio:
        first = start_write(args, "--port", radio.path, "--yes")
        wait_for_line(first.stderr, "Writing through")
        second = write(args, "--port", radio.path, "--yes")
        first.send_signal(signal.SIGINT)
        first_result = finish(first)
    expect(second.returncode == 1, report(second))
    expect("in use by another program (pid %d: qr5820)" % first.pid in second.stderr, report(second))
    expect(first_result.returncode == 3, report(first_result))


# Each detail says what the radio really holds after the fault.
BOOT_DIFFERS = ["--boot-version", "B0.99.00"]
MAIN_VERIFIED_BOOT_INCOMPLETE = ("The main program was written and verified, but the boot program is incomplete: "
                                 "write again with --boot before the radio is switched off.")
FAILURE_DETAIL_ROWS = [
    # radio fault, more radio options, write options, detail line
    ("wrong-model", [], [], "Failed at: model check. " + UNTOUCHED),
    ("speed-nak", [], [], "Failed at: speed change (the radio answered NAK). " + UNTOUCHED),
    ("erase-nak=3", [], [], "Failed at: erase sector 03 (the radio answered NAK). " + INCOMPLETE),
    ("block-nak=6", [], [], "Failed at: block 6 of 7936 (the radio answered NAK). " + INCOMPLETE),
    ("block-silent=3", [], [], "Failed at: block 3 of 7936 (no answer). " + INCOMPLETE),
    ("finish-nak", [], [], "Failed at: finish (the radio answered NAK). The firmware was written and its checksum "
                           "verified, but the radio did not acknowledge finishing it: write it again."),
    ("erase-nak=1", BOOT_DIFFERS, ["--boot"],
     "Failed at: erase sector 01 (the radio answered NAK). " + MAIN_VERIFIED_BOOT_INCOMPLETE),
    ("end-nak", [], [], "Failed at: end command (the radio answered NAK). The firmware was written and verified; "
                        "only the end of the loader session was not acknowledged."),
]


def failure_details_name_the_step(args, tmp, rows):
    for fault, radio_options, write_options, detail in rows:
        with Radio(args, tmp, "--fault", fault, *radio_options, name=fault) as radio:
            result = write(args, "--port", radio.path, "--yes", *write_options)
        expect(result.returncode == 1, "%s\n%s" % (fault, report(result)))
        expect("\nError\n" in result.stderr and detail in result.stderr, "%s\n%s" % (fault, report(result)))


def refused_checksum_is_named(args, tmp):
    with Radio(args, tmp, "--fault", "verify-nak") as radio:
        result = write(args, "--port", radio.path, "--yes")
    expect(result.returncode == 1, report(result))
    expect("Failed at: checksum check (the radio refused the checksum: its flash does not add up to the firmware's "
           "checksum (not a connection fault)). " + INCOMPLETE in result.stderr, report(result))


def json_lines_and_trace(args, tmp):
    trace_path = os.path.join(tmp, "trace.log")
    with Radio(args, tmp) as radio:
        result = write(args, "--port", radio.path, "--yes", "--json", "--trace", trace_path)
    expect(result.returncode == 0, report(result))
    objects = []
    for line in result.stdout.splitlines():
        try:
            objects.append(json.loads(line))
        except ValueError:
            expect(False, "not JSON: %r\n%s" % (line, report(result)))
    expect(all(o.get("port") == radio.path and "event" in o for o in objects), result.stdout)
    events = [o["event"] for o in objects]
    expect(events[0] == "start" and events[-1] == "result", result.stdout)
    expect(objects[-1]["exit_status"] == 0 and objects[-1]["outcome"] == "completed", result.stdout)
    expect({"step", "message", "answer", "progress"} <= set(events), result.stdout)
    expect({"schema": 1, "event": "message", "port": radio.path, "title": "Updater for QR-5820", "text": COMPLETED,
            "icon": "information"} in objects, result.stdout)
    progress = [o for o in objects if o["event"] == "progress"]
    expect(progress[-1]["position"] == progress[-1]["maximum"] == 7936 and progress[-1]["bytes_per_second"] > 0,
           str(progress[-1]))

    with open(trace_path) as f:
        trace = f.read().splitlines()
    expect(any(line.endswith("| 47 46 54 57 4F 54 91 13 | entry command") for line in trace), "\n".join(trace[:20]))
    blocks = [re.search(r"\| block (\d+) at 0x([0-9A-F]{8}) \(\d+ bytes\)$", line) for line in trace]
    blocks = [(int(m.group(1)), int(m.group(2), 16)) for m in blocks if m]
    # Counted from 1, as the progress and the error lines count them.
    expect(blocks == [(i + 1, MAIN_FIRST + 128 * i) for i in range(7936)], "the trace does not show every block")
    expect(any(line.endswith("| end command") for line in trace), "\n".join(trace[-10:]))


def entry_speed_is_tried_first(args, tmp):
    # Without it the loader at the last trial speed is found after six speeds of tries.
    trace_path = os.path.join(tmp, "trace.log")
    with Radio(args, tmp, "--fault", "wrong-model", entry_baud="57600") as radio:
        started = time.monotonic()
        result = write(args, "--port", radio.path, "--yes", "--entry-speed", "57600", "--trace", trace_path)
        seconds = time.monotonic() - started
    expect(result.returncode == 1 and "Failed at: model check" in result.stderr, report(result))
    with open(trace_path) as f:
        entries = [line.split() for line in f if line.rstrip().endswith("| entry command")]
    expect(entries and entries[0][3] == "57600", "the first entry command went out at %s" % entries[:1])
    expect(len(entries) == 1 and seconds < 5, "%d entry commands, %.1f s" % (len(entries), seconds))


def ports_opens_nothing(args, tmp):
    with Radio(args, tmp) as radio:
        env = dict(os.environ, QR5820_PORTS=radio.path + ":/dev/qr5820-absent")
        listing = subprocess.run([args.qr5820, "ports"], capture_output=True, text=True, timeout=60, env=env)
        as_json = subprocess.run([args.qr5820, "ports", "--json"], capture_output=True, text=True, timeout=60,
                                 env=env)
        openings = radio.openings()
        holder = os.open(radio.path, os.O_RDWR | os.O_NOCTTY)
        busy = subprocess.run([args.qr5820, "ports"], capture_output=True, text=True, timeout=60, env=env)
        os.close(holder)
    expect(listing.returncode == 0 and as_json.returncode == 0, report(listing) + report(as_json))
    expect(openings == 0, "listing the ports opened one:\n" + radio.transcript())
    line = re.search(r"^\s*(\d+)\s+" + re.escape(radio.path) + r"$", listing.stdout, re.M)
    expect(line, report(listing))
    expect(re.search(r"^\s*%d\s+/dev/qr5820-absent\s+\(no such device\)$" % (int(line.group(1)) + 1), listing.stdout,
                     re.M), report(listing))
    rows = [json.loads(text) for text in as_json.stdout.splitlines()]
    expect({"number": int(line.group(1)), "device": radio.path, "exists": True, "busy": False}.items()
           <= next(r for r in rows if r["device"] == radio.path).items(), as_json.stdout)
    expect(next(r for r in rows if r["device"] == "/dev/qr5820-absent")["exists"] is False, as_json.stdout)
    expect(re.search(r"^\s*%s\s+%s\s+busy \(pid %d: python3\)$" % (line.group(1), re.escape(radio.path), os.getpid()),
                     busy.stdout, re.M), report(busy))


def several_radios_at_once(args, tmp, count):
    radios = [Radio(args, tmp, name="radio%d" % i) for i in range(count)]
    try:
        options = [option for radio in radios for option in ("--port", radio.path)]
        result = write(args, *options, "--yes")
    finally:
        for radio in radios:
            radio.stop()
    expect(result.returncode == 0, report(result))
    wanted = embedded_ranges(args)["main"]
    for radio in radios:
        expect(main_range(radio.flash()) == wanted, "%s holds other bytes\n%s" % (radio.path, report(result)))
        expect(re.search(r"^%s\s+completed\s+[\d.]+ s$" % re.escape(radio.path), result.stdout, re.M), report(result))
        expect(re.search(r"^%s: Progress: 100%%" % re.escape(radio.path), result.stderr, re.M), report(result))


def two_radios_at_once(args, tmp):
    several_radios_at_once(args, tmp, 2)


def four_radios_at_once(args, tmp):
    several_radios_at_once(args, tmp, 4)


def several_radios_exit_status(args, tmp):
    # One radio of the wrong model: the other is still written, and the status says not all completed.
    with Radio(args, tmp, name="good") as good, Radio(args, tmp, "--fault", "wrong-model", name="bad") as bad:
        result = write(args, "--port", good.path, "--port", bad.path, "--yes")
    expect(result.returncode == 1, report(result))
    expect(re.search(r"^%s\s+completed" % re.escape(good.path), result.stdout, re.M), report(result))
    expect(re.search(r"^%s\s+failed" % re.escape(bad.path), result.stdout, re.M), report(result))
    expect("%s: Failed at: model check" % bad.path in result.stderr, report(result))


CASES = {f.__name__: f for f in (
    interrupt_during_loader_search_cancels, interrupt_at_a_question_answers_cancel, interrupt_while_flash_is_written,
    own_terminal_is_refused, port_settings_are_restored_on_close, open_errors_name_the_cause,
    second_write_on_a_port_is_refused, failure_details_name_the_step, refused_checksum_is_named,
    json_lines_and_trace, entry_speed_is_tried_first, ports_opens_nothing, two_radios_at_once,
    four_radios_at_once, several_radios_exit_status)}


TABLES = {"failure_details_name_the_step": FAILURE_DETAIL_ROWS}


if __name__ == "__main__":
    run_case(CASES, "qr5820-service-", TABLES)
