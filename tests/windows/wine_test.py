#!/usr/bin/env python3
"""qr5820.exe under wine against the virtual radio: the radio's pseudo-terminal becomes a COM port of a
fresh wine prefix, and the Windows program lists it, writes through it, and stops on a wrong model and on a
question without a terminal
or on Ctrl+C; a folder or a file given as the port is named as no serial device; `qr5820.exe station` writes
the radios that come to two fixed COM slots; every attempt is in the history, where Windows keeps a user's
data, and `qr5820.exe history` shows it.

usage: wine_test.py NATIVE_BUILD WINDOWS_BUILD
Exit 0 when every case passes; 1 on a failure; 2 when the set-up (wine, the radio) failed."""

import glob
import json
import os
import re
import signal
import subprocess
import sys
import time

import wine_prefix
from wine_prefix import fail, report, setup_failure

COMPLETED = "Writing completed."
WRITE_PORT, WRONG_MODEL_PORT, SILENT_PORT = 42, 43, 44
STATION_PORTS = 45, 46
# Nothing may wait for ever.
RUN_TIMEOUT_S = 300
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Radio:
    """qr5820-virtual-radio in the background; stopped (and its dump written) on leaving."""

    def __init__(self, program, dump, *options):
        self.dump = dump
        self.transcript = dump + ".log"
        self.control = dump + ".ctl"
        self.process = subprocess.Popen([program, "--dump", dump, "--transcript", self.transcript, *options],
                                        stdout=subprocess.PIPE, text=True)
        self.path = self.process.stdout.readline().strip()
        if not self.path.startswith("/dev/"):
            self.process.kill()
            setup_failure("the virtual radio did not start")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def qr5820(wine, exe, *args, env=None):
    try:
        return wine.run(["wine", exe, *args], RUN_TIMEOUT_S, env=env)
    except subprocess.TimeoutExpired:
        fail("qr5820.exe %s took longer than %d s" % (" ".join(args), RUN_TIMEOUT_S))


def ports_lists_the_com_ports(wine, exe, radios):
    result = qr5820(wine, exe, "ports")
    for number in radios:
        if not re.search(r"^\s*%d\s+COM%d\b" % (number, number), result.stdout, re.M):
            fail("COM%d is not listed as port %d\n%s" % (number, number, report(result)))
        link = os.path.join(wine.prefix, "dosdevices", "com%d" % number)
        if not os.path.islink(link) or os.readlink(link) != radios[number].path:
            fail("%s does not lead to the radio's %s" % (link, radios[number].path))
    # QR5820_PORTS entries follow the system's ports, separated as Windows lists are.
    extra = qr5820(wine, exe, "ports", env={"QR5820_PORTS": r"\\.\COM%d;COM%d" % (WRITE_PORT, WRONG_MODEL_PORT)})
    rows = re.findall(r"^\s*(\d+)\s+(\S+)", extra.stdout, re.M)
    last = max(radios)
    expected = [(str(last + 1), r"\\.\COM%d" % WRITE_PORT), (str(last + 2), "COM%d" % WRONG_MODEL_PORT)]
    if rows[-2:] != expected:
        fail("the QR5820_PORTS entries are not numbered after the system's ports\n" + report(extra))
    print(result.stdout, end="")


def cancels_without_a_terminal(wine, exe, _radios):
    result = qr5820(wine, exe, "write", "--port", str(WRITE_PORT))
    if result.returncode != 3 or "Operation has been canceled" not in result.stdout:
        fail("a question without a terminal did not cancel with status 3\n" + report(result))
    if COMPLETED in result.stdout:
        fail("a canceled write says it completed\n" + report(result))


def writes_the_whole_firmware(wine, exe, radios, srec):
    started = time.monotonic()
    result = qr5820(wine, exe, "write", "--port", str(WRITE_PORT), "--boot", "--yes")
    if result.returncode != 0 or COMPLETED not in result.stdout:
        fail("the write did not complete\n" + report(result))
    print("whole write (main and boot) under wine in %.1f s" % (time.monotonic() - started))
    radios[WRITE_PORT].stop()
    check = subprocess.run([os.path.join(ROOT, "scripts", "flash-matches-srec"), radios[WRITE_PORT].dump, srec],
                           capture_output=True, text=True)
    if check.returncode != 0:
        fail("the radio's flash differs from the firmware\n" + report(check))
    print(check.stdout, end="")


