#!/usr/bin/env python3
"""End-to-end cases of the history: what `qr5820 write` and `qr5820 info` record, and what `qr5820 history`
shows of it, against the virtual radio. history_test.py CASE."""

import csv
import hashlib
import io
import json
import os
import re
import signal
import socket
import subprocess
import time

from cli_support import COMPLETED, Radio, expect, report, run_case, start_write, wait_for_line, write

CONNECTION = ("Ensure that all connections between the transceiver and the PC as well as the COM port settings are in "
              "place.\nPlease try again.")
HOSTILE = 'Dr "Q"; DROP TABLE attempts;--\nline two\x1b[31mRED\x1b]0;title\x07\u202eevil'


def history(args, *options, env=None):
    result = subprocess.run([args.qr5820, "history", *options], capture_output=True, text=True, timeout=60, env=env)
    expect(result.returncode == 0, report(result))
    return result


def records(args, *options):
    lines = history(args, "--json", *options).stdout.splitlines()
    objects = [json.loads(line) for line in lines]
    expect(all(o["event"] == "record" for o in objects), "\n".join(lines))
    return objects


def embedded_version(args):
    text = subprocess.run([args.qr5820, "--version"], capture_output=True, text=True, timeout=30).stdout
    return re.search(r"main (\S+), boot (\S+)", text).groups()


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def write_leaves_one_record(args, tmp):
    main_version, boot_version = embedded_version(args)
    with Radio(args, tmp, "--boot-version", "B0.99.00") as radio:
        result = write(args, "--port", radio.path, "--yes", "--boot", "--operator", "ana", "--batch", "WO-17")
    expect(result.returncode == 0 and COMPLETED in result.stdout, report(result))
    found = records(args)
    expect(len(found) == 1, str(found))
    r = found[0]
    wanted = {
        "kind": "write", "outcome": "completed", "program": "qr5820", "front_end": "cli", "host": socket.gethostname(),
        "operator": "ana", "batch": "WO-17", "port": radio.path, "device": radio.path,
        "model": "PZV7731A", "firmware_type": "COMMON", "firmware_version": "V0.99.00", "boot_version": "B0.99.00",
        "written_firmware_type": "COMMON", "written_firmware_version": main_version,
        "written_boot_version": boot_version, "image_source": "embedded", "image_sha256": sha256_of(args.srec),
        "image_version": main_version, "image_boot_version": boot_version,
        "loader_baud": 9600, "transfer_baud": 230400, "blocks_sent": 8064, "block_count": 8064, "last_block": 7936,
        "erases": 11, "retries": 0, "flash_touched": True, "step": "", "owner_pid": r["owner_pid"],
    }
    expect(wanted.items() <= r.items(), "%s\nwanted %s" % (json.dumps(r, indent=1), wanted))
    expect(re.fullmatch(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}", r["id"]), r["id"])
    expect(r["identity"].startswith("PZV7731A".encode().hex().upper()) and len(r["identity"]) == 96, r["identity"])
    expect(r["ended"] > r["started"] and r["seconds"] > 0 and r["revision"] > 2, json.dumps(r, indent=1))
    table = history(args).stdout
    expect(re.search(r"PZV7731A\s+V0\.99\.00 -> %s, boot B0\.99\.00 -> %s\s+completed\s+\S+\s+ana$"
                     % (re.escape(main_version), re.escape(boot_version)), table, re.M), table)
    print(table, end="")


def radios_at_once_and_a_second_process(args, tmp):
    radios = [Radio(args, tmp, name="radio%d" % i) for i in range(9)]
    try:
        # Eight radios in one process while a second process writes the ninth.
        other = start_write(args, "--port", radios[8].path, "--yes")
        ports = [option for radio in radios[:8] for option in ("--port", radio.path)]
        result = write(args, *ports, "--yes")
        other_out, other_err = other.communicate(timeout=300)
    finally:
        for radio in radios:
            radio.stop()
    expect(result.returncode == 0, report(result))
    expect(other.returncode == 0, other_out + other_err)
    found = records(args)
    expect(sorted(r["port"] for r in found) == sorted(radio.path for radio in radios), json.dumps(found, indent=1))
    expect(len({r["id"] for r in found}) == 9, "a record twice: %s" % [r["id"] for r in found])
    expect(all(r["outcome"] == "completed" and r["last_block"] == 7936 for r in found), json.dumps(found, indent=1))
    expect(len({r["owner_pid"] for r in found}) == 2, "two processes wrote them: %s" % [r["owner_pid"] for r in found])


def failed_write_names_step_and_block(args, tmp):
    with Radio(args, tmp, "--fault", "block-nak=6") as radio:
        result = write(args, "--port", radio.path, "--yes")
    expect(result.returncode == 1, report(result))
    [r] = records(args)
    expect({"outcome": "failed", "step": "block 6 of 7936", "last_block": 5, "blocks_sent": 5, "flash_touched": True,
            "message": CONNECTION}.items() <= r.items(), "%s\n%s" % (json.dumps(r, indent=1), report(result)))
    expect("failed at block 6 of 7936" in history(args).stdout, history(args).stdout)
    # A wrong model is a refusal, not a failure of the line.
    with Radio(args, tmp, "--fault", "wrong-model", name="other-model") as radio:
        write(args, "--port", radio.path, "--yes")
    refused = records(args, "--outcome", "refused")
    expect(len(refused) == 1 and refused[0]["refusal_reason"] == "Check Model Name and Market Code."
           and not refused[0]["flash_touched"], json.dumps(refused, indent=1))


def killed_write_shows_as_interrupted(args, tmp):
    with Radio(args, tmp) as radio:
        process = start_write(args, "--port", radio.path, "--yes", "--json")
        wait_for_line(process.stdout, '"progress"')
        # The record follows the blocks while the write runs; another process may read it meanwhile.
        deadline = time.monotonic() + 60
        while True:
            [running] = records(args)
            if running["last_block"] > 0 or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        expect(running["outcome"] == "running" and running["last_block"] > 0, json.dumps(running, indent=1))
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=30)
        acknowledged = len(radio.events("block"))
    [r] = records(args)
    expect(r["outcome"] == "interrupted" and r["flash_touched"] and running["last_block"] <= r["last_block"] <= acknowledged
           and r["ended"] == "", "%s\nthe radio acknowledged %d blocks" % (json.dumps(r, indent=1), acknowledged))
    table = history(args).stdout
    expect("interrupted at block %d: the radio may be half-written" % r["last_block"] in table, table)
    expect("write those radios again" in table, table)


