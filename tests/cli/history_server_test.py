#!/usr/bin/env python3
"""End-to-end cases of the shared history: `qr5820 write --history-server`, `qr5820 history sync` and
`qr5820 history --server` against a PostgreSQL server of the case's own. history_server_test.py CASE."""

import json
import subprocess
import sys

from cli_support import COMPLETED, Radio, expect, report, run_case, write


class Postgres:
    """postgres_for_scripts in the background: its connection strings, and the server stopped or started."""

    def __init__(self, args):
        self.process = subprocess.Popen([args.postgres], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline().strip()
        if not first or first.startswith("SETUP FAILURE"):
            self.process.kill()
            sys.exit(first or "SETUP FAILURE: the PostgreSQL server did not start")
        self.conninfo = first
        self.wrong_password = self.process.stdout.readline().strip().split(" ", 1)[1]
        expect(self.process.stdout.readline().strip() == "ready", "the server helper did not get ready")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.stdin.close()
        self.process.wait(timeout=60)

    def order(self, word, answer):
        self.process.stdin.write(word + "\n")
        self.process.stdin.flush()
        got = self.process.stdout.readline().strip()
        expect(got == answer, "%s: %s" % (word, got))


def history(args, *options):
    return subprocess.run([args.qr5820, "history", *options], capture_output=True, text=True, timeout=120)


def server_records(args, conninfo):
    result = history(args, "--server", "--json", "--history-server", conninfo)
    expect(result.returncode == 0, report(result))
    return [json.loads(line) for line in result.stdout.splitlines()]


def records_reach_the_server_once(args, tmp):
    with Postgres(args) as server:
        radios = [Radio(args, tmp, name="radio%d" % i) for i in range(2)]
        try:
            result = write(args, "--port", radios[0].path, "--port", radios[1].path, "--yes",
                           "--history-server", server.conninfo)
        finally:
            for radio in radios:
                radio.stop()
        expect(result.returncode == 0, report(result))
        shared = server_records(args, server.conninfo)
        expect(sorted(r["port"] for r in shared) == sorted(radio.path for radio in radios)
               and all(r["outcome"] == "completed" and r["last_block"] == 7936 for r in shared),
               json.dumps(shared, indent=1))
        # Sending again changes nothing: every record is there once, in its last state.
        again = history(args, "sync", "--history-server", server.conninfo)
        expect(again.returncode == 0 and again.stdout == "0 records sent to the history server\n", report(again))
        local = [json.loads(line) for line in history(args, "--json").stdout.splitlines()]
        expect(server_records(args, server.conninfo) == shared and
               sorted(r["id"] for r in shared) == sorted(r["id"] for r in local), json.dumps(shared, indent=1))


def records_wait_while_the_server_is_down(args, tmp):
    with Postgres(args) as server:
        server.order("stop", "stopped")
        with Radio(args, tmp) as radio:
            result = write(args, "--port", radio.path, "--yes", "--history-server", server.conninfo)
        expect(result.returncode == 0 and COMPLETED in result.stdout, report(result))
        expect(result.stderr.count("history server") == 1, "told once:\n" + report(result))
        down = history(args, "sync", "--history-server", server.conninfo)
        expect(down.returncode == 1 and "history server" in down.stderr, report(down))
        server.order("start", "started")
        up = history(args, "sync", "--history-server", server.conninfo)
        expect(up.returncode == 0 and up.stdout == "1 record sent to the history server\n", report(up))
        [shared] = server_records(args, server.conninfo)
        expect(shared["outcome"] == "completed" and shared["port"] == radio.path, json.dumps(shared, indent=1))


def wrong_password_is_told_once(args, tmp):
    with Postgres(args) as server:
        with Radio(args, tmp) as radio:
            result = write(args, "--port", radio.path, "--yes", "--history-server", server.wrong_password)
        expect(result.returncode == 0 and COMPLETED in result.stdout, report(result))
        # The refusal is told once; a loaded server may add a message of another kind (a time-out), never the
        # password.
        told = [line for line in result.stderr.splitlines() if "password authentication failed" in line]
        expect(len(told) == 1 and "not-the-password" not in result.stderr, report(result))
        read = history(args, "--server", "--history-server", server.wrong_password)
        expect(read.returncode == 1 and "not-the-password" not in read.stderr + read.stdout, report(read))


CASES = {f.__name__: f for f in (records_reach_the_server_once, records_wait_while_the_server_is_down,
                                 wrong_password_is_told_once)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-history-server-")
