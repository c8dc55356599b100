#!/usr/bin/env python3
"""The layers' include rules that the libraries' links cannot see: Qt only in src/app/ (the Qt face), the
Windows headers only in the Windows files (src/winapp/, win32_*.cpp/.h, the resource scripts).

usage: include_rules_test.py SOURCE_DIR        exit 0 when every file keeps the rules, 1 otherwise"""

import os
import re
import sys

QT = re.compile(r'^\s*#\s*include\s*<Q[A-Za-z]*>', re.M)
WINDOWS = re.compile(r'^\s*#\s*include\s*[<"](windows|winbase|winuser|commctrl|commdlg|shellapi|wingdi)\.h[>"]',
                     re.M | re.I)


def may_include_qt(path):
    return path.startswith("src/app/")


def may_include_windows(path):
    name = os.path.basename(path)
    return path.startswith("src/winapp/") or path.startswith("src/resources/windows/") or name.startswith("win32_")


def broken_rules(root):
    broken = []
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in files:
            if not name.endswith((".h", ".cpp", ".rc", ".in")):
                continue
            full = os.path.join(folder, name)
            path = os.path.relpath(full, root).replace(os.sep, "/")
            with open(full, encoding="utf-8", errors="replace") as source:
                text = source.read()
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