def history_that_cannot_be_created_stops_the_write(args, tmp):
    in_the_way = os.path.join(tmp, "not-a-folder")
    open(in_the_way, "w").close()
    path = os.path.join(in_the_way, "history.sqlite")
    env = dict(os.environ, QR5820_HISTORY=path)
    with Radio(args, tmp) as radio:
        refused = write(args, "--port", radio.path, "--yes", env=env)
        openings = radio.openings()
        without = write(args, "--port", radio.path, "--yes", "--no-history", env=env)
    expect(refused.returncode == 2 and path in refused.stderr, report(refused))
    expect(openings == 0, "the radio was reached:\n" + radio.transcript())
    expect(without.returncode == 0 and COMPLETED in without.stdout, report(without))


def info_leaves_an_info_record(args, tmp):
    with Radio(args, tmp, "--fw-info", "V0.98.00") as radio:
        result = subprocess.run([args.qr5820, "info", "--port", radio.path, "--batch", "look"], capture_output=True,
                                text=True, timeout=120)
    expect(result.returncode == 0, report(result))
    [r] = records(args)
    expect({"kind": "info", "outcome": "completed", "model": "PZV7731A", "firmware_version": "V0.98.00",
            "loader_baud": 9600, "flash_touched": False, "erases": 0, "blocks_sent": 0, "batch": "look"}.items()
           <= r.items(), json.dumps(r, indent=1))
    expect(re.search(r"PZV7731A\s+V0\.98\.00\s+read\b", history(args).stdout), history(args).stdout)


