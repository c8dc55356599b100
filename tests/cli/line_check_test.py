#!/usr/bin/env python3
"""End-to-end cases of `qr5820 line-check` against the virtual radio, in loopback mode as a bridged line and
as a loader that echoes nothing. One case per CTest test: line_check_test.py CASE."""

import json
import os
import re
import signal
import subprocess
import termios
import time

from cli_support import NOBODY, Radio, expect, report, run_case, wait_for_line

CHECK_TIMEOUT_S = 120
CANNOT_OPEN = "Error\nThe COM port cannot be opened."
SPEEDS = [1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600]
TRIAL_SPEEDS = {9600, 19200, 4800, 2400, 1200, 38400, 57600}
SPEED_CODES = {19200: 1, 38400: 2, 57600: 3, 115200: 4, 230400: 5, 460800: 6, 921600: 7}
MAIN_BLOCKS = 7936
LATENCY = re.compile(r"^latency (\d+) ms per answer: this adapter's latency timer makes a write take about "
                     r"(\d+) minutes? longer$")


def line_check(args, *options, **run_options):
    return subprocess.run([args.qr5820, "line-check", *options], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=CHECK_TIMEOUT_S, **run_options)


def start_line_check(args, *options):
    return subprocess.Popen([args.qr5820, "line-check", *options], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, text=True, bufsize=1)


def verdict(result):
    lines = result.stdout.splitlines()
    return lines[-1] if lines else ""


def rows(result):
    """The table's rows: speed -> the rest of the row."""
    found = {}
    for line in result.stdout.splitlines():
        match = re.match(r"^\s*(\d+)\s{2}(.*)$", line)
        if match:
            found[int(match.group(1))] = match.group(2)
    return found


def json_objects(result):
    try:
        return [json.loads(line) for line in result.stdout.splitlines()]
    except json.JSONDecodeError as error:
        expect(False, "stdout is not JSON Lines (%s)\n%s" % (error, report(result)))


def good_line(args, tmp):
    with Radio(args, tmp, "--loopback") as radio:
        result = line_check(args, "--port", radio.path)
    expect(result.returncode == 0 and verdict(result) == "line good", report(result))
    table = rows(result)
    expect(sorted(table) == SPEEDS, report(result))
    for speed, row in table.items():
        expect(" intact " in row and row.count(" ms") == 2, "%d: %s" % (speed, row))
    # The radio echoed every round at every speed with the settings the check set.
    echoes = radio.events("echo")
    for speed in SPEEDS:
        expect(any(" at %d 8N2 " % speed in line for line in echoes), "%d missing:\n%s" % (speed, radio.transcript()))


def a_loader_echoes_nothing(args, tmp):
    # A radio in its loader (not bridged) hears the patterns at its entry speed and must not take them for
    # the entry command.
    with Radio(args, tmp, entry_baud="9600") as radio:
        result = line_check(args, "--port", radio.path)
    expect(result.returncode == 1, report(result))
    expect(verdict(result) == "no echo: bridge TXD and RXD to test the cable and adapter", report(result))
    expect(all("no echo" in row for row in rows(result).values()), report(result))
    expect(not radio.events("entry"), "the loader took the check for its entry:\n" + radio.transcript())
    expect(radio.events("port-closed"), "the check never closed the port:\n" + radio.transcript())


def damaged_bytes_name_the_slowest_speed(args, tmp):
    cases = [
        # damage above this baud, the verdict: the fastest transfer speed below it that came back intact
        ("230400", "bytes damaged at 460800: write at speed code 5 (230400, High) or slower, or use another adapter"),
        ("115200", "bytes damaged at 230400: write at speed code 4 (115200, Normal) or slower, or use another "
                   "adapter"),
        ("57600", "bytes damaged at 115200: write at speed code 3 (57600) or slower, or use another adapter"),
        ("38400", "bytes damaged at 57600: use another adapter"),
    ]
    for above, expected in cases:
        with Radio(args, tmp, "--loopback", "--loopback-damage", "0.05", "--loopback-damage-above", above,
                   name="radio-" + above) as radio:
            result = line_check(args, "--port", radio.path, "--rounds", "3")
        expect(result.returncode == 1 and verdict(result) == expected, report(result))
        for speed, row in rows(result).items():
            damaged = speed > int(above)
            expect((" damaged (" in row) == damaged and (" intact " in row) != damaged, "%d: %s" % (speed, row))
        expect(any("damaged)" in line for line in radio.events("echo")), radio.transcript())


