#!/bin/bash
# The statistics window in the real program under Xvfb and openbox: "Statistique" during a run,
# both windows at the screen's edges, the chart on screen, "Sauver" through the real dialog
# (the file holds what the window shows), then closing it brings the main window back to the
# centre of the desktop.
#
# Usage: statistics_e2e.sh PATH_TO_ASTEROIDES
set -euo pipefail

program=$(realpath "$1")
screen_w=1280
screen_h=1024

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A display of our own.
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "${display:-}" ] || fail "no free display"
Xvfb "$display" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
export XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

# Waits up to 10 s for a visible window whose name matches; prints its id.
find_window() {
    timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# The frame's outer box of a window: left top width height.
frame_box() {
    local id=$1 x y w h extents l r t b
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "x=" $4}
        /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r l r t b <<<"${extents:-0 0 0 0}"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Colour of a pixel of a picture file as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

cd "$work"
"$program" >"$work/program.log" 2>&1 &
pids+=($!)
main=$(find_window '^Astéroïdes$')
[ -n "$main" ] || fail "the main window did not open"
sleep 0.5

# START, then "Statistique" while the run goes on.
xdotool mousemove --window "$main" 637 372 click 1
sleep 1
xdotool mousemove --window "$main" 50 201 click 1
stats=$(find_window '^Histogramme en fréquence$')
[ -n "$stats" ] || fail "the statistics window did not open"
sleep 0.5

read -r mx my mw mh <<<"$(frame_box "$main")"
read -r sx sy sw sh <<<"$(frame_box "$stats")"
echo "main window frame at $mx,$my ${mw}x$mh; statistics window frame at $sx,$sy ${sw}x$sh"
[ "$mx" -eq 0 ] || fail "main window's left is $mx, not 0"
[ "$sw" -eq 394 ] && [ "$sh" -eq 413 ] || fail "statistics window is ${sw}x$sh, not 394x413"
[ "$((sx + sw))" -eq "$screen_w" ] || fail "statistics window ends at $((sx + sw)), not $screen_w"
[ "$sy" -eq 140 ] || fail "statistics window's top is $sy, not 140"

# The chart as the window shows it: green ground, blue bars in the first bins.
import -window "$stats" "$work/window.png"
convert "$work/window.png" -crop 300x295+44+10 +repage "$work/shown.png"
[ "$(pixel "$work/shown.png" 150 60)" = "192,220,192" ] || fail "no green ground"
blue=0
for k in $(seq 1 19); do
    [ "$(pixel "$work/shown.png" $((10 * k + 5)) 272)" = "166,202,240" ] && blue=$((blue + 1))
done
echo "blue bars in $blue of the first 19 bins"
[ "$blue" -ge 10 ] || fail "only $blue blue bars in bins 1..19"

# "Sauver": a name without extension, typed in the real dialog, gets ".bmp".
xdotool mousemove --window "$stats" 257 357 click 1
dialog=$(find_window "^Enregistrer l'histogramme$")
[ -n "$dialog" ] || fail "the save dialog did not open"
sleep 0.3
xdotool type --delay 5 "$work/saved"
xdotool key Return
for _ in $(seq 100); do
    [ -s "$work/saved.bmp" ] && break
    sleep 0.05
done
[ -s "$work/saved.bmp" ] || fail "no saved.bmp"
sleep 0.2
identify "$work/saved.bmp"
[ "$(head -c 2 "$work/saved.bmp")" = "BM" ] || fail "saved.bmp is not a Windows bitmap"
[ "$(identify -format '%wx%h' "$work/saved.bmp")" = "300x295" ] || fail "saved.bmp is not 300x295"
diff=$(compare -metric AE "$work/saved.bmp" "$work/shown.png" null: 2>&1 || true)
[ "$diff" = "0" ] || fail "the saved chart differs from the one shown in $diff pixels"

# Closing the statistics window hides it and centres the main window on the desktop.
xdotool windowactivate --sync "$stats" key --clearmodifiers alt+F4
for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Histogramme en fréquence$' >/dev/null 2>&1 || break
    sleep 0.05
done
xdotool search --onlyvisible --name '^Histogramme en fréquence$' >/dev/null 2>&1 &&
    fail "the statistics window is still shown"
sleep 0.3
read -r mx my mw mh <<<"$(frame_box "$main")"
want_x=$(((screen_w - mw) / 2))
want_y=$(((screen_h - mh) / 2))
echo "main window frame back at $mx,$my (centre $want_x,$want_y)"
[ "$mx" -eq "$want_x" ] && [ "$my" -eq "$want_y" ] || fail "main window not centred"
kill -0 "${pids[2]}" || fail "the program ended with the statistics window"
echo "PASS"
