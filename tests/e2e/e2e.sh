#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in a real X server: START pressed with a synthetic click, then a frozen
# marker selected, its trail drawn in the rotating frame, and the graduations shown; each step
# checked on a screenshot. With --framed, a window manager frames the window and only the
# window's outer size, its place and the Sun's place are checked.
#
#   e2e.sh PROGRAM SHOTCHECK ARTIFACTS_DIR [--framed]
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing, 1 on a failed check.
set -euo pipefail

program=$1
shotcheck=$2
artifacts=${ASTEROIDES_ARTIFACTS:-$3}
framed=${4:-}

source "$(dirname "$(realpath "$0")")/lib.sh"
e2e_require Xvfb xdotool import xwininfo xprop
if [ "$framed" = --framed ]; then
    e2e_require openbox
fi

name=window
[ "$framed" = --framed ] && name=framed
artifacts=$artifacts/$name
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.log
e2e_setup

e2e_start_x 1280x1024 "$artifacts/xvfb.log"
if [ "$framed" = --framed ]; then
    e2e_start_wm "$artifacts/openbox.log"
fi

"$program" >"$artifacts/program.out" 2>"$artifacts/program.err" &
program_pid=$!
e2e_track "$program_pid"

window=$(e2e_find_window 'Astéroïdes' 30)
[ -n "$window" ] || { echo "FAILED: the window did not open"; exit 1; }
sleep 1.5  # the frame, the first paint
# The client area on the screen (xdotool's own geometry is off under a reparenting manager).
read -r X Y WIDTH HEIGHT <<<"$(e2e_client_box "$window")"
echo "window $window at $X,$Y, $WIDTH x $HEIGHT"

shot() {
    e2e_shot "$artifacts/$1.png"
}
check() {
    if ! "$shotcheck" "$@"; then
        echo "FAILED: shotcheck $*"
        exit 1
    fi
}
click() {  # client coordinates; a moment after, so that the program has taken it in
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.3
}

if [ "$framed" = --framed ]; then
    # The outer size is the designed 696 x 620, frame included, centred on the 1280 x 1024
    # screen; the Sun's marker is centred on half the outer size, in client coordinates.
    read -r left right top bottom <<<"$(e2e_frame_extents "$window")"
    outer_w=$((WIDTH + left + right))
    outer_h=$((HEIGHT + top + bottom))
    echo "frame $left $right $top $bottom: outer $outer_w x $outer_h at $((X - left)),$((Y - top))"
    [ "$outer_w" = 696 ] && [ "$outer_h" = 620 ] || { echo "FAILED: outer size"; exit 1; }
    [ $((X - left)) = 292 ] && [ $((Y - top)) = 202 ] || { echo "FAILED: not centred"; exit 1; }
    shot framed
    # The Sun's 20 x 20 marker from (338, 300): its outline at columns 338 and 357 on its
    # middle row, yellow between (one column off if the client size had been used).
    check near "$artifacts/framed.png" "$X" "$Y" 0 0 0 338 310 0
    check near "$artifacts/framed.png" "$X" "$Y" 0 0 0 357 310 0
    check near "$artifacts/framed.png" "$X" "$Y" 255 255 0 348 310 0
else
    # Places of the designed controls in client coordinates, the window being its outer size.
    start=(637 372)     # companel at x 586: START at (15, 355), 73 x 33
    affichage=(49 260)  # companel2 at (1, 1): "Affichage" at (14, 243), 68 x 32
    rotating=(50 133)   # Panel1 at (4, 61) in companel2: "Réf tournant" at (5, 54), 81 x 34
    clear=(50 351)      # "Clear" at (15, 334), 68 x 32
    graduations=(51 26) # "Graduations" at (14, 9), 73 x 33

    shot before-start
    click "${start[@]}"
    sleep 3
    shot running
    sleep 1
    shot running-later
    check run "$artifacts/running.png" "$X" "$Y"
    # The revolutions panel moves on: the run ticks.
    check differ "$artifacts/running.png" "$artifacts/running-later.png" "$X" "$Y" 120 569 100 20

    # Freeze the markers, press a lone aqua one: it grows and turns red. Let it run in the
    # rotating frame, freeze again and wipe the trail: what went is the trail. An asteroid can
    # be flung out of the belt by Jupiter before it has drawn much: then another one is chosen.
    # On a busy machine the freeze or the repaint can come late: the red marker is awaited, and
    # a press that found no marker (taken from a picture of markers still moving) is tried again.
    click "${affichage[@]}"
    traced=
    rotated=
    for attempt in 1 2 3 4 5; do
        sleep 0.5
        shot frozen-$attempt
        read -r ax ay < <("$shotcheck" find-aqua "$artifacts/frozen-$attempt.png" "$X" "$Y")
        echo "selecting the marker at $ax,$ay"
        click "$ax" "$ay"
        selected=
        for _ in $(seq 20); do
            shot selected-$attempt
            if "$shotcheck" near "$artifacts/selected-$attempt.png" "$X" "$Y" 255 0 0 \
                "$ax" "$ay" 4 >/dev/null; then
                selected=yes
                break
            fi
            sleep 0.25
        done
        if [ -z "$selected" ]; then
            echo "no red marker at $ax,$ay after 5 s: pressing another"
            continue
        fi

        click "${affichage[@]}"
        [ -z "$rotated" ] && click "${rotating[@]}" && rotated=yes
        sleep 4
        click "${affichage[@]}"
        sleep 0.5
        shot trail-$attempt
        click "${clear[@]}"
        sleep 0.5
        shot cleared-$attempt
        if "$shotcheck" trail "$artifacts/trail-$attempt.png" "$artifacts/cleared-$attempt.png" \
            "$X" "$Y"; then
            traced=yes
            break
        fi
        echo "no trail from this one (flung out of view?): choosing another"
    done
    [ -n "$traced" ] || { echo "FAILED: no trail in five selections"; exit 1; }
    click "${affichage[@]}"

    click "${graduations[@]}"
    sleep 0.5
    shot graduations
    check graduations "$artifacts/graduations.png" "$X" "$Y"
fi

if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "FAILED: the program has ended"
    exit 1
fi
# Nothing from Qt on start-up, START or during the run.
if [ -s "$artifacts/program.err" ]; then
    echo "FAILED: the program wrote to its error output:"
    cat "$artifacts/program.err"
    exit 1
fi
echo "screenshots in $artifacts"
