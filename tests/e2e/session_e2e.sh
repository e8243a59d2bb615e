#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole session of a user in the real program, under Xvfb and openbox: the four parameter bars
# set from the keyboard, START, the markers frozen with "Affichage" and one selected by a click,
# the rotating frame, the graduations, "Statistique" with a zoom, "Sauver" through the real
# dialog, closing the statistics window, and "?" handed to a stand-in for the desktop's opener.
# Every step is checked on a screenshot (or on the saved file, or on what the opener was given);
# every wait is for a condition, bounded, and names its step when it gives up.
#
#   session_e2e.sh PROGRAM SHOTCHECK SESSIONCHECK HELP_PAGE ARTIFACTS_DIR
#
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing, 1 on a failed check.
# The screenshots and the saved chart are kept in ARTIFACTS_DIR/session.
set -euo pipefail

program=$(realpath "$1")
shotcheck=$(realpath "$2")
sessioncheck=$(realpath "$3")
help_page=$(realpath "$4")
artifacts=${ASTEROIDES_ARTIFACTS:-$5}/session
screen_w=1280
screen_h=1024
patience=30 # seconds any one condition may take to come, also in a sanitizer build

source "$(dirname "$(realpath "$0")")/lib.sh"

e2e_begin_framed

step="setting up"
fail() {
    echo "FAIL at step $step: $*" >&2
    e2e_shot "$artifacts/failure.png" || true
    if [ -s "$artifacts/program.err" ]; then
        echo "the program's error output:" >&2
        cat "$artifacts/program.err" >&2
    fi
    exit 1
}

# Waits for a condition (a command), quiet while it is tried; on giving up, tries it once more
# aloud, so that the failure says why, and fails with the description.
wait_until() {
    local what=$1
    shift
    if ! e2e_wait_for "$patience" "$@" >/dev/null 2>&1; then
        "$@" || true
        fail "$what (gave up after $patience s)"
    fi
}

# --- Places, in client coordinates --------------------------------------------------------------
# Main window, at its designed outer size 696 x 620.
trakmin_thumb=(616 47) # companel at (586, 1); trakmin at (15, 40), its thumb at the top at 10
start=(637 372)        # START at (15, 355) in companel, 73 x 33
graduations=(51 26)    # companel2 at (1, 1): "Graduations" at (14, 9)
rotating=(50 133)      # Panel1 at (4, 61) in companel2: "Réf tournant" at (5, 54)
statistique=(50 201)   # "Statistique" at (13, 184)
affichage=(49 260)     # "Affichage" at (14, 243)
help=(85 382)          # "?" at (74, 371), 20 x 21
# Label boxes: the labels keep their left and top as they size themselves to their text.
etikmin=(609 163)
etikmax=(656 161)
etikmass=(625 329)
etikastero=(648 199 33 29)
label_size=(20 13)
drawing_area=(102 0 484 567)
revolutions_panel=(120 569 100 20)
selected_panel=(222 569 116 20)
# Statistics window.
chart=(44 10)         # picstat2, 300 x 295
zoom_track=(366 200)  # the scroll bar at (358, 61), 17 x 194: below its thumb at position 10
sauver=(257 357)      # "Sauver" at (211, 343), 93 x 29
etikzoom=(356 35 24 19)

# --- Helpers ---------------------------------------------------------------------------------------
shot() {
    e2e_shot "$artifacts/$1.png"
}
# The client origin of the main window (MX, MY) and of the statistics window (SX, SY) now.
where_main() {
    read -r MX MY _ _ <<<"$(e2e_client_box "$main")"
}
where_stats() {
    read -r SX SY _ _ <<<"$(e2e_client_box "$stats")"
}
click_main() {
    xdotool mousemove --window "$main" "$1" "$2" click 1
}
# A point of the main window on a shot: a pixel of that colour within RADIUS of (x, y).
main_has() { # SHOT R G B x y RADIUS
    "$shotcheck" near "$artifacts/$1.png" "$MX" "$MY" "$2" "$3" "$4" "$5" "$6" "$7"
}
# Two boxes of the main window on two shots hold the same pixels.
main_same() { # SHOT_A x y SHOT_B x y w h
    "$sessioncheck" same "$artifacts/$1.png" "$MX" "$MY" "$2" "$3" \
        "$artifacts/$4.png" "$MX" "$MY" "$5" "$6" "$7" "$8"
}
main_differ() { # SHOT_A SHOT_B x y w h
    "$shotcheck" differ "$artifacts/$1.png" "$artifacts/$2.png" "$MX" "$MY" "$3" "$4" "$5" "$6"
}
# Two shots half a second apart: NAME-a, then NAME.
shot_pair() {
    shot "$1-a"
    sleep 0.5
    shot "$1"
}
# The 29 bar heights of the chart on a picture whose chart corner is at (x, y); "sum" is last.
bars() { # PICTURE x y
    "$sessioncheck" bars "$1" "$2" "$3"
}
# The bars of a chart, kept in OUT, add up to SUM.
bars_add_up() { # OUT SUM PICTURE x y
    local out=$1 sum=$2
    shift 2
    bars "$@" >"$out" || return 1
    if [ "$(sed -n 's/^sum //p' "$out")" != "$sum" ]; then
        echo "bars $(head -n1 "$out")do not add up to $sum" >&2
        return 1
    fi
}

