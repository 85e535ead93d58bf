#!/usr/bin/env python3
"""The project's own C++ files as the repository's .clang-format lays them out.

Every tracked .cpp and .h outside data/ is run through `clang-format --dry-run -Werror`; a file
that would change fails the check, named with clang-format's first complaint. Reformat with
`clang-format -i <file>`.

Usage: check_format.py [ROOT] [CLANG_FORMAT]
Exit status 0 when every file is formatted, 1 with one line per file otherwise, 2 when
clang-format cannot be run.
"""

import os
import subprocess
import sys


def project_files(root):
    try:
        out = subprocess.check_output(["git", "-C", root, "ls-files", "*.cpp", "*.h"], text=True)
        files = out.split()
    except (OSError, subprocess.CalledProcessError):
        files = []
        for top, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
            for n in names:
                if n.endswith((".cpp", ".h")):
                    files.append(os.path.relpath(os.path.join(top, n), root))
    return sorted(f for f in files if not f.startswith("data/"))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    tool = sys.argv[2] if len(sys.argv) > 2 else "clang-format"
    files = project_files(root)
    bad = []
    for start in range(0, len(files), 200):
        batch = files[start:start + 200]
        try:
            result = subprocess.run([tool, "--dry-run", "-Werror", "--style=file"] + batch, cwd=root,
                                    capture_output=True, text=True, errors="replace")
        except OSError as e:
            print(f"format check: {tool} cannot be run: {e}")
            return 2
        for line in result.stderr.splitlines():
            # "<file>:<line>:<col>: error: code should be clang-formatted [-Wclang-format-violations]"
            if ": error: " in line:
                name = line.split(":", 1)[0]
                if name not in (b.split(":", 1)[0] for b in bad):
                    bad.append(line.split(": error:", 1)[0])
    for b in bad:
        print(f"{b}: not as .clang-format lays it out (clang-format -i {b.split(':', 1)[0]})")
    if not bad:
        print(f"format check: {len(files)} files as .clang-format lays them out")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
