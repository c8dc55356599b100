#!/usr/bin/env python3
"""End-to-end cases of `qr5820 info` against the virtual radio: what it reads, its verdicts, and that it never
touches the radio. One case per CTest test: info_command_test.py CASE."""

import json
import os
import signal
import subprocess
import time

from cli_support import Radio, expect, report, run_case, wait_for_line

INFO_TIMEOUT_S = 120
# Exchanges that would change a radio; reading must send none of them.
TOUCHING_EVENTS = ("erase", "block", "speed", "verify", "finish", "boot-prepare", "boot-speed", "boot-finish")


def info(args, *options):
    return subprocess.run([args.qr5820, "info", *options], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=INFO_TIMEOUT_S)


def untouched(radio):
    touched = [line for line in radio.transcript().splitlines() if line.split()[1:2] and
               line.split()[1] in TOUCHING_EVENTS]
    return not touched


def verdicts_against_a_file(args, tmp):
    # The file is the embedded firmware's text: main V1.00.00 (type COMMON), boot B1.00.00.
    rows = [
        # name, radio options, info options, first line, more that must show
        ("older version", ["--fw-info", "V0.99.00"], [], "would update V0.99.00 -> V1.00.00",
         ["Firmware           COMMON V0.99.00", "keep the firmware type"]),
        ("same version", ["--fw-info", "V1.00.00"], [], "already V1.00.00", ["keep the version"]),
        ("newer version", ["--fw-info", "V1.01.00"], [], "would go back V1.01.00 -> V1.00.00", []),
        ("type change", ["--fw-info", "D0.99.00"], [],
         "would update D0.99.00 -> V1.00.00 (firmware type DMR -> COMMON)", ["Firmware           DMR D0.99.00"]),
        ("no firmware", ["--fw-info", "none"], [], "would write V1.00.00 (the radio reports no firmware)",
         ["Firmware           No Data\n"]),
        ("wrong model", ["--fault", "wrong-model"], [], "wrong model: a write would be refused",
         ["Model              PZV7731B (another model or market)"]),
        ("boot differs", ["--fw-info", "V1.00.00", "--boot-version", "B0.90.00"], ["--boot"],
         "already V1.00.00; boot program B0.90.00 -> B1.00.00", ["Boot program       would be rewritten"]),
        ("boot the same", ["--fw-info", "V1.00.00"], ["--boot"], "already V1.00.00",
         ["Boot program       already the firmware's"]),
    ]
    for name, radio_options, info_options, verdict, more in rows:
        with Radio(args, tmp, *radio_options, name=name.replace(" ", "-")) as radio:
            result = info(args, "--port", radio.path, "--file", args.srec, *info_options)
            radio.wait_for_events("end")
        expect(result.returncode == 0, "%s\n%s" % (name, report(result)))
        expect(result.stdout.startswith("%s: %s\n" % (radio.path, verdict)), "%s\n%s" % (name, report(result)))
        expect("Loader found at    9600 baud" in result.stdout, "%s\n%s" % (name, report(result)))
        for text in more:
            expect(text in result.stdout, "%s: %r missing\n%s" % (name, text, report(result)))
        expect(untouched(radio), "%s: the radio was touched:\n%s" % (name, radio.transcript()))
        expect(radio.events("end"), "%s: the loader was not told to end:\n%s" % (name, radio.transcript()))


