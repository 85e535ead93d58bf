#!/usr/bin/env python3
"""Every way lower code reaches higher code, and whether the running game fills it.

Lists, from the code's headers:
- every function pointer field of a struct (the hooks tables and the one-file seams' records),
- every seam setter outside a struct (a function taking a function pointer, or named
  Set...Hook/Handler/Callback/Func...),
- every port: a class of pure virtual operations with its setter (Set...(I...*)).

and fails for each one the program leaves unset or sets only in tests:
- a field is set when program code assigns it (`.field =`, `->field =`), fills its struct by
  position (`Struct{&...}`, or a call of a function taking the struct with a braced list), or the
  header gives it a non-null default;
- a seam setter is set when program code calls it with something other than a null pointer;
- a port is set when program code calls its setter with something other than a null pointer and
  program code defines a class deriving from it (every operation is pure virtual, so the compiler
  holds that class to implementing them all).

The program is every source outside tests/, fuzz/, bench/ and tools/ and outside app/'s check
and play-through drivers. A field, seam or port used nowhere in the program is not counted.

Usage: hook_check.py [ROOT] [--list]   (--list also prints what is set)
Exit status 0 when nothing is unset, 1 otherwise (one line each).
"""

import os
import re
import sys

SKIP_DIRS = {".git", "build", "data", "scripts", "cmake", "fuzz", "bench", "tools"}
SOURCE_EXTENSIONS = (".h", ".cpp")
# app/'s programs beside the game: checks and drivers, tests in all but name.
APP_DRIVERS = re.compile(r"^app/(.*_check[^/]*|play_through[^/]*|online_scene_check[^/]*)\.(cpp|h)$")

# Function pointers that are options a caller fills, not ways up: a widget request's text source,
# and the script the headless run (the play-through's harness) is given. Named here with the reason.
OPTIONS = {
    "SubCommandRequest::textCallback": "a sub-command list's text source, given by the caller",
    "HeadlessRunScript::onPlayerTurn": "the headless run's script, written by the play-through harness",
}

FIELD = re.compile(r"^\s*(?:[\w:<>,\s\*&]+?)\(\s*\*\s*(\w+)\s*\)\s*\((.*?)\)\s*(?:(=)\s*([^;]*))?;", re.S)
STRUCT_OPEN = re.compile(r"\b(struct|class)\s+(\w+)[^;{]*\{")
SETTER_NAME = re.compile(r"\b(?:void|bool|int)\s+(Set\w*(?:Hook|Handler|Callback|Func|Sink|Provider|Chooser|"
                         r"Interview|Negotiation|Question)\w*)\s*\(")
PARAM_POINTER_FN = re.compile(r"\b(?:[\w:]+\s+)+(\w+)\s*\([^;{]*\(\s*\*\s*\w*\s*\)\s*\(")
PORT_CLASS = re.compile(r"\bclass\s+(I[A-Z]\w*)\s*(?::[^{]*)?\{")
PORT_SETTER = re.compile(r"\bvoid\s+(Set\w+)\s*\(\s*(I[A-Z]\w*)\s*\*")


def is_test(rel):
    return "/tests/" in rel or rel.startswith("tests/") or APP_DRIVERS.match(rel) is not None


def read_sources(root):
    sources = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        top = rel_dir.split(os.sep)[0]
        if top in SKIP_DIRS:
            dirnames[:] = []
            continue
        dirnames[:] = [d for d in dirnames if d not in SKIP_DIRS]
        for name in filenames:
            if name.endswith(SOURCE_EXTENSIONS):
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    sources[rel] = f.read()
    return sources


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def statements_in_structs(text):
    """Yields (struct name, statement) for each top-level statement of each struct or class body."""
    for m in STRUCT_OPEN.finditer(text):
        name = m.group(2)
        i = m.end()
        depth = 1
        start = i
        while i < len(text) and depth > 0:
            c = text[i]
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if depth == 1:
                    start = i + 1
            elif c == ";" and depth == 1:
                yield name, text[start:i + 1]
                start = i + 1
            i += 1


def find_fields(headers):
    fields = []  # (header, struct, field, default)
    for rel, text in headers.items():
        clean = strip_comments(text)
        seen = set()
        for struct, stmt in statements_in_structs(clean):
            stmt = stmt.strip()
            if stmt.startswith(("using", "typedef", "friend", "static", "virtual")) or "operator" in stmt:
                continue
            m = FIELD.match(stmt)
            if not m or (struct, m.group(1)) in seen:
                continue
            seen.add((struct, m.group(1)))
            default = (m.group(4) or "").strip() if m.group(3) else ""
            fields.append((rel, struct, m.group(1), default))
    return fields


def find_seam_setters(headers):
    setters = []  # (header, function)
    for rel, text in headers.items():
        clean = strip_comments(text)
        names = set()
        for m in SETTER_NAME.finditer(clean):
            names.add(m.group(1))
        # Free functions that take a function pointer (outside struct bodies).
        outside = re.sub(r"\b(struct|class)\s+\w+[^;{]*\{(?:[^{}]|\{(?:[^{}]|\{[^{}]*\})*\})*\}", " ", clean)
        for line in outside.split(";"):
            m = PARAM_POINTER_FN.search(line)
            if m and m.group(1) not in ("if", "while", "return", "operator"):
                names.add(m.group(1))
        for n in sorted(names):
            if n.startswith("Set") or n.startswith("Install") or n.startswith("Register"):
                setters.append((rel, n))
    return setters


