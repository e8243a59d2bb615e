#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A sweep submitted as a job array to a one-node Slurm cluster that the test starts itself
(munged, slurmctld and slurmd of its own, on free ports, in a folder of its own), and stops
again: one point killed in its middle, the array submitted again, then the collected table
compared with that of the same sweep run through local.sh, and each point's output with a plain
batch run of its command line.

    ASTEROIDES_SWEEP=... ASTEROIDES_BATCH=... slurm_test.py

Exits 77 (skipped) where such a cluster cannot be started: not root, or Slurm or munge missing.
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import sweeping
from sweeping import SMALL, plan, sweep

SKIPPED = 77
DAEMONS = ("munged", "slurmctld", "slurmd")
# Two points at a time on the node's four processors; each long enough on two threads to be
# caught in its middle.
SWEEP_FILE = SMALL.replace("count = 300", "count = 3000") + "[slurm]\ncpus-per-task = 2\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    def __init__(self, folder):
        self.folder = folder
        self.daemons = []
        self.env = dict(os.environ, SLURM_CONF=os.path.join(folder, "slurm.conf"))

    def start(self):
        f = self.folder
        munge = os.path.join(f, "munge")
        os.makedirs(munge)
        os.chmod(f, 0o755)
        os.chmod(munge, 0o755)
        with open(os.path.join(munge, "key"), "wb") as key:
            key.write(os.urandom(1024))
        os.chmod(os.path.join(munge, "key"), 0o400)
        socket_path = os.path.join(munge, "socket")
        self.spawn("munged", ["munged", "--foreground", "--force",
                              f"--key-file={munge}/key", f"--socket={socket_path}",
                              f"--pid-file={munge}/pid", f"--log-file={munge}/log",
                              f"--seed-file={munge}/seed"])
        self.wait(lambda: os.path.exists(socket_path), "munged's socket")
        for d in ("state", "spool"):
            os.makedirs(os.path.join(f, d))
        with open(self.env["SLURM_CONF"], "w", encoding="utf-8") as conf:
            conf.write(f"""ClusterName=asteroides
SlurmctldHost=localhost
SlurmctldPort={free_port()}
SlurmdPort={free_port()}
AuthType=auth/munge
AuthInfo=socket={socket_path}
SlurmUser=root
SlurmdUser=root
StateSaveLocation={f}/state
SlurmdSpoolDir={f}/spool
SlurmctldPidFile={f}/slurmctld.pid
SlurmdPidFile={f}/slurmd.pid
SlurmctldLogFile={f}/slurmctld.log
SlurmdLogFile={f}/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerParameters=sched_interval=1
NodeName=node NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=sweep Nodes=node Default=YES MaxTime=INFINITE State=UP
""")
        self.spawn("slurmctld", ["slurmctld", "-D", "-i"])
        self.spawn("slurmd", ["slurmd", "-D", "-N", "node"])
        self.wait(lambda: self.command("sinfo", "-h", "-o", "%T").strip() == "idle",
                  "an idle node")

    def spawn(self, name, argv):
        log = open(os.path.join(self.folder, name + ".out"), "wb")
        self.daemons.append((name, subprocess.Popen(argv, env=self.env, stdout=log,
                                                    stderr=subprocess.STDOUT,
                                                    stdin=subprocess.DEVNULL)))
        log.close()

    def command(self, *argv):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True)
        return done.stdout if done.returncode == 0 else ""

    def wait(self, ready, what, seconds=60):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            for name, p in self.daemons:
                if p.poll() is not None:
                    raise AssertionError(f"{name} stopped (status {p.returncode}):\n"
                                         f"{self.log(name)}")
            if ready():
                return
            time.sleep(0.1)
        raise AssertionError(f"no {what} within {seconds} s:\n" +
                             "\n".join(self.log(n) for n, _ in self.daemons))

    def log(self, name):
        with open(os.path.join(self.folder, name + ".out"), encoding="utf-8",
                  errors="replace") as f:
            return f.read()[-3000:]

    def submit(self, script, *options):
        job = self.command("sbatch", "--parsable", *options, script).strip()
        if not job:
            raise AssertionError(f"sbatch refused {script}")
        return job.split(";")[0]

    def running(self, job):
        return self.command("squeue", "-h", "-j", job, "-o", "%i").strip() != ""

    def wait_job(self, job):
        self.wait(lambda: not self.running(job), f"end of job {job}", seconds=600)

    def stop(self):
        if any(name == "slurmctld" and p.poll() is None for name, p in self.daemons):
            subprocess.run(["scancel", "--full", "--user=root"], env=self.env,
                           capture_output=True)
        for _, p in reversed(self.daemons):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(20)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


