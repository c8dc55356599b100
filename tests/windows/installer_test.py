#!/usr/bin/env python3
r"""The Windows installer and the portable zip under wine: the zip holds the programs and texts and its
qr5820.exe runs from wherever it was unpacked; in a fresh wine prefix the installer, run silently (/S), puts
them into Program Files, lists the uninstaller in Add/Remove Programs (HKLM, the 64-bit view) and, when the
build has the desktop program qr5820-updater.exe, gives it a Start-menu shortcut; the installed qr5820.exe runs
from there; the uninstaller, run as Add/Remove Programs' QuietUninstallString says, leaves no file, folder,
shortcut or key behind.

usage: installer_test.py WINDOWS_BUILD
The desktop program is expected in the packages when WINDOWS_BUILD/src/winapp/qr5820-updater.exe exists.
Exit 0 when every case passes; 1 on a failure; 2 when the set-up (wine, the build's packages) failed."""

import os
import re
import subprocess
import sys
import time
import zipfile

import wine_prefix
from wine_prefix import fail, report, setup_failure

PRODUCT = "QR5820 Updater"
CLI = "qr5820.exe"
DESKTOP = "qr5820-updater.exe"
TEXTS = ("README.md", "json-schema.md", "copyright.txt")
UNINSTALLER = "uninstall.exe"
INSTALL_DIR = "C:\\Program Files\\" + PRODUCT
SHORTCUT = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\%s.lnk" % PRODUCT
UNINSTALL_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\qr5820-updater"
UNINSTALL_KEY_32 = r"HKEY_LOCAL_MACHINE\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\qr5820-updater"
# Nothing may wait for ever.
RUN_TIMEOUT_S = 300


def unix_path(wine, windows_path):
    """Where a path of drive C: is on this machine."""
    assert windows_path.startswith("C:\\")
    return os.path.join(wine.drive_c, *windows_path[3:].split("\\"))


def leftovers(wine):
    """Every file or folder of drive C: whose name mentions the updater, as paths below drive_c."""
    found = []
    for folder, dirs, files in os.walk(wine.drive_c):
        for name in dirs + files:
            if "qr5820" in name.lower():
                found.append(os.path.relpath(os.path.join(folder, name), wine.drive_c))
    return sorted(found)