# --- The program in a working directory of its own, with the help page and a stand-in opener ----
e2e_start_x "${screen_w}x$screen_h" "$artifacts/xvfb.log"
e2e_start_wm "$artifacts/openbox.log"

# A name with a space, an apostrophe and an accent: "?" must hand it on whole.
workdir="$work/séance d'essai"
mkdir -p "$workdir" "$work/bin"
cp "$help_page" "$workdir/aide.htm"
opened=$work/opened
# The desktop's opener as Qt finds it, first in PATH: it records its arguments, one a line.
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$opened.part" && mv "$opened.part" "$opened"
EOF
chmod +x "$work/bin/xdg-open"

step="launching"
cd "$workdir"
PATH="$work/bin:$PATH" "$program" >"$artifacts/program.out" 2>"$artifacts/program.err" &
program_pid=$!
e2e_track "$program_pid"
main=$(e2e_find_window '^Astéroïdes$' "$patience")
[ -n "$main" ] || fail "the main window did not open"
# Framed at its designed outer size, centred on the screen.
centred_box="$(((screen_w - 696) / 2)) $(((screen_h - 620) / 2)) 696 620"
main_centred() {
    local box
    box=$(e2e_frame_box "$main")
    if [ "$box" != "$centred_box" ]; then
        echo "the main window's frame: $box (client $(e2e_client_box "$main"), frame" \
            "$(e2e_frame_extents "$main"))" >&2
        return 1
    fi
}
wait_until "the main window is not framed at 696 x 620 in the centre" main_centred
where_main
# First paint: the Sun's 20 x 20 marker from (338, 300), about the centre (348, 310).
launched() {
    shot 01-launched && main_has 01-launched 0 0 0 338 310 0 &&
        main_has 01-launched 255 255 0 348 310 0 && main_has 01-launched 0 0 0 357 310 0
}
wait_until "no Sun at the centre of the window" launched
echo "launched: window $main, client area at $MX,$MY"

