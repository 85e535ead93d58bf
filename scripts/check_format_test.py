#!/usr/bin/env python3
"""The format check's own test: a tree of one laid-out file passes, a file laid out otherwise fails
and is named."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_format.py")
STYLE = os.path.join(HERE, "..", ".clang-format")

sys.path.insert(0, HERE)
from check_fixture import write_tree  # noqa: E402


def run(root, tool):
    r = subprocess.run([sys.executable, CHECK, root, tool], capture_output=True, text=True)
    return r.returncode, r.stdout


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else "clang-format"
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        shutil.copy(STYLE, os.path.join(root, ".clang-format"))
        write_tree(root, {"world/good.cpp": "int Twice(int v)\n{\n    return 2 * v;\n}\n"})
        code, out = run(root, tool)
        if code != 0:
            print("a laid-out file failed:", out)
            failures += 1
        write_tree(root, {"world/bad.cpp": "int  Thrice( int v ) { return 3*v; }\n"})
        code, out = run(root, tool)
        if code != 1 or "world/bad.cpp" not in out or "good.cpp" in out:
            print("a file laid out otherwise was not named alone:", code, out)
            failures += 1
        code, out = run(root, os.path.join(root, "no-such-tool"))
        if code != 2:
            print("a missing clang-format was not reported:", code, out)
            failures += 1
    print("OK" if failures == 0 else f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
