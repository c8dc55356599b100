#!/usr/bin/env python3
"""End-to-end cases of `qr5820 write` where something other than the person could end or spoil a write: the
reader of the output going away, a full disk, a trace path that is the firmware, questions with redirected
output, one radio under two names, the permission hint. One case per CTest test: write_safety_test.py CASE."""

import fcntl
import grp
import os
import pty
import re
import select
import shutil
import signal
import stat
import subprocess
import termios
import time

from cli_support import (NOBODY, Radio, embedded_ranges, expect, main_range, report, run_case, start_write,
                         wait_for_line, write)


def finish(process, timeout_s=120):
    out, err = process.communicate(timeout=timeout_s)
    return subprocess.CompletedProcess(process.args, process.returncode, out, err)


def every_flash_is_the_image(args, radios, what):
    wanted = embedded_ranges(args)["main"]
    for radio in radios:
        expect(main_range(radio.flash()) == wanted, "%s: %s holds other bytes" % (what, radio.path))
        expect(radio.events("end"), "%s: the loader was not told to end:\n%s" % (what, radio.transcript()))


# The reader of the output goes away mid-flash (`| head`, or a `tee` killed by the same Ctrl-C); in the
# first row that Ctrl-C reaches qr5820 too, and only warns.
CLOSED_PIPE_ROWS = [
    # name, radios, options, stream to wait on, text to wait for, send an interrupt
    ("text, one radio, Ctrl-C", 1, [], "stderr", "Progress:  10%", True),
    ("text, two radios", 2, [], "stderr", "Progress:  10%", False),
    ("json, one radio", 1, ["--json"], "stdout", '"event":"progress"', False),
    ("head -n 2: gone during the identity exchange", 1, [], "stdout", "Checksum", False),
]


def closed_pipes_never_stop_a_flash(args, tmp, rows):
    for name, count, options, stream, marker, interrupt in rows:
        radios = [Radio(args, tmp, name="radio%d" % i) for i in range(count)]
        try:
            ports = [option for radio in radios for option in ("--port", radio.path)]
            process = start_write(args, *ports, "--yes", *options)
            wait_for_line(getattr(process, stream), marker)
            process.stdout.close()
            process.stderr.close()
            expect(process.poll() is None, "%s: the write had ended before its output closed" % name)
            if interrupt:
                process.send_signal(signal.SIGINT)
            status = process.wait(timeout=300)
        finally:
            for radio in radios:
                radio.stop()
        expect(status == 0, "%s: exit status %d" % (name, status))
        every_flash_is_the_image(args, radios, name)


def full_disk_never_stops_a_flash(args, tmp):
    # Standard output and the trace on a device that is always full: the write goes on, the trace warns once.
    with Radio(args, tmp) as radio, open("/dev/full", "w") as full:
        result = subprocess.run([args.qr5820, "write", "--port", radio.path, "--yes", "--trace", "/dev/full"],
                                stdout=full, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True,
                                timeout=300)
    expect(result.returncode == 0, "exit %d\n%s" % (result.returncode, result.stderr))
    warning = "the trace file /dev/full cannot be written (No space left on device); the write goes on without it."
    expect(result.stderr.count(warning) == 1, result.stderr)
    every_flash_is_the_image(args, [radio], "full disk")


def no_file_is_clobbered_by_a_slip(args, tmp):
    firmware = os.path.join(tmp, "fw.srec")
    shutil.copy(args.srec, firmware)
    hard_link = os.path.join(tmp, "fw-hard.srec")
    os.link(firmware, hard_link)
    soft_link = os.path.join(tmp, "fw-soft.srec")
    os.symlink(firmware, soft_link)
    with open(firmware, "rb") as f:
        original = f.read()
    with Radio(args, tmp) as radio:
        rows = [
            ("the firmware itself", ["--file", firmware, "--trace", firmware], "is the firmware file"),
            ("a hard link to it", ["--file", firmware, "--trace", hard_link], "is the firmware file"),
            ("a symbolic link to it", ["--file", soft_link, "--trace", firmware], "is the firmware file"),
            ("the radio's port", ["--trace", radio.path], "is the port " + radio.path),
            ("an empty name", ["--trace", ""], "a file name is needed"),
            ("a missing folder", ["--trace", os.path.join(tmp, "no", "trace.log")],
             "cannot write the trace file %s: No such file or directory" % os.path.join(tmp, "no", "trace.log")),
        ]
        for name, options, says in rows:
            result = write(args, "--port", radio.path, "--yes", *options)
            expect(result.returncode == 2 and says in result.stderr, "%s\n%s" % (name, report(result)))
            with open(firmware, "rb") as f:
                expect(f.read() == original, "%s: the firmware file was changed" % name)
        openings = radio.openings()
    expect(openings == 0, "a refused write opened the port:\n" + radio.transcript())

    if os.geteuid() != 0:
        print("unreadable-file case not run: it needs root to switch to another user")
        return
    os.chmod(tmp, 0o755)
    os.chmod(firmware, 0o600)
    unreadable = write(args, "--port", "/dev/qr5820-absent", "--file", firmware, **NOBODY)
    expect(unreadable.returncode == 2 and "permission denied: " + firmware in unreadable.stderr, report(unreadable))


