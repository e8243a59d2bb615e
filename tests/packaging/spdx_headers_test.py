#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every tracked source file (C++, CMake, shell, Python) names its licence in its first line, or
in its second after a "#!" line: "// SPDX-License-Identifier: GPL-3.0-or-later" in C++, the same
after "#" elsewhere.

    spdx_headers_test.py SOURCE_DIR

Exits 77 (skipped) when SOURCE_DIR is not a git work tree, since "tracked" has no meaning there.
"""

import subprocess
import sys
from pathlib import Path

IDENTIFIER = "SPDX-License-Identifier: GPL-3.0-or-later"
CPP = (".cpp", ".h", ".hpp", ".cc")
HASH = (".cmake", ".sh", ".py")
SKIPPED = 77


def kind(path, text):
    """The comment marker a source file of this kind uses, or None for a file that is no source."""
    if path.suffix in CPP:
        return "//"
    if path.suffix in HASH or path.name == "CMakeLists.txt":
        return "#"
    first = text.split("\n", 1)[0]
    if first.startswith("#!") and any(shell in first for shell in ("sh", "python")):
        return "#"  # a script without a suffix, such as .ci/run
    return None


def main():
    root = Path(sys.argv[1])
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], capture_output=True)
    if listed.returncode != 0:
        print(f"SKIP: {root} is not a git work tree")
        return SKIPPED
    missing, checked = [], 0
    for name in sorted(filter(None, listed.stdout.decode().split("\0"))):
        path = root / name
        if not path.is_file():
            continue  # deleted but not yet committed
        text = path.read_text(encoding="utf-8", errors="replace")
        marker = kind(Path(name), text)
        if marker is None:
            continue
        checked += 1
        lines = text.split("\n")[:2]
        head = lines[1:] if lines and lines[0].startswith("#!") else lines[:1]
        if f"{marker} {IDENTIFIER}" not in head:
            missing.append(name)
    for name in missing:
        print(f"{name}: its first line (after any #! line) is not the licence identifier")
    print(f"{checked} source files checked, {len(missing)} without the identifier")
    return 1 if missing or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
