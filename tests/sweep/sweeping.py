# SPDX-License-Identifier: GPL-3.0-or-later
"""What the sweep tests share: the programs under test, a sweep planned into a folder, the plain
batch runs that a point's output must equal, and a run stopped in its middle."""

import os
import shlex
import signal
import subprocess
import sys
import time

SWEEP = os.environ.get("ASTEROIDES_SWEEP", "")
BATCH = os.environ.get("ASTEROIDES_BATCH", "")

# Small runs whose gaps are not the point: 100 revolutions of a few hundred asteroids, with a
# snapshot every ten.
SMALL = """\
seed = 2024
[options]
count = 300
ticks = 173400
every = 17340
rmin = 60
rmax = 160
measure = "mean-distance"
bin-width = 5
range = "60:160"
[sweep]
mass = [100, 200]
eccentricity = "0.05:0.1:0.05"
"""


def sweep(*args, env=None, check=True):
    """asteroides-sweep ARGS under the interpreter running the tests."""
    done = subprocess.run([sys.executable, SWEEP, *args], capture_output=True, text=True,
                          env=env, stdin=subprocess.DEVNULL)
    if check and done.returncode != 0:
        raise AssertionError(f"asteroides-sweep {' '.join(args)}: status {done.returncode}\n"
                             f"{done.stdout}{done.stderr}")
    return done


def plan(work, text, name="out"):
    path = os.path.join(work, name + ".toml")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    folder = os.path.join(work, name)
    sweep("plan", path, folder, "--batch", BATCH)
    return folder


def points(folder):
    """[(name, the point's batch arguments)] as runs.txt gives them, in its order."""
    found = []
    with open(os.path.join(folder, "runs.txt"), encoding="utf-8") as f:
        for line in f:
            words = shlex.split(line)
            # cd FOLDER && PROGRAM ARGS... > snapshots.ecsv
            assert words[2] == "&&" and words[-2] == ">", line
            found.append((os.path.basename(words[1]), words[4:-2]))
    return found


def output(folder, name):
    with open(os.path.join(folder, "points", name, "snapshots.ecsv"), "rb") as f:
        return f.read()


def stories(directory):
    with open(os.path.join(directory, "asteroids.ecsv"), "rb") as f:
        return f.read()


def plain_runs(folder, work):
    """Each point's command line run by hand in a folder of its own, all at once: {name: (the
    plain run's snapshots and stories, the point's)}."""
    running = {}
    for name, args in points(folder):
        cwd = os.path.join(work, "plain", name)
        os.makedirs(cwd, exist_ok=True)
        running[name] = (cwd, subprocess.Popen([BATCH, *args], cwd=cwd, stdout=subprocess.PIPE,
                                               stderr=subprocess.DEVNULL))
    found = {}
    for name, (cwd, p) in running.items():
        plain = (p.communicate()[0], stories(cwd))
        found[name] = (plain, (output(folder, name), stories(os.path.join(folder, "points", name))))
    return found


def rows_so_far(path):
    try:
        with open(path, encoding="utf-8") as f:
            return sum(1 for line in f if not line.startswith("#")) - 1
    except FileNotFoundError:
        return -1


def wait_for_rows(path, rows, finished, seconds=120):
    """Waits until the file holds that many snapshot rows; False if finished() comes first."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if rows_so_far(path) >= rows:
            return True
        if finished():
            return False
        time.sleep(0.02)
    raise AssertionError(f"{path}: no {rows} rows within {seconds} s")


def stop_midway(command, partial, env=None):
    """Starts command in a session of its own and kills the whole session with SIGKILL, which
    nothing can catch, once its output has a few rows but before the run ends."""
    p = subprocess.Popen(command, start_new_session=True, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    reached = wait_for_rows(partial, 3, lambda: p.poll() is not None)
    os.killpg(p.pid, signal.SIGKILL)
    p.wait()
    if not reached:
        raise AssertionError("the run ended before it could be stopped: make it longer")


def mtimes(folder):
    """{name: the time its output was last written, None for a point without one}"""
    found = {}
    for name, _ in points(folder):
        path = os.path.join(folder, "points", name, "snapshots.ecsv")
        found[name] = os.stat(path).st_mtime_ns if os.path.exists(path) else None
    return found
