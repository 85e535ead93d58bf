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
    "battle/stage/tests/battle_menus_directions_test.cpp": 1,
    "battle/stage/tests/battle_menus_map_war_test.cpp": 2,
    "battle/stage/tests/battle_menus_test.cpp": 2,
    "battle/stage/tests/battle_unit_columns_test.cpp": 3,
    "battle/stage/tests/council_test.cpp": 1,
    "battle/stage/tests/single_combat_test.cpp": 3,
    "battle/tests/battle_fixture.cpp": 1,
    "battle/tests/battle_orders_test.cpp": 3,
    "battle/tests/battle_run_test.cpp": 3,
    "battle/tests/battle_scene_test.cpp": 1,
    "battle/tests/invasion_map_test.cpp": 1,
    "battle/tests/unit_values_test.cpp": 1,
    "game/tests/advisor_test.cpp": 2,
    "game/tests/force_turn_steps_test.cpp": 2,
    "game/tests/game_fixture.cpp": 4,
    "game/tests/game_flow_test.cpp": 5,
    "game/tests/new_game_test.cpp": 5,
    "game/tests/save_file_test.cpp": 4,
    "info/image_list_cards.cpp": 4,
    "info/list_column.cpp": 1,
    "info/online_card_columns.cpp": 2,
    "info/tests/details_force_test.cpp": 2,
    "info/tests/object_columns_test.cpp": 2,
    "info/tests/online_card_columns_test.cpp": 2,
    "info/tests/person_columns_test.cpp": 3,
    "online/scenes/online_compose_view.cpp": 2,
    "online/scenes/online_customize_view.cpp": 2,
    "online/scenes/online_deck_edit.cpp": 1,
    "online/scenes/online_ranking_view.cpp": 1,
    "online/scenes/online_world_copy.cpp": 4,
    "online/scenes/tests/card_compose_rules_test.cpp": 1,
    "online/scenes/tests/deck_candidates_test.cpp": 1,
    "online/scenes/tests/online_card_scenes_test.cpp": 6,
    "online/scenes/tests/qorvu_net_test.cpp": 2,
    "strategy/tests/city_screen_test.cpp": 3,
    "strategy/tests/command_exec_test.cpp": 1,
    "strategy/tests/development_decisions_test.cpp": 2,
    "strategy/tests/gaikou_pickers_test.cpp": 1,
    "strategy/tests/hisaku_decisions_test.cpp": 1,
    "strategy/tests/officer_care_decisions_test.cpp": 1,
    "strategy/tests/region_map_info_test.cpp": 1,
    "strategy/tests/sortie_dialog_test.cpp": 1,
    "strategy/tests/sortie_road_test.cpp": 2,
    "strategy/tests/sortie_test.cpp": 4,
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