# --- The parameter bars, from the keyboard, each label read on the screen ---------------------
step="sliders"
# Labels that show the same text hold the same pixels: the pushed bar's label reads as the other.
labels_alike() { # SHOT BOX_A BOX_B
    main_same "$1" "$2" "$3" "$1" "$4" "$5" "${label_size[@]}"
}
# trakmin to its maximum 250 pushes trakmax to 250.
click_main "${trakmin_thumb[@]}"
xdotool key End
pushed_up() {
    shot 02-zone-250 && labels_alike 02-zone-250 "${etikmin[@]}" "${etikmax[@]}" &&
        ! main_same 02-zone-250 "${etikmin[@]}" 01-launched "${etikmin[@]}" "${label_size[@]}"
}
wait_until "trakmin at 250 did not push trakmax: the labels differ" pushed_up
# trakmax to its minimum 10 pushes trakmin back down to 10.
xdotool key Tab Home
pushed_down() {
    shot 03-zone-10 && labels_alike 03-zone-10 "${etikmin[@]}" "${etikmax[@]}" &&
        ! main_same 03-zone-10 "${etikmin[@]}" 02-zone-250 "${etikmin[@]}" "${label_size[@]}"
}
wait_until "trakmax at 10 did not push trakmin: the labels differ" pushed_down
# trakmax up to 100 by page steps of 2 (down the vertical bar); its label there is the picture of
# "100" against which the mass label is read below.
xdotool key --delay 5 --repeat 45 Page_Down
at_100() {
    shot_pair 04-zone-100 &&
        ! main_same 04-zone-100 "${etikmax[@]}" 03-zone-10 "${etikmax[@]}" "${label_size[@]}" &&
        main_same 04-zone-100 "${etikmax[@]}" 04-zone-100-a "${etikmax[@]}" "${label_size[@]}"
}
wait_until "trakmax's label did not settle after 45 page steps" at_100
# Then the zone 60 to 110: trakmax 5 page steps on, trakmin 25 page steps from 10.
xdotool key --delay 5 --repeat 5 Page_Down
xdotool key shift+Tab
xdotool key --delay 5 --repeat 25 Page_Down
zone_set() {
    shot_pair 05-zone && ! labels_alike 05-zone "${etikmin[@]}" "${etikmax[@]}" &&
        main_same 05-zone "${etikmin[@]}" 05-zone-a "${etikmin[@]}" "${label_size[@]}" &&
        ! main_same 05-zone "${etikmax[@]}" 04-zone-100 "${etikmax[@]}" "${label_size[@]}" &&
        ! main_same 05-zone "${etikmin[@]}" 03-zone-10 "${etikmin[@]}" "${label_size[@]}"
}
wait_until "the zone labels did not change to 60 and 110" zone_set
# Jupiter's mass: from trakmin past trakmax and START to massejup, then 0 and 50 page steps
# towards the maximum (Page Down, on a horizontal bar as on a vertical one).
xdotool key Tab Tab Tab Home
xdotool key --delay 5 --repeat 50 Page_Down
mass_set() {
    shot 06-mass &&
        main_same 06-mass "${etikmass[@]}" 04-zone-100 "${etikmax[@]}" "${label_size[@]}"
}
wait_until "the mass label does not read 100 as trakmax's did" mass_set
# The number of asteroids: 300, then 100 page steps towards the minimum (Page Up) to 100.
xdotool key Tab End
xdotool key --delay 5 --repeat 100 Page_Up
count_set() {
    shot_pair 07-count && ! main_same 07-count "${etikastero[@]:0:2}" 01-launched \
        "${etikastero[@]:0:2}" "${etikastero[@]:2:2}" &&
        main_same 07-count "${etikastero[@]:0:2}" 07-count-a "${etikastero[@]:0:2}" \
            "${etikastero[@]:2:2}"
}
wait_until "the label of the number of asteroids did not change" count_set
echo "sliders: zone 60 to 110, mass 100, 100 asteroids"

# --- START: the run takes the bars' values ------------------------------------------------------
step="START"
click_main "${start[@]}"
started() {
    shot 08-started && "$shotcheck" run "$artifacts/08-started.png" "$MX" "$MY"
}
wait_until "no run on the screen: Sun, aqua markers and status bar" started
# Radii 60 to 109 about the barycentre, give or take the marker's size and the first wobbles; the
# default zone 10 to 200 would put markers well inside and outside. 100 markers of 4 aqua pixels
# at most (overlaps hide some); the default 200 would show far more.
"$sessioncheck" annulus "$artifacts/08-started.png" "$MX" "$MY" 45 150 240 400 ||
    fail "the markers do not show 100 asteroids in the zone 60 to 110"

# --- Freeze, select, unfreeze -------------------------------------------------------------------
step="freezing"
click_main "${affichage[@]}"
frozen() {
    shot_pair 09-frozen && ! main_differ 09-frozen-a 09-frozen "${drawing_area[@]}"
}
wait_until "the markers still move with \"Affichage\" up" frozen
# The run goes on behind the frozen markers: the revolutions change, the markers do not.
running_frozen() {
    shot 09-frozen-later && main_differ 09-frozen 09-frozen-later "${revolutions_panel[@]}" &&
        ! main_differ 09-frozen 09-frozen-later "${drawing_area[@]}"
}
wait_until "the revolutions stopped, or the markers moved, while frozen" running_frozen

step="selecting"
read -r ax ay < <("$shotcheck" find-aqua "$artifacts/09-frozen.png" "$MX" "$MY") ||
    fail "no lone aqua marker to click"
echo "selecting the marker at $ax,$ay"
click_main "$ax" "$ay"
selected() {
    shot 10-selected && main_has 10-selected 255 0 0 "$ax" "$ay" 4 &&
        main_differ 09-frozen 10-selected "${selected_panel[@]}"
}
wait_until "the clicked marker did not turn red with its number in the status bar" selected

step="unfreezing"
click_main "${affichage[@]}"
moving() {
    shot_pair 11-unfrozen && main_differ 11-unfrozen-a 11-unfrozen "${drawing_area[@]}"
}
wait_until "the markers did not move again with \"Affichage\" down" moving

