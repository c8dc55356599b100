#!/usr/bin/env python3
"""The whole test suite's time: ctest over a build that is already made, with the parallelism `make test`
uses, then the slowest tests. Prints the figures, never passes or fails on time (the exit status is ctest's:
a failing suite shows its failures).

usage: bench_test_suite.py [BUILD [JOBS [SLOWEST]]]   (defaults: build 2 10)"""

import re
import subprocess
import sys
import time

# ctest's line for a finished test: "12/505 Test #34: name .....   Passed    1.23 sec"
FINISHED = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+).*? \.+\s*\**(\w[\w ]*?)\s+([\d.]+) sec$")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    jobs = sys.argv[2] if len(sys.argv) > 2 else "2"
    slowest = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    started = time.monotonic()
    run = subprocess.run(["ctest", "--test-dir", build, "-j", jobs, "--output-on-failure"],
                         stdin=subprocess.DEVNULL, capture_output=True, text=True)
    seconds = time.monotonic() - started
    tests = [(float(m.group(3)), m.group(1), m.group(2)) for m in map(FINISHED.match, run.stdout.splitlines()) if m]
    failed = [name for _, name, outcome in tests if outcome != "Passed"]
    print("ctest -j %s in %s: %d tests, %d not passed, %.1f s wall, %.1f s of test time"
          % (jobs, build, len(tests), len(failed), seconds, sum(t for t, _, _ in tests)))
    for elapsed, name, outcome in sorted(tests, reverse=True)[:slowest]:
        print("%8.2f s  %s%s" % (elapsed, name, "" if outcome == "Passed" else "  (%s)" % outcome))
    if run.returncode != 0:
        sys.stdout.write("ctest exit status %d\n%s%s" % (run.returncode, run.stdout[-5000:], run.stderr))
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
