#!/usr/bin/env python3
"""qr5820.exe under wine against the virtual radio: the radio's pseudo-terminal becomes a COM port of a
fresh wine prefix, and the Windows program lists it, writes through it, and stops on a wrong model and on a
question without a terminal
or on Ctrl+C; a folder or a file given as the port is named as no serial device.

usage: wine_test.py NATIVE_BUILD WINDOWS_BUILD
Exit 0 when every case passes; 1 on a failure; 2 when the set-up (wine, the radio) failed."""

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
# Nothing may wait for ever.
RUN_TIMEOUT_S = 300
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Radio:
    """qr5820-virtual-radio in the background; stopped (and its dump written) on leaving."""

    def __init__(self, program, dump, *options):
        self.dump = dump
        self.transcript = dump + ".log"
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
    expected = [(str(SILENT_PORT + 1), r"\\.\COM%d" % WRITE_PORT), (str(SILENT_PORT + 2), "COM%d" % WRONG_MODEL_PORT)]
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


def wrong_model_is_an_error(wine, exe, _radios):
    result = qr5820(wine, exe, "write", "--port", "COM%d" % WRONG_MODEL_PORT, "--yes")
    if result.returncode != 1 or "Error\nCheck Model Name and Market Code." not in result.stderr:
        fail("a wrong model did not end in its message and status 1\n" + report(result))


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
                wine.map_com_ports({number: r.path for number, r in radios.items()})
                ports_lists_the_com_ports(wine, exe, radios)
                cancels_without_a_terminal(wine, exe, radios)
                wrong_model_is_an_error(wine, exe, radios)
                files_and_folders_are_no_serial_devices(wine, exe, radios)
                interrupt_before_the_flash_cancels(wine, exe, radios)
                writes_the_whole_firmware(wine, exe, radios, srec)
            finally:
                wine.stop()
                for r in radios.values():
                    r.stop()
    except wine_prefix.SetupError as error:
        setup_failure(str(error))
    print("qr5820.exe under wine: all cases passed in %.1f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
