#!/usr/bin/env python3
"""End-to-end cases of `qr5820 station` against virtual radios on pseudo-terminals linked into a temporary
watched folder (or named as fixed ports), one per CTest test: station_test.py CASE."""

import json
import os
import signal
import subprocess
import threading
import time

from cli_support import Radio, embedded_ranges, expect, main_range, run_case
from json_schema_test import check_objects

CONNECTION = ("Ensure that all connections between the transceiver and the PC as well as the COM port settings are "
              "in place.\nPlease try again.")
WRONG_MODEL = "Check Model Name and Market Code."
EVENT_TIMEOUT_S = 120


class Station:
    """qr5820 station --json in the background; its events collected as they come."""

    def __init__(self, args, *options):
        self.process = subprocess.Popen([args.qr5820, "station", "--json", *options], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, bufsize=1)
        self.events = []
        self.lines = []
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # Radios plugged in before this line would be present at the start.
        self.wait_for("the start", lambda e: e["event"] == "notice" and e["text"].startswith(("Watching", "Searching")))

    def _read(self):
        for line in self.process.stdout:
            with self.changed:
                self.lines.append(line)
                self.events.append(json.loads(line))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def output(self):
        return "".join(self.lines) + "stderr:\n" + (self.process.stderr.read() if self.process.poll() is not None
                                                    else "(running)")

    def wait_for(self, what, predicate, count=1, timeout_s=EVENT_TIMEOUT_S):
        """The events for which predicate holds, once there are count of them."""
        deadline = time.monotonic() + timeout_s
        with self.changed:
            while True:
                found = [e for e in self.events if predicate(e)]
                if len(found) >= count:
                    return found
                left = deadline - time.monotonic()
                if left <= 0 or (self.process.poll() is not None and not self.reader.is_alive()):
                    break
                self.changed.wait(min(left, 1))
        self.process.kill()
        expect(False, "%s: %d wanted, %d came; events:\n%s" % (what, count, len(found), self.output()))

    def results(self, count, **fields):
        return self.wait_for("results %s" % fields, lambda e: e["event"] == "result" and
                             all(e.get(k) == v for k, v in fields.items()), count)

    def state(self, slot, state, count=1):
        return self.wait_for("%s %s" % (slot, state), lambda e: e["event"] == "slot" and e["slot"] == slot and
                             e["state"] == state, count)

    def stop(self):
        """Interrupts the station once and waits for its end; its exit status."""
        self.process.send_signal(signal.SIGINT)
        return self.wait_end()

    def wait_end(self):
        try:
            status = self.process.wait(timeout=EVENT_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            expect(False, "the station did not end after an interrupt:\n" + self.output())
        self.reader.join()
        return status


def linked_radio(args, tmp, slots, name, *options):
    return Radio(args, tmp, "--link", os.path.join(slots, name), *options, name=name)


def written_once(radio, firmware, name):
    radio.stop()
    expect(main_range(radio.flash()) == firmware, "%s: the flash differs from the firmware" % name)
    verifies = radio.events("verify")
    expect(len(verifies) == 1, "%s was written %d times:\n%s" % (name, len(verifies), radio.transcript()))


def four_radios_plugged_at_different_times(args, tmp):
    slots = os.path.join(tmp, "slots")
    os.mkdir(slots)
    firmware = embedded_ranges(args)["main"]
    radios = []
    with Station(args, "--watch", slots) as station:
        try:
            for n in range(1, 5):
                # Each plugged while the one before it is being written.
                radios.append(linked_radio(args, tmp, slots, "port%d" % n))
                station.wait_for("port%d writing" % n, lambda e, n=n: e["event"] == "progress" and
                                 e["slot"] == "port%d" % n)
            completed = station.results(4, outcome="completed")
            expect(sorted(e["slot"] for e in completed) == ["port1", "port2", "port3", "port4"], station.output())
            expect(all(e["before"] == "V0.99.00" and e["after"] == "V1.00.00" for e in completed), station.output())
            expect(station.stop() == 0, station.output())
        finally:
            for radio in radios:
                radio.stop()
    for n, radio in enumerate(radios, 1):
        written_once(radio, firmware, "port%d" % n)
    expect(station.events[-1]["event"] == "summary" and station.events[-1]["completed"] == 4, station.output())


def another_model_refused_older_written_equal_left_alone(args, tmp):
    slots = os.path.join(tmp, "slots")
    os.mkdir(slots)
    firmware = embedded_ranges(args)["main"]
    with Station(args, "--watch", slots, "--operator", "bo", "--batch", "box 3") as station, \
            linked_radio(args, tmp, slots, "other", "--fault", "wrong-model") as other, \
            linked_radio(args, tmp, slots, "older") as older, \
            linked_radio(args, tmp, slots, "equal", "--fw-info", "V1.00.00") as equal:
        station.results(1, slot="older", outcome="completed")
        refused = {e["slot"]: e for e in station.results(2, outcome="refused")}
        expect(refused["other"]["detail"] == WRONG_MODEL and refused["other"]["exit_status"] == 1, station.output())
        expect(refused["equal"]["detail"] == "already V1.00.00 (--rewrite-same writes it)", station.output())
        expect(refused["equal"]["exit_status"] == 0, station.output())
        expect(station.stop() == 0, station.output())
    check_objects("station", "".join(station.lines))
    written_once(older, firmware, "older")
    # Another model is asked nothing past its identity: not even the end command.
    transcript = other.transcript()
    for word in ("boot-version", "fw-info", "end", "erase", "block"):
        expect(not other.events(word), "the other model heard %r:\n%s" % (word, transcript))
    expect(other.flash() == b"\xff" * 0x100000, "the other model's flash was changed")
    expect(not equal.events("erase"), "the radio of the same version was written:\n" + equal.transcript())
    # Each arrival is one record, refusals with their reason; the search rounds before them are none.
    shown = subprocess.run([args.qr5820, "history", "--json"], capture_output=True, text=True, timeout=60)
    found = {r["slot"]: r for r in map(json.loads, shown.stdout.splitlines())}
    expect(sorted(found) == ["equal", "older", "other"], shown.stdout + shown.stderr)
    expect(all(r["front_end"] == "station" and r["operator"] == "bo" and r["batch"] == "box 3"
               for r in found.values()), shown.stdout)
    expect(found["older"]["outcome"] == "completed" and found["older"]["firmware_version"] == "V0.99.00"
           and found["older"]["written_firmware_version"] == "V1.00.00" and found["older"]["flash_touched"], shown.stdout)
    expect(found["other"]["outcome"] == "refused" and found["other"]["refusal_reason"] == WRONG_MODEL, shown.stdout)
    expect(found["equal"]["outcome"] == "refused" and not found["equal"]["flash_touched"] and
           found["equal"]["refusal_reason"] == "already V1.00.00 (--rewrite-same writes it)", shown.stdout)


def pulled_cable_fails_its_slot_only(args, tmp):
    slots = os.path.join(tmp, "slots")
    os.mkdir(slots)
    control = os.path.join(tmp, "pulled.ctl")
    firmware = embedded_ranges(args)["main"]
    with Station(args, "--watch", slots) as station:
        radios = [linked_radio(args, tmp, slots, "port%d" % n) for n in (1, 2, 3)]
        pulled = linked_radio(args, tmp, slots, "pulled", "--control", control)
        try:
            station.wait_for("pulled at a tenth", lambda e: e["event"] == "progress" and e["slot"] == "pulled" and
                             e["position"] * 10 >= e["maximum"])
            with open(control, "w") as fifo:
                fifo.write("pull\n")
            failed = station.results(1, slot="pulled")[0]
            expect(failed["outcome"] == "failed" and failed["detail"].startswith("Failed at: block"), station.output())
            messages = [e for e in station.events if e["event"] == "message" and e["slot"] == "pulled"]
            expect(messages and messages[-1]["text"] == CONNECTION, station.output())
            station.results(3, outcome="completed")
            station.state("pulled", "empty")
            expect(station.stop() == 1, station.output())
        finally:
            for radio in radios + [pulled]:
                radio.stop()
    for n, radio in enumerate(radios, 1):
        written_once(radio, firmware, "port%d" % n)


def present_at_start_and_non_serial_entries_are_left_alone(args, tmp):
    slots = os.path.join(tmp, "slots")
    os.mkdir(slots)
    with open(os.path.join(slots, "notes.txt"), "w") as f:
        f.write("not a device\n")
    with linked_radio(args, tmp, slots, "present") as present:
        with Station(args, "--watch", slots) as station:
            station.state("present", "waiting for the radio to leave")
            ignored = station.state("notes.txt", "ignored")[0]
            expect(ignored["outcome"] == "not a serial device", station.output())
            # A radio plugged in afterwards is armed: it is written while the one present stays untouched.
            with linked_radio(args, tmp, slots, "later") as later:
                station.results(1, slot="later", outcome="completed")
            expect(station.stop() == 0, station.output())
        expect(not present.events("port-opened"), "the device present at start was opened:\n" + present.transcript())
        expect(later.events("verify"), later.transcript())


def interrupt_while_two_slots_write_lets_both_finish(args, tmp):
    slots = os.path.join(tmp, "slots")
    os.mkdir(slots)
    with Station(args, "--watch", slots) as station, \
            linked_radio(args, tmp, slots, "port1") as one, linked_radio(args, tmp, slots, "port2") as two:
        for slot in ("port1", "port2"):
            station.wait_for(slot + " writing", lambda e, s=slot: e["event"] == "progress" and e["slot"] == s)
        station.process.send_signal(signal.SIGINT)
        station.wait_for("the stop's notice", lambda e: e["event"] == "notice" and
                         e["text"] == "Stopping: no slot is armed any more; 2 writes go on to their end.")
        expect(station.wait_end() == 0, station.output())  # no more is asked of it: it ends once both are written
        expect(len([e for e in station.events if e["event"] == "result" and e["outcome"] == "completed"]) == 2,
               station.output())
    for radio in (one, two):
        expect(radio.events("verify"), radio.transcript())


def fixed_port_writes_each_arrival_once(args, tmp):
    control = os.path.join(tmp, "radio.ctl")
    with Radio(args, tmp, "--control", control) as radio, Station(args, "--port", radio.path) as station:
        station.results(1, outcome="completed")
        # The radio stays in its loader: looked at again, never written again.
        radio.wait_for_events("identity", 3, timeout_s=EVENT_TIMEOUT_S)
        expect(len(radio.events("verify")) == 1, radio.transcript())
        # Switched off for a whole search round, it has left; the next radio at the port is a new arrival.
        with open(control, "w") as fifo:
            fifo.write("leave\n")
        station.state(radio.path, "searching", count=2)  # the first was before the write
        with open(control, "w") as fifo:
            fifo.write("arrive\n")
        station.results(2, outcome="completed")
        expect(station.stop() == 0, station.output())
    expect(len(radio.events("verify")) == 2, radio.transcript())
    # Two arrivals, two records: the looks at the radio that stayed are none.
    shown = subprocess.run([args.qr5820, "history", "--json"], capture_output=True, text=True, timeout=60)
    found = [json.loads(line) for line in shown.stdout.splitlines()]
    expect([(r["outcome"], r["port"], r["slot"]) for r in found] == [("completed", radio.path, "")] * 2,
           shown.stdout + shown.stderr)


def history_that_cannot_be_kept_stops_the_station(args, tmp):
    in_the_way = os.path.join(tmp, "not-a-folder")
    open(in_the_way, "w").close()
    path = os.path.join(in_the_way, "history.sqlite")
    with Radio(args, tmp) as radio:
        refused = subprocess.run([args.qr5820, "station", "--port", radio.path], capture_output=True, text=True,
                                 timeout=60, env=dict(os.environ, QR5820_HISTORY=path))
        expect(radio.openings() == 0, "the radio was reached:\n" + radio.transcript())
    expect(refused.returncode == 2 and path in refused.stderr, refused.stdout + refused.stderr)


CASES = {f.__name__: f for f in (
    four_radios_plugged_at_different_times, another_model_refused_older_written_equal_left_alone,
    pulled_cable_fails_its_slot_only, present_at_start_and_non_serial_entries_are_left_alone,
    interrupt_while_two_slots_write_lets_both_finish, fixed_port_writes_each_arrival_once,
    history_that_cannot_be_kept_stops_the_station)}


if __name__ == "__main__":
    run_case(CASES, "qr5820-station-")
