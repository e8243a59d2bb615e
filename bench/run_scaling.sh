#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The figures of the batch program's speed targets, each beside its target and its ratio, in one
# run: the floor of the divide and square-root units at 256 and 512 bits; the blocked sweep on
# each vector width, forced, against the floor of its width; ns per step of an asteroid in play
# for 10^4, 10^5 and 10^6 asteroids on 1, 2 and all threads (and 4 and 8 at 10^6), beside the
# floor run on as many threads, the machine's own ceiling; the closest approaches' watch
# (--asteroids) against none at 10^4 and 10^5; the gap run of 1000 revolutions per asteroid in play; a snapshot of 10^6 asteroids on 1, 2 and all threads, and the batch program
# with a snapshot at every tick against none (and the engine's blocks alone, in paired turns).
# A case on T threads runs on the first T processors of the list, so that the engine gives each
# worker one of them; the cases take turns, repetition after repetition, so that all see the same
# load; medians; the machine's load before and after.
#   bash bench/run_scaling.sh [build-dir] [cpu-list]     e.g. bash bench/run_scaling.sh build/release 0-14
# Each ratio is given twice: of the medians, and the median of the ratios taken within each
# repetition, which sees a load that changes from one repetition to the next less.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
list=${2:-0-$(($(nproc --all) - 1))}
reps=${REPETITIONS:-5}
bench=$build/bin/asteroides_bench
[ -x "$bench" ] || { echo "no $bench: build the Release tree first" >&2; exit 1; }