def questions_reach_the_terminal(args, tmp):
    # Standard input is the person's terminal; the events go to a file. The version question must show on the
    # terminal: on standard error when it is the terminal, else on the controlling terminal.
    for stderr_to_terminal in (True, False):
        master, slave = pty.openpty()
        log = open(os.path.join(tmp, "events.log"), "w+")

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)  # standard input is the terminal by now

        with Radio(args, tmp) as radio:
            process = subprocess.Popen([args.qr5820, "write", "--port", radio.path], stdin=slave, stdout=log,
                                       stderr=slave if stderr_to_terminal else log, preexec_fn=controlling_terminal)
            screen = b""
            deadline = time.monotonic() + 60
            while b"OK or Cancel?" not in screen and time.monotonic() < deadline and process.poll() is None:
                if select.select([master], [], [], 0.5)[0]:
                    screen += os.read(master, 4096)
            os.write(master, b"cancel\n")
            status = process.wait(timeout=60)
        os.close(slave)
        os.close(master)
        log.seek(0)
        events = log.read()
        log.close()
        where = "stderr on the terminal" if stderr_to_terminal else "stderr in the file"
        shown = screen.decode(errors="replace")
        expect("Please confirm the version change" in shown and "OK or Cancel?" in shown,
               "%s: the terminal showed:\n%s\nthe file holds:\n%s" % (where, shown, events))
        expect("OK or Cancel?" not in events, "%s: the prompt went into the file:\n%s" % (where, events))
        expect(status == 3 and not radio.events("erase"), "%s: exit %d\n%s" % (where, status, events))


def one_radio_under_two_names_is_refused(args, tmp):
    with Radio(args, tmp) as radio:
        link = os.path.join(tmp, "radio-link")
        os.symlink(radio.path, link)
        env = dict(os.environ, QR5820_PORTS=radio.path)
        listing = subprocess.run([args.qr5820, "ports"], capture_output=True, text=True, timeout=60, env=env)
        number = re.search(r"^\s*(\d+)\s+" + re.escape(radio.path) + r"$", listing.stdout, re.M)
        expect(number, report(listing))
        for other in ("/" + radio.path, link, number.group(1)):
            result = write(args, "--port", radio.path, "--port", other, "--yes", env=env)
            expect(result.returncode == 2, "%s\n%s" % (other, report(result)))
            expect("--port %s and --port %s are the same device" % (radio.path, other) in result.stderr,
                   "%s\n%s" % (other, report(result)))
        openings = radio.openings()
    expect(openings == 0, "a refused write opened the port:\n" + radio.transcript())


def own_terminal_with_redirected_streams_is_refused(args, tmp):
    # The person's terminal, given by path or by port number, with every standard stream redirected.
    log_path = os.path.join(tmp, "own.log")
    for by_number in (False, True):
        pid, master = pty.fork()
        if pid == 0:
            name = os.ttyname(0)
            env = dict(os.environ, QR5820_PORTS=name, QR5820_NO_SYSTEM_PORTS="1")
            log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
            null = os.open(os.devnull, os.O_RDWR)
            os.dup2(null, 0)
            os.dup2(log, 1)
            os.dup2(log, 2)
            os.execve(args.qr5820, [args.qr5820, "write", "--port", "1" if by_number else name, "--yes"], env)
        _, status = os.waitpid(pid, 0)
        os.close(master)
        with open(log_path) as f:
            said = f.read()
        expect(os.waitstatus_to_exitcode(status) == 2 and "own terminal" in said,
               "by number: %s, exit %d\n%s" % (by_number, os.waitstatus_to_exitcode(status), said))


def permission_hint_names_only_serial_groups(args, tmp):
    if os.geteuid() != 0:
        print("not run: it needs root to make device nodes and to switch to another user")
        return
    os.chmod(tmp, 0o755)
    with Radio(args, tmp) as radio:
        device = os.stat(radio.path).st_rdev
        rows = [
            ("dialout", "add your user to it (e.g. sudo usermod -aG dialout $USER) and log in again"),
            ("root", "which is no serial-device group; ask the administrator"),
            ("tty", "which is no serial-device group; ask the administrator"),
        ]
        for group, hint in rows:
            node = os.path.join(tmp, "node-" + group)
            os.mknod(node, 0o660 | stat.S_IFCHR, device)
            os.chown(node, 0, grp.getgrnam(group).gr_gid)
            os.chmod(node, 0o660)
            result = write(args, "--port", node, "--yes", **NOBODY)
            expect(result.returncode == 1 and "group '%s'" % group in result.stderr and hint in result.stderr,
                   "%s\n%s" % (group, report(result)))
            expect("usermod -aG root" not in result.stderr and "usermod -aG tty" not in result.stderr,
                   report(result))


CASES = {f.__name__: f for f in (
    closed_pipes_never_stop_a_flash, full_disk_never_stops_a_flash, no_file_is_clobbered_by_a_slip,
    questions_reach_the_terminal, one_radio_under_two_names_is_refused,
    own_terminal_with_redirected_streams_is_refused, permission_hint_names_only_serial_groups)}


TABLES = {"closed_pipes_never_stop_a_flash": CLOSED_PIPE_ROWS}


if __name__ == "__main__":
    run_case(CASES, "qr5820-safety-", TABLES)
