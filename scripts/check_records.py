#!/usr/bin/env python3
"""Records are read through their classes: `GetRecord()` outside world/ fails, named by file:line.

A record's words belong to its class in world/ (`CGunzei::GetTotalTroops`, not word 14 bits 0-20
read in place). world/ and its tests may use `GetRecord()`; every other file may not.

PENDING lists the files that still reach into records, with how many uses each holds: a file not
listed, or holding more uses than listed, fails; a file holding fewer fails too until its entry is
lowered, so the list only shrinks. `--list` prints the table as the tree stands now.

Other classes' `GetRecord` are not world records: OTHER_RECORDS names them, with the reason.

Usage: check_records.py [ROOT] [--list]   (ROOT defaults to the project root above this script)
Exit status 0 when every use is accounted for, 1 with one line per file otherwise.
"""

import os
import re
import sys

SKIP_DIRS = {".git", "build", "data", "scripts", "cmake"}
SOURCE_EXTENSIONS = (".h", ".cpp")
USE = re.compile(r"\bGetRecord\s*\(\s*\)")

# Folders whose GetRecord is another class's.
OTHER_RECORDS = {
    "ovgl/": "CFileFind::GetRecord, a found file's record",
}
# (file, line text fragment): a GetRecord of another class.
OTHER_USES = [
    ("game/save_file.cpp", "find.GetRecord()", "CFileFind::GetRecord, a found file's record"),
]

# Uses still to move behind accessors, by file.
PENDING = {
    # A technology record copied whole into a fake and given a kind outside the table's range.
    "info/tests/details_force_test.cpp": 2,
    # The service's own CNetRecord there keeps world/online_tables.h out of this file.
    "online/scenes/tests/qorvu_net_test.cpp": 2,
}


def strip_comments(text):
    def blank(m):
        return re.sub(r"[^\n]", " ", m.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', blank, text, flags=re.S)


def count_uses(root):
    """{file: [line, ...]} of GetRecord() uses outside world/."""
    uses = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        top = rel_dir.split(os.sep)[0]
        if top in SKIP_DIRS or top == "world":
            dirnames[:] = []
            continue
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_EXTENSIONS):
                continue
            rel = os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")
            if any(rel.startswith(folder) for folder in OTHER_RECORDS):
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                raw = f.read()
            text = strip_comments(raw)
            raw_lines = raw.split("\n")
            for m in USE.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                source = raw_lines[line - 1]
                if any(rel == path and fragment in source for path, fragment, _ in OTHER_USES):
                    continue
                uses.setdefault(rel, []).append(line)
    return uses


def check(root):
    errors = []
    uses = count_uses(root)
    for rel, lines in sorted(uses.items()):
        allowed = PENDING.get(rel, 0)
        if len(lines) > allowed:
            where = ", ".join(str(n) for n in lines)
            errors.append(f"{rel}:{lines[0]}: GetRecord() outside world/ ({len(lines)} uses, lines {where}; "
                          f"{allowed} pending): read the field through its class")
        elif len(lines) < allowed:
            errors.append(f"{rel}: {len(lines)} GetRecord() uses left, {allowed} pending: lower its entry")
    for rel in sorted(set(PENDING) - set(uses)):
        errors.append(f"{rel}: no GetRecord() use left: remove its pending entry")
    return errors


def main(argv):
    args = [a for a in argv[1:] if a != "--list"]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--list" in argv:
        for rel, lines in sorted(count_uses(root).items()):
            print(f'    "{rel}": {len(lines)},')
        return 0
    errors = check(root)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
