#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The batch program's ECSV as astropy and pandas read it: the columns, their types and units,
the meta block, and the same numbers as the program's plain csv.

Usage: ecsv_astropy_test.py BATCH_PROGRAM
Exits 77 (skipped) where astropy or pandas is not installed (Debian: python3-astropy,
python3-pandas).
"""
import io
import os
import subprocess
import sys
import tempfile
import warnings
from pathlib import Path

try:
    import pandas
    from astropy.table import Table
except ImportError as missing:
    print(f"skipped: {missing.name} is not installed (python3-astropy, python3-pandas)")
    sys.exit(77)

ARGS = ["--seed", "12", "--mass", "200", "--eccentricity", "0.1", "--rmin", "60",
        "--rmax", "160", "--count", "200", "--ticks", "600", "--every", "200",
        "--measure", "mean-distance", "--mean-over", "150", "--bin-width", "5",
        "--range", "60:160"]


def run(batch, extra):
    done = subprocess.run([batch] + ARGS + extra, capture_output=True, text=True, check=True)
    return done.stdout


def main():
    batch = sys.argv[1]
    # Any warning (a unit astropy cannot read, a bad header) is a failure.
    warnings.simplefilter("error")
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        plain = run(batch, ["--state", f"{work}/s.csv"])
        ecsv = run(batch, ["--format", "ecsv", "--state", f"{work}/s.ecsv",
                           "--asteroids", f"{work}/a.ecsv"])

        Path(f"{work}/out.ecsv").write_text(ecsv)
        table = Table.read(f"{work}/out.ecsv", format="ascii.ecsv")
        expected = pandas.read_csv(io.StringIO(plain))
        names = ["tick", "revolutions", "left"] + [f"r{e}" for e in range(60, 160, 5)]
        check(table.colnames == names, f"columns {table.colnames}")
        check(list(table["tick"]) == [0, 200, 400, 600], f"ticks {list(table['tick'])}")
        check(table["tick"].dtype.kind == "i" and table["revolutions"].dtype.kind == "f",
              "types of tick and revolutions")
        check(str(table["r95"].unit) == "ct", f"unit of a bin: {table['r95'].unit}")
        check("95 to 99" in table["r95"].description, f"r95: {table['r95'].description}")
        for name in names:
            check(list(table[name]) == list(expected[name]), f"values of {name}")

        meta = table.meta
        check(meta["seed"] == 12, f"seed {meta.get('seed')}")
        check(meta["program"] == "asteroides-batch", "program")
        check(meta["dt"] == 0.1, "dt")
        options = meta["options"]
        check(options["eccentricity"] == 0.1 and options["mass"] == 200, "options")
        check(options["measure"] == "mean-distance" and options["range"] == "60:160",
              "measure and range")
        check(options["every"] == 200 and options["plot"] is None, "every and plot")
        radii = meta["resonances"]
        check(list(radii) == ["3:1", "5:2", "7:3", "2:1", "3:2"], f"resonances {list(radii)}")
        check(abs(radii["3:1"] - 95.5174) < 1e-4, f"3:1 at {radii['3:1']}")

        # pandas, skipping the header as a comment.
        frame = pandas.read_csv(io.StringIO(ecsv), comment="#")
        check(frame.equals(expected), "pandas reads other numbers than the csv's")

        state = Table.read(f"{work}/s.ecsv", format="ascii.ecsv")
        plain_state = pandas.read_csv(f"{work}/s.csv", float_precision="round_trip")
        # A mean-distance run's state also holds the running sums that a resumed run needs.
        # ... and, with --asteroids, what the sweep watched.
        check(state.colnames == ["body", "i", "x", "y", "vx", "vy", "r", "mean_sum", "closest",
                                 "closest_tick", "last_tick"],
              f"state columns {state.colnames}")
        check(state.meta["mean_windows"] == [] and state.meta["mean_exact"] is True,
              "the windows open after the state's tick")
        check(str(state["x"].unit) == "pix", f"unit of x: {state['x'].unit}")
        check(list(state["body"][:3]) == ["sun", "jupiter", "asteroid"], "bodies")
        check(state.meta["tick"] == 600, f"state at tick {state.meta.get('tick')}")
        check(abs(state.meta["revolutions"] - 600 / meta["period_ticks"]) < 1e-12,
              f"state at {state.meta.get('revolutions')} revolutions")
        for name in ["x", "y", "vx", "vy", "r"]:
            check(list(state[name]) == list(plain_state[name]), f"state values of {name}")
        check(Path(f"{work}/s.ecsv").read_text().startswith("# %ECSV 1.0\n"), "signature")

        # The asteroids' stories: empty cells (in play: no loss) read as masked values.
        stories = Table.read(f"{work}/a.ecsv", format="ascii.ecsv")
        check(stories.colnames == ["i", "r0", "a0", "e0", "a", "e", "mean_distance", "lost_tick",
                                   "lost_why", "closest", "closest_tick"],
              f"stories' columns {stories.colnames}")
        check(len(stories) == 200 and str(stories["closest"].unit) == "pix", "stories")
        in_play = getattr(stories["lost_tick"], "mask", [False] * len(stories))
        check(sum(in_play) == int(frame["left"].iloc[-1]), "in play as the last row counts")

        # A name with a YAML line break and a byte that is no UTF-8: the header stays one valid
        # UTF-8 line per key, the byte read back as U+FFFD.
        odd = os.fsdecode(b"odd\xe2\x80\xa8name\xff.ecsv")
        run(batch, ["--format", "ecsv", "--state", f"{work}/{odd}"])
        raw = (Path(work) / odd).read_bytes()
        check(raw.decode("utf-8", errors="strict").startswith("# %ECSV"), "valid UTF-8")
        odd_meta = Table.read(f"{work}/{odd}", format="ascii.ecsv").meta
        check(odd_meta["options"]["state"] == f"{work}/odd\u2028name\ufffd.ecsv",
              f"odd name read back as {odd_meta['options']['state']!r}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