# --- The rotating frame: Jupiter and the Sun stand still on the horizontal axis ----------------
step="rotating frame"
click_main "${rotating[@]}"
# With Jupiter's mass 100 the Sun lies 1.98 left of the barycentre: its marker spans columns 336
# to 355. Jupiter, 198.02 right of it, spans 541 to 550 within a pixel (its distance in the
# integration wobbles by a fraction of a pixel).
bodies_still() {
    local s=$1
    main_has "$s" 0 0 0 336 310 0 && main_has "$s" 255 255 0 337 310 0 &&
        main_has "$s" 255 255 0 354 310 0 && main_has "$s" 0 0 0 355 310 0 &&
        main_has "$s" 255 255 255 546 310 1 && main_has "$s" 0 0 0 541 310 1 &&
        main_has "$s" 0 0 0 550 310 1
}
rotating_frame() {
    shot_pair 12-rotating && bodies_still 12-rotating-a && bodies_still 12-rotating
}
wait_until "the Sun and Jupiter do not stand still in their places" rotating_frame

step="graduations"
click_main "${graduations[@]}"
graduated() {
    shot 13-graduations && "$shotcheck" graduations "$artifacts/13-graduations.png" "$MX" "$MY"
}
wait_until "no grey graduation circles" graduated

# --- The statistics window ------------------------------------------------------------------------
step="Statistique"
click_main "${statistique[@]}"
stats=$(e2e_find_window '^Histogramme en fréquence$' "$patience")
[ -n "$stats" ] || fail "the statistics window did not open"
# The main window against the screen's left edge, the statistics window (394 x 413) against its
# right edge at its designed top 140.
at_edges() {
    local mx sx sy sw sh
    read -r mx _ _ _ <<<"$(e2e_frame_box "$main")"
    read -r sx sy sw sh <<<"$(e2e_frame_box "$stats")"
    if ! [ "$mx" -eq 0 ] || ! [ "$sw" -eq 394 ] || ! [ "$sh" -eq 413 ] ||
        ! [ "$((sx + sw))" -eq "$screen_w" ] || ! [ "$sy" -eq 140 ]; then
        echo "frames: main $(e2e_frame_box "$main"), statistics $sx $sy $sw $sh" >&2
        return 1
    fi
}
wait_until "the windows are not against the screen's edges" at_edges
where_main
where_stats
# The chart: all 100 asteroids counted, at one pixel each, none nearer the Sun than 50.
charted() {
    shot 14-statistics && bars_add_up "$work/bars-1x" 100 "$artifacts/14-statistics.png" \
        $((SX + chart[0])) $((SY + chart[1]))
}
wait_until "no chart of green ground and blue bars for 100 asteroids" charted
echo "bars at 1x: $(head -n1 "$work/bars-1x")"
read -r b1 b2 b3 b4 _ <"$work/bars-1x"
[ "$b1$b2$b3$b4" = 0000 ] || fail "bars below the zone's lower bound 60"

step="zoom"
xdotool mousemove --window "$stats" "${zoom_track[@]}" click 1
# One page step, 10 to 20: the caption changes from 1x and every bar is twice as tall.
zoomed() {
    shot 15-zoom &&
        "$shotcheck" differ "$artifacts/14-statistics.png" "$artifacts/15-zoom.png" "$SX" "$SY" \
            "${etikzoom[@]}" &&
        bars_add_up "$work/bars-2x" 200 "$artifacts/15-zoom.png" $((SX + chart[0])) \
            $((SY + chart[1]))
}
wait_until "the zoom's caption and the bars did not change to twice the scale" zoomed
echo "bars at 2x: $(head -n1 "$work/bars-2x")"
for height in $(head -n1 "$work/bars-2x"); do
    [ $((height % 2)) = 0 ] || fail "a bar of odd height $height at twice the scale"
done

# --- "Sauver" through the real dialog --------------------------------------------------------------
step="Sauver"
shot 16-before-save
"$im_convert" "$artifacts/16-before-save.png" -crop "300x295+$((SX + chart[0]))+$((SY + chart[1]))" \
    +repage "$artifacts/shown.png"
