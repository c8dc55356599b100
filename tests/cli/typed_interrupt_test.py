#!/usr/bin/env python3
"""A Ctrl-C typed at the terminal: the terminal shows "^C" where its cursor was, and whatever qr5820 prints
next starts on a line of its own. Each command runs on a pseudo-terminal of its own, as in a person's
terminal window. One row per command: typed_interrupt_test.py typed_ctrl_c/ROW."""

import os
import re
import select
import signal
import time

from cli_support import Radio, expect, run_case

TIMEOUT_S = 60


def on_a_terminal(args, arguments, marker):
    """Runs qr5820 with a new pseudo-terminal as its terminal, types Ctrl-C once marker has appeared, and returns
    its exit status and everything the terminal showed."""
    pid, master = os.forkpty()
    if pid == 0:
        try:
            os.execv(args.qr5820, [args.qr5820, *arguments])
        finally:
            os._exit(127)
    shown, typed = b"", False
    deadline = time.monotonic() + TIMEOUT_S
    try:
        while time.monotonic() < deadline:
            if not typed and marker.encode() in shown:
                os.write(master, b"\x03")
                typed = True
            if select.select([master], [], [], 0.1)[0]:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the program has ended and closed the terminal
                    break
                if not chunk:
                    break
                shown += chunk
    finally:
        os.close(master)
    if time.monotonic() >= deadline:
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    text = shown.decode(errors="replace")
    expect(typed, "%r never appeared:\n%s" % (marker, text))
    return os.waitstatus_to_exitcode(status), text


# name, radio options, qr5820 arguments after the port, shown before Ctrl-C, a line that must follow it
ROWS = [
    ("info during the loader search", [], ["info"], "Reading through", r"{port}: not read\r\n"),
    ("write during the loader search", [], ["write"], "Writing through", r"Canceled before the radio's flash"),
    ("line-check between speeds", ["--loopback", "--realtime"], ["line-check"], "  1200  trial",
     r"Interrupted: the check stopped"),
]


def typed_ctrl_c(args, tmp, rows):
    for name, radio_options, command, marker, follows in rows:
        # A loader that answers only at the last trial speed keeps the search going when Ctrl-C comes.
        with Radio(args, tmp, *radio_options, name=name.replace(" ", "-"), entry_baud="57600") as radio:
            status, shown = on_a_terminal(args, [command[0], "--port", radio.path, *command[1:]], marker)
        expect(status == 3, "%s: exit %d\n%s" % (name, status, shown))
        expect("^C" in shown, "%s: the terminal did not show ^C\n%s" % (name, shown))
        expect(not re.search(r"\^C(?!\r\n)", shown), "%s: text follows ^C on its line\n%r" % (name, shown))
        expect(re.search(r"(^|\n)" + follows.format(port=re.escape(radio.path)), shown),
               "%s: no line %r of its own\n%r" % (name, follows, shown))


if __name__ == "__main__":
    run_case({"typed_ctrl_c": typed_ctrl_c}, "qr5820-typed-", tables={"typed_ctrl_c": ROWS})
