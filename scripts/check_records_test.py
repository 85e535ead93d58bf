#!/usr/bin/env python3
"""Self-test of check_records.py: GetRecord() in world/ passes, elsewhere fails unless pending, and the list only shrinks."""

import os
import sys
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_records  # noqa: E402
from check_fixture import run_on_tree  # noqa: E402


class RecordCheckTest(unittest.TestCase):
    def run_check(self, files, pending=None):
        """Runs the check over files {path: text} with the pending table; returns (status, lines)."""
        with mock.patch.dict(check_records.PENDING, pending or {}, clear=True):
            return run_on_tree(check_records.main, "check_records.py", files)

    GOOD = {
        "world/gunzei.h": "int GetTotalTroops() const { return int(CRecordView(GetRecord()).Bits(14, 0, 21)); }\n",
        "world/tests/gunzei_test.cpp": "CRecordView(army->GetRecord()).SetBits(14, 0, 21, 5);\n",
        "game/army_arrivals.cpp": "int Strength(const CGunzei* army) { return army->GetTotalTroops(); }\n",
        # Another class's record, and words in comments or texts.
        "ovgl/file_find.h": "virtual const FileInfoRecord* GetRecord();\n",
        "game/save_file.cpp": "entry.written = find.GetRecord()->written;\n// not army->GetRecord()\n",
    }

    def test_world_and_accessors_pass(self):
        status, lines = self.run_check(self.GOOD)
        self.assertEqual(status, 0, lines)

    def test_a_raw_read_outside_world_fails_naming_file_and_line(self):
        cases = [
            ("strategy/commands/sortie_dialog.cpp",
             "int A(const CGunzei* army)\n{\n    return int(CRecordView(army->GetRecord()).Bits(14, 0, 21));\n}\n",
             "strategy/commands/sortie_dialog.cpp:3: GetRecord() outside world/ (1 uses, lines 3; 0 pending): "
             "read the field through its class"),
            ("strategy/tests/sortie_test.cpp", "CRecordView(army->GetRecord()).SetBits(14, 0, 21, 5);\n",
             "strategy/tests/sortie_test.cpp:1: GetRecord() outside world/ (1 uses, lines 1; 0 pending): "
             "read the field through its class"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                status, lines = self.run_check({**self.GOOD, path: text})
                self.assertEqual(status, 1, lines)
                self.assertEqual(lines, [expected])

    def test_the_pending_list_only_shrinks(self):
        two = {"event/event_operand.cpp": "a->GetRecord();\nb->GetRecord();\n"}
        self.assertEqual(self.run_check({**self.GOOD, **two}, {"event/event_operand.cpp": 2})[0], 0)
        status, lines = self.run_check({**self.GOOD, **two}, {"event/event_operand.cpp": 1})
        self.assertEqual(status, 1)
        self.assertIn("(2 uses, lines 1, 2; 1 pending)", lines[0])
        status, lines = self.run_check({**self.GOOD, **two}, {"event/event_operand.cpp": 3})
        self.assertEqual(lines, ["event/event_operand.cpp: 2 GetRecord() uses left, 3 pending: lower its entry"])
        status, lines = self.run_check(self.GOOD, {"event/event_operand.cpp": 2})
        self.assertEqual(lines, ["event/event_operand.cpp: no GetRecord() use left: remove its pending entry"])


if __name__ == "__main__":
    unittest.main()