def one_verdict_in_text_and_json(args, tmp):
    # A line that answers late, or twice: each row and the verdict name the same fault, in text and in JSON,
    # and neither is called damaged or good.
    rows_ = [
        # name, loopback options, row result, verdict begins, JSON result
        ("echo 350 ms late", ["--loopback-delay", "350"], "late (", "answers late at 1200: one took ", "late"),
        ("echo twice", ["--loopback-twice"], "extra bytes (", "extra bytes at 1200: something besides the bridge",
         "extra bytes"),
    ]
    for name, options, row_result, verdict_start, json_result in rows_:
        with Radio(args, tmp, "--loopback", *options, name=name.replace(" ", "-")) as radio:
            text = line_check(args, "--port", radio.path, "--rounds", "1")
            in_json = line_check(args, "--port", radio.path, "--rounds", "1", "--json")
        expect(text.returncode == 1 and verdict(text).startswith(verdict_start), "%s\n%s" % (name, report(text)))
        expect(all(" intact " not in row for row in rows(text).values()), "%s\n%s" % (name, report(text)))
        expect(rows(text)[1200].split("  ", 1)[1].strip().startswith(row_result), "%s\n%s" % (name, report(text)))
        expect("damaged" not in text.stdout and "no echo" not in text.stdout, "%s\n%s" % (name, report(text)))
        objects = json_objects(in_json)
        expect(objects[0]["result"] == json_result and objects[0]["bytes_damaged"] == 0, "%s: %s" % (name, objects[0]))
        # Two runs: their times may differ, their words may not.
        same = [re.sub(r"\d+ ms", "N ms", line) for line in (objects[-1]["text"], verdict(text))]
        expect(objects[-1]["verdict"] == json_result and same[0] == same[1],
               "%s: %s\n%s" % (name, objects[-1], report(text)))


def latency_timer_is_named(args, tmp):
    # Realtime: bytes cost their wire time, so what remains beyond it is the burst delay alone.
    with Radio(args, tmp, "--loopback", "--realtime", "--loopback-delay", "16") as radio:
        result = line_check(args, "--port", radio.path, "--rounds", "3")
    expect(result.returncode == 1, report(result))
    match = LATENCY.match(verdict(result))
    expect(match, report(result))
    latency, minutes = int(match.group(1)), int(match.group(2))
    # The delay is held at least this long; a busy machine may only add to it.
    expect(16 <= latency < 100, report(result))
    expect(round(MAIN_BLOCKS * (latency - 0.5) / 60000) <= minutes <= round(MAIN_BLOCKS * (latency + 0.5) / 60000),
           report(result))
    # A pseudo-terminal has no low-latency setting: nothing to say it could not be set.
    expect("low-latency mode could not be set" not in result.stdout, report(result))


def json_gives_one_object_per_speed_and_the_verdict(args, tmp):
    with Radio(args, tmp, "--loopback") as radio:
        result = line_check(args, "--port", radio.path, "--json", "--rounds", "2")
    expect(result.returncode == 0, report(result))
    objects = json_objects(result)
    expect(len(objects) == len(SPEEDS) + 1, report(result))
    for speed, row in zip(SPEEDS, objects):
        expect(row["event"] == "speed" and row["port"] == radio.path and row["baud"] == speed and
               row["result"] == "intact", str(row))
        expect(row["trial"] == (speed in TRIAL_SPEEDS) and row["speed_code"] == SPEED_CODES.get(speed), str(row))
        expect(row["bytes_sent"] == 2 + 2 * 135 and row["bytes_intact"] == row["bytes_sent"], str(row))
        expect(row["bytes_damaged"] == 0 and row["answer_lost"] is False and row["bytes_missing"] == 0
               and row["bytes_extra"] == 0 and row["late_ms"] is None, str(row))
        for key in ("byte_median_ms", "byte_worst_ms", "frame_median_ms", "frame_worst_ms"):
            expect(isinstance(row[key], (int, float)) and row[key] >= 0, "%s: %s" % (key, row))
        expect(row["byte_median_ms"] <= row["byte_worst_ms"], str(row))
    last = objects[-1]
    expect(last == {**last, "event": "result", "port": radio.path, "outcome": "checked", "verdict": "good",
                    "text": "line good", "low_latency": "unknown", "exit_status": 0}, str(last))


