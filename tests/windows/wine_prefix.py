r"""A wine prefix of a test's own, in a scratch folder, for the tests of the Windows programs.

    with wine_prefix.scratch_prefix(build_dir, "installer-test-") as wine:   # created and booted
        wine.map_com_ports({42: "/dev/pts/3"})     # COM42 leads to the device from the next start on
        result = wine.wine(r"C:\Program Files\x\x.exe", "--version", timeout=60)
        ...                                           # the server stopped and the prefix removed on leaving

The prefix is about 700 MB, so it goes beside the build, whose disk has room for builds, rather than into a
temporary folder that may be a small memory disk. Every wine call has a time limit. A set-up that fails
raises SetupError, which a test reports as a set-up failure (exit status 2), never as a failure of the
program under test."""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

# A fresh prefix takes tens of seconds to boot on a busy machine; nothing may wait for ever.
BOOT_TIMEOUT_S = 300
BOOT_ATTEMPTS = 3
BOOT_REPORT_LINES = 40
SETUP_TIMEOUT_S = 300
STOP_TIMEOUT_S = 60
PORTS_KEY = r"HKEY_LOCAL_MACHINE\Software\Wine\Ports"


def fail(message):
    """A test's verdict: exit 1."""
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def setup_failure(message):
    """The test could not run (wine, the radio): exit 2, never a pass."""
    print("SETUP FAILURE: " + message, file=sys.stderr)
    sys.exit(2)


class SetupError(Exception):
    """Wine could not be made ready: not installed, the boot failed, the registry refused a value."""


def report(result):
    """A finished process as a test shows it: exit status, stdout and stderr."""
    return "exit %d\nstdout:\n%s\nstderr:\n%s" % (result.returncode, result.stdout, result.stderr)


