#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The laboratory's screenshot that the help page and the metainfo show (resources/laboratoire.png):
# the class's run as the manual page gives it, from a fixed seed so that it can be made again,
# under Xvfb and openbox, taken as Jupiter completes its hundredth revolution. Prints how long the
# run took to get there, from the window's start.
#
#   lab_screenshot.sh LABO OUTPUT.png [SEED]
#
# Exits 77 when a tool is missing, 1 when the window did not open or the run did not get there.
set -euo pipefail

labo=$(realpath "$1")
output=$2
seed=${3:-1}
revolutions=100
patience=600 # seconds, for a machine with few processors

source "$(dirname "$(realpath "$0")")/../e2e/lib.sh"
e2e_require Xvfb openbox xdotool import xprop
e2e_setup

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_start_x 1400x900 "$work/xvfb.log"
e2e_start_wm "$work/openbox.log"

# Jupiter's revolutions, whole, from the window's title ("… — 12,3 révolutions").
turns() {
    xprop -id "$window" _NET_WM_NAME 2>/dev/null |
        sed -n 's/.* — \([0-9]*\)\(,[0-9]\)\{0,1\} révolutions.*/\1/p'
}

start=$(date +%s%N)
"$labo" --mass 200 --eccentricity 0.1 --count 100000 --seed "$seed" --start \
    >"$work/labo.out" 2>"$work/labo.err" &
pid=$!
e2e_track "$pid"
window=$(e2e_find_window_of "$pid" '^Laboratoire des lacunes de Kirkwood' 60)
[ -n "$window" ] || fail "the laboratory's window did not open: $(cat "$work/labo.err")"
deadline=$((SECONDS + patience))
until [ "$(turns)" -ge "$revolutions" ] 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $revolutions revolutions in $patience s"
    sleep 0.05
done
elapsed=$((($(date +%s%N) - start) / 1000000))
import -window "$window" -strip "$output"
echo "$revolutions revolutions of 100000 asteroids (seed $seed) in $((elapsed / 1000)).$(printf %03d $((elapsed % 1000))) s on $(nproc) processors;" \
    "the window at $(turns) revolutions in $output"
