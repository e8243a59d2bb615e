#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The figures of the batch program's speed targets, in one run of the benchmark: ns per
# asteroid-step of the blocked sweep for 10^4, 10^5 and 10^6 asteroids on one thread and for
# 10^6 on 1, 2, 4, 8 and all threads, and the floor of the divide and square-root units.
# Pinned to the processors given (default: all of them), medians of the repetitions, the
# machine's load before and after, then the ratios that the targets are set in.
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
taskset -c "$cpus" "$bench" --benchmark_filter='divSqrtFloor|blocked/' \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_format=csv >"$out" 2>/dev/null
echo "load after:  $(uptime)"

# The medians' per_step counter, in ns, and the ratios against the targets.
python3 - "$out" <<'EOF'
import csv, re, sys
rows = list(csv.DictReader(open(sys.argv[1])))
med = {}
for r in rows:
    name = r["name"]
    if name.endswith("_median"):
        med[name[: -len("_median")]] = float(r["per_step"]) * 1e9
    elif not re.search(r"_(mean|stddev|cv)$", name) and r["per_step"]:
        med.setdefault(name, float(r["per_step"]) * 1e9)  # one repetition: no aggregates
floor256 = med["divSqrtFloor/256bit"]
floor512 = med["divSqrtFloor/512bit"]
floor = min(floor256, floor512)
print(f"floor, 256-bit vectors: {floor256:.3f} ns per asteroid (2 sqrt + 2 div)")
print(f"floor, 512-bit vectors: {floor512:.3f} ns per asteroid")
steps = {}
for name, v in med.items():
    m = re.match(r"blocked/n:(\d+)/threads:(\d+)/", name)
    if m:
        steps[(int(m.group(1)), int(m.group(2)))] = v
print(f"{'N':>8} {'T':>3} {'ns/step':>8}  target")
one = {n: v for (n, t), v in steps.items() if t == 1}
for (n, t), v in sorted(steps.items()):
    if t == 1:
        ok = v <= 1.3 * floor
        note = f"{v / floor:.2f} x floor (<= 1.3: {'pass' if ok else 'FAIL'})"
        if n == 1000000 and 10000 in one:
            r = v / one[10000]
            note += f"; {r:.2f} x N=10^4 (<= 1.15: {'pass' if r <= 1.15 else 'FAIL'})"
    else:
        s = one[n] / v
        note = f"speed-up {s:.2f} = {s / t:.2f} T (>= 0.8 T: {'pass' if s >= 0.8 * t else 'FAIL'})"
    print(f"{n:>8} {t:>3} {v:8.3f}  {note}")
EOF
