#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The figures of the batch program's speed targets, in one run of the benchmark, each beside
# its target and its ratio: the floor of the divide and square-root units at 256 and 512 bits;
# the blocked sweep on each vector width, forced, against the floor of its width; ns per step
# of an asteroid in play for 10^4, 10^5 and 10^6 asteroids on one thread and for 10^6 on 1, 2,
# 4, 8 and all threads; the gap run of 1000 revolutions per asteroid in play.
# Pinned to the processors given (default: all of them), the repetitions of the cases
# interleaved, medians, and the machine's load before and after.
#   bash bench/run_scaling.sh [build-dir] [cpu-list]     e.g. bash bench/run_scaling.sh build/release 0-14
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cpus=${2:-0-$(($(nproc --all) - 1))}
reps=${REPETITIONS:-5}
bench=$build/bin/asteroides_bench
[ -x "$bench" ] || { echo "no $bench: build the Release tree first" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "load before: $(uptime)"
taskset -c "$cpus" "$bench" --benchmark_filter='divSqrtFloor|blocked/|blockedOn/|gapRun' \
    --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv >"$out" 2>/dev/null
echo "load after:  $(uptime)"

# The medians' per_step counter, in ns, and the ratios against the targets.
python3 - "$out" <<'EOF'
import csv, re, sys
rows = list(csv.DictReader(open(sys.argv[1])))
med = {}
for r in rows:
    name = re.sub(r"(/iterations:\d+)?(/process_time)?/real_time", "", r["name"])
    if name.endswith("_median"):
        med[name[: -len("_median")]] = float(r["per_step"]) * 1e9
    elif not re.search(r"_(mean|stddev|cv)$", name) and r["per_step"]:
        med.setdefault(name, float(r["per_step"]) * 1e9)  # one repetition: no aggregates

def verdict(ok):
    return "pass" if ok else "FAIL"

floor = {w: med[f"divSqrtFloor/{w}bit"] for w in (256, 512) if f"divSqrtFloor/{w}bit" in med}
widest = floor[min(floor, key=floor.get)]
for w, v in floor.items():
    print(f"floor, {w}-bit vectors: {v:.3f} ns per asteroid (2 sqrt + 2 div)")

print("\nEach width forced, N = 10^4, one thread, ns per step of an asteroid in play:")
for w, target in ((512, 1.15), (256, 1.2)):
    v = med.get(f"blockedOn/{w}bit")
    if v is not None and w in floor:
        r = v / floor[w]
        print(f"  {w}-bit {v:.3f}: {r:.2f} x its floor (<= {target}: {verdict(r <= target)})")
if "blockedOn/baseline" in med:
    print(f"  baseline {med['blockedOn/baseline']:.3f}")

g = med.get("gapRun/4000")
if g is not None:
    r = g / widest
    print(f"\nGap run, 1000 revolutions, 4000 asteroids, one thread: {g:.3f} ns per step of an "
          f"asteroid in play, {r:.2f} x the floor (<= 1.25: {verdict(r <= 1.25)})")

steps = {}
for name, v in med.items():
    m = re.match(r"blocked/n:(\d+)/threads:(\d+)$", name)
    if m:
        steps[(int(m.group(1)), int(m.group(2)))] = v
print(f"\n{'N':>8} {'T':>3} {'ns/step':>8}  target (per asteroid in play)")
one = {n: v for (n, t), v in steps.items() if t == 1}
for (n, t), v in sorted(steps.items()):
    if t == 1:
        note = f"{v / widest:.2f} x floor (<= 1.3: {verdict(v <= 1.3 * widest)})"
        if n == 1000000 and 10000 in one:
            r = v / one[10000]
            note += f"; {r:.2f} x N=10^4 (<= 1.15: {verdict(r <= 1.15)})"
    else:
        s = one[n] / v
        note = f"speed-up {s:.2f} = {s / t:.2f} T (>= 0.8 T: {verdict(s >= 0.8 * t)})"
    print(f"{n:>8} {t:>3} {v:8.3f}  {note}")
EOF
