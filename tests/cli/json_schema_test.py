#!/usr/bin/env python3
"""Every JSON object that qr5820 write, info, line-check and ports print is the one docs/json-schema.md
describes: the schema version, an event of the command's table, only members that its row names, and
only values that the document lists. One row per way a command ends: json_schema_test.py TABLE/ROW."""

import json
import os
import re
import subprocess

from cli_support import Radio, expect, report, run_case, write

DOC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "json-schema.md")
RESULT_FIRST = ["schema", "event", "port", "device", "outcome", "exit_status", "detail", "seconds"]


def ticked(text):
    return re.findall(r"`([^`]+)`", text)


def read_document():
    """{command: {"common": [...], "events": {event: set of words}}} and {(member, qualifier): set of values}."""
    with open(DOC) as f:
        text = f.read()
    commands, values = {}, {}
    for section in re.split(r"^## ", text, flags=re.M)[1:]:
        title, _, body = section.partition("\n")
        rows = [[cell.strip() for cell in line.strip().strip("|").split("|")]
                for line in body.splitlines() if line.startswith("|") and not line.startswith("|---")]
        command = re.fullmatch(r"`qr5820 ([a-z-]+) --json`", title.strip())
        if command:
            header, *events = rows
            commands[command.group(1)] = {"common": ["schema", "event"] + [m for m in ticked(header[1])
                                                                           if m not in ("schema", "event")],
                                          "events": {ticked(e)[0]: set(ticked(members)) for e, members in events}}
        elif title.strip() == "Values":
            for member, listed in rows[1:]:
                name = ticked(member)[0]
                qualifier = re.search(r"\(([^)]*)\)", member)
                values[(name, qualifier.group(1) if qualifier else "")] = set(ticked(listed))
    return commands, values


def check_objects(command, stdout):
    """Every line of stdout against the document; returns the objects."""
    commands, values = read_document()
    expect(command in commands, "docs/json-schema.md has no table for qr5820 %s --json" % command)
    table = commands[command]
    objects = []
    for line in stdout.splitlines():
        try:
            objects.append(json.loads(line))
        except ValueError:
            expect(False, "not JSON: %r" % line)
    expect(objects, "no JSON at all")
    for o in objects:
        expect(o.get("schema") == 1, "no \"schema\": 1 in %s" % o)
        expect(o.get("event") in table["events"],
               "event %r is not in the table of %s: %s" % (o.get("event"), command, o))
        members = list(o)
        expect(members[:len(table["common"])] == table["common"], "%s does not begin with %s" % (o, table["common"]))
        undocumented = [m for m in members[len(table["common"]):] if m not in table["events"][o["event"]]]
        expect(not undocumented, "%s: members %s are not in the row of %r" % (o, undocumented, o["event"]))
        if o["event"] == "result":
            first = RESULT_FIRST[:2] + (["slot"] if command == "station" else []) + RESULT_FIRST[2:]
            expect(members[:len(first)] == first, "a result begins with %s: %s" % (first, o))
        # A qualifier names the command, and may name the event its row holds for ("station result").
        listed = {member: allowed for (member, qualifier), allowed in values.items()
                  if not qualifier or (qualifier.split()[0] == command and
                                       qualifier.split()[1:] in ([], [o["event"]]))}
        for member, value in o.items():
            if member in listed:
                expect(value in listed[member], "%s: %r is not a documented value of %s" % (o, value, member))
            else:
                expect(value not in ("none", "no answer", "No Data"), "%s: %s holds a word in place of null"
                       % (o, member))
    return objects


def run(args, *arguments, env=None):
    return subprocess.run([args.qr5820, *arguments], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          timeout=300, env=env)


def write_completed(args, tmp):
    with Radio(args, tmp) as radio:
        result = write(args, "--port", radio.path, "--yes", "--json")
    expect(result.returncode == 0, report(result))
    objects = check_objects("write", result.stdout)
    start = objects[0]
    expect(start["event"] == "start" and start["device"] == radio.path and start["firmware_version"] == "V1.00.00"
           and re.fullmatch(r"[0-9A-F]{4}", start["checksum"]) and (start["speed_code"], start["baud"]) == (5, 230400),
           str(start))
    expect(objects[-1]["outcome"] == "completed" and objects[-1]["exit_status"] == 0, str(objects[-1]))


