#!/usr/bin/env python3
"""qr5820 station's figures against virtual radios on pseudo-terminals; prints them, never passes or fails on
time (the exit status is 1 only when a run could not be made at all).

- plug-to-first-byte: from a radio's link appearing in the watched folder to the first byte the radio hears,
  both on the radio's own clock (its transcript's "link" line and its first line of bytes); median and worst
  over --arrivals arrivals (goal: 0.2 s or less);
- throughput: --radios realtime radios (every byte costs its wire time) plugged at staggered times, each slot
  writing --per-slot radios back to back (a radio is pulled when written, the next plugged in its place);
  radios per hour against the ideal (every slot writing back to back at the time one radio takes alone), and
  the station's CPU time per radio;
- idle: --radios armed fixed slots whose adapters are there but no radio is (each slot searching round after
  round), and as many empty watched sockets: the station's CPU as a share of one core;
- remembered speed: a radio whose loader answers at 57600 (the last trial speed) plugged into a socket, then
  a second one into the same socket: each one's whole time (search, erase, blocks, verify).

usage: bench_station.py [BUILD] [--radios N] [--per-slot K] [--arrivals N] [--idle-seconds S] [--parts LIST]
       (defaults: build, 4 radios, 1 each, 20 arrivals, 20 s; the issue's figures: --radios 16 --per-slot 2)"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The process's user and system time so far, all its threads."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICK


class Radio:
    def __init__(self, program, work, name, *options):
        self.transcript_path = os.path.join(work, name + ".log")
        self.process = subprocess.Popen([program, "--transcript", self.transcript_path, *options],
                                        stdout=subprocess.PIPE, text=True)
        self.path = self.process.stdout.readline().strip()
        if not self.path.startswith("/dev/"):
            sys.exit("the virtual radio did not start")

    def lines(self):
        with open(self.transcript_path) as f:
            return f.read().splitlines()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


class Station:
    """qr5820 station --json; events with the time they arrived."""

    def __init__(self, program, *options):
        self.process = subprocess.Popen([program, "station", "--json", *options], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.events = []
        self.changed = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_for(lambda e: e["event"] == "notice" and e["text"].startswith(("Watching", "Searching")))

    def _read(self):
        for line in self.process.stdout:
            with self.changed:
                self.events.append((time.monotonic(), json.loads(line)))
                self.changed.notify_all()

    def wait_for(self, predicate, count=1, timeout_s=900):
        deadline = time.monotonic() + timeout_s
        with self.changed:
            while True:
                found = [(t, e) for t, e in self.events if predicate(e)]
                if len(found) >= count:
                    return found
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.stop()
                    sys.exit("the station did not report what was awaited")
                self.changed.wait(1)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def is_result(slot):
    return lambda e: e["event"] == "result" and e["slot"] == slot and e["outcome"] == "completed"


def plug_to_first_byte(args, work):
    slots = os.path.join(work, "p2fb")
    os.mkdir(slots)
    station = Station(args.qr5820, "--watch", slots)
    delays = []
    try:
        for n in range(args.arrivals):
            radio = Radio(args.radio, work, "p2fb%d" % n, "--link", os.path.join(slots, "socket"))
            deadline = time.monotonic() + 30
            linked = heard = None
            while heard is None and time.monotonic() < deadline:
                for line in radio.lines():
                    ms, event = int(line.split()[0]), line.split()[1]
                    if event == "link":
                        linked = ms
                    elif linked is not None and event in ("ignored", "entry"):
                        heard = ms
                        break
                time.sleep(0.01)
            radio.stop()  # the adapter is pulled: its link goes
            station.wait_for(lambda e: e["event"] == "slot" and e["state"] == "empty", count=n + 1)
            if heard is not None:
                delays.append((heard - linked) / 1000)
    finally:
        station.stop()
    print("plug-to-first-byte over %d arrivals: median %.3f s, worst %.3f s (goal: 0.2 s or less)"
          % (len(delays), statistics.median(delays), max(delays)))


def throughput(args, work):
    slots = os.path.join(work, "slots")
    os.mkdir(slots)
    realtime = ["--realtime"]
    # One radio alone: the time the ideal is made of.
    station = Station(args.qr5820, "--watch", slots)
    alone = Radio(args.radio, work, "alone", "--link", os.path.join(slots, "alone"), *realtime)
    plugged = time.monotonic()
    done_at = station.wait_for(is_result("alone"))[0][0]
    one_radio = done_at - plugged
    alone.stop()
    station.stop()
    print("one radio alone: %.1f s from plugging it in to its end" % one_radio)

    shutil.rmtree(slots)
    os.mkdir(slots)
    station = Station(args.qr5820, "--watch", slots)
    cpu_before = cpu_seconds(station.process.pid)
    stagger = one_radio / args.radios
    radios, first_plug, last_done = [], {}, {}
    lock = threading.Lock()

    def serve_slot(index):
        slot = "slot%02d" % index
        time.sleep(index * stagger)
        for k in range(args.per_slot):
            radio = Radio(args.radio, work, "%s-%d" % (slot, k), "--link", os.path.join(slots, slot), *realtime)
            with lock:
                radios.append(radio)
                first_plug.setdefault(slot, time.monotonic())
            last_done[slot] = station.wait_for(is_result(slot), count=k + 1)[-1][0]
            radio.stop()  # taken out; the next one goes into the same socket

    threads = [threading.Thread(target=serve_slot, args=(i,)) for i in range(args.radios)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    cpu = cpu_seconds(station.process.pid) - cpu_before
    station.stop()
    for radio in radios:
        radio.stop()
    completed = args.radios * args.per_slot
    rate = sum(args.per_slot / (last_done[s] - first_plug[s]) for s in last_done) * 3600
    ideal = args.radios * 3600 / one_radio
    print("%d realtime radios in %d slots, %d back to back in each: %.1f radios/h against an ideal of %.1f: "
          "%.3f of ideal (goal: 0.98 or more)" % (completed, args.radios, args.per_slot, rate, ideal, rate / ideal))
    print("the station's CPU time per radio: %.2f s" % (cpu / completed))


def idle(args, work):
    control_dir = os.path.join(work, "idle")
    os.mkdir(control_dir)
    radios = [Radio(args.radio, work, "idle%d" % n, "--control", os.path.join(control_dir, "%d.ctl" % n), "--absent")
              for n in range(args.radios)]
    ports = []
    for radio in radios:
        ports += ["--port", radio.path]
    try:
        for label, options in (("fixed slots searching, no radio", ports),
                               ("watched sockets, nothing plugged in", ["--watch", os.path.join(work, "empty")])):
            station = Station(args.qr5820, *options)
            time.sleep(2)  # past the start
            before = cpu_seconds(station.process.pid)
            time.sleep(args.idle_seconds)
            share = (cpu_seconds(station.process.pid) - before) / args.idle_seconds
            station.stop()
            print("idle, %d %s: %.2f %% of a core (goal: 1 %% or less)" % (args.radios, label, share * 100))
    finally:
        for radio in radios:
            radio.stop()


def remembered_speed(args, work):
    slots = os.path.join(work, "remembered")
    os.mkdir(slots)
    station = Station(args.qr5820, "--watch", slots)
    times = []
    try:
        for k in range(2):
            radio = Radio(args.radio, work, "remembered%d" % k, "--link", os.path.join(slots, "socket"),
                          "--answer-speed", "57600", "--realtime")
            plugged = time.monotonic()
            times.append(station.wait_for(is_result("socket"), count=k + 1)[-1][0] - plugged)
            radio.stop()
            station.wait_for(lambda e: e["event"] == "slot" and e["state"] == "empty", count=k + 1)
    finally:
        station.stop()
    print("remembered speed (57600, the last trial speed): first radio %.1f s, second %.1f s (%.3f of the first)"
          % (times[0], times[1], times[1] / times[0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--radios", type=int, default=4)
    parser.add_argument("--per-slot", type=int, default=1)
    parser.add_argument("--arrivals", type=int, default=20)
    parser.add_argument("--idle-seconds", type=float, default=20)
    parser.add_argument("--parts", default="plug,idle,remembered,throughput",
                        help="which figures, comma-separated (default: all)")
    args = parser.parse_args()
    args.qr5820 = os.path.join(args.build, "src/cli/qr5820")
    args.radio = os.path.join(args.build, "tools/virtual-radio/qr5820-virtual-radio")
    with tempfile.TemporaryDirectory(prefix="bench-station-") as work:
        parts = {"plug": plug_to_first_byte, "idle": idle, "remembered": remembered_speed, "throughput": throughput}
        for part in args.parts.split(","):
            parts[part](args, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
