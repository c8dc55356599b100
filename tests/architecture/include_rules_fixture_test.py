#!/usr/bin/env python3
"""include_rules_test.py catches what it is there to catch: each case is one file in a small src/ tree,
and the checker must name it (or keep quiet about a file that keeps the rules)."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_rules_test  # noqa: E402

#  name                                        file                             text                                      broken
CASES = [
    ("a command includes another command",     "cli/write/a.cpp",               '#include "cli/info/info_report.h"',      True),
    ("common includes a command",              "cli/common/a.cpp",              '#include "cli/write/json_events.h"',     True),
    ("terminal includes common",               "cli/terminal/a.cpp",            '#include "cli/common/exit_status.h"',    True),
    ("a command includes the program's main",  "cli/ports/a.cpp",               '#include "cli/main.h"',                  True),
    ("a layer includes the one above it",      "protocol/a.cpp",                '#include "update/updater.h"',            True),
    ("the image reaches the wire",             "image/a.cpp",                   '#include "link/serial_port.h"',          True),
    ("the core includes a face",               "update/a.cpp",                  '#include "cli/common/exit_status.h"',    True),
    ("a folder without a row",                 "cli/nowhere/a.cpp",             '#include "cli/common/exit_status.h"',    True),
    ("the history includes its server sender", "history/a.cpp",                 '#include "history/server/a.h"',          True),
    ("the server sender includes a front end", "history/server/a.cpp",          '#include "cli/common/exit_status.h"',    True),
    ("Qt outside the Qt face",                 "desktop/a.cpp",                 "#include <QWidget>",                     True),
    ("windows.h in a posix file",              "cli/terminal/posix_a.cpp",      "#include <windows.h>",                   True),
    ("a command on common, terminal, the core", "cli/write/a.cpp",
     '#include "cli/common/a.h"\n#include "cli/terminal/a.h"\n#include "update/a.h"\n#include "platform/a.h"', False),
    ("main wires the commands",                "cli/main.cpp",
     '#include "cli/write/a.h"\n#include "cli/info/a.h"\n#include "resources/a.h"',                             False),
    ("a win32 file includes windows.h",        "cli/terminal/win32_a.cpp",      "#include <windows.h>",                   False),
    ("a generated neighbour header",           "resources/windows/a.rc",        '#include "resource_ids.h"',              False),
]


class IncludeRulesCatchFaults(unittest.TestCase):
    def test_cases(self):
        for name, path, text, broken in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                full = os.path.join(root, "src", path)
                os.makedirs(os.path.dirname(full))
                with open(full, "w") as f:
                    f.write(text + "\n")
                found = include_rules_test.broken_rules(root)
                self.assertEqual(bool(found), broken, found)
                if broken:
                    self.assertIn("src/" + path, found[0])


if __name__ == "__main__":
    unittest.main()