def write_canceled_at_a_question(args, tmp):
    # An older version in the radio: the version question, answered Cancel without a terminal.
    with Radio(args, tmp, "--fw-info", "V1.01.00") as radio:
        result = write(args, "--port", radio.path, "--json")
    expect(result.returncode == 3, report(result))
    objects = check_objects("write", result.stdout)
    expect([o["answer"] for o in objects if o["event"] == "answer"] == ["cancel"], result.stdout)
    expect(objects[-1]["outcome"] == "canceled", str(objects[-1]))


def info_read_and_not_read(args, tmp):
    # A radio without firmware, one with, and a port number that names nothing.
    with Radio(args, tmp, "--fw-info", "none", name="empty") as empty, Radio(args, tmp, name="old") as old:
        env = dict(os.environ, QR5820_PORTS=empty.path + ":" + old.path, QR5820_NO_SYSTEM_PORTS="1")
        result = run(args, "info", "--port", "1", "--port", "2", "--port", "9", "--json", env=env)
    expect(result.returncode == 1, report(result))
    objects = {o["port"]: o for o in check_objects("info", result.stdout)}
    expect(set(objects) == {"1", "2", "9"}, result.stdout)
    expect({"device": empty.path, "outcome": "read", "firmware_type": None, "firmware_version": None,
            "boot_version": "B1.00.00"}.items() <= objects["1"].items(), str(objects["1"]))
    expect({"device": old.path, "firmware_type": "COMMON", "firmware_version": "V0.99.00"}.items()
           <= objects["2"].items(), str(objects["2"]))
    expect({"device": "", "outcome": "failed", "exit_status": 1}.items() <= objects["9"].items(), str(objects["9"]))


def line_check_checked(args, tmp):
    # On a busy machine the loopback may answer late enough for a latency verdict: the members are the point.
    with Radio(args, tmp, "--loopback") as radio:
        result = run(args, "line-check", "--port", radio.path, "--rounds", "1", "--json")
    objects = check_objects("line-check", result.stdout)
    expect([o["event"] for o in objects] == ["speed"] * (len(objects) - 1) + ["result"], result.stdout)
    expect({"outcome": "checked", "device": radio.path, "exit_status": result.returncode}.items()
           <= objects[-1].items() and objects[-1]["verdict"] in ("good", "latency"), report(result))


def line_check_cannot_open(args, tmp):
    absent = os.path.join(tmp, "absent-port")
    result = run(args, "line-check", "--port", absent, "--json")
    expect(result.returncode == 1, report(result))
    objects = check_objects("line-check", result.stdout)
    expect(len(objects) == 1 and {"outcome": "failed", "device": absent}.items() <= objects[0].items(),
           result.stdout)
    expect("no such device" in objects[0]["detail"], str(objects[0]))


def ports_listed(args, tmp):
    with Radio(args, tmp) as radio:
        env = dict(os.environ, QR5820_PORTS=radio.path + ":/dev/qr5820-absent", QR5820_NO_SYSTEM_PORTS="1")
        holder = os.open(radio.path, os.O_RDWR | os.O_NOCTTY)
        try:
            result = run(args, "ports", "--json", env=env)
        finally:
            os.close(holder)
    expect(result.returncode == 0, report(result))
    objects = check_objects("ports", result.stdout)
    expect([(o["number"], o["busy"], o["exists"]) for o in objects] == [(1, True, True), (2, False, False)],
           result.stdout)


# Whole writes run on the program without the radio's pauses; the rest on the program itself.
TABLES = {
    "write_documented": [(f.__name__, f) for f in (write_completed, write_canceled_at_a_question)],
    "documented": [(f.__name__, f) for f in (info_read_and_not_read, line_check_checked, line_check_cannot_open,
                                             ports_listed)],
}


def each_row(args, tmp, rows):
    for _, case in rows:
        case(args, tmp)


if __name__ == "__main__":
    run_case({name: each_row for name in TABLES}, "qr5820-json-", tables=TABLES)
