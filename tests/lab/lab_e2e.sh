#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The laboratory under Xvfb and openbox, as a class would use it: the gap run's settings
# (mass 200, eccentricity 0.1, zone 60-160, 20 000 asteroids, seed 2, mean distance, bins of 5)
# started from the window and run to about 100 revolutions; "Enregistrer les données" through
# the real dialog, whose 3:1 bin (95-99) is below 0.6 of its neighbours and whose rows are the
# batch program's for the command in its header; a pause that stops the revolutions;
# "Enregistrer l'image" as a valid PNG; then a million asteroids, during which the window answers
# a pause and a resume within 100 ms.
#
#   lab_e2e.sh LABO BATCH ARTIFACTS_DIR
#
# Exits 77 (skipped) when a tool is missing, 1 on a failed check. Screenshots, the saved files
# and the timings are kept in ARTIFACTS_DIR/lab.
set -euo pipefail

labo=$(realpath "$1")
batch=$(realpath "$2")
artifacts=${ASTEROIDES_ARTIFACTS:-${3:-$PWD/artifacts}}/lab
patience=60 # seconds a window may take to answer, on a loaded machine and in a sanitizer build

source "$(dirname "$(realpath "$0")")/../e2e/lib.sh"
e2e_framed_desktop 1400x900
cd "$work"

