#!/usr/bin/env python3
"""The command lines people get wrong most, and the words qr5820 answers them with: the command, the option
and what it takes, then where the help is; status 2 and nothing on stdout.
usage: usage_errors_test.py --qr5820 PROGRAM"""

import argparse
import subprocess
import sys

# name, arguments, the whole of stderr
ROWS = [
    ("no command", [],
     "qr5820: a command is needed: image, ports, line-check, info, write, history, station or doctor\nSee `qr5820 --help`.\n"),
    ("an option before the command", ["--port", "/dev/ttyUSB0", "write"],
     "qr5820 write: --port goes after the command: qr5820 write --port\nSee `qr5820 write --help`.\n"),
    ("an option without a command", ["--port", "/dev/ttyUSB0"],
     "qr5820: --port belongs to a command; the command comes first: image, ports, line-check, info, write, history, station or doctor\n"
     "See `qr5820 --help`.\n"),
    ("no such option before the command", ["--force"],
     "qr5820: there is no option --force; the command comes first: image, ports, line-check, info, write, history, station or doctor\n"
     "See `qr5820 --help`.\n"),
    ("write without a port", ["write"],
     "qr5820 write: --port DEVICE is needed: device path (e.g. /dev/ttyUSB0) or port number (see `qr5820 ports`); "
     "repeat it to write several radios at once\nSee `qr5820 write --help`.\n"),
    ("a port without its value", ["info", "--port"],
     "qr5820 info: --port DEVICE is missing its value: device path (e.g. /dev/ttyUSB0) or port number (see "
     "`qr5820 ports`); repeat it to read several radios at once\nSee `qr5820 info --help`.\n"),
    ("two devices after one port", ["write", "--port", "/dev/ttyUSB0", "/dev/ttyUSB1"],
     "qr5820 write: unexpected '/dev/ttyUSB1': an option takes one value (one device for each --port)\n"
     "See `qr5820 write --help`.\n"),
    ("an option the command does not have", ["ports", "--all"],
     "qr5820 ports: there is no option --all here\nSee `qr5820 ports --help`.\n"),
    ("a speed that is neither", ["write", "--port", "1", "--speed", "fast"],
     "qr5820 write: --speed: high or normal, not 'fast'\nSee `qr5820 write --help`.\n"),
    ("a speed code out of range", ["write", "--port", "1", "--high-code", "9"],
     "qr5820 write: --high-code: a speed code from 1 to 7, not '9'\nSee `qr5820 write --help`.\n"),
    ("a flag given a value", ["write", "--port", "1", "--yes=no"],
     "qr5820 write: --yes takes no value\nSee `qr5820 write --help`.\n"),
    ("line-check on two ports", ["line-check", "--port", "1", "--port", "2"],
     "qr5820 line-check: --port may be given once, not 2 times\nSee `qr5820 line-check --help`.\n"),
    ("no rounds", ["line-check", "--port", "1", "--rounds", "0"],
     "qr5820 line-check: --rounds: a number of rounds from 1 to 100, not '0'\nSee `qr5820 line-check --help`.\n"),
    ("an entry speed that is no trial speed", ["info", "--port", "1", "--entry-speed", "115200"],
     "qr5820 info: --entry-speed: the entry speed is one of the trial speeds 9600, 19200, 4800, 2400, 1200, "
     "38400, 57600, not '115200'\nSee `qr5820 info --help`.\n"),
    ("port number 0", ["info", "--port", "0"],
     "qr5820 info: --port: port numbers run from 1 to 256, not 0\nSee `qr5820 info --help`.\n"),
    ("a firmware file that is not there", ["write", "--port", "1", "--file", "/qr5820-absent.srec"],
     "qr5820 write: --file: no such file: /qr5820-absent.srec\nSee `qr5820 write --help`.\n"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qr5820", required=True)
    args = parser.parse_args()
    failures = []
    for name, arguments, wanted in ROWS:
        result = subprocess.run([args.qr5820, *arguments], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                timeout=30)
        if result.returncode != 2 or result.stdout or result.stderr != wanted:
            failures.append("%s: qr5820 %s\nexit %d, stdout %r\nstderr:\n%swanted:\n%s"
                            % (name, " ".join(arguments), result.returncode, result.stdout, result.stderr, wanted))
    if failures:
        sys.exit("FAIL:\n" + "\n".join(failures))
    print("%d usage errors in our words" % len(ROWS))


if __name__ == "__main__":
    main()