def find_ports(headers):
    ports = []  # (header, interface, setter, operations)
    for rel, text in headers.items():
        clean = strip_comments(text)
        for m in PORT_CLASS.finditer(clean):
            name = m.group(1)
            body_start = m.end()
            depth, i = 1, body_start
            while i < len(clean) and depth:
                depth += {"{": 1, "}": -1}.get(clean[i], 0)
                i += 1
            body = clean[body_start:i]
            ops = re.findall(r"virtual\s+[^;]*?\b(\w+)\s*\([^;]*\)\s*(?:const\s*)?=\s*0\s*;", body)
            if not ops:
                continue
            setter = None
            for s in PORT_SETTER.finditer(clean):
                if s.group(2) == name:
                    setter = s.group(1)
            if setter is None:
                continue  # an interface without a setter is not a port (a derived class's base)
            ports.append((rel, name, setter, ops))
    return ports


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    listing = "--list" in sys.argv
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    sources = read_sources(root)
    headers = {r: t for r, t in sources.items() if r.endswith(".h") and not is_test(r)}
    program = "\n".join(strip_comments(t) for r, t in sources.items() if not is_test(r))
    tests = "\n".join(strip_comments(t) for r, t in sources.items() if is_test(r))

    failures = []
    lines = []

    # Structs filled by position: Struct{&...} or a call of a function that takes the struct.
    positional = set(re.findall(r"\b(\w+)\s*\{\s*[&\[]", program))
    # Tables of the struct: `Struct name[] = {...}` and `Struct name = {&...}`.
    positional |= set(re.findall(r"\b(\w+)\s+\w+\s*\[[^\]]*\]\s*=\s*\{", program))
    positional |= set(re.findall(r"\b(\w+)\s+\w+\s*=?\s*\{\s*[&\[]", program))
    # A member of the struct's type assigned a braced list: `.sortScratch = {&...}`.
    braced = set(re.findall(r"(?:\.|->)\s*(\w+)\s*=\s*\{\s*[&\[]", program))
    for text in headers.values():
        for m in re.finditer(r"^\s*(\w+)\s+(\w+)\s*(?:=[^;]*)?;", strip_comments(text), re.M):
            if m.group(2) in braced:
                positional.add(m.group(1))
        clean = strip_comments(text)
        for m in STRUCT_OPEN.finditer(clean):  # struct S { ... } member;
            depth, i = 1, m.end()
            while i < len(clean) and depth:
                depth += {"{": 1, "}": -1}.get(clean[i], 0)
                i += 1
            after = re.match(r"\s*(\w+)\s*;", clean[i:])
            if after and after.group(1) in braced:
                positional.add(m.group(2))
    takers = {}
    for rel, text in headers.items():
        for m in re.finditer(r"\b(\w+)\s*\(\s*(?:const\s+)?(\w+)\s*&\s*\w*\s*\)", strip_comments(text)):
            takers.setdefault(m.group(2), set()).add(m.group(1))

    def filled_by_position(struct):
        if struct in positional:
            return True
        return any(re.search(r"\b" + f + r"\s*\(\s*\{\s*[&\[]", program) for f in takers.get(struct, ()))

    for rel, struct, field, default in find_fields(headers):
        assign = re.compile(r"(?:\.|->)\s*" + field + r"\s*=(?!=)")
        use = re.compile(r"(?:\.|->)\s*" + field + r"\b")
        if not use.search(program):
            continue  # a record of data, or a field nothing calls
        where = f"{rel}: {struct}::{field}"
        if f"{struct}::{field}" in OPTIONS:
            lines.append(f"option    {where}: {OPTIONS[struct + '::' + field]}")
        elif assign.search(program) or filled_by_position(struct):
            lines.append(f"set       {where}")
        elif default and default not in ("nullptr", "NULL", "0", "{}"):
            lines.append(f"default   {where}")
        elif assign.search(tests):
            failures.append(f"test-only {where}: set only by tests")
        else:
            failures.append(f"unset     {where}: nothing in the program sets it")

    for rel, setter in find_seam_setters(headers):
        calls = re.findall(r"(?<![\w:])" + setter + r"\s*\(([^;]*)\)\s*;", program)
        real = [c for c in calls if c.strip() not in ("nullptr", "NULL", "0", "{}", "")]
        defined = re.search(r"\b" + setter + r"\s*\([^;{]*\)\s*\{", program)
        real = [c for c in real if not re.match(r"^\s*(const\s+)?[\w:<>]+(\s+|\s*[\*&]\s*)\w+\s*$", c)]  # its own definition
        where = f"{rel}: {setter}"
        if real:
            lines.append(f"set       {where}")
        elif re.search(r"(?<![\w:])" + setter + r"\s*\(", tests):
            failures.append(f"test-only {where}: called only by tests")
        elif defined:
            failures.append(f"unset     {where}: nothing in the program calls it")

    for rel, name, setter, ops in find_ports(headers):
        calls = re.findall(r"(?<![\w:])" + setter + r"\s*\(([^;]*)\)\s*;", program)
        real = [c for c in calls if c.strip() not in ("nullptr", "NULL", "0") and "*" not in c]
        implemented = re.search(r"\b(?:class|struct)\s+\w+\s+(?:final\s+)?:[^{;]*\bpublic\s+(?:\w+::)*" + name + r"\b", program)
        where = f"{rel}: {name} ({len(ops)} operations: {', '.join(ops)})"
        if real and implemented:
            lines.append(f"set       {where}")
        elif re.search(r"(?<![\w:])" + setter + r"\s*\(", tests):
            failures.append(f"test-only {where}: installed only by tests")
        else:
            failures.append(f"unset     {where}: the program installs no implementation")

    if listing:
        for line in lines:
            print(line)
    for line in failures:
        print(line)
    print(f"hook_check: {len(lines)} set, {len(failures)} unset or set only in tests")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