def ports_that_cannot_be_opened(args, tmp):
    plain = os.path.join(tmp, "plain-file")
    open(plain, "w").close()
    cases = [
        ("no such device", "/dev/qr5820-absent", "Cannot open /dev/qr5820-absent: no such device (see `qr5820 ports`)"),
        ("a regular file", plain, "Cannot open %s: not a serial device (not a device at all)" % plain),
        ("a folder", "/etc", "Cannot open /etc: not a serial device (not a device at all)"),
        ("a device that is no tty", "/dev/null", "Cannot open /dev/null: not a serial device"),
        ("a number outside the table", "250", "Port 250 is not in the port table (see `qr5820 ports`)."),
    ]
    for name, port, cause in cases:
        result = line_check(args, "--port", port)
        expect(result.returncode == 1 and CANNOT_OPEN + "\n" + cause in result.stderr,
               "%s\n%s" % (name, report(result)))
        expect(result.stdout == "", "%s: a check was printed\n%s" % (name, report(result)))
        in_json = line_check(args, "--port", port, "--json")
        objects = json_objects(in_json)
        expect(in_json.returncode == 1 and len(objects) == 1 and objects[0] == {
            **objects[0], "event": "result", "port": port, "outcome": "failed", "exit_status": 1, "detail": cause},
            report(in_json))

    with Radio(args, tmp, "--loopback") as radio:
        holder = os.open(radio.path, os.O_RDWR | os.O_NOCTTY)
        held = line_check(args, "--port", radio.path)
        os.close(holder)
        if os.geteuid() == 0:
            denied = line_check(args, "--port", radio.path, **NOBODY)
            expect(denied.returncode == 1 and "permission denied: the device belongs to group" in denied.stderr,
                   report(denied))
    expect(held.returncode == 1 and "in use by another program (pid %d: python3)" % os.getpid() in held.stderr,
           report(held))
    expect(not radio.events("echo"), "the check reached a port held by another program:\n" + radio.transcript())


def bad_usage_exits_2(args, tmp):
    cases = [
        ("no port", []),
        ("no rounds", ["--port", "/dev/null", "--rounds", "0"]),
        ("too many rounds", ["--port", "/dev/null", "--rounds", "101"]),
        ("a port number out of range", ["--port", "0"]),
        ("a stray word", ["--port", "/dev/null", "extra"]),
    ]
    for name, options in cases:
        result = line_check(args, *options)
        expect(result.returncode == 2 and result.stdout == "", "%s\n%s" % (name, report(result)))


def interrupt_stops_and_puts_the_port_back(args, tmp):
    # At 1200 baud in realtime a frame takes 1.2 s: the check is still running when the signal comes.
    with Radio(args, tmp, "--loopback", "--realtime") as radio:
        slave = os.open(radio.path, os.O_RDWR | os.O_NOCTTY)
        before = termios.tcgetattr(slave)
        os.close(slave)
        process = start_line_check(args, "--port", radio.path)
        wait_for_line(process.stdout, "1200  trial")
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=CHECK_TIMEOUT_S)
        stopped_after = time.monotonic() - sent
        slave = os.open(radio.path, os.O_RDWR | os.O_NOCTTY)
        after = termios.tcgetattr(slave)
        os.close(slave)
    expect(process.returncode == 3, "exit %d\n%s\n%s" % (process.returncode, out, err))
    expect("Interrupted" in err and "line good" not in out, out + err)
    expect(stopped_after < 5, "it took %.1f s to stop" % stopped_after)
    expect(after == before, "settings before %s, after %s" % (before, after))


def closed_output_never_stops_the_check(args, tmp):
    # Realtime, so that most rows are still to come when the reader goes away.
    with Radio(args, tmp, "--loopback", "--realtime") as radio:
        process = start_line_check(args, "--port", radio.path, "--rounds", "1")
        wait_for_line(process.stdout, "Round trips")
        process.stdout.close()
        process.stderr.close()
        status = process.wait(timeout=CHECK_TIMEOUT_S)
    expect(status == 0, "exit status %d" % status)
    expect(any(" at 921600 " in line for line in radio.events("echo")),
           "the check stopped before the last speed:\n" + radio.transcript())


CASES = {f.__name__: f for f in (
    good_line, a_loader_echoes_nothing, damaged_bytes_name_the_slowest_speed, one_verdict_in_text_and_json,
    latency_timer_is_named,
    json_gives_one_object_per_speed_and_the_verdict, ports_that_cannot_be_opened, bad_usage_exits_2,
    interrupt_stops_and_puts_the_port_back, closed_output_never_stops_the_check)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-line-check-")