xdotool mousemove --window "$stats" "${sauver[@]}" click 1
dialog=$(e2e_find_window "^Enregistrer l'histogramme$" "$patience")
[ -n "$dialog" ] || fail "the save dialog did not open"
dialog_focused() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]
}
wait_until "the save dialog did not take the keyboard" dialog_focused
shot 17-save-dialog
# The run goes on while the dialog is open: the revolutions move on.
where_main
running_under_dialog() {
    shot 17-save-dialog-later &&
        main_differ 17-save-dialog 17-save-dialog-later "${revolutions_panel[@]}"
}
wait_until "the run stopped while the save dialog was open" running_under_dialog
# A name without extension, in the dialog's directory (the working directory), gets ".bmp".
xdotool type --delay 5 histogramme
xdotool key Return
saved=$workdir/histogramme.bmp
last_size=
# The dialog gone and the file of a picture that no longer grows.
saved_whole() {
    local size previous=$last_size
    size=$(stat -c %s "$saved" 2>/dev/null) || return 1
    last_size=$size
    [ "$size" = "$previous" ] &&
        [ -z "$(xdotool search --onlyvisible --name "^Enregistrer l'histogramme$" 2>/dev/null)" ] &&
        [ "$(identify -format '%wx%h' "$saved" 2>/dev/null)" = 300x295 ]
}
wait_until "no 300 x 295 picture saved as $saved" saved_whole
cp "$saved" "$artifacts/"
[ "$(head -c 2 "$saved")" = BM ] || fail "the saved file is not a Windows bitmap"
difference=$(compare -metric AE "$saved" "$artifacts/shown.png" null: 2>&1 || true)
[ "$difference" = 0 ] || fail "the saved chart differs from the one shown in $difference pixels"
bars_add_up "$work/bars-saved" 200 "$saved" 0 0 || fail "the saved chart is not the one at 2x"

# --- Closing the statistics window -----------------------------------------------------------------
step="closing statistics"
# The graduations hidden again and the markers frozen first, so that the selected asteroid's trail, drawn since the rotating frame was chosen,
# stays as it is until the close wipes it.
click_main "${graduations[@]}"
no_graduations() {
    # Neither the circles nor the grey line up from the centre.
    shot 18-no-graduations && ! main_has 18-no-graduations 128 128 128 348 5 0 &&
        ! "$shotcheck" graduations "$artifacts/18-no-graduations.png" "$MX" "$MY"
}
wait_until "the graduation circles are still shown" no_graduations
click_main "${affichage[@]}"
frozen_again() {
    shot_pair 18-trail && ! main_differ 18-trail-a 18-trail "${drawing_area[@]}"
}
wait_until "the markers still move with \"Affichage\" up" frozen_again
"$im_convert" "$artifacts/18-trail.png" -crop "694x595+$MX+$MY" +repage "$work/trail.png"
e2e_close_window "$stats" || fail "the statistics window never took the focus"
closed() {
    [ -z "$(xdotool search --onlyvisible --name '^Histogramme en fréquence$' 2>/dev/null)" ] &&
        main_centred
}
wait_until "the statistics window is still shown or the main window is not back in the centre" \
    closed
where_main
# The window lays itself out again: the Sun's marker back about the centre (338 to 357) and the
# trail wiped, while the markers stay frozen.
wiped() {
    shot 19-closed && main_has 19-closed 0 0 0 338 310 0 && main_has 19-closed 0 0 0 357 310 0 &&
        "$im_convert" "$artifacts/19-closed.png" -crop "694x595+$MX+$MY" +repage \
            "$work/wiped.png" &&
        "$shotcheck" trail "$work/trail.png" "$work/wiped.png" 0 0
}
wait_until "the Sun is not back at the centre, or the trail was not wiped" wiped
click_main "${affichage[@]}"

# --- "?": the help page of the working directory, handed to the desktop ------------------------
step="help"
click_main "${help[@]}"
e2e_wait_for "$patience" test -s "$opened" || fail "the desktop's opener was not started"
shot 20-help
cp "$opened" "$artifacts/opened.txt"
expected="file://$work/s%C3%A9ance%20d'essai/aide.htm"
[ "$(cat "$opened")" = "$expected" ] ||
    fail "the opener was given '$(cat "$opened")', not '$expected'"

# --- End of the session ----------------------------------------------------------------------------
step="ending"
kill -0 "$program_pid" 2>/dev/null || fail "the program has ended"
e2e_close_window "$main" || fail "the main window never took the focus"
ended() {
    ! kill -0 "$program_pid" 2>/dev/null
}
wait_until "the program goes on after its main window was closed" ended
status=0
wait "$program_pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status"
# Nothing from Qt (or a sanitizer) in the whole session.
[ ! -s "$artifacts/program.err" ] || fail "the program wrote to its error output"
echo "PASS: screenshots in $artifacts"