def two_radios_at_once_as_json(args, tmp):
    # Both loaders answer at the second trial speed, so each search spends about 3 s on the first: long enough
    # for reading one after the other to show in the time.
    with Radio(args, tmp, name="old", entry_baud="19200") as old, \
            Radio(args, tmp, "--fw-info", "V1.00.00", name="current", entry_baud="19200") as current:
        started = time.monotonic()
        result = info(args, "--port", old.path, "--port", current.path, "--json")
        seconds = time.monotonic() - started
    expect(result.returncode == 0, report(result))
    objects = {o["port"]: o for o in map(json.loads, result.stdout.splitlines())}
    expect(set(objects) == {old.path, current.path}, result.stdout)
    expect({"outcome": "read", "exit_status": 0, "loader_baud": 19200, "model": "PZV7731A", "model_ok": True,
            "firmware_type": "COMMON", "firmware_version": "V0.99.00", "version_change": "V0.99.00 -> V1.00.00",
            "verdict": "would update V0.99.00 -> V1.00.00"}.items() <= objects[old.path].items(), result.stdout)
    expect(objects[current.path]["loader_baud"] == 19200 and objects[current.path]["verdict"] == "already V1.00.00",
           result.stdout)
    # Read one after the other, the two searches would add up.
    both = objects[old.path]["seconds"] + objects[current.path]["seconds"]
    expect(seconds < 0.75 * both, "%.1f s for both, %.1f s one after the other\n%s" % (seconds, both, result.stdout))
    expect(untouched(old) and untouched(current), old.transcript() + current.transcript())


def silent_port_is_not_read(args, tmp):
    with Radio(args, tmp, "--fault", "no-syn") as radio:
        result = info(args, "--port", radio.path)
    expect(result.returncode == 1, report(result))
    expect(result.stdout.startswith(radio.path + ": not read\n") and
           "Failed at: loader search (no answer). The radio's flash was not touched." in result.stdout,
           report(result))
    tries = radio.events("entry") + radio.events("ignored")  # the radio hears other speeds as noise
    expect(len(tries) >= 7, "not every trial speed was tried:\n" + radio.transcript())


def number_outside_the_table_reads_nothing(args, tmp):
    # The radio is port 1 and the only one; port 2 names nothing and must not fall back on port 1.
    with Radio(args, tmp) as radio:
        env = dict(os.environ, QR5820_PORTS=radio.path, QR5820_NO_SYSTEM_PORTS="1")
        result = subprocess.run([args.qr5820, "info", "--port", "2"], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, timeout=INFO_TIMEOUT_S, env=env)
        openings = radio.openings()
    expect(result.returncode == 1 and "Port 2 is not in the port table" in result.stdout, report(result))
    expect(openings == 0, "another port was read:\n" + radio.transcript())


def interrupt_ends_the_loader_and_exits_3(args, tmp):
    # The loader answers only at the last trial speed, so the search is still running when the first interrupt
    # comes; after the identity the radio keeps the firmware information back, so the second meets a waiting read.
    # What the person reads says what was done: the end command only where it went out.
    rows = [("during the loader search", [], [], "Reading through",
             "Interrupted before the loader answered: nothing was left to end"),
            ("after the identity", ["--fault", "fwinfo-silent"], ["--entry-speed", "57600"], None,
             "Interrupted: the loader was told to end")]
    for name, radio_options, info_options, marker, said in rows:
        with Radio(args, tmp, *radio_options, name=name.replace(" ", "-"), entry_baud="57600") as radio:
            process = subprocess.Popen([args.qr5820, "info", "--port", radio.path, *info_options],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if marker:
                wait_for_line(process.stderr, marker)
                radio.wait_for_events("ignored")  # an entry command went out at a speed the loader does not answer
            else:
                radio.wait_for_events("boot-version")
            process.send_signal(signal.SIGINT)
            out, err = process.communicate(timeout=60)
            if not marker:
                radio.wait_for_events("end")
        expect(process.returncode == 3, "%s: exit %d\n%s\n%s" % (name, process.returncode, out, err))
        expect(said in out, "%s: %r missing\n%s" % (name, said, out))
        expect(bool(radio.events("end")) == (marker is None), "%s: end command:\n%s" % (name, radio.transcript()))
        expect(untouched(radio), radio.transcript())


CASES = {f.__name__: f for f in (verdicts_against_a_file, two_radios_at_once_as_json, silent_port_is_not_read,
                                 number_outside_the_table_reads_nothing, interrupt_ends_the_loader_and_exits_3)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-info-")