def main():
    if os.geteuid() != 0:
        print("SKIP: a Slurm cluster of the test's own needs root")
        return SKIPPED
    missing = [d for d in DAEMONS + ("sbatch", "parallel") if not shutil.which(d)]
    if missing:
        print(f"SKIP: {', '.join(missing)} not installed (Debian's slurm-wlm, munge, parallel)")
        return SKIPPED

    work = tempfile.mkdtemp(prefix="asteroides-slurm-")
    cluster = Cluster(os.path.join(work, "cluster"))
    os.makedirs(cluster.folder)
    try:
        started = time.monotonic()
        cluster.start()
        print(f"cluster up in {time.monotonic() - started:.1f} s")
        on_slurm = plan(work, SWEEP_FILE, "slurm")
        job = cluster.submit(os.path.join(on_slurm, "slurm.sh"))

        # A point killed in its middle by the scheduler, as a time limit or scancel would.
        stopped = "mass-100_eccentricity-0.1"
        partial = os.path.join(on_slurm, "points", stopped, ".snapshots.ecsv.part")
        if not sweeping.wait_for_rows(partial, 3, lambda: not cluster.running(f"{job}_1")):
            raise AssertionError("the point ended before it could be cancelled: make it longer")
        cluster.command("scancel", f"{job}_1")
        cluster.wait_job(job)
        left = sweep("pending", on_slurm).stdout
        assert left == "1\n", f"pending after the cancel: {left!r}"
        refused = sweep("collect", on_slurm, check=False)
        assert refused.returncode == 1 and f"point {stopped}: incomplete" in refused.stderr, \
            refused.stderr
        kept = sweeping.mtimes(on_slurm)

        again = cluster.submit(os.path.join(on_slurm, "slurm.sh"))
        cluster.wait_job(again)
        logs = {}
        for index, (name, _) in enumerate(sweeping.points(on_slurm)):
            with open(os.path.join(on_slurm, "logs", f"slurm-{again}_{index}.out"),
                      encoding="utf-8") as f:
                logs[name] = f.read()
        for name, text in logs.items():
            # Only the stopped point runs, on the threads of its allocation.
            expected = (f"{name}: done in .* s on 2 threads" if name == stopped
                        else f"{name}: complete, skipped")
            assert re.fullmatch(expected + "\n", text), f"second submission, {name}: {text!r}"
        now = sweeping.mtimes(on_slurm)
        assert all(now[n] == kept[n] for n in now if n != stopped), "a finished point ran again"
        print(f"array, cancel and resubmission in {time.monotonic() - started:.1f} s")

        on_machine = plan(work, SWEEP_FILE, "local")
        subprocess.run(["sh", os.path.join(on_machine, "local.sh")], check=True,
                       capture_output=True)
        tables = []
        for folder in (on_slurm, on_machine):
            sweep("collect", folder)
            with open(os.path.join(folder, "collected.ecsv"), "rb") as f:
                tables.append(f.read())
        assert tables[0] == tables[1], "the tables collected on Slurm and locally differ"

        for name, (plain, mine) in sweeping.plain_runs(on_slurm, work).items():
            assert plain == mine, f"{name} differs from a plain run of its command line"
            here = (sweeping.output(on_machine, name),
                    sweeping.stories(os.path.join(on_machine, "points", name)))
            assert mine == here, f"{name} differs from local.sh's"
        print(f"done in {time.monotonic() - started:.1f} s")
        return 0
    finally:
        cluster.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as e:
        print(f"FAIL: {e}")
        sys.exit(1)
