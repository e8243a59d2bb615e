#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The statistics window in the real program under Xvfb and openbox: "Statistique" during a run,
# both windows at the screen's edges, the chart on screen, "Sauver" through the real dialog
# (the file holds what the window shows, a '"' typed in the name is kept, a failure is reported
# in a box titled with the program's name), then closing it brings the main window back to the
# centre of the desktop.
#
#   statistics_e2e.sh PROGRAM ARTIFACTS_DIR
#
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing, 1 on a failed check.
# The screenshots and the saved chart are kept in ARTIFACTS_DIR/statistics.
set -euo pipefail

program=$(realpath "$1")
artifacts=${ASTEROIDES_ARTIFACTS:-${2:-$PWD/artifacts}}/statistics
screen_w=1280
screen_h=1024
patience=30 # seconds a window may take to answer, on a loaded machine and in a sanitizer build

source "$(dirname "$(realpath "$0")")/lib.sh"
e2e_framed_desktop "${screen_w}x${screen_h}"

# Colour of a pixel of a picture file as "r,g,b".
pixel() {
    "$im_convert" "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

cd "$work"
"$program" >"$artifacts/program.out" 2>"$artifacts/program.err" &
program_pid=$!
e2e_track "$program_pid"
main=$(e2e_find_window '^Astéroïdes$')
[ -n "$main" ] || fail "the main window did not open"
sleep 0.5

# START, then "Statistique" while the run goes on.
xdotool mousemove --window "$main" 637 372 click 1
sleep 1
xdotool mousemove --window "$main" 50 201 click 1
stats=$(e2e_find_window '^Histogramme en fréquence$')
[ -n "$stats" ] || fail "the statistics window did not open"
sleep 0.5

read -r mx my mw mh <<<"$(e2e_frame_box "$main")"
read -r sx sy sw sh <<<"$(e2e_frame_box "$stats")"
echo "main window frame at $mx,$my ${mw}x$mh; statistics window frame at $sx,$sy ${sw}x$sh"
[ "$mx" -eq 0 ] || fail "main window's left is $mx, not 0"
[ "$sw" -eq 394 ] && [ "$sh" -eq 413 ] || fail "statistics window is ${sw}x$sh, not 394x413"
[ "$((sx + sw))" -eq "$screen_w" ] || fail "statistics window ends at $((sx + sw)), not $screen_w"
[ "$sy" -eq 140 ] || fail "statistics window's top is $sy, not 140"

# The chart as the window shows it: green ground, blue bars in the first bins.
import -window "$stats" "$artifacts/window.png"
"$im_convert" "$artifacts/window.png" -crop 300x295+44+10 +repage "$artifacts/shown.png"
[ "$(pixel "$artifacts/shown.png" 150 60)" = "192,220,192" ] || fail "no green ground"
blue=0
for k in $(seq 1 19); do
    [ "$(pixel "$artifacts/shown.png" $((10 * k + 5)) 272)" = "166,202,240" ] && blue=$((blue + 1))
done
echo "blue bars in $blue of the first 19 bins"
[ "$blue" -ge 10 ] || fail "only $blue blue bars in bins 1..19"

# "Sauver": a name without extension, typed in the real dialog, gets ".bmp".
xdotool mousemove --window "$stats" 257 357 click 1
dialog=$(e2e_find_window "^Enregistrer l'histogramme$")
[ -n "$dialog" ] || fail "the save dialog did not open"
sleep 0.3
xdotool type --delay 5 "$work/saved"
xdotool key Return
e2e_wait_for "$patience" test -s "$work/saved.bmp" || fail "no saved.bmp"
sleep 0.2
cp "$work/saved.bmp" "$artifacts/"
[ "$(head -c 2 "$work/saved.bmp")" = "BM" ] || fail "saved.bmp is not a Windows bitmap"
[ "$(identify -format '%wx%h' "$work/saved.bmp")" = "300x295" ] || fail "saved.bmp is not 300x295"
diff=$(compare -metric AE "$work/saved.bmp" "$artifacts/shown.png" null: 2>&1 || true)
[ "$diff" = "0" ] || fail "the saved chart differs from the one shown in $diff pixels"

# "Sauver" again: the click is repeated should the dialog not come (a click that lands while
# the window is still taking the focus back from the last dialog is lost).
open_save_dialog() {
    for _ in 1 2 3; do
        xdotool mousemove --window "$stats" 257 357 click 1
        [ -n "$(e2e_find_window "^Enregistrer l'histogramme$" 4)" ] && sleep 0.3 && return 0
    done
    return 1
}

# A '"' typed in the name is part of it: Qt's dialog alone would read `quote.bmp` out of it.
mkdir -p "$work/saves"
open_save_dialog || fail "the save dialog did not open again"
xdotool key ctrl+a
xdotool type --delay 5 "$work/saves/with\"quote.bmp"
xdotool key Return
quoted="$work/saves/with\"quote.bmp"
for _ in $(seq 100); do
    [ -s "$quoted" ] && break
    sleep 0.05
done
[ -s "$quoted" ] || fail "no saves/with\"quote.bmp"
[ ! -e "$work/saves/quote.bmp" ] && [ ! -e "$work/quote.bmp" ] || fail "quote.bmp written"

# A file that cannot be written: the error box, titled with the program's name (a second window
# of that name beside the main window), closed with Return.
open_save_dialog || fail "the save dialog did not open a third time"
xdotool key ctrl+a
xdotool type --delay 5 "$work/missing/chart.bmp"
xdotool key Return
named=0
for _ in $(seq 100); do
    # A window that goes while xdotool looks at it makes it fail: counted as none.
    named=$({ xdotool search --onlyvisible --name '^Astéroïdes$' 2>/dev/null || true; } | wc -l)
    [ "$named" -ge 2 ] && break
    sleep 0.05
done
[ "$named" -ge 2 ] || fail "no error box titled Astéroïdes"
box=$(xdotool search --onlyvisible --name '^Astéroïdes$' | grep -vx "$main" | head -n 1)
xdotool windowactivate --sync "$box" key Return
for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --name '^Astéroïdes$' 2>/dev/null | wc -l)" -lt 2 ] && break
    sleep 0.05
done

# Closing the statistics window hides it and centres the main window on the desktop.
stats_shown() {
    xdotool search --onlyvisible --name '^Histogramme en fréquence$' >/dev/null 2>&1
}
e2e_close_window "$stats" || fail "the statistics window never took the focus"
e2e_wait_for "$patience" eval '! stats_shown' || fail "the statistics window is still shown"
sleep 0.3
read -r mx my mw mh <<<"$(e2e_frame_box "$main")"
want_x=$(((screen_w - mw) / 2))
want_y=$(((screen_h - mh) / 2))
echo "main window frame back at $mx,$my (centre $want_x,$want_y)"
[ "$mx" -eq "$want_x" ] && [ "$my" -eq "$want_y" ] || fail "main window not centred"
kill -0 "$program_pid" || fail "the program ended with the statistics window"

# Closing the main window ends the program, even with the statistics window open. The program
# brings the statistics window to the front and gives it the focus: the keys go to the main
# window only once that is done, or the window manager could hand the focus to the statistics
# window between the check and the keys, which would then close it instead.
xdotool mousemove --window "$main" 50 201 click 1
stats=$(e2e_find_window '^Histogramme en fréquence$')
[ -n "$stats" ] || fail "the statistics window did not open again"
stats_focused() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$stats" ]
}
e2e_wait_for "$patience" stats_focused || fail "the statistics window did not take the focus"
e2e_close_window "$main" || fail "the main window never took the focus back"
if ! e2e_wait_for "$patience" eval '! kill -0 "$program_pid" 2>/dev/null'; then
    shown=$(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | paste -sd, || true)
    fail "the program goes on after its main window was closed (windows shown: ${shown:-none})"
fi
echo "PASS"
