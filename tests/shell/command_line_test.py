#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window program's command line, run without a display: --help and --version answer on
standard output with status 0; any other argument is one line on standard error and status 2; no
display, or one that cannot be reached, is one line and status 1 (not the toolkit's abort).

    command_line_test.py PROGRAM VERSION
"""

import os
import re
import sys
import subprocess
import tempfile
from pathlib import Path

DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")


def unused_display():
    """A display number with no X server behind it."""
    n = 917
    while Path(f"/tmp/.X11-unix/X{n}").exists() or Path(f"/tmp/.X{n}-lock").exists():
        n += 1
    return f":{n}"


# name, arguments, extra environment, status, what standard output matches, what the one line of
# standard error matches (None: standard error stays empty).
CASES = [
    ("help", ["--help"], {}, 0, r"\AUsage: asteroides \[options\]\n[\s\S]*--version", None),
    ("help, short", ["-h"], {}, 0, r"\AUsage: asteroides ", None),
    ("version", ["--version"], {}, 0,
     r"\Aasteroides {version}\n[\s\S]*GPL-3\.0-or-later", None),
    ("version, short", ["-v"], {}, 0, r"\Aasteroides {version}\n", None),
    ("help wins over version", ["--version", "--help"], {}, 0, r"\AUsage: ", None),
    ("unknown option", ["--bogus"], {}, 2, r"\A\Z", r"^asteroides: .*'bogus'.*--help"),
    ("an argument", ["aide.htm"], {}, 2, r"\A\Z", r"^asteroides: .*'aide\.htm'"),
    ("Qt's own option", ["-platform", "offscreen"], {}, 2, r"\A\Z", r"^asteroides: .*platform"),
    ("option value", ["--help=yes"], {}, 2, r"\A\Z", r"^asteroides: "),
    ("no display", [], {}, 1, r"\A\Z", r"^asteroides: no display .*DISPLAY"),
    ("display not reached", [], {"DISPLAY": unused_display()}, 1, r"\A\Z",
     r"^asteroides: cannot open the window: the display :\d+ could not be reached\.$"),
    ("X platform, no display", [], {"QT_QPA_PLATFORM": "xcb"}, 1, r"\A\Z",
     r"^asteroides: cannot open the window"),
]


def main():
    program, version = str(Path(sys.argv[1]).resolve()), re.escape(sys.argv[2])
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        runtime = Path(scratch, "runtime")
        runtime.mkdir(mode=0o700)
        base = {k: v for k, v in os.environ.items() if k not in DISPLAY_VARIABLES}
        base.update(XDG_RUNTIME_DIR=str(runtime), LC_ALL="C.UTF-8")
        base.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        for name, args, extra, status, out_pattern, err_pattern in CASES:
            run = subprocess.run([program, *args], env={**base, **extra}, cwd=scratch,
                                 capture_output=True, text=True, timeout=60)
            problems = []
            if run.returncode != status:
                problems.append(f"exit status {run.returncode}, expected {status}")
            if not re.search(out_pattern.format(version=version), run.stdout):
                problems.append(f"standard output {run.stdout!r} does not match {out_pattern!r}")
            lines = run.stderr.splitlines()
            if err_pattern is None:
                if lines:
                    problems.append(f"standard error not empty: {run.stderr!r}")
            elif len(lines) != 1 or not re.search(err_pattern, lines[0]):
                problems.append(f"standard error {run.stderr!r} is not one line matching "
                                f"{err_pattern!r}")
            if list(Path(scratch).glob("core*")):
                problems.append("a core file was left")
            print(f"{'FAIL' if problems else 'ok  '} {name}: asteroides {' '.join(args)}")
            for problem in problems:
                print(f"     {problem}")
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
