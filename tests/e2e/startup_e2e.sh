#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program started many times in a framed window on a busy machine: every start must come
# up at its designed outer size (696 x 620, frame included), centred, and laid out for the size it
# really has (the Sun at half the outer size, START, the status bar and the logo in their places,
# inside the window). The program, the X server, the window manager and busy loops share a few
# processors, so that they run in turns as on a loaded machine, whatever else runs beside; at some
# starts the window manager is held back for up to 4 s, as a loaded machine can hold it.
#
#   startup_e2e.sh PROGRAM SHOTCHECK ARTIFACTS_DIR [STARTS]
#
# E2E_BUSY_CPUS (default 2) sets how many processors are kept busy, E2E_HOLDS the seconds the
# window manager is held back at the starts in turn (default "0 4 0 1 0 4 0 2"), E2E_WM the window
# manager (openbox, or twm, which sets no frame extents).
# Exits 77 (skipped) when a tool is missing, 1 when a start failed; the screenshots of the
# failed starts are kept in ARTIFACTS_DIR/startup.
set -euo pipefail

program=$(realpath "$1")
shotcheck=$(realpath "$2")
artifacts=${ASTEROIDES_ARTIFACTS:-$3}/startup${E2E_WM:+-$E2E_WM}
starts=${4:-25}
screen_w=1280
screen_h=1024

source "$(dirname "$(realpath "$0")")/lib.sh"
e2e_require taskset
e2e_begin_framed
e2e_busy_cpus

e2e_start_x "${screen_w}x${screen_h}" "$artifacts/xvfb.log"
e2e_start_wm "$artifacts/${E2E_WM:-openbox}.log"
e2e_busy_loops

# The frame box "left top width height" of the designed outer size in the centre of the screen.
centred="$(((screen_w - 696) / 2)) $(((screen_h - 620) / 2)) 696 620"
holds=(${E2E_HOLDS:-0 4 0 1 0 4 0 2})
failed=0
for n in $(seq "$starts"); do
    # The window manager held back for a while at some starts, as a loaded machine holds it: it
    # frames the window a few seconds after it was shown.
    hold=${holds[$((n % ${#holds[@]}))]}
    [ "$hold" = 0 ] || kill -STOP "$e2e_wm_pid"
    "$program" >"$artifacts/program.out" 2>"$artifacts/program.err" &
    pid=$!
    [ "$hold" = 0 ] || { sleep "$hold"; kill -CONT "$e2e_wm_pid"; }
    window=$(e2e_find_window_of "$pid" '^Astéroïdes$' 30)
    verdict=
    box=
    if [ -z "$window" ]; then
        verdict="the window did not open"
    elif ! e2e_wait_for 10 e2e_laid_out "$window" "$artifacts/start-$n.png"; then
        verdict=$(e2e_layout_fault "$window" "$artifacts/start-$n.png")
    elif box=$(e2e_frame_box "$window") && [ "$box" != "$centred" ]; then
        verdict="framed at $box, not 696 x 620 in the centre"
    elif [ -s "$artifacts/program.err" ]; then
        verdict="wrote to its error output: $(head -c 300 "$artifacts/program.err")"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ -n "$verdict" ]; then
        failed=$((failed + 1))
        echo "start $n: FAILED: $verdict"
    else
        rm -f "$artifacts/start-$n.png"
        echo "start $n: laid out, framed at $box"
    fi
done
echo "$failed of $starts starts failed (load: $e2e_busy_count busy loops on processors $e2e_cpus)"
if [ "$failed" -ne 0 ]; then exit 1; fi
