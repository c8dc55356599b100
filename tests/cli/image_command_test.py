#!/usr/bin/env python3
"""End-to-end cases of `qr5820 image`, one per CTest test: image_command_test.py CASE."""

import os
import random
import re
import subprocess

from cli_support import expect, report, run_case

NOT_VALID = "The firmware file selected is not valid for this model."
FLASH_BASE = 0x08000000
MAIN_FIRST, MAIN_LAST = 0x08008000, 0x080FFFEF
BOOT_FIRST, BOOT_LAST = 0x08004000, 0x08007FFF
SIGNATURE = b"ZV-7730/7731V1 VORANTELIX LMR CB"


def run(args, *extra):
    return subprocess.run([args.qr5820, "image", *extra], capture_output=True, text=True, timeout=60)


def fields(stdout):
    """The `Name: value` lines, without the line naming the source."""
    pairs = dict(line.split(": ", 1) for line in stdout.splitlines() if ": " in line)
    pairs.pop("Firmware", None)
    return pairs


def embedded_agrees_with_its_srec(args, _tmp):
    embedded = run(args)
    from_file = run(args, args.srec)
    expect(embedded.returncode == 0, "embedded firmware rejected\n" + report(embedded))
    expect(from_file.returncode == 0, "S-record file rejected\n" + report(from_file))
    expect(fields(embedded.stdout) == fields(from_file.stdout),
           "embedded and file differ\n" + report(embedded) + "\n" + report(from_file))
    expect(fields(embedded.stdout).get("Main blocks") == "7936", report(embedded))
    print(embedded.stdout, end="")


def binutils_file_matches_independent_sums(args, tmp):
    rng = random.Random(20240611)
    raw = bytearray(rng.getrandbits(8) for _ in range(0x100000))
    for offset, version in ((0xFFF00, b"V7.65.43"), (0x7F80, b"B0.01\0\0\0")):
        raw[offset:offset + 32] = SIGNATURE
        raw[offset + 48:offset + 56] = version
    raw_path = os.path.join(tmp, "raw.bin")
    srec_path = os.path.join(tmp, "objcopy.srec")
    with open(raw_path, "wb") as f:
        f.write(raw)
    subprocess.run([args.objcopy, "-I", "binary", "-O", "srec", "--srec-forceS3",
                    "--change-addresses", "0x08000000", raw_path, srec_path], check=True)

    result = run(args, srec_path)
    expect(result.returncode == 0, report(result))

    def range_sum(first, last):
        return sum(raw[first - FLASH_BASE:last - FLASH_BASE + 1]) & 0xFFFF

    want = {
        "Valid for this model": "yes",
        "Main version": "V7.65.43",
        "Boot version": "B0.01",
        "Main checksum": "%04X" % range_sum(MAIN_FIRST, MAIN_LAST),
        "Boot checksum": "%04X" % range_sum(BOOT_FIRST, BOOT_LAST),
        "Main blocks": "7936",
        "Boot blocks": "128",
    }
    expect(fields(result.stdout) == want, "want %s\n%s" % (want, report(result)))
    print(result.stdout, end="")


def flipped_digit_rejected(args, tmp):
    with open(args.srec, "rb") as f:
        lines = f.read().split(b"\n")
    line_number = 1000
    line = bytearray(lines[line_number - 1])
    expect(line.startswith(b"S3"), "line %d is not a data record" % line_number)
    position = 20  # a data digit
    line[position] = ord("0") if line[position] != ord("0") else ord("1")
    lines[line_number - 1] = bytes(line)
    path = os.path.join(tmp, "flipped.srec")
    with open(path, "wb") as f:
        f.write(b"\n".join(lines))

    result = run(args, path)
    expect(result.returncode == 1, "flipped digit not rejected\n" + report(result))
    expect(NOT_VALID in result.stderr, report(result))
    expect("%s:%d: record checksum mismatch" % (path, line_number) in result.stderr, report(result))
    expect("Main checksum" not in result.stdout, report(result))
    print(result.stderr, end="")


def missing_file_named_in_error(args, tmp):
    path = os.path.join(tmp, "no-such-firmware.srec")
    result = run(args, path)
    expect(result.returncode == 1, report(result))
    expect(re.search(re.escape(path) + r".*No such file or directory", result.stderr), report(result))
    expect(result.stdout == "", report(result))
    print(result.stderr, end="")


def help_and_version(args, _tmp):
    for flag, pattern in (("--help", r"image"), ("--version", r"^qr5820 \d+\.\d+\.\d+$")):
        result = subprocess.run([args.qr5820, flag], capture_output=True, text=True, timeout=60)
        expect(result.returncode == 0, report(result))
        expect(re.search(pattern, result.stdout.strip(), re.M), report(result))


CASES = {f.__name__: f for f in (embedded_agrees_with_its_srec, binutils_file_matches_independent_sums,
                                 flipped_digit_rejected, missing_file_named_in_error, help_and_version)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-cli-")