# The processors of the list, one a line.
mapfile -t cpus < <(python3 -c '
import sys
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    print(*range(int(a), int(b or a) + 1), sep="\n")' "$list")
all=${#cpus[@]}
first() { local IFS=,; echo "${cpus[*]:0:$1}"; }
counts=(1)
for t in 2 4 8 "$all"; do
    [ "$t" -gt "${counts[-1]}" ] && [ "$t" -le "$all" ] && counts+=("$t")
done

# KEEP=DIR keeps each repetition's raw rows there, to be read again.
if [ -n "${KEEP:-}" ]; then
    out=$KEEP
    mkdir -p "$out"
else
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
fi
run() {  # run NAME CPUS FILTER
    taskset -c "$2" "$bench" --benchmark_filter="$3" --benchmark_format=csv \
        >"$out/$1.$rep.csv" 2>/dev/null
}
echo "load before: $(uptime)"
for rep in $(seq "$reps"); do
    run one "${cpus[0]}" 'divSqrtFloor/(256|512)bit$|blockedOn/(512|256)bit|gapRun|watched/'
    for t in "${counts[@]}"; do
        if [ "$t" -eq 1 ] || [ "$t" -eq 2 ] || [ "$t" -eq "$all" ]; then
            cases="blocked/n:[0-9]+/threads:$t/|divSqrtFloor/512bit/threads/$t/"
            cases+="|tickByTick/n:1000000/threads:$t/"
            # Apart: its rows have no counters, which a csv begun without them cannot take.
            run "s$t" "$(first "$t")" "snapshot/n:1000000/threads:$t/"
        else
            cases="blocked/n:1000000/threads:$t/"
        fi
        run "t$t" "$(first "$t")" "$cases"
    done
    # The batch program itself on every processor of the list: a snapshot at every tick against
    # none, beside its set-up alone.
    for what in "--ticks 0" "--ticks 2000" "--ticks 2000 --every 1"; do
        start=$(date +%s.%N)
        taskset -c "$list" "$build/bin/asteroides-batch" --seed 3 --count 1000000 $what \
            >/dev/null 2>&1
        end=$(date +%s.%N)
        echo "$what,$(awk -v a="$end" -v b="$start" 'BEGIN { print a - b }')" >>"$out/batch.$rep.txt"
    done
done
# The ratios once more by paired turns, each case and its reference one right after the other
# in one process: the one-thread ones on the first processor, the threads on all of the list.
taskset -c "${cpus[0]}" "$bench" --benchmark_filter='paired(Watch|Width)' \
    --benchmark_min_time="${TURNS_TIME:-3}" --benchmark_format=json >"$out/paired.json" 2>/dev/null
# A snapshot at every tick of a block against none, 10^6 asteroids on all of the list.
taskset -c "$list" "$bench" --benchmark_filter='pairedLooks/n:1000000' \
    --benchmark_min_time="${TURNS_TIME:-3}" --benchmark_format=json >"$out/pairedLooks.json" 2>/dev/null
if [ "$all" -ge 3 ]; then
    taskset -c "$list" "$bench" --benchmark_filter='pairedThreads' \
        --benchmark_min_time="${TURNS_TIME:-3}" --benchmark_format=json \
        >"$out/pairedThreads.json" 2>/dev/null
fi
echo "load after:  $(uptime)"

# The medians of the per_step counter, in ns, and the ratios against the targets.
python3 - "$out" <<'EOF'
import csv, glob, json, re, statistics, sys
seen = {}  # per_step in ns; the snapshots' time in ns; by repetition
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
for path in glob.glob(sys.argv[1] + "/*.csv"):
    rep = int(path.rsplit(".", 2)[1])
    text = open(path).read()
    start = text.find("name,")
    for r in csv.DictReader(text[start:].splitlines()):
        name = re.sub(r"/(iterations:\d+|process_time|real_time)", "", r["name"])
        if r.get("per_step"):
            seen.setdefault(name, {})[rep] = float(r["per_step"]) * 1e9
        elif name.startswith("snapshot/") and r.get("real_time"):
            seen.setdefault(name, {})[rep] = float(r["real_time"]) * scale[r["time_unit"]]
med = {name: statistics.median(v.values()) for name, v in seen.items()}

def paired(f, *names):
    """The median and range of f over the repetitions in which every one of `names` ran: a
    ratio taken within a repetition sees one load, where one of medians may mix two."""
    reps = set.intersection(*(set(seen.get(n, {})) for n in names))
    if not reps:
        return ""
    v = [f(*(seen[n][rep] for n in names)) for rep in reps]
    return (f"; per repetition {statistics.median(v):.2f} (median of {len(v)}, "
            f"{min(v):.2f}-{max(v):.2f})")

def verdict(ok):
    return "pass" if ok else "FAIL"

floor = {w: med[f"divSqrtFloor/{w}bit"] for w in (256, 512) if f"divSqrtFloor/{w}bit" in med}
widest = min(floor.values())
for w, v in floor.items():
    print(f"floor, {w}-bit vectors: {v:.3f} ns per asteroid (2 sqrt + 2 div)")

print("\nEach width forced, N = 10^4, one thread, ns per step of an asteroid in play:")
for w, target in ((512, 1.15), (256, 1.2)):
    v = med.get(f"blockedOn/{w}bit")
    if v is not None and w in floor:
        r = v / floor[w]
        print(f"  {w}-bit {v:.3f}: {r:.2f} x its floor (<= {target}: {verdict(r <= target)})"
              + paired(lambda a, b: a / b, f"blockedOn/{w}bit", f"divSqrtFloor/{w}bit"))

for n in (10000, 100000):
    plain, kept = med.get(f"watched/n:{n}/watch:0"), med.get(f"watched/n:{n}/watch:1")
    if plain is not None and kept is not None:
        r = kept / plain
        print(f"\nClosest approaches watched, N = {n}, one thread: {kept:.3f} ns per step against "
              f"{plain:.3f}: {r:.2f} x (<= 1.1: {verdict(r <= 1.1)})" +
              paired(lambda a, b: a / b, f"watched/n:{n}/watch:1", f"watched/n:{n}/watch:0"),
              end="")
print()

g = med.get("gapRun/4000")
if g is not None:
    r = g / widest
    print(f"\nGap run, 1000 revolutions, 4000 asteroids, one thread: {g:.3f} ns per step of an "
          f"asteroid in play, {r:.2f} x the floor (<= 1.25: {verdict(r <= 1.25)})")

snap = {int(m.group(1)): v / 1e6 for name, v in med.items()
        if (m := re.match(r"snapshot/n:1000000/threads:(\d+)$", name))}
byTick = {int(m.group(1)): v for name, v in med.items()
          if (m := re.match(r"tickByTick/n:1000000/threads:(\d+)$", name))}
if snap:
    top = max(snap)
    print(f"\nA snapshot of 10^6 asteroids: " + ", ".join(
        f"T={t}: {v:.2f} ms" for t, v in sorted(snap.items())) +
        f" (all threads < 3 ms: {verdict(snap[top] < 3)})")
if byTick:
    print("Tick by tick at 10^6, ns per step of an asteroid in play: " + ", ".join(
        f"T={t}: {v:.3f}" for t, v in sorted(byTick.items())))
runs = {}
for path in glob.glob(sys.argv[1] + "/batch.*.txt"):
    for line in open(path):
        what, _, secs = line.strip().rpartition(",")
        runs.setdefault(what, []).append(float(secs))
if len(runs) == 3:
    setup, plain, every = (statistics.median(runs[w]) for w in
                           ("--ticks 0", "--ticks 2000", "--ticks 2000 --every 1"))
    r = (every - setup) / (plain - setup)
    print(f"asteroides-batch, 10^6 asteroids, 2000 ticks: {plain:.2f} s, {every:.2f} s with "
          f"--every 1, {setup:.2f} s of set-up: {r:.1f} x without the set-up (<= 1.5: "
          f"{verdict(r <= 1.5)})")

ceiling = {}
for name, v in med.items():
    m = re.match(r"divSqrtFloor/512bit/threads/(\d+)$", name)
    if m:
        ceiling[int(m.group(1))] = v
steps = {}
for name, v in med.items():
    m = re.match(r"blocked/n:(\d+)/threads:(\d+)$", name)
    if m:
        steps[(int(m.group(1)), int(m.group(2)))] = v
top = max(t for _, t in steps) if steps else 1
if 1 in ceiling:
    print("\nThe floor on T threads (the machine's ceiling): " + ", ".join(
        f"T={t}: {ceiling[1] / v:.2f} x" for t, v in sorted(ceiling.items())))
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
        note = f"speed-up {s:.2f}"
        at = (f"blocked/n:{n}/threads:1", f"blocked/n:{n}/threads:{t}")
        if n == 10000 and t == 2:
            note += f" (>= 1.85: {verdict(s >= 1.85)})" + paired(lambda a, b: a / b, *at)
        elif n == 10000 and t == top and t in ceiling and 1 in ceiling:
            c = ceiling[1] / ceiling[t]
            note += (f" = {s / c:.2f} of the ceiling {c:.2f} (>= 0.9: {verdict(s >= 0.9 * c)})" +
                     paired(lambda a, b, c1, ct: (a / b) / (c1 / ct), *at,
                            "divSqrtFloor/512bit/threads/1", f"divSqrtFloor/512bit/threads/{t}"))
        elif n == 1000000:
            note += f" = {s / t:.2f} T (>= 0.8 T: {verdict(s >= 0.8 * t)})"
    print(f"{n:>8} {t:>3} {v:8.3f}  {note}")
turns = {}
for path in glob.glob(sys.argv[1] + "/paired*.json"):
    for b in json.load(open(path))["benchmarks"]:
        turns[re.sub(r"/manual_time$", "", b["name"])] = b
if turns:
    print("\nBy paired turns (the median of the turns' ratios, lowest-highest, turns):")
def turn(name, key, target, at_most):
    b = turns.get(name)
    if b is None or key not in b:
        return
    v = b[key]
    ok = v <= target if at_most else v >= target
    spread = (f", {b[key + '_low']:.2f}-{b[key + '_high']:.2f}" if key + "_low" in b else "")
    print(f"  {name} {key} {v:.2f} ({'<=' if at_most else '>='} {target}: {verdict(ok)}"
          f"{spread}, {b['iterations']})")
turn("pairedWidth/512bit", "ratio", 1.15, True)
turn("pairedWidth/256bit", "ratio", 1.2, True)
turn("pairedWatch/n:10000", "ratio", 1.1, True)
turn("pairedWatch/n:100000", "ratio", 1.1, True)
turn("pairedLooks/n:1000000", "ratio", 1.5, True)
turn("pairedThreads", "speedup_2", 1.85, False)
turn("pairedThreads", "share", 0.9, False)
if "pairedThreads" in turns:
    b = turns["pairedThreads"]
    print(f"  pairedThreads: speed-up on all {b['speedup_all']:.2f}, ceiling {b['ceiling']:.2f}")
EOF
