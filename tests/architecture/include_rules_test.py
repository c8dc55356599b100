#!/usr/bin/env python3
"""The layers' include rules that the libraries' links cannot see, checked on every file under src/:
- a folder includes only the folders beneath it in the layer table (its row, and theirs, all the way down);
- Qt only in src/app/ (the Qt face), the Windows headers only in the Windows files (src/winapp/,
  win32_*.cpp/.h, the resource scripts).

usage: include_rules_test.py SOURCE_DIR        exit 0 when every file keeps the rules, 1 otherwise"""

import os
import re
import sys

# The layer table: each folder of src/ and the folders it sits on. What a folder sits on, it may include,
# and so everything those sit on. A folder without a row is an error: a new room takes its place here.
#   folder            sits on
LAYERS = {
    "platform":       [],
    "link":           ["platform"],
    "protocol":       ["link"],
    "image":          [],
    "update":         ["protocol", "image"],
    "history":        ["update"],
    "resources":      [],
    "station":        ["update"],
    "desktop":        ["update", "history"],
    "app":            ["desktop", "resources"],
    "winapp":         ["desktop", "resources"],
    "cli/terminal":   ["image"],
    "cli/common":     ["update", "history", "history/server"],
    "cli/write":      ["cli/common", "cli/terminal"],
    "cli/info":       ["cli/common", "cli/terminal"],
    "cli/line_check": ["cli/common", "cli/terminal"],
    "cli/ports":      ["cli/common", "cli/terminal"],
    "cli/image":      ["cli/common", "cli/terminal"],
    "cli/history":    ["cli/common", "cli/terminal"],
    "cli/station":    ["cli/common", "cli/terminal", "station"],
    "cli/doctor":     ["cli/common", "cli/terminal"],
    "cli":            ["cli/write", "cli/info", "cli/line_check", "cli/ports", "cli/image", "cli/history",
                       "cli/station", "cli/doctor", "resources"],
    "history/server": ["history"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
QT = re.compile(r'^\s*#\s*include\s*<Q[A-Za-z]*>', re.M)
WINDOWS = re.compile(r'^\s*#\s*include\s*[<"](windows|winbase|winuser|commctrl|commdlg|shellapi|wingdi)\.h[>"]',
                     re.M | re.I)


# Folders whose subfolders are rooms of their own, each with its row.
SPLIT = ("cli", "history")


def folder_of(path):
    """The layer-table folder of a path under src/: the subfolders of cli/ and history/ are folders of their own."""
    parts = path.split("/")
    if parts[0] in SPLIT and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def beneath(folder, layers=LAYERS):
    """Every folder that `folder` may include."""
    found, todo = set(), list(layers.get(folder, []))
    while todo:
        below = todo.pop()
        if below not in found:
            found.add(below)
            todo.extend(layers.get(below, []))
    return found


def may_include_qt(path):
    return path.startswith("src/app/")


def may_include_windows(path):
    name = os.path.basename(path)
    return path.startswith("src/winapp/") or path.startswith("src/resources/windows/") or name.startswith("win32_")


def broken_layers(source, text, layers):
    """source: the path under src/. Includes that do not name a folder of src/ (generated headers, one's
    own neighbours) are left to the compiler."""
    folder = folder_of(source)
    if folder not in layers:
        return ["src/%s: %s has no row in the layer table" % (source, folder)]
    tops = {name.split("/")[0] for name in layers}
    allowed = beneath(folder, layers) | {folder}
    return ["src/%s: %s may not include %s (%s)" % (source, folder, folder_of(included), included)
            for included in INCLUDE.findall(text)
            if "/" in included and included.split("/")[0] in tops and folder_of(included) not in allowed]


def broken_rules(root, layers=LAYERS):
    broken = []
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".rc", ".in")):
                continue
            full = os.path.join(folder, name)
            path = os.path.relpath(full, root).replace(os.sep, "/")
            with open(full, encoding="utf-8", errors="replace") as source:
                text = source.read()
            broken += broken_layers(path[len("src/"):], text, layers)
            if QT.search(text) and not may_include_qt(path):
                broken.append(path + ": includes Qt outside src/app/")
            if WINDOWS.search(text) and not may_include_windows(path):
                broken.append(path + ": includes a Windows header outside the Windows files")
    return broken


def main():
    broken = broken_rules(sys.argv[1])
    for line in broken:
        print("FAIL: " + line)
    if not broken:
        print("every file under src/ keeps the include rules")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
