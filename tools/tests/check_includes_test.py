#!/usr/bin/env python3
"""Runs tools/check-includes.py on small trees and checks what it accepts and refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-includes.py")

# name, {file: included paths}, expected exit code, text the report must hold
CASES = [
    ("downward includes pass", {"driving/a.cpp": ["engine/core/x.h", "vehicle/v.h", "progress/k.h"],
                                "engine/core/x.h": [], "vehicle/v.h": [], "progress/k.h": []}, 0, ""),
    ("one-way includes within a layer pass", {"effects/e.cpp": ["adsdk/a.h"], "adsdk/a.h": []}, 0, ""),
    ("the course including the main menu fails", {"course/c.cpp": ["frontend/m.h"], "frontend/m.h": []}, 1,
     'course/c.cpp:1: course/ (course) includes "frontend/m.h" of frontend/ (main menu)'),
    ("third-party and local includes are not checked",
     {"engine/a.cpp": ["nlohmann/json.hpp", "a.h"], "engine/a.h": []}, 0, ""),
    ("the platform including scenes fails", {"engine/core/e.cpp": ["scenes/s.h"], "scenes/s.h": []}, 1,
     'engine/core/e.cpp:1: engine/ (platform) includes "scenes/s.h"'),
    ("a tests folder is held to its parent's layer", {"vehicle/tests/t.cpp": ["driving/d.h"], "driving/d.h": []},
     1, "vehicle/tests/t.cpp:1"),
    ("a bench folder is held to its parent's layer", {"effects/bench/b.cpp": ["scenes/s.h"], "scenes/s.h": []},
     1, "effects/bench/b.cpp:1"),
    ("a cycle within a layer fails",
     {"adsdk/a.cpp": ["effects/e.h"], "effects/e.cpp": ["adsdk/a.h"], "adsdk/a.h": [], "effects/e.h": []}, 1,
     "cycle: adsdk/ -> effects/ (adsdk/a.cpp:1); effects/ -> adsdk/ (effects/e.cpp:1)"),
    ("a folder without a layer fails", {"gadgets/g.cpp": ["engine/e.h"], "engine/e.h": []}, 1,
     "folder gadgets/ has no layer"),
]


def make_tree(root, files):
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.writelines(f'#include "{inc}"\n' for inc in includes)


class CheckIncludes(unittest.TestCase):
    def test_cases(self):
        for name, files, code, text in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                run = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
                self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                self.assertIn(text, run.stdout)


if __name__ == "__main__":
    unittest.main()
