"""What the end-to-end tests of qr5820 share: the virtual radio in the background, running the program,
failing with the whole output in view."""

import argparse
import os
import pwd
import re
import select
import subprocess
import sys
import tempfile
import time

FLASH_BASE = 0x08000000
MAIN_FIRST, MAIN_LAST = 0x08008000, 0x080FFFEF
BOOT_FIRST, BOOT_LAST = 0x08004000, 0x08007FFF
COMPLETED = "Writing completed."
WRITE_TIMEOUT_S = 300


def expect(condition, message):
    if not condition:
        sys.exit("FAIL: " + message)


def report(result):
    return "exit %d\nstdout:\n%s\nstderr:\n%s" % (result.returncode, result.stdout, result.stderr)


class Radio:
    """qr5820-virtual-radio in the background; stopped (and its dump written) on leaving."""

    def __init__(self, args, tmp, *options, name="radio", entry_baud="9600"):
        self.dump = os.path.join(tmp, name + ".bin")
        self.transcript_path = os.path.join(tmp, name + ".log")
        self.process = subprocess.Popen([args.radio, "--entry-baud", entry_baud, "--dump", self.dump,
                                         "--transcript", self.transcript_path, *options],
                                        stdout=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 5
        self.path = ""
        while time.monotonic() < deadline and not self.path:
            self.path = self.process.stdout.readline().strip()
        if not self.path.startswith("/dev/"):
            self.process.kill()
            sys.exit("SETUP FAILURE: the virtual radio did not start")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

    def stop(self):
        if self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()

    def flash(self):
        with open(self.dump, "rb") as f:
            return f.read()

    def transcript(self):
        with open(self.transcript_path) as f:
            return f.read()

    def events(self, name):
        """The transcript lines of one event, e.g. "erase"."""
        return [line for line in self.transcript().splitlines() if line.split()[1:2] == [name]]

    def wait_for_events(self, name, count=1, timeout_s=30):
        """Waits until the transcript holds count lines of the event (the radio logs an exchange just after
        answering it, so a program can end before its last exchange is logged)."""
        deadline = time.monotonic() + timeout_s
        while len(self.events(name)) < count:
            expect(time.monotonic() < deadline, "the radio did not log %d %r in %d s:\n%s"
                   % (count, name, timeout_s, self.transcript()))
            time.sleep(0.01)

    def openings(self):
        """How many times the port has been opened so far. The radio notices an opening a moment later, in
        order, so the count is read once it has heard a byte sent through an opening of our own."""
        heard = len(self.events("ignored"))
        holder = os.open(self.path, os.O_RDWR | os.O_NOCTTY)
        try:
            os.write(holder, b"\0")  # at the terminal's own settings, which no loader listens at
            self.wait_for_events("ignored", heard + 1)
        finally:
            os.close(holder)
        return len(self.events("port-opened")) - 1


def write(args, *options, stdin=subprocess.DEVNULL, env=None, **run_options):
    """qr5820 write to its end; run_options go to subprocess.run (user, group, extra_groups)."""
    if run_options.get("user") and env is None:
        env = dict(os.environ, QR5820_HISTORY=history_of(run_options["user"]))
    return subprocess.run([args.qr5820, "write", *options], capture_output=True, text=True, stdin=stdin,
                          timeout=WRITE_TIMEOUT_S, env=env, **run_options)


def history_of(user):
    """A history file that another user may create, in a folder of theirs beside the case's own history."""
    folder = os.path.join(os.path.dirname(os.environ["QR5820_HISTORY"]), "history-of-" + user)
    if not os.path.isdir(folder):
        os.mkdir(folder, 0o700)
        os.chown(folder, pwd.getpwnam(user).pw_uid, -1)
    return os.path.join(folder, "history.sqlite")


# Another user with no group of ours: a child keeps root's groups unless it is given others.
NOBODY = {"user": "nobody", "group": "nogroup", "extra_groups": []}


def start_write(args, *options, stdin=subprocess.DEVNULL):
    """qr5820 write in the background, its output read line by line."""
    return subprocess.Popen([args.qr5820, "write", *options], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=stdin, text=True, bufsize=1)


def wait_for_line(stream, text, timeout_s=60):
    """Reads lines until one contains text; returns everything read (fails the test on time-out)."""
    seen = ""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        line = stream.readline()
        if not line:
            break
        seen += line
        if text in line:
            return seen
    sys.exit("FAIL: %r never appeared; read so far:\n%s" % (text, seen))


def wait_for_text(stream, text, timeout_s=60):
    """Reads until text has arrived, where a line need not end (a prompt waits on its own line); returns
    everything read. Only for a stream that has not been read through its buffer."""
    seen = ""
    deadline = time.monotonic() + timeout_s
    while text not in seen:
        left = deadline - time.monotonic()
        chunk = os.read(stream.fileno(), 4096) if left > 0 and select.select([stream], [], [], left)[0] else b""
        if not chunk:
            sys.exit("FAIL: %r never appeared; read so far:\n%s" % (text, seen))
        seen += chunk.decode(errors="replace")
    return seen


def embedded_ranges(args):
    """The boot and main bytes of the embedded firmware, from its S-record text."""
    image = bytearray(b"\xff" * 0x100000)
    with open(args.srec) as f:
        for line in f:
            line = line.strip()
            if not line.startswith("S3"):
                continue
            raw = bytes.fromhex(line[2:])
            address = int.from_bytes(raw[1:5], "big")
            data = raw[5:-1]
            image[address - FLASH_BASE:address - FLASH_BASE + len(data)] = data
    return {name: bytes(image[first - FLASH_BASE:last - FLASH_BASE + 1])
            for name, (first, last) in (("boot", (BOOT_FIRST, BOOT_LAST)), ("main", (MAIN_FIRST, MAIN_LAST)))}


def main_range(flash):
    return flash[MAIN_FIRST - FLASH_BASE:MAIN_LAST - FLASH_BASE + 1]


def row_name(text):
    """A table row's name as a test names it: "erase-nak=3" -> erase_nak_3."""
    return re.sub(r"[^0-9a-z]+", "_", text.lower()).strip("_")


def rows_named(rows, name):
    """The rows of a table whose first field is called name, or all of them when name is None."""
    chosen = [row for row in rows if name is None or row_name(row[0]) == name]
    expect(chosen, "no row %r; the rows are: %s" % (name, " ".join(row_name(row[0]) for row in rows)))
    return chosen


def run_case(cases, prefix, tables=None):
    """Every script's entry: the runner's arguments, then one case in a scratch folder that another user may
    enter (some cases run the program as nobody). A case that is a table of rows (tables: case name -> rows,
    each row's first field its name) runs one row as CASE/ROW, or every row; --rows CASE lists its rows, so
    that the build registers one test per row and a parallel run spreads them."""
    tables = tables or {}
    if sys.argv[1:2] == ["--rows"]:
        for row in tables[sys.argv[2]]:
            print(row_name(row[0]))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--qr5820", required=True)
    parser.add_argument("--radio", help="the qr5820-virtual-radio program")
    parser.add_argument("--srec", help="the embedded firmware's S-record text")
    parser.add_argument("--objcopy", default="objcopy")
    parser.add_argument("--postgres", help="the postgres_for_scripts program (a PostgreSQL server of the case's own)")
    parser.add_argument("case", help="one of: " + " ".join(sorted(cases)) + " (a table's: CASE/ROW or CASE)")
    args = parser.parse_args()
    name, _, row = args.case.partition("/")
    if name not in cases or (row and name not in tables):
        parser.error("no case %r" % args.case)
    with tempfile.TemporaryDirectory(prefix=prefix) as tmp:
        os.chmod(tmp, 0o755)
        # Each case keeps its records in a history of its own, never in the user's.
        os.environ["QR5820_HISTORY"] = os.path.join(tmp, "history.sqlite")
        if name in tables:
            cases[name](args, tmp, rows_named(tables[name], row or None))
        else:
            cases[name](args, tmp)
