#!/usr/bin/env python3
"""Pseudo-terminals made by socat, as the user's guide tells how to use them: an end that socat keeps open is
refused, naming socat and what to give it; an end opened with wait-slave carries the line.
One case per CTest test: socat_pair_test.py CASE."""

import json
import os
import shutil
import subprocess
import sys
import time

from cli_support import expect, report, run_case


class Socat:
    """socat with two addresses in the background; the first is a pseudo-terminal linked at link."""

    def __init__(self, link, first, second):
        if not shutil.which("socat"):
            sys.exit("SETUP FAILURE: socat is missing (scripts/install-deps installs it)")
        self.process = subprocess.Popen(["socat", "%s,link=%s" % (first, link), second], stderr=subprocess.PIPE,
                                        text=True)
        deadline = time.monotonic() + 10
        while not os.path.exists(link):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.process.kill()
                sys.exit("SETUP FAILURE: socat made no %s\n%s" % (link, self.process.communicate()[1]))
            time.sleep(0.01)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)


def run(args, *arguments):
    return subprocess.run([args.qr5820, *arguments], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          timeout=120)


def an_end_socat_holds_is_refused_naming_socat(args, tmp):
    port = os.path.join(tmp, "updater-end")
    with Socat(port, "pty,rawer", "pty,rawer,link=" + os.path.join(tmp, "radio-end")) as socat:
        results = {command: run(args, command, "--port", port, *more)
                   for command, more in (("info", []), ("write", ["--yes"]), ("line-check", []))}
    held = ("Cannot open %s: in use by another program (pid %d: socat, which holds both ends of this "
            "pseudo-terminal; give socat this end's PTY address with the option wait-slave)"
            % (port, socat.process.pid))
    for command, result in results.items():
        expect(result.returncode == 1 and held in result.stdout + result.stderr, "%s\n%s" % (command, report(result)))


def an_end_opened_with_wait_slave_carries_the_line(args, tmp):
    # socat's unnamed pipe sends every byte back: a loopback plug behind the pseudo-terminal. It looks for the
    # updater's open every 10 ms, so the check may miss the first speed but no transfer speed.
    port = os.path.join(tmp, "updater-end")
    with Socat(port, "pty,rawer,wait-slave,pty-interval=0.01", "pipe"):
        result = run(args, "line-check", "--port", port, "--rounds", "1", "--json")
    objects = [json.loads(line) for line in result.stdout.splitlines()]
    expect(objects and objects[-1]["outcome"] == "checked", report(result))
    transfer = [o for o in objects if o["event"] == "speed" and o["speed_code"] is not None]
    expect(transfer and all(o["result"] == "intact" for o in transfer), report(result))


CASES = {f.__name__: f for f in (an_end_socat_holds_is_refused_naming_socat,
                                 an_end_opened_with_wait_slave_carries_the_line)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-socat-")