def run(wine, program, *args):
    try:
        return wine.wine(program, *args, timeout=RUN_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        fail("%s %s took longer than %d s" % (program, " ".join(args), RUN_TIMEOUT_S))


def zip_holds_the_programs_and_texts(portable_zip, packaged):
    with zipfile.ZipFile(portable_zip) as z:
        names = sorted(z.namelist())
        if names != sorted(packaged):
            fail("%s holds %s, not %s" % (portable_zip, names, sorted(packaged)))
        for name in packaged:
            data = z.read(name)
            if name.endswith(".exe") and not data.startswith(b"MZ"):
                fail("%s in the zip is not a Windows program" % name)
        if not z.read("README.md").startswith(b"# QR-5820 Updater: user's guide\r\n"):
            fail("the zip's README.md is not the user's guide with Windows line ends")
        print("zip: " + ", ".join("%s (%d bytes)" % (i.filename, i.file_size) for i in z.infolist()))
        return {name: z.read(name) for name in packaged}


def cli_runs(wine, program, version, where):
    result = run(wine, program, "--version")
    if result.returncode != 0 or not result.stdout.startswith("qr5820 %s\n" % version):
        fail("%s --version %s did not name version %s\n%s" % (CLI, where, version, report(result)))
    ports = run(wine, program, "ports")
    if ports.returncode != 0:
        fail("%s ports %s failed\n%s" % (CLI, where, report(ports)))
    print("%s %s: %s" % (CLI, where, result.stdout.splitlines()[0]))


def portable_cli_runs(wine, portable_zip, version):
    # Unpacked beside the prefix, outside drive C:, as from a USB stick.
    folder = os.path.join(wine.folder, "portable")
    with zipfile.ZipFile(portable_zip) as z:
        z.extractall(folder)
    cli_runs(wine, os.path.join(folder, CLI), version, "from the unpacked zip")


def installs_silently(wine, setup_exe):
    started = time.monotonic()
    result = run(wine, setup_exe, "/S")
    if result.returncode != 0:
        fail("the silent install failed\n" + report(result))
    if not wine.wait_for_programs(RUN_TIMEOUT_S):
        fail("the installer's programs did not end within %d s" % RUN_TIMEOUT_S)
    print("silent install in %.1f s" % (time.monotonic() - started))


def files_are_installed(wine, contents):
    folder = unix_path(wine, INSTALL_DIR)
    if not os.path.isdir(folder):
        fail("no folder %s (%s)" % (INSTALL_DIR, folder))
    names = sorted(os.listdir(folder))
    if names != sorted(list(contents) + [UNINSTALLER]):
        fail("%s holds %s, not %s and %s" % (INSTALL_DIR, names, sorted(contents), UNINSTALLER))
    for name, data in contents.items():
        with open(os.path.join(folder, name), "rb") as installed:
            if installed.read() != data:
                fail("the installed %s differs from the zip's" % name)
    print("installed in %s: %s" % (INSTALL_DIR, ", ".join(names)))


def shortcut_is_there(wine, with_desktop):
    link = unix_path(wine, SHORTCUT)
    if not with_desktop:
        if os.path.exists(link):
            fail("a Start-menu shortcut %s without the desktop program" % SHORTCUT)
        print("no Start-menu shortcut (this build has no desktop program)")
        return
    if not os.path.isfile(link):
        fail("no Start-menu shortcut %s" % SHORTCUT)
    with open(link, "rb") as f:
        data = f.read()
    target = INSTALL_DIR + "\\" + DESKTOP
    if target.encode("ascii") not in data and target.encode("utf-16-le") not in data:
        fail("the shortcut %s does not lead to %s" % (SHORTCUT, target))
    print("Start-menu shortcut %s -> %s" % (SHORTCUT, target))


def uninstall_key_is_there(wine, version, with_desktop):
    values = wine.registry_values(UNINSTALL_KEY)
    if values is None:
        fail("no key " + UNINSTALL_KEY)
    uninstaller = '"%s\\%s"' % (INSTALL_DIR, UNINSTALLER)
    expected = {
        "DisplayName": ("REG_SZ", PRODUCT),
        "DisplayVersion": ("REG_SZ", version),
        "DisplayIcon": ("REG_SZ", INSTALL_DIR + "\\" + (DESKTOP if with_desktop else CLI)),
        "InstallLocation": ("REG_SZ", INSTALL_DIR),
        "UninstallString": ("REG_SZ", uninstaller),
        "QuietUninstallString": ("REG_SZ", uninstaller + " /S"),
        "NoModify": ("REG_DWORD", "0x1"),
        "NoRepair": ("REG_DWORD", "0x1"),
    }
    for name, value in expected.items():
        if values.get(name) != value:
            fail("%s\\%s is %s, not %s" % (UNINSTALL_KEY, name, values.get(name), value))
    size = values.get("EstimatedSize", ("", "0x0"))
    if size[0] != "REG_DWORD" or int(size[1], 16) == 0:
        fail("%s\\EstimatedSize is %s" % (UNINSTALL_KEY, size))
    if wine.registry_values(UNINSTALL_KEY_32) is not None:
        fail("the key was written into the 32-bit view: " + UNINSTALL_KEY_32)
    print("Add/Remove Programs: " + ", ".join("%s=%s" % (name, values[name][1]) for name in sorted(values)))


def uninstalls_silently(wine):
    # As Add/Remove Programs runs it. The uninstaller copies itself into the temporary folder and starts that
    # copy, which does the work; NSIS does not promise that the first one waits for it, so the test waits for
    # every program of the prefix.
    quiet = wine.registry_values(UNINSTALL_KEY)["QuietUninstallString"][1]
    command = re.fullmatch(r'"([^"]+)"(.*)', quiet)
    if not command:
        fail("QuietUninstallString %s is not a quoted program and its arguments" % quiet)
    program, args = command.group(1), command.group(2).split()
    started = time.monotonic()
    result = run(wine, program, *args)
    if result.returncode != 0:
        fail("the silent uninstall failed\n" + report(result))
    if not wine.wait_for_programs(RUN_TIMEOUT_S):
        fail("the uninstaller did not end within %d s" % RUN_TIMEOUT_S)
    print("silent uninstall (%s) in %.1f s" % (quiet, time.monotonic() - started))


def nothing_is_left(wine):
    if os.path.exists(unix_path(wine, INSTALL_DIR)):
        fail("the uninstaller left %s: %s" % (INSTALL_DIR, os.listdir(unix_path(wine, INSTALL_DIR))))
    if os.path.lexists(unix_path(wine, SHORTCUT)):
        fail("the uninstaller left the shortcut " + SHORTCUT)
    if wine.registry_values(UNINSTALL_KEY) is not None:
        fail("the uninstaller left the key " + UNINSTALL_KEY)
    left = leftovers(wine)
    if left:
        fail("the uninstaller left in drive C: " + ", ".join(left))
    print("uninstalled: no folder, shortcut, key or file of the updater left")


def project_version(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            found = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(\S+)$", cache.read(), re.M)
    except OSError as error:
        setup_failure("no CMake cache in %s: %s" % (build, error))
    if not found:
        setup_failure("no project version in %s/CMakeCache.txt" % build)
    return found.group(1)


def main():
    if len(sys.argv) != 2:
        setup_failure(__doc__)
    build = os.path.abspath(sys.argv[1])
    version = project_version(build)
    setup_exe = os.path.join(build, "qr5820-updater-setup.exe")
    portable_zip = os.path.join(build, "qr5820-updater-portable-%s.zip" % version)
    for needed in (setup_exe, portable_zip):
        if not os.path.exists(needed):
            setup_failure("missing %s (make windows-installer)" % needed)
    with_desktop = os.path.exists(os.path.join(build, "src", "winapp", DESKTOP))
    packaged = [CLI, *TEXTS] + ([DESKTOP] if with_desktop else [])
    print("version %s, %s" % (version, "with the desktop program" if with_desktop else "without a desktop program"))

    started = time.monotonic()
    contents = zip_holds_the_programs_and_texts(portable_zip, packaged)
    try:
        with wine_prefix.scratch_prefix(build, "installer-test-") as wine:
            portable_cli_runs(wine, portable_zip, version)
            if leftovers(wine):
                setup_failure("the fresh prefix already holds " + ", ".join(leftovers(wine)))
            installs_silently(wine, setup_exe)
            files_are_installed(wine, contents)
            shortcut_is_there(wine, with_desktop)
            uninstall_key_is_there(wine, version, with_desktop)
            cli_runs(wine, INSTALL_DIR + "\\" + CLI, version, "from " + INSTALL_DIR)
            uninstalls_silently(wine)
            nothing_is_left(wine)
    except wine_prefix.SetupError as error:
        setup_failure(str(error))
    print("installer and portable zip under wine: all cases passed in %.1f s" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
