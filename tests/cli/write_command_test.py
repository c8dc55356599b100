#!/usr/bin/env python3
"""End-to-end cases of `qr5820 write` and `qr5820 ports` against the virtual radio, one per CTest test:
write_command_test.py CASE."""

import os
import random
import re
import subprocess

from cli_support import (BOOT_FIRST, BOOT_LAST, COMPLETED, FLASH_BASE, MAIN_FIRST, MAIN_LAST, Radio, expect, report,
                         run_case, write)

SIGNATURE = b"ZV-7730/7731V1 VORANTELIX LMR CB"


def writes_a_binutils_file_exactly(args, tmp):
    rng = random.Random(5820)
    raw = bytearray(b"\xff" * 0x100000)
    for first, last in ((BOOT_FIRST, BOOT_LAST), (MAIN_FIRST, MAIN_LAST)):
        raw[first - FLASH_BASE:last - FLASH_BASE + 1] = bytes(rng.getrandbits(8) for _ in range(last - first + 1))
    for offset, version in ((0xFFF00, b"V2.34.56"), (0x7F80, b"B2.00.00")):
        raw[offset:offset + 32] = SIGNATURE
        raw[offset + 48:offset + 56] = version
    raw_path, srec_path = os.path.join(tmp, "raw.bin"), os.path.join(tmp, "user.srec")
    with open(raw_path, "wb") as f:
        f.write(raw)
    subprocess.run([args.objcopy, "-I", "binary", "-O", "srec", "--srec-forceS3", "--change-addresses",
                    "0x08000000", raw_path, srec_path], check=True)

    with Radio(args, tmp) as radio:
        result = write(args, "--port", radio.path, "--file", srec_path, "--boot", "--yes")
    expect(result.returncode == 0, report(result))
    expect(COMPLETED in result.stdout, report(result))
    expect("Ver. V2.34.56" in result.stdout, report(result))
    expect("Progress: 100% (8064 of 8064 blocks)" in result.stderr, report(result))
    flash = radio.flash()
    for name, (first, last) in (("boot", (BOOT_FIRST, BOOT_LAST)), ("main", (MAIN_FIRST, MAIN_LAST))):
        a, b = first - FLASH_BASE, last - FLASH_BASE + 1
        expect(flash[a:b] == raw[a:b], "the radio's %s range differs from the file" % name)
    print(result.stdout, end="")


def cancels_without_a_terminal(args, tmp):
    with Radio(args, tmp) as radio:
        result = write(args, "--port", radio.path)
    expect(result.returncode == 3, report(result))
    expect("Operation has been canceled" in result.stdout, report(result))
    expect(COMPLETED not in result.stdout + result.stderr, report(result))
    expect("Error" not in result.stderr, report(result))


def wrong_model_is_an_error(args, tmp):
    with Radio(args, tmp, "--fault", "wrong-model") as radio:
        result = write(args, "--port", radio.path, "--yes")
    expect(result.returncode == 1, report(result))
    expect("Error\nCheck Model Name and Market Code." in result.stderr, report(result))
    expect(COMPLETED not in result.stdout, report(result))


def bad_usage_exits_2(args, tmp):
    fifo = os.path.join(tmp, "firmware.fifo")
    os.mkfifo(fifo)
    for options in ([], ["--port"], ["--port", "/dev/null", "--speed", "fast"], ["--port", "1", "--high-code", "x"],
                    ["--port", "0"], ["--port", "257"], ["--port", "99999999999"],
                    ["--port", "1", "--normal-code", "0"], ["--port", "1", "--high-code", "8"],
                    ["--port", "1", "--file", fifo], ["--port", "1", "--file", "/dev/null"],
                    ["--port", "1", "--entry-speed", "115200"], ["--port", "1", "--port", "2"],
                    ["--port", "1", "--port", "1", "--yes"], ["--port", "1", "extra", "--yes"],
                    ["--port", "1", "--trace", "", "--yes"]):
        result = write(args, *options)
        expect(result.returncode == 2, "%s\n%s" % (options, report(result)))
    unknown = subprocess.run([args.qr5820, "wirte"], capture_output=True, text=True, timeout=30)
    expect(unknown.returncode == 2 and "unknown command 'wirte'" in unknown.stderr, report(unknown))
    version = subprocess.run([args.qr5820, "--version"], capture_output=True, text=True, timeout=30)
    expect(version.returncode == 0 and re.search(r"main V\d.*boot B\d", version.stdout), report(version))


def port_numbers_come_from_the_port_table(args, tmp):
    with Radio(args, tmp, "--fault", "wrong-model") as radio:
        env = dict(os.environ, QR5820_PORTS=radio.path)
        listing = subprocess.run([args.qr5820, "ports"], capture_output=True, text=True, timeout=120, env=env)
        expect(listing.returncode == 0, report(listing))
        match = re.search(r"^\s*(\d+)\s+" + re.escape(radio.path) + r"$", listing.stdout, re.M)
        expect(match, "the radio's port is not listed\n" + report(listing))
        # Writing to that number reaches this radio: it answers with its wrong model.
        result = write(args, "--port", match.group(1), "--yes", env=env)
    expect(result.returncode == 1, report(result))
    expect("Check Model Name and Market Code." in result.stderr, report(result))
    print(listing.stdout, end="")


CASES = {f.__name__: f for f in (writes_a_binutils_file_exactly, cancels_without_a_terminal, wrong_model_is_an_error,
                                 bad_usage_exits_2, port_numbers_come_from_the_port_table)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-write-")
