#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""asteroides-sweep on this machine: the points a sweep file expands into, the sweep files it
refuses, the points run through local.sh, a point stopped midway and run again, the collection
and the depth rule.

    ASTEROIDES_SWEEP=... ASTEROIDES_BATCH=... sweep_test.py
"""

import hashlib
import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import sweeping
from sweeping import BATCH, SMALL, SWEEP, plan, sweep


def load_module():
    loader = importlib.machinery.SourceFileLoader("asteroides_sweep", SWEEP)
    spec = importlib.util.spec_from_loader("asteroides_sweep", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


class Work(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="asteroides-sweep-test-")
        self.addCleanup(shutil.rmtree, self.work)


class Plan(Work):
    def test_points_of_a_grid(self):
        folder = plan(self.work, SMALL)
        names = [name for name, _ in sweeping.points(folder)]
        # The first swept option varies slowest; a range's decimals as they would be typed.
        self.assertEqual(names, ["mass-100_eccentricity-0.05", "mass-100_eccentricity-0.1",
                                 "mass-200_eccentricity-0.05", "mass-200_eccentricity-0.1"])
        for name, args in sweeping.points(folder):
            self.assertTrue(os.path.isdir(os.path.join(folder, "points", name)))
            self.assertEqual(args[-4:-2], ["--seed", args[-3]])
            self.assertEqual(args[-2:], ["--format", "ecsv"])
        _, args = sweeping.points(folder)[1]
        self.assertEqual(args[:-4], ["--count", "300", "--ticks", "173400", "--every", "17340",
                                     "--rmin", "60", "--rmax", "160", "--measure",
                                     "mean-distance", "--bin-width", "5", "--range", "60:160",
                                     "--mass", "100", "--eccentricity", "0.1",
                                     "--asteroids", "asteroids.ecsv"])
        with open(os.path.join(folder, "slurm.sh"), encoding="utf-8") as f:
            self.assertIn("#SBATCH --array=0-3\n", f.read())
        # Nothing is run by planning.
        self.assertEqual(sweep("pending", folder).stdout, "0,1,2,3\n")

    def test_seeds_follow_the_settings_not_their_order(self):
        folder = plan(self.work, SMALL, "a")
        seeds = {name: args[-3] for name, args in sweeping.points(folder)}
        text = "2024\neccentricity=0.1\nmass=200"
        documented = int.from_bytes(hashlib.sha256(text.encode()).digest()[:4], "big")
        self.assertEqual(seeds["mass-200_eccentricity-0.1"], str(documented))
        self.assertEqual(len(set(seeds.values())), 4)

        swapped = SMALL.replace('mass = [100, 200]\neccentricity = "0.05:0.1:0.05"',
                                'eccentricity = [0.05, 0.1]\nmass = "100:200:100"')
        again = plan(self.work, swapped, "b")
        for name, args in sweeping.points(again):
            mass, ecc = name.split("_")[1], name.split("_")[0]
            self.assertEqual(args[-3], seeds[f"{mass}_{ecc}"], name)

        top = plan(self.work, 'point-seeds = "same"\n' + SMALL, "d")
        self.assertEqual({args[-3] for _, args in sweeping.points(top)}, {"2024"})

    def test_refusals(self):
        cases = {
            "no seed": (SMALL.replace("seed = 2024\n", ""), "seed = S"),
            "a reserved option": (SMALL.replace("[sweep]", "threads = 4\n[sweep]"),
                                  "threads cannot be set"),
            "fixed and swept": (SMALL.replace("[sweep]", "mass = 10\n[sweep]"),
                                "mass both fixed and swept"),
            "a range that goes back": (SMALL.replace('"0.05:0.1:0.05"', '"0.1:0.05:0.05"'),
                                       "a stop at least its start"),
            "a step of zero": (SMALL.replace('"0.05:0.1:0.05"', '"0.05:0.1:0"'),
                               "a step above 0"),
            "a value twice": (SMALL.replace("[100, 200]", "[100, 100.0]"), "given twice"),
            "nothing swept": (SMALL.split("[sweep]")[0], "names no option to sweep"),
            "a value the program refuses": (
                SMALL.replace("[100, 200]", "[100, 2000]"),
                "point mass-2000_eccentricity-0.05: asteroides-batch: --mass"),
            "an unknown option": (SMALL.replace("[sweep]", "mas = 3\n[sweep]"), "--mas"),
            "not TOML": ("seed = = 1\n", "sweep.toml"),
        }
        for case, (text, message) in cases.items():
            with self.subTest(case):
                path = os.path.join(self.work, "refused.toml")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                folder = os.path.join(self.work, "refused")
                done = sweep("plan", path, folder, "--batch", BATCH, check=False)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr.replace("refused.toml", "sweep.toml"))
                self.assertFalse(os.path.exists(folder), "a refused sweep wrote its folder")

    def test_another_sweep_in_the_same_folder(self):
        folder = plan(self.work, SMALL)
        plan(self.work, SMALL)  # the same sweep again: harmless
        other = os.path.join(self.work, "other.toml")
        with open(other, "w", encoding="utf-8") as f:
            f.write(SMALL.replace("2024", "2025"))
        done = sweep("plan", other, folder, "--batch", BATCH, check=False)
        self.assertEqual(done.returncode, 2)
        self.assertIn("holds another sweep", done.stderr)
        with open(os.path.join(folder, "sweep.toml"), encoding="utf-8") as f:
            self.assertEqual(f.read(), SMALL)


class LocalRuns(Work):
    def test_points_equal_plain_runs_and_a_second_run_skips_them(self):
        folder = plan(self.work, SMALL)
        done = subprocess.run(["sh", os.path.join(folder, "local.sh"), "2"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sweep("pending", folder).stdout, "")
        # Two points at a time share the processors.
        threads = max(1, len(os.sched_getaffinity(0)) // 2)
        on = f" on {threads} thread{'' if threads == 1 else 's'}\n"
        self.assertEqual(done.stdout.count(on), 4, done.stdout)
        for name, (plain, mine) in sweeping.plain_runs(folder, self.work).items():
            self.assertEqual(plain, mine, f"{name} differs from its plain run")

        before = sweeping.mtimes(folder)
        again = subprocess.run(["sh", os.path.join(folder, "local.sh")], capture_output=True,
                               text=True)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(again.stdout.count("complete, skipped"), 4, again.stdout)
        self.assertEqual(sweeping.mtimes(folder), before)

    def test_a_point_stopped_midway_is_the_only_one_run_again(self):
        # Long enough on one thread to be caught in its middle.
        longer = SMALL.replace("count = 300", "count = 3000").replace("[100, 200]", "[200]")
        folder = plan(self.work, longer)
        env = dict(os.environ, ASTEROIDES_SWEEP_THREADS="1")
        sweep("run", folder, "0", env=env)
        stopped = "mass-200_eccentricity-0.1"
        partial = os.path.join(folder, "points", stopped, ".snapshots.ecsv.part")
        sweeping.stop_midway([sys.executable, SWEEP, "run", folder, "1"], partial, env=env)

        self.assertEqual(sweep("pending", folder).stdout, "1\n")
        refused = sweep("collect", folder, check=False)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(f"point {stopped}: incomplete", refused.stderr)
        self.assertFalse(os.path.exists(os.path.join(folder, "collected.ecsv")))

        kept = os.stat(os.path.join(folder, "points", "mass-200_eccentricity-0.05",
                                    "snapshots.ecsv")).st_mtime_ns
        again = subprocess.run(["sh", os.path.join(folder, "local.sh")], capture_output=True,
                               text=True)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn("mass-200_eccentricity-0.05: complete, skipped", again.stdout)
        self.assertIn(f"{stopped}: done", again.stdout)
        self.assertEqual(kept, os.stat(os.path.join(folder, "points", "mass-200_eccentricity-0.05",
                                                    "snapshots.ecsv")).st_mtime_ns)
        for name, (plain, mine) in sweeping.plain_runs(folder, self.work).items():
            self.assertEqual(plain, mine, f"{name} differs from its plain run")


class Collect(Work):
    @classmethod
    def setUpClass(cls):
        cls.shared = tempfile.mkdtemp(prefix="asteroides-sweep-collect-")
        cls.folder = plan(cls.shared, SMALL)
        subprocess.run(["sh", os.path.join(cls.folder, "local.sh")], check=True,
                       capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.shared)

    def test_table_and_figure(self):
        from astropy.table import Table

        table_path = os.path.join(self.work, "depths.ecsv")
        figure = os.path.join(self.work, "depths.png")
        sweep("collect", self.folder, "--at", "50", "--output", table_path, "--figure", figure)
        table = Table.read(table_path, format="ascii.ecsv")
        self.assertEqual(list(table["point"]), [n for n, _ in sweeping.points(self.folder)])
        self.assertEqual(list(table["mass"]), [100, 100, 200, 200])
        self.assertEqual(list(table["eccentricity"]), [0.05, 0.1, 0.05, 0.1])
        # At masses 100 and 200 the 3:1 lies at 95.8 and 95.5, the 5:2 at 108.2 and 107.9, the
        # 7:3 at 113.3 and 112.9: each rounds into the bins named here.
        bins = {"3_1": ("r90", "r95", "r100"), "5_2": ("r100", "r105", "r110"),
                "7_3": ("r105", "r110", "r115")}
        for row in table:
            snapshots = Table.read(os.path.join(self.folder, "points", row["point"],
                                                "snapshots.ecsv"), format="ascii.ecsv")
            self.assertEqual(row["seed"], snapshots.meta["seed"])
            for at, snapshot in (("", snapshots[-1]), ("_at_50", snapshots[5])):
                self.assertEqual(row["left" + at], snapshot["left"])
                self.assertEqual(row["revolutions" + at], snapshot["revolutions"])
                for resonance, (low, mid, high) in bins.items():
                    expected = snapshot[mid] / ((snapshot[low] + snapshot[high]) / 2)
                    self.assertAlmostEqual(row[f"depth_{resonance}{at}"], expected, places=12,
                                           msg=f"{row['point']} {resonance}{at}")
        with open(figure, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_missing_and_changed_points_refused_by_name(self):
        copy = os.path.join(self.work, "copy")
        shutil.copytree(self.folder, copy)
        os.remove(os.path.join(copy, "points", "mass-100_eccentricity-0.05", "snapshots.ecsv"))
        # A point whose output is no longer the whole run its command asks for.
        damaged = os.path.join(copy, "points", "mass-200_eccentricity-0.1", "snapshots.ecsv")
        with open(damaged, encoding="utf-8") as f:
            lines = f.readlines()
        with open(damaged, "w", encoding="utf-8") as f:
            f.writelines(lines[:-2])
        os.remove(os.path.join(copy, "points", "mass-200_eccentricity-0.05", "asteroids.ecsv"))
        done = sweep("collect", copy, check=False)
        self.assertEqual(done.returncode, 1)
        self.assertIn("point mass-100_eccentricity-0.05: missing", done.stderr)
        self.assertIn("point mass-200_eccentricity-0.05: incomplete: no asteroids.ecsv",
                      done.stderr)
        self.assertIn("point mass-200_eccentricity-0.1: incomplete: 9 snapshots", done.stderr)
        self.assertNotIn("mass-100_eccentricity-0.1", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(copy, "collected.ecsv")))


class Depth(unittest.TestCase):
    def test_rule(self):
        depth = load_module().depth
        # Bins 60-64 ... 155-159 holding the squares 1, 4, 9...: each bin's count against its
        # neighbours' is its own, so the result shows which bin was read.
        edges = list(range(60, 160, 5))
        counts = [(k + 1) ** 2 for k in range(len(edges))]
        cases = [
            # radius, counts changed, expected: (bin, its two neighbours) or None
            ("inside a bin", 96.3, {}, (7, 6, 8)),
            ("a half rounds to even, down", 94.5, {}, (6, 5, 7)),
            ("a half rounds to even, up", 95.5, {}, (7, 6, 8)),
            ("just under a half", 99.49, {}, (7, 6, 8)),
            ("a half at the top of a bin", 99.5, {}, (8, 7, 9)),
            ("the first bin has one neighbour", 61.0, {}, None),
            ("the last bin has one neighbour", 158.0, {}, None),
            ("below the range", 57.5, {}, None),
            ("above the range", 170.0, {}, None),
            ("both neighbours empty", 96.0, {6: 0, 8: 0}, None),
            ("one neighbour empty", 96.0, {6: 0}, (7, 6, 8)),
        ]
        for case, radius, changed, expected in cases:
            with self.subTest(case):
                here = list(counts)
                for k, v in changed.items():
                    here[k] = v
                got = depth(here, edges, 5, radius)
                if expected is None:
                    self.assertIsNone(got)
                else:
                    k, low, high = expected
                    self.assertEqual(got, here[k] / ((here[low] + here[high]) / 2))


if __name__ == "__main__":
    unittest.main()
