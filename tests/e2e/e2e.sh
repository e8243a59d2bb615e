#!/usr/bin/env bash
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

for tool in Xvfb xdotool import xwininfo xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if [ "$framed" = --framed ] && ! command -v openbox >/dev/null; then
    echo "SKIP: openbox is not installed"
    exit 77
fi

name=window
[ "$framed" = --framed ] && name=framed
artifacts=$artifacts/$name
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.log
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Qt and the X libraries keep some allocations to the end: not leaks of the program's own.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display number of the server's own choosing.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$artifacts/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb

if [ "$framed" = --framed ]; then
    openbox >"$artifacts/openbox.log" 2>&1 &
    pids+=($!)
    sleep 1
fi

"$program" >"$artifacts/program.out" 2>"$artifacts/program.err" &
pids+=($!)
program_pid=$!

window=$(timeout 30 xdotool search --sync --name 'Astéroïdes' | head -n1)
sleep 1.5  # the frame, the first paint
# The client area on the screen (xdotool's own geometry is off under a reparenting manager).
info=$(xwininfo -id "$window")
X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
echo "window $window at $X,$Y, $WIDTH x $HEIGHT"

shot() {
    import -window root "$artifacts/$1.png"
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
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$extents"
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
    click "${affichage[@]}"
    traced=
    for attempt in 1 2 3; do
        sleep 0.5
        shot frozen-$attempt
        read -r ax ay < <("$shotcheck" find-aqua "$artifacts/frozen-$attempt.png" "$X" "$Y")
        echo "selecting the marker at $ax,$ay"
        click "$ax" "$ay"
        sleep 0.5
        shot selected-$attempt
        check near "$artifacts/selected-$attempt.png" "$X" "$Y" 255 0 0 "$ax" "$ay" 4

        click "${affichage[@]}"
        [ $attempt = 1 ] && click "${rotating[@]}"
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
    [ -n "$traced" ] || { echo "FAILED: no trail in three selections"; exit 1; }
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