class WinePrefix:
    """A wine prefix at FOLDER/prefix; nothing is created before boot().

    display: an X display for the programs' windows (DISPLAY), or None for none at all."""

    def __init__(self, folder, display=None):
        if not shutil.which("wine"):
            raise SetupError("wine is not installed (scripts/install-deps)")
        self.folder = folder
        self.prefix = os.path.join(folder, "prefix")
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # No Mono or Gecko installer at boot; no menu entries or file associations written into the user's home
        # for the prefix's shortcuts.
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        if display:
            self.env["DISPLAY"] = display

    @property
    def drive_c(self):
        """The folder behind C: on this machine."""
        return os.path.join(self.prefix, "drive_c")

    def run(self, args, timeout, stdin=subprocess.DEVNULL, env=None):
        """Runs a command (wine, wineserver, or a program of this machine) in the prefix's environment and
        waits for it; subprocess.TimeoutExpired after timeout seconds."""
        return subprocess.run(args, capture_output=True, text=True, stdin=stdin, timeout=timeout,
                              env=dict(self.env, **(env or {})))

    def wine(self, program, *args, timeout, env=None):
        """Runs a Windows program (a path of this machine, or a Windows path such as C:\\...\\x.exe)."""
        return self.run(["wine", program, *args], timeout, env=env)

    def popen(self, args, env=None, **options):
        """Starts a command in the prefix's environment without waiting for it (subprocess.Popen options)."""
        return subprocess.Popen(args, env=dict(self.env, **(env or {})), **options)

    def boot(self):
        """Creates the prefix and starts wine in it; returns the seconds it took."""
        # A boot that fails (wine's first process once could not load its own kernel32) is shown with wine's
        # error channels and tried again in an empty prefix, so that one bad boot neither hides its cause nor
        # ends the run.
        for attempt in range(1, BOOT_ATTEMPTS + 1):
            started = time.monotonic()
            try:
                result = self.run(["wineboot", "--init"], BOOT_TIMEOUT_S, env={"WINEDEBUG": "err+all,fixme-all"})
            except subprocess.TimeoutExpired:
                self.stop()
                raise SetupError("wineboot took longer than %d s" % BOOT_TIMEOUT_S)
            if result.returncode == 0:
                return time.monotonic() - started
            free_mb = shutil.disk_usage(os.path.dirname(self.prefix)).free // 2**20
            # The cause is at the end; the many lines before it are the libraries the boot went on to copy.
            last_lines = "\n".join(result.stderr.splitlines()[-BOOT_REPORT_LINES:])
            print("wineboot attempt %d of %d failed with exit %d (%d MB free beside the prefix); its last errors:\n%s"
                  % (attempt, BOOT_ATTEMPTS, result.returncode, free_mb, last_lines), file=sys.stderr)
            self.remove()
        raise SetupError("wineboot failed %d times" % BOOT_ATTEMPTS)

    def map_com_ports(self, devices):
        """Makes each COM number of devices ({number: device path}) lead to its device: the server is started
        again, reads them, and stays up (with its services) until stop()."""
        # Wine's own way to a COM port: at its next start the mount manager links dosdevices/comN to the
        # device and lists COMN among the system's ports.
        for number, device in devices.items():
            result = self.set_registry_value(PORTS_KEY, "COM%d" % number, "REG_SZ", device)
            if result.returncode != 0:
                raise SetupError("wine reg add COM%d failed\n%s" % (number, report(result)))
        self.stop()
        # Each start of a server has the mount manager make the COM links anew, and a program started meanwhile
        # can miss a port ("not in the port table"): one server for the rest of the test, whose own links are
        # in place before any program looks.
        links = {os.path.join(self.prefix, "dosdevices", "com%d" % n): device for n, device in devices.items()}
        for link in links:
            if os.path.islink(link):
                os.unlink(link)
        try:
            # No pipes: the server and the services it starts outlive these calls and would hold them open.
            for args in (["wineserver", "-p"], ["wine", "reg", "query", PORTS_KEY]):
                subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=SETUP_TIMEOUT_S, env=self.env)
        except subprocess.TimeoutExpired:
            raise SetupError("wine did not start again within %d s" % SETUP_TIMEOUT_S)
        deadline = time.monotonic() + SETUP_TIMEOUT_S
        while any(not os.path.islink(link) or os.readlink(link) != device for link, device in links.items()):
            if time.monotonic() > deadline:
                raise SetupError("wine did not link %s within %d s" % (", ".join(sorted(links)), SETUP_TIMEOUT_S))
            time.sleep(0.1)

    def set_registry_value(self, key, name, kind, data):
        """wine reg add KEY /v NAME /t KIND /d DATA /f; the finished process."""
        try:
            return self.run(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"], SETUP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise SetupError("wine reg add took longer than %d s" % SETUP_TIMEOUT_S)

    def registry_values(self, key):
        """The values of a registry key as {name: (type, text)} (REG_DWORD as 0x1), or None when the key is
        missing. The 64-bit view, as a 64-bit program sees it."""
        try:
            result = self.run(["wine", "reg", "query", key], SETUP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise SetupError("wine reg query took longer than %d s" % SETUP_TIMEOUT_S)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            # "    Name    REG_SZ    data", four spaces apart; the data may hold spaces of its own.
            fields = line.strip().split("    ", 2)
            if len(fields) >= 2 and fields[1].startswith("REG_"):
                values[fields[0]] = (fields[1], fields[2] if len(fields) == 3 else "")
        return values

    def wait_for_programs(self, timeout):
        """Waits until every program of the prefix has ended (wineserver -w); False after timeout seconds."""
        try:
            self.run(["wineserver", "-w"], timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        """Ends every program of the prefix and its wine server."""
        try:
            self.run(["wineserver", "-k"], STOP_TIMEOUT_S)
            self.run(["wineserver", "-w"], STOP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            pass

    def remove(self):
        """Stops the server and deletes the prefix."""
        self.stop()
        shutil.rmtree(self.prefix, ignore_errors=True)


@contextlib.contextmanager
def scratch_prefix(build_dir, name, display=None):
    """A booted WinePrefix in a new scratch folder inside build_dir (named name + random letters); on leaving,
    its server is stopped and the folder removed. A test may keep its own files in that folder (the
    prefix's folder attribute) beside the prefix."""
    with tempfile.TemporaryDirectory(prefix=name, dir=build_dir) as folder:
        wine = WinePrefix(folder, display)
        try:
            seconds = wine.boot()
            print("wine prefix ready in %.1f s" % seconds)
            yield wine
        finally:
            wine.stop()
