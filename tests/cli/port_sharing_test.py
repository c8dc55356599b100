#!/usr/bin/env python3
"""End-to-end cases of what keeps a radio safe from the rest of the machine: a port another user's program holds
unseen, signals that the shell told the program to ignore, and a device that goes away. One case per CTest test:
port_sharing_test.py CASE."""

import grp
import os
import pty
import signal
import subprocess
import sys

from cli_support import COMPLETED, Radio, expect, report, run_case, wait_for_line, wait_for_text

BENCH_USER = "qr5820-bench"  # a second, unprivileged user in the serial-device group
SERIAL_GROUP = "dialout"
TIMEOUT_S = 120
NOT_CHECKED = "Other users' programs not checked"


def bench_user():
    """The second user, made once on this machine (CI runs as root)."""
    if subprocess.run(["id", BENCH_USER], capture_output=True).returncode != 0:
        made = subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                               "--groups", SERIAL_GROUP, BENCH_USER], capture_output=True, text=True)
        # 9: another test made it meanwhile.
        expect(made.returncode in (0, 9), "SETUP FAILURE: useradd: " + made.stderr)
    return BENCH_USER


def as_bench_user(args, command, *options, stdin=subprocess.DEVNULL):
    """qr5820 COMMAND run by the second user, with the groups the system gives that user."""
    return subprocess.Popen(["runuser", "-u", bench_user(), "--", args.qr5820, command, *options],
                            stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def finish(process):
    out, err = process.communicate(timeout=TIMEOUT_S)
    return subprocess.CompletedProcess(process.args, process.returncode, out, err)


class RootHolder:
    """A root process that holds the port open, named as a modem manager is, as on a real bench."""

    def __init__(self, path):
        code = ("import ctypes, os, sys\n"
                "fd = os.open(%r, os.O_RDWR | os.O_NOCTTY)\n"
                "ctypes.CDLL(None).prctl(15, b'ModemManager', 0, 0, 0)\n"  # PR_SET_NAME: its comm
                "print('holding', flush=True)\n"
                "sys.stdin.read()\n") % path
        self.process = subprocess.Popen([sys.executable, "-c", code], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        expect(self.process.stdout.readline().strip() == "holding", "SETUP FAILURE: the holder did not start")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.stdin.close()
        self.process.wait(timeout=10)


def share_with_bench_user(path):
    os.chown(path, 0, grp.getgrnam(SERIAL_GROUP).gr_gid)
    os.chmod(path, 0o660)


def untouched_by_updater(radio):
    """Only the holder's opening shows: no byte of the updater reached the radio."""
    return all(line.split()[1] in ("port-opened", "port-closed") for line in radio.transcript().splitlines())


def unseen_root_holder_is_not_shared(args, tmp):
    rows = [
        # name, command, options, typed answer (None: no terminal), exit status, what stderr says
        ("write without a terminal", "write", ["--yes"], None, 1, "Not written: programs of other users"),
        ("write, cancel typed", "write", [], "cancel\n", 3, "Not written: canceled before any port was opened."),
        ("info without a terminal", "info", [], None, 1, "Not read: programs of other users"),
        ("info, cancel typed", "info", [], "cancel\n", 3, "Not read: canceled before any port was opened."),
    ]
    for name, command, options, typed, status, said in rows:
        with Radio(args, tmp, name=name.replace(" ", "-").replace(",", "")) as radio:
            share_with_bench_user(radio.path)
            with RootHolder(radio.path) as holder:
                master, slave = pty.openpty() if typed else (None, None)
                process = as_bench_user(args, command, "--port", radio.path, *options,
                                        stdin=slave if typed else subprocess.DEVNULL)
                seen = ""
                if typed:
                    seen = wait_for_text(process.stderr, "OK or Cancel?")
                    os.write(master, typed.encode())
                result = finish(process)
                result.stderr = seen + result.stderr
                if typed:
                    os.close(master)
                    os.close(slave)
                holder_pid = holder.process.pid
        expect(result.returncode == status, "%s\n%s" % (name, report(result)))
        expect(NOT_CHECKED in result.stderr + result.stdout, "%s\n%s" % (name, report(result)))
        expect("ModemManager (pid %d): sudo systemctl stop ModemManager" % holder_pid in result.stderr + result.stdout,
               "%s: the running modem manager is not named\n%s" % (name, report(result)))
        expect(said in result.stderr, "%s: %r missing\n%s" % (name, said, report(result)))
        expect(untouched_by_updater(radio), "%s: bytes reached the radio:\n%s" % (name, radio.transcript()))


def unseen_holders_ok_goes_on(args, tmp):
    with Radio(args, tmp) as radio:
        share_with_bench_user(radio.path)
        with RootHolder(radio.path):
            # The bench user may not write into root's temporary folder: this case is about the port alone.
            result = finish(as_bench_user(args, "write", "--port", radio.path, "--yes", "--entry-speed", "9600",
                                          "--unchecked-holders-ok", "--no-history"))
    expect(result.returncode == 0 and COMPLETED in result.stdout, report(result))
    expect(NOT_CHECKED in result.stderr and "Going on: --unchecked-holders-ok was given." in result.stderr,
           report(result))


def station_leaves_a_port_with_unseen_holders_alone(args, tmp):
    # Nobody is asked at a station: its slot says why and never writes, round after round.
    with Radio(args, tmp) as radio:
        share_with_bench_user(radio.path)
        with RootHolder(radio.path):
            station = as_bench_user(args, "station", "--port", radio.path, "--json", "--no-history",
                                    stdin=subprocess.PIPE)
            said = wait_for_line(station.stdout, "Not written: programs of other users could not be checked for "
                                 + radio.path, timeout_s=TIMEOUT_S)
            station.stdin.write('{"control":"stop"}\n')
            station.stdin.flush()
            result = finish(station)
    expect(result.returncode == 0, said + report(result))
    expect("--unchecked-holders-ok" in said, said)
    expect(untouched_by_updater(radio), radio.transcript())


def seen_holder_is_refused_at_open(args, tmp):
    # The same holder as the user's own program: seen, so the write refuses it whatever the flags say.
    with Radio(args, tmp) as radio:
        with RootHolder(radio.path) as holder:
            result = subprocess.run([args.qr5820, "write", "--port", radio.path, "--yes", "--unchecked-holders-ok"],
                                    capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=TIMEOUT_S)
            holder_pid = holder.process.pid
    expect(result.returncode == 1, report(result))
    expect("in use by another program (pid %d: ModemManager)" % holder_pid in result.stderr, report(result))
    expect(untouched_by_updater(radio), radio.transcript())


def ignored_signals_stay_ignored(args, tmp):
    # nohup, or a shell that starts a job with SIGINT ignored: nobody meant those signals to stop it.
    def ignore():
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGHUP, signal.SIG_IGN)

    with Radio(args, tmp) as radio:
        process = subprocess.Popen([args.qr5820, "write", "--port", radio.path, "--yes", "--entry-speed", "9600"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                   text=True, bufsize=1, preexec_fn=ignore)
        for moment in ("Writing through", "Erasing sector"):  # before the flash is touched, and while it is
            wait_for_line(process.stderr, moment)
            process.send_signal(signal.SIGINT)
            process.send_signal(signal.SIGHUP)
        result = finish(process)
    expect(result.returncode == 0 and COMPLETED in result.stdout, report(result))


def vanished_device_is_named(args, tmp):
    # SIGUSR1 makes the virtual radio's device vanish, as a cable pulled out.
    with Radio(args, tmp, "--loopback", name="loopback") as radio:
        process = subprocess.Popen([args.qr5820, "line-check", "--port", radio.path, "--rounds", "2"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, bufsize=1)
        wait_for_line(process.stdout, "   1200  ")
        radio.process.send_signal(signal.SIGUSR1)
        result = finish(process)
    verdict = result.stdout.strip().splitlines()[-1]
    expect(result.returncode == 1, report(result))
    expect(verdict.startswith("the device went away at "), report(result))
    expect("damaged" not in result.stdout, report(result))

    with Radio(args, tmp, name="silent", entry_baud="57600") as radio:
        process = subprocess.Popen([args.qr5820, "info", "--port", radio.path], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, bufsize=1)
        wait_for_line(process.stderr, "Reading through")
        radio.wait_for_events("ignored")  # the search has begun
        radio.process.send_signal(signal.SIGUSR1)
        result = finish(process)
    expect(result.returncode == 1, report(result))
    expect("Failed at: loader search (the device went away: %s was disconnected)" % radio.path in result.stdout,
           report(result))


CASES = {f.__name__: f for f in (unseen_root_holder_is_not_shared, unseen_holders_ok_goes_on,
                                 seen_holder_is_refused_at_open, ignored_signals_stay_ignored,
                                 vanished_device_is_named, station_leaves_a_port_with_unseen_holders_alone)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-sharing-")
