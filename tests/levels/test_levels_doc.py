"""The level table reads the solver's record in the shapes it may come in, and a broken record
leaves the solver columns empty instead of stopping the table."""

import json
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import levels_doc  # noqa: E402


class SolverRecord(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="levels_doc_")
        self.path = os.path.join(self.dir, "levels-solver.json")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def load(self, text):
        with open(self.path, "w") as f:
            f.write(text)
        return levels_doc.loadSolver(self.path)

    def test_shapes_of_the_record(self):
        record = {"nodes": 1200, "seconds": 3.25, "frames": 5400, "stars": 2}
        shapes = {
            "list": [dict(record, level=7)],
            "by number": {"7": record},
            "by map name": {"Level7": record},
            "under levels": {"levels": [dict(record, level="Level7")]},
        }
        for name, data in shapes.items():
            with self.subTest(name):
                got = self.load(json.dumps(data))
                self.assertEqual(sorted(got), [7])
                self.assertEqual(levels_doc.solverColumns(got[7]), ("1200", "3.2", "90.0", "2", ""))

    def test_other_field_names_and_missing_fields(self):
        got = levels_doc.solverColumns({"nodes_expanded": 5, "wall_seconds": 1, "replay_seconds": 12.5,
                                        "bot_deaths": 3})
        self.assertEqual(got, ("5", "1.0", "12.5", "", "3"))
        self.assertEqual(levels_doc.solverColumns(None), ("",) * 5)

    def test_bad_records_are_left_out(self):
        cases = {"not json": "{levels: [", "levels out of range": json.dumps([{"level": 0}, {"level": 51}]),
                 "no number": json.dumps([{"stars": 3}]), "not a record": json.dumps({"3": 4})}
        for name, text in cases.items():
            with self.subTest(name):
                self.assertEqual(self.load(text), {})
        self.assertEqual(levels_doc.loadSolver(os.path.join(self.dir, "absent.json")), {})


class Ramp(unittest.TestCase):
    def test_a_step_that_does_not_rise_is_named(self):
        class Row:
            def __init__(self, number, cells, creatures):
                self.number, self.cells, self.creatures = number, cells, creatures
                self.density = 100.0 * creatures / cells

        rows = [Row(11, 200, 3), Row(12, 220, 4), Row(13, 215, 5), Row(14, 400, 6)]
        got = levels_doc.rampExceptions(rows)
        self.assertEqual(len(got), 2)
        self.assertIn("level 13 (length 215 after 220)", got)
        self.assertTrue(got[1].startswith("level 14 (density"))


if __name__ == "__main__":
    unittest.main()