# The window's title: "Laboratoire des lacunes de Kirkwood — 12,3 révolutions[ (en pause)]".
title() {
    xprop -id "$window" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'
}
# Jupiter's revolutions, whole, as the title gives them; empty before the first frame.
revolutions() {
    title | sed -n 's/.* — \([0-9]*\)\(,[0-9]\)\{0,1\} révolutions.*/\1/p'
}
title_says() {
    case "$(title)" in *"$1"*) return 0 ;; esac
    return 1
}
running() {
    local t
    t=$(title)
    case "$t" in *"(en pause)"*) return 1 ;; *révolutions*) return 0 ;; esac
    return 1
}
press() {
    xdotool windowactivate --sync "$window" key --clearmodifiers "$1"
}
# Milliseconds from a key (to the window that has the focus; the Pause key, which acts at once
# where a button's Alt shortcut shows the button pressed for a tenth of a second) until the title agrees with the
# test that follows it: xdotool's own start and its connection to the server are counted.
timed() {
    local key=$1 start end
    shift
    start=$(date +%s%N)
    xdotool key --delay 0 "$key"
    until "$@"; do
        [ $((($(date +%s%N) - start) / 1000000)) -lt $((patience * 1000)) ] || return 1
        sleep 0.002
    done
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
# Saves through the real dialog: KEY opens it, TITLE names it, PATH is typed into it.
save_as() {
    local key=$1 name=$2 path=$3 dialog=
    for _ in 1 2 3; do
        press "$key"
        dialog=$(e2e_find_window "^$name\$" 5)
        [ -n "$dialog" ] && break
    done
    [ -n "$dialog" ] || fail "the dialog \"$name\" did not open"
    sleep 0.3
    xdotool windowactivate --sync "$dialog" key ctrl+a
    xdotool type --delay 5 "$path"
    xdotool key Return
    e2e_wait_for "$patience" test -s "$path" || fail "nothing was saved at $path"
    sleep 0.3
}

"$labo" --mass 200 --eccentricity 0.1 --rmin 60 --rmax 160 --count 20000 --seed 2 \
    --measure mean-distance --bin-width 5 >"$artifacts/labo.out" 2>"$artifacts/labo.err" &
pid=$!
e2e_track "$pid"
window=$(e2e_find_window_of "$pid" '^Laboratoire des lacunes de Kirkwood' "$patience")
[ -n "$window" ] || fail "the laboratory's window did not open"
sleep 0.5

# "Démarrer", then about 100 revolutions.
press alt+d
e2e_wait_for "$patience" running || fail "the run did not start: title \"$(title)\""
deadline=$((SECONDS + 600))
until [ "$(revolutions)" -ge 100 ] 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no 100 revolutions in 600 s: title \"$(title)\""
    sleep 0.2
done
e2e_shot "$artifacts/gaps-100.png"
# The window alone, as the help page shows it.
import -window "$window" "$artifacts/laboratoire.png"
save_as alt+e "Enregistrer les données" "$work/gaps.ecsv"
cp "$work/gaps.ecsv" "$artifacts/"

# The 3:1 bin of the last row against the mean of its two neighbours.
depth=$(awk -F, '/^tick,/ { for (k = 1; k <= NF; ++k) col[$k] = k; next }
    /^[0-9]/ { last = $0 }
    END { split(last, v, ","); printf "%.3f %s", v[col["r95"]] / ((v[col["r90"]] + v[col["r100"]]) / 2), v[col["revolutions"]] }' \
    "$work/gaps.ecsv")
read -r ratio at <<<"$depth"
echo "3:1 bin at $ratio of its neighbours after $at revolutions"
awk -v r="$ratio" 'BEGIN { exit !(r < 0.6) }' || fail "the 3:1 bin is at $ratio of its neighbours"

# The batch program, given the header's command, writes the same rows.
command=$(sed -n 's/^#   command: "asteroides-batch \(.*\)"$/\1/p' "$work/gaps.ecsv")
[ -n "$command" ] || fail "the saved header gives no command"
echo "batch command: asteroides-batch $command"
read -ra args <<<"$command"
"$batch" "${args[@]}" >"$work/batch.ecsv" 2>"$artifacts/batch.err"
cmp <(sed -n '/^tick,/,$p' "$work/gaps.ecsv") <(sed -n '/^tick,/,$p' "$work/batch.ecsv") ||
    fail "the saved rows differ from the batch program's"
echo "rows equal the batch program's: $(sed -n '/^tick,/,$p' "$work/gaps.ecsv" | wc -l) lines"

# "Pause": the revolutions stop.
xdotool windowactivate --sync "$window"
ms=$(timed Pause title_says "(en pause)") || fail "the pause did not take"
echo "pause shown after $ms ms at 20000 asteroids"
# The cut under way ends within a tenth of a second; from then on nothing moves.
sleep 0.3
before=$(title)
sleep 1
[ "$(title)" = "$before" ] || fail "the revolutions went on after the pause: $before, then $(title)"

save_as alt+i "Enregistrer l'image" "$work/gaps.png"
cp "$work/gaps.png" "$artifacts/"
[ "$(identify -format '%m %wx%h' "$work/gaps.png")" = "PNG 1100x1000" ] ||
    fail "gaps.png is not the figure as a PNG: $(identify "$work/gaps.png" 2>&1)"

# A million asteroids: the window answers while every processor runs them.
kill "$pid"
wait "$pid" 2>/dev/null || true
"$labo" --count 1000000 --seed 3 --start >"$artifacts/labo-million.out" \
    2>"$artifacts/labo-million.err" &
pid=$!
e2e_track "$pid"
window=$(e2e_find_window_of "$pid" '^Laboratoire des lacunes de Kirkwood' "$patience")
[ -n "$window" ] || fail "the laboratory's window did not open for a million asteroids"
e2e_wait_for "$patience" running || fail "the million did not start: title \"$(title)\""
sleep 2
e2e_shot "$artifacts/million.png"
times=()
xdotool windowactivate --sync "$window"
for _ in 1 2 3 4 5; do
    ms=$(timed Pause title_says "(en pause)") || fail "a pause did not take at a million"
    times+=("$ms")
    ms=$(timed Pause running) || fail "a resume did not take at a million"
    times+=("$ms")
    sleep 0.5
done
start=$(date +%s%N)
xprop -id "$window" _NET_WM_NAME >/dev/null
xprop_ms=$((($(date +%s%N) - start) / 1000000))
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((${#times[@]} + 1) / 2))p")
echo "at a million asteroids: pause and resume shown after ${times[*]} ms (median $median);" \
    "an xprop query $xprop_ms ms" | tee "$artifacts/timings.txt"
[ "$median" -le 100 ] || fail "the window answered a pause or resume in $median ms (median)"

# Closing the window ends the program, its threads with it.
start=$(date +%s%N)
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
e2e_wait_for "$patience" eval "! kill -0 $pid 2>/dev/null" || fail "the program is still running"
echo "closed and exited after $((($(date +%s%N) - start) / 1000000)) ms" | tee -a "$artifacts/timings.txt"
echo "PASS"