def interrupt_before_the_flash_cancels(wine, exe, radios):
    # Wine turns SIGINT into the console's Ctrl+C event, which the Windows build's interrupt watch takes.
    write = wine.popen(["wine", exe, "write", "--port", str(SILENT_PORT), "--yes"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
    try:
        # The radio's transcript shows the loader search under way.
        deadline = time.monotonic() + RUN_TIMEOUT_S
        transcript = radios[SILENT_PORT].transcript
        while time.monotonic() < deadline and not (os.path.exists(transcript) and os.path.getsize(transcript) > 0):
            time.sleep(0.1)
        write.send_signal(signal.SIGINT)
        out, err = write.communicate(timeout=RUN_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        write.kill()
        fail("qr5820.exe did not end after Ctrl+C")
    result = subprocess.CompletedProcess(write.args, write.returncode, out, err)
    if result.returncode != 3 or "Canceled before the radio's flash was touched." not in result.stderr:
        fail("Ctrl+C during the loader search did not cancel with status 3\n" + report(result))


def files_and_folders_are_no_serial_devices(wine, exe, _radios):
    # Windows answers an exclusive open of these "access denied", as it does for a port another program holds.
    for name, port in (("a folder", "C:\\windows"), ("a file", "C:\\windows\\win.ini")):
        result = qr5820(wine, exe, "info", "--port", port)
        cause = "Cannot open %s: not a serial device (not a device at all)" % port
        if result.returncode != 1 or cause not in result.stdout or "in use" in result.stdout + result.stderr:
            fail("%s as the port is not named as no serial device\n%s" % (name, report(result)))


def station_writes_the_radios_that_come(wine, exe, radios, srec):
    """Two fixed COM slots: the radio at the first is there at the start, the one at the second arrives later
    (wine tells no device arrival; a fixed slot's radio is what comes and goes)."""
    first, second = STATION_PORTS
    station = wine.popen(["wine", exe, "station", "--port", "COM%d" % first, "--port", "COM%d" % second, "--boot",
                          "--json"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    events, completed = [], set()
    started = time.monotonic()
    try:
        deadline = started + RUN_TIMEOUT_S
        for line in station.stdout:
            event = json.loads(line)
            events.append(event)
            if event["event"] == "notice" and event["text"].startswith("Searching"):
                with open(radios[second].control, "w") as fifo:
                    fifo.write("arrive\n")
            if event["event"] == "result" and event["outcome"] == "completed":
                completed.add(event["slot"])
            if len(completed) == 2 or time.monotonic() > deadline:
                break
        # A control line ends it as the first Ctrl+C would: nothing runs, so it ends at once.
        station.stdin.write('{"control":"stop"}\n')
        station.stdin.flush()
        out, err = station.communicate(timeout=RUN_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        station.kill()
        fail("qr5820.exe station did not end after its stop")
    report_text = "".join(json.dumps(e) + "\n" for e in events) + out + err
    if completed != {"COM%d" % first, "COM%d" % second}:
        fail("the station did not write both radios\n" + report_text)
    if station.returncode != 0 or json.loads(out.splitlines()[-1])["completed"] != 2:
        fail("the station did not end with status 0 and two radios completed\n" + report_text)
    print("station under wine: two radios written in %.1f s" % (time.monotonic() - started))
    for number in STATION_PORTS:
        radios[number].stop()
        check = subprocess.run([os.path.join(ROOT, "scripts", "flash-matches-srec"), radios[number].dump, srec],
                               capture_output=True, text=True)
        if check.returncode != 0:
            fail("COM%d: the radio's flash differs from the firmware\n%s" % (number, report(check)))
        if len(open(radios[number].transcript).read().split(" verify ")) != 2:
            fail("COM%d was not written exactly once" % number)


def wrong_model_is_an_error(wine, exe, _radios):
    result = qr5820(wine, exe, "write", "--port", "COM%d" % WRONG_MODEL_PORT, "--yes")
    if result.returncode != 1 or "Error\nCheck Model Name and Market Code." not in result.stderr:
        fail("a wrong model did not end in its message and status 1\n" + report(result))


def history_holds_every_attempt(wine, exe):
    """The attempts above, each once, in %LOCALAPPDATA%\\qr5820\\history.sqlite of the prefix."""
    files = glob.glob(os.path.join(wine.prefix, "drive_c", "users", "*", "AppData", "Local", "qr5820",
                                   "history.sqlite"))
    if len(files) != 1:
        fail("no history file in the user's local application data: %s" % files)
    result = qr5820(wine, exe, "history", "--json")
    if result.returncode != 0:
        fail("qr5820.exe history did not read the history\n" + report(result))
    records = [json.loads(line) for line in result.stdout.splitlines()]
    seen = sorted((r["front_end"], r["port"], r["outcome"]) for r in records if r["kind"] == "write")
    first, second = STATION_PORTS
    wanted = sorted([("cli", str(WRITE_PORT), "canceled"), ("cli", str(SILENT_PORT), "canceled"),
                     ("cli", "COM%d" % WRONG_MODEL_PORT, "refused"), ("cli", str(WRITE_PORT), "completed"),
                     ("station", "COM%d" % first, "completed"), ("station", "COM%d" % second, "completed")])
    if seen != wanted:
        fail("the history's write records are not the attempts made\nwanted %s\n%s" % (wanted, report(result)))
    written = [r for r in records if r["outcome"] == "completed" and r["kind"] == "write"]
    if any(r["written_firmware_version"] != r["image_version"] or not r["flash_touched"] for r in written):
        fail("a completed record does not say what was written\n" + report(result))
    print("history under wine: %d records in %s" % (len(records), files[0]))


def main():
    if len(sys.argv) != 3:
        setup_failure(__doc__)
    native, windows = (os.path.abspath(d) for d in sys.argv[1:])
    exe = os.path.join(windows, "src", "cli", "qr5820.exe")
    radio = os.path.join(native, "tools", "virtual-radio", "qr5820-virtual-radio")
    srec = os.path.join(native, "firmware", "sample-firmware.srec")
    for needed in (exe, radio, srec):
        if not os.path.exists(needed):
            setup_failure("missing " + needed)

    started = time.monotonic()
    try:
        with wine_prefix.scratch_prefix(windows, "wine-test-") as wine:
            tmp, radios = wine.folder, {}
            try:
                # The radio's boot program is older, so the write rewrites both ranges that the dump is checked on.
                radios[WRITE_PORT] = Radio(radio, os.path.join(tmp, "flash.bin"), "--boot-version", "B0.90.00")
                radios[WRONG_MODEL_PORT] = Radio(radio, os.path.join(tmp, "other.bin"), "--fault", "wrong-model")
                radios[SILENT_PORT] = Radio(radio, os.path.join(tmp, "silent.bin"), "--fault", "no-syn")
                first, second = STATION_PORTS
                radios[first] = Radio(radio, os.path.join(tmp, "first.bin"), "--boot-version", "B0.90.00",
                                      "--entry-baud", "9600")
                radios[second] = Radio(radio, os.path.join(tmp, "second.bin"), "--boot-version", "B0.90.00",
                                       "--entry-baud", "9600", "--control", os.path.join(tmp, "second.bin.ctl"),
                                       "--absent")
                wine.map_com_ports({number: r.path for number, r in radios.items()})
                ports_lists_the_com_ports(wine, exe, radios)
                cancels_without_a_terminal(wine, exe, radios)
                wrong_model_is_an_error(wine, exe, radios)
                files_and_folders_are_no_serial_devices(wine, exe, radios)
                interrupt_before_the_flash_cancels(wine, exe, radios)
                writes_the_whole_firmware(wine, exe, radios, srec)
                station_writes_the_radios_that_come(wine, exe, radios, srec)
                history_holds_every_attempt(wine, exe)
            finally:
                wine.stop()
                for r in radios.values():
                    r.stop()
    except wine_prefix.SetupError as error:
        setup_failure(str(error))
    print("qr5820.exe under wine: all cases passed in %.1f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
