#!/usr/bin/env python3
"""Self-test of check_numbers.py: a tiny tree with the owners passes; each local copy fails, naming file:line."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_numbers  # noqa: E402
from check_fixture import run_on_tree  # noqa: E402


def owners_text():
    """Every owner of the table, defined where the table says, as the real headers do."""
    by_path = {}
    for name, value, path, _ in check_numbers.VALUE_OWNERS:
        by_path.setdefault(path, []).append(f"constexpr int {name} = {value};\n")
    return {path: "#pragma once\n" + "".join(lines) for path, lines in by_path.items()}


class NumberCheckTest(unittest.TestCase):
    def run_check(self, extra):
        """Writes the owners and extra {path: text} into a fresh tree, runs the check; returns (status, lines)."""
        files = owners_text()
        for path, text in extra.items():
            files[path] = files.get(path, "") + text
        return run_on_tree(check_numbers.main, "check_numbers.py", files)

    GOOD = {
        "world/action_unit.h": "enum : int {\n    kActionTansaku = 7,\n    kActionRecruit = 8,\n};\n",
        "world/sort.h": "enum ForceSortKey : int {\n    kForceKeyIndex = 0,\n};\n",
        # Written in terms of the owner: no copy.
        "strategy/commands/zinzai_dialog.h": "struct D {\n    static constexpr int kCandidateCap = kOfficerCount;\n};\n",
        # The same value meaning something else.
        "online/scenes/card_compose_anime.cpp": "constexpr int32_t kRevealAtMs = 1300;\n",
        "ui/widget/slider.cpp": "constexpr int kWideRange = 1000;\n",
        # Comments and texts are not code.
        "game/notes.cpp": "// constexpr int kPersonScan = 1300;\nconst char* s = \"id < 1300\";\n",
        # Tests state literal values on purpose, but define no copies.
        "world/tests/person_test.cpp": "TEST(P, Q) { for (int id = 0; id < 1300; ++id) {} }\n",
        "battle/sim/action_states.h": "enum : int {\n    kActionMoveOrder = 2,\n};\n",
    }

    def test_owners_and_unrelated_values_pass(self):
        status, lines = self.run_check(self.GOOD)
        self.assertEqual(status, 0, lines)

    def test_each_copy_fails_naming_file_and_line(self):
        cases = [
            ("game/month_start.cpp", "namespace {\nconstexpr int kPersonScan = 1300;\n}\n",
             "game/month_start.cpp:2: kPersonScan = 1300: a copy of kOfficerCount (world/person.h)"),
            ("strategy/commands/gaikou_dialog.h", "struct G {\n    static constexpr int kEnvoyCap = 1300;\n};\n",
             "strategy/commands/gaikou_dialog.h:2: kEnvoyCap = 1300: a copy of kOfficerCount (world/person.h)"),
            ("frontend/editor/officer_menus.cpp", "constexpr int kFirstNew = 1'000, kLastUser = 1149;\n",
             "frontend/editor/officer_menus.cpp:1: kFirstNew = 1000: a copy of kFirstNewOfficer (world/person.h)"),
            ("info/hisaku_columns.cpp", "void F()\n{\n    constexpr int kOfficerCapacity = 1500;\n}\n",
             "info/hisaku_columns.cpp:3: kOfficerCapacity = 1500: a copy of kPersonCount (world/person.h)"),
            ("info/details_minimap_view.h", "#define CITY_COUNT 40\n",
             "info/details_minimap_view.h:1: CITY_COUNT = 40: a copy of kCityCount (world/table_counts.h)"),
            ("event/event_message_commands.cpp", "enum : int {\n    kNarrator = 1350,\n};\n",
             "event/event_message_commands.cpp:2: kNarrator = 1350: a copy of kNoAdvisorId (world/person.h)"),
            ("strategy/commands/gaikou.h", "constexpr int kActionGaikou = 10;\n",
             "strategy/commands/gaikou.h:1: kActionGaikou = 10: a copy of a name world/action_unit.h owns"),
            ("strategy/commands/zinzai_dialog.cpp", "constexpr int kTypeSearch = 7;\n",
             "strategy/commands/zinzai_dialog.cpp:1: kTypeSearch = 7: a copy of a name world/action_unit.h owns"),
            ("strategy/ai/hisaku_targets.cpp", "constexpr int kHisakuKeySortValue = 5;\n",
             "strategy/ai/hisaku_targets.cpp:1: kHisakuKeySortValue = 5: a copy of a name world/sort.h owns"),
            ("info/pick_list.cpp", "enum PickType : int32_t {\n    kTypeUnits = 24,\n};\n",
             "info/pick_list.cpp:2: kTypeUnits = 24: a copy of a name info/pick_state.h owns"),
            ("strategy/commands/sortie_dialog.cpp", "constexpr int kHisakuStronghold = 6;\n",
             "strategy/commands/sortie_dialog.cpp:1: kHisakuStronghold = 6: a copy of a name world/hisaku_ids.h owns"),
            ("strategy/commands/project_actions.cpp", "constexpr int kHisakuKinds = 20;\n",
             "strategy/commands/project_actions.cpp:1: kHisakuKinds = 20: a copy of kHisakuCount (world/hisaku_ids.h)"),
            ("battle/sim/ai/btl_ai_helpers.cpp", "constexpr int kCheckLastStandA = 7;\n",
             "battle/sim/ai/btl_ai_helpers.cpp:1: kCheckLastStandA = 7: a copy of a name battle/sim/ai/btl_builtins.h owns"),
            ("world/rules/succession.cpp", "void F()\n{\n    for (int id = 0; id < 1300; ++id) {\n    }\n}\n",
             "world/rules/succession.cpp:3: bare id < 1300: use kOfficerCount"),
            ("game/game_options.cpp", "bool K(int id) { return id >= 1300 && id <= 1349; }\n",
             "game/game_options.cpp:1: bare id >= 1300: use kFirstAlwaysKnownPerson"),
            ("strategy/commands/command_exec.h", "struct T {\n    int points[1500] = {};\n};\n",
             "strategy/commands/command_exec.h:2: bare [1500]: use kPersonCount"),
            ("strategy/commands/search_actions.cpp", "CPerson* n = GetPerson(1350);\n",
             "strategy/commands/search_actions.cpp:1: bare GetPerson(1350): use kNoAdvisorId"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                status, lines = self.run_check({**self.GOOD, path: text})
                self.assertEqual(status, 1, lines)
                self.assertIn(expected, lines)

    def test_a_missing_owner_fails(self):
        status, lines = self.run_check({"world/person.h": "\n"})
        self.assertEqual(status, 0, lines)
        status, lines = run_on_tree(check_numbers.main, "check_numbers.py", {})
        self.assertEqual(status, 1)
        self.assertIn("world/person.h: owner kPersonCount not found (the table in check_numbers.py is out of date)",
                      lines)


if __name__ == "__main__":
    unittest.main()
