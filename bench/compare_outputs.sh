#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every output of the batch program (rows, final state, stories) for a table of runs, written by
# one binary into a folder of golden files, then compared byte for byte with those of another:
# for a change that must leave every output as it was. The runs: snapshots at every tick, every
# 7 ticks and every 1760, on 1 thread and on 15 (or as many as there are), each measure, with
# asteroids lost during the blocks (a close zone, a heavy eccentric Jupiter), with the watch of
# the closest approaches and with removal rules, and a few asteroids (the calling thread alone).
#   bash bench/compare_outputs.sh write OLD-BINARY GOLDEN-DIR
#   bash bench/compare_outputs.sh check NEW-BINARY GOLDEN-DIR
set -euo pipefail
mode=$1 bin=$(realpath "$2") dir=$(realpath -m "$3")
top=$(($(nproc) < 15 ? $(nproc) : 15))

# name|options
cases=(
    "wide|--seed 3 --count 20000 --mass 1000 --rmin 10 --rmax 250 --eccentricity 0.3 --ticks 2500"
    "lossy|--seed 9 --count 4000 --mass 1000 --rmin 10 --rmax 40 --ticks 2100"
    "ruled|--seed 5 --count 6000 --mass 700 --rmin 20 --rmax 240 --eccentricity 0.2 --ticks 2300 --lost-inside 25 --lost-near-jupiter 12"
    "few|--seed 4 --count 40 --mass 1000 --rmin 10 --rmax 30 --ticks 900"
)
measures=("distance" "semi-major-axis" "mean-distance --mean-over 7" "distance --bin-width 1 --range 0:1500")
everies=(1 7 1760)

mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The state file's header names it: the same relative names in both runs.
cd "$work"
failed=0
for c in "${cases[@]}"; do
    name=${c%%|*} options=${c#*|}
    for m in "${!measures[@]}"; do
        for every in "${everies[@]}"; do
            # The mean distance's window is at most 20 times --every.
            measure=${measures[$m]}
            [ "$m" -eq 2 ] && [ "$every" -eq 1 ] && measure="mean-distance --mean-over 20"
            for threads in 1 "$top"; do
                run="$name-m$m-e$every-t$threads"
                # shellcheck disable=SC2086
                "$bin" $options --measure $measure --every "$every" --threads "$threads" \
                    --state state.ecsv --asteroids stories.csv >rows.csv 2>/dev/null
                # Whatever the threads the outputs are the same: one golden for both.
                for out in rows.csv state.ecsv stories.csv; do
                    golden="$dir/$name-m$m-e$every-$out"
                    if [ "$mode" = write ]; then
                        [ "$threads" -eq 1 ] && cp "$out" "$golden"
                        cmp -s "$out" "$golden" || {
                            echo "$run: $out differs between threads with $bin" >&2
                            failed=1
                        }
                    elif ! cmp -s "$out" "$golden"; then
                        echo "$run: $out differs" >&2
                        failed=1
                    fi
                done
            done
        done
    done
done
[ "$failed" -eq 0 ] && echo "$mode: every output the same"
exit $failed