def hostile_names_are_shown_safely(args, tmp):
    # Readings of a port that is no serial device fail at once, and are recorded all the same.
    for operator, batch in ((HOSTILE, HOSTILE), ("plain", "B,2")):
        subprocess.run([args.qr5820, "info", "--port", "/dev/null", "--operator", operator, "--batch", batch],
                       capture_output=True, text=True, timeout=60)
    table = history(args).stdout
    expect("\x1b" not in table and "\x07" not in table and "\u202e" not in table, repr(table))
    expect('Dr "Q"; DROP TABLE attempts;--\\nline two\\x1B[31mRED' in table, table)
    as_json = records(args)
    expect([r["operator"] for r in as_json] == ["plain", HOSTILE] and as_json[1]["batch"] == HOSTILE,
           json.dumps(as_json, indent=1))
    rows = list(csv.DictReader(io.StringIO(history(args, "--csv").stdout, newline="")))
    expect([(r["operator"], r["batch"]) for r in rows] == [("plain", "B,2"), (HOSTILE, HOSTILE)], str(rows))
    expect(all(r["outcome"] == "failed" and r["kind"] == "info" for r in rows), str(rows))
    for options in ((), ("--by", "batch")):
        summary = history(args, "--summary", *options).stdout
        expect("\x1b" not in summary and "\x07" not in summary, repr(summary))
        summary_json = [json.loads(line) for line in history(args, "--summary", "--json", *options).stdout.splitlines()]
        expect(sum(row["attempts"] for row in summary_json) == 2, str(summary_json))
    by_batch = [json.loads(line) for line in history(args, "--summary", "--by", "batch", "--json").stdout.splitlines()]
    expect(sorted(row["batch"] for row in by_batch) == sorted(["B,2", HOSTILE]), str(by_batch))


def filters_choose_the_records(args, tmp):
    for operator in ("ana", "ben"):
        subprocess.run([args.qr5820, "info", "--port", "/dev/null", "--operator", operator], capture_output=True,
                       timeout=60)
    rows = [
        # options, operators listed (newest first)
        ([], ["ben", "ana"]),
        (["--operator", "ana"], ["ana"]),
        (["--since", "today"], ["ben", "ana"]),
        (["--since", "12h", "--until", "today"], ["ben", "ana"]),
        (["--until", "yesterday"], []),
        (["--outcome", "failed"], ["ben", "ana"]),
        (["--outcome", "completed"], []),
        (["--port", "/dev/null", "--limit", "1"], ["ben"]),
        (["--port", "/dev/other"], []),
    ]
    for options, operators in rows:
        found = [r["operator"] for r in records(args, *options)]
        expect(found == operators, "%s: %s" % (options, found))
    for options in (["--since", "7x"], ["--until", "2026-13-01"], ["--outcome", "fine"], ["--csv", "--json"],
                    ["--by", "batch"], ["--limit", "-1"]):
        bad = subprocess.run([args.qr5820, "history", *options], capture_output=True, text=True, timeout=60)
        expect(bad.returncode == 2, "%s\n%s" % (options, report(bad)))


def several_processes_open_a_new_history_at_once(args, tmp):
    # Whoever comes second finds the file half made by the first: it must wait for it, never call it foreign.
    for attempt in range(60):
        path = os.path.join(tmp, "new-%d" % attempt, "history.sqlite")
        readers = [subprocess.Popen([args.qr5820, "history", "--history", path], stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, text=True) for _ in range(4)]
        for reader in readers:
            out, err = reader.communicate(timeout=60)
            expect(reader.returncode == 0 and "No records." in out, "attempt %d: exit %d\n%s%s"
                   % (attempt, reader.returncode, out, err))


CASES = {f.__name__: f for f in (
    write_leaves_one_record, radios_at_once_and_a_second_process, failed_write_names_step_and_block,
    killed_write_shows_as_interrupted, history_that_cannot_be_created_stops_the_write, info_leaves_an_info_record,
    hostile_names_are_shown_safely, filters_choose_the_records, several_processes_open_a_new_history_at_once)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-history-")
