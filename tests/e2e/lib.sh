# SPDX-License-Identifier: GPL-3.0-or-later
# Pieces shared by the end-to-end scripts: the scratch directory and the processes ended on exit,
# a private X server, the window manager, windows found by name and their boxes on the screen.
# Sourced by a script that runs with `set -euo pipefail`.

# Skips the test (exit 77) unless every tool named is installed.
e2e_require() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

# A scratch directory, $work, removed on exit together with every process handed to e2e_track;
# a private runtime directory for Qt; and ASan kept from reporting the toolkit's leftovers.
e2e_pids=()
e2e_setup() {
    work=$(mktemp -d)
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # Qt and the X libraries keep some allocations to the end: not leaks of the program's own.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
    trap e2e_cleanup EXIT
    # A tool that fails ends the script (set -e): say which, where.
    trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with $?" >&2' ERR
}

# The start of a run that checks pictures in a framed window: its tools (or a skip), an empty
# artefacts directory, and the scratch set-up. ImageMagick's convert is taken by its full path,
# since another program of that name may come first in PATH.
im_convert=/usr/bin/convert
e2e_begin_framed() {
    e2e_require Xvfb "${E2E_WM:-openbox}" xdotool import "$im_convert" compare identify xwininfo xprop
    mkdir -p "$artifacts"
    rm -f "$artifacts"/*
    e2e_setup
}

# A framed desktop for a run under openbox: its tools (or a skip), the artefacts and scratch
# directories, an X server with a WIDTHxHEIGHT screen and the window manager, their messages in
# the artefacts directory.
e2e_framed_desktop() {
    e2e_begin_framed
    e2e_start_x "$1" "$artifacts/xvfb.log"
    e2e_start_wm "$artifacts/openbox.log"
}

# Ends the run with a failed check, said on the error output. A script may define its own.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_track() {
    e2e_pids+=("$1")
}

e2e_cleanup() {
    local pid
    for pid in "${e2e_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}

# Xvfb with a WIDTHxHEIGHT screen on a display number of its own choosing, its messages in LOG;
# returns once the server answers. DISPLAY is exported and Qt is told to use it. The server never
# resets: by default it resets whenever its last client leaves, and closes meanwhile a client
# that is still connecting (a window manager started while a tool polls the screen is then told
# that the display cannot be opened).
e2e_start_x() {
    local size=$1 log=$2 x_pid
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$log" &
    x_pid=$!
    e2e_track $x_pid
    # The number comes once the whole line is written, and the server listens from then on.
    if ! e2e_wait_for 30 e2e_alive_and "$x_pid" grep -q '^[0-9][0-9]*$' "$work/display"; then
        echo "FAIL: Xvfb did not start (see $log)"
        exit 1
    fi
    DISPLAY=:$(head -n1 "$work/display")
    export DISPLAY
    export QT_QPA_PLATFORM=xcb
    if ! e2e_wait_for 30 e2e_alive_and "$x_pid" xprop -root -len 0 _NET_SUPPORTED; then
        echo "FAIL: Xvfb on $DISPLAY did not answer (see $log)"
        exit 1
    fi
}

# Runs the command while process PID lives: true if it succeeded. Ends the script with a failure
# once the process is gone, so that a wait on a dead server or window manager stops at once.
e2e_alive_and() {
    local pid=$1
    shift
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: process $pid ended while it was awaited"
        exit 1
    fi
    "$@" >/dev/null 2>&1
}

# The window manager, its messages in LOG; returns once it has started. Sets e2e_wm_pid.
# openbox unless E2E_WM is twm. openbox's name on the root window comes earlier, while it is still
# setting up: a window mapped then is framed by its start-up pass, later and otherwise than one
# mapped when it runs. With a CONFIG file, openbox runs by it instead of its own. twm sets no
# frame extents and no name on the root window; it draws its titles in the X server's own font.
e2e_start_wm() {
    local log=$1 _ config=()
    if [ "${E2E_WM:-openbox}" = twm ]; then
        printf '%sFont "fixed"\n' Title Resize Menu Icon IconManager >"$work/twmrc"
        LC_ALL=C twm -f "$work/twmrc" >"$log" 2>&1 &
        e2e_wm_pid=$!
        e2e_track $!
        # It makes its own windows on the root window only once it has taken the requests to
        # map and configure the windows there: from then on it frames every window shown.
        if ! e2e_wait_for 30 e2e_alive_and "$e2e_wm_pid" e2e_root_has_children; then
            echo "FAIL: twm did not start: $(head -c 300 "$log")"
            exit 1
        fi
        return 0
    fi
    [ -n "${2:-}" ] && config=(--config-file "$2")
    rm -f "$work/wm-started"
    openbox "${config[@]}" --startup "touch '$work/wm-started'" >"$log" 2>&1 &
    e2e_wm_pid=$!
    e2e_track $!
    if ! e2e_wait_for 30 e2e_alive_and "$e2e_wm_pid" test -e "$work/wm-started"; then
        echo "FAIL: openbox did not start: $(head -c 300 "$log")"
        exit 1
    fi
}

# Whether the root window has a child window. grep reads the whole list: one that stopped at the
# first line could cut xwininfo off, which pipefail would count as a failure.
e2e_root_has_children() {
    xwininfo -root -children | grep '^ *0x' >/dev/null
}

# alt+F4 to the window, as a user closes it under openbox, once the window holds the focus: a
# window just shown can take the focus after it was given to another, and the keys would then
# close that one. False if the window never held the focus.
e2e_close_window() {
    local _
    for _ in $(seq 50); do
        xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
        sleep 0.2
        if [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; then
            xdotool key --clearmodifiers alt+F4
            return 0
        fi
    done
    return 1
}

# Prints the id of a visible window whose name matches the pattern, waiting up to SECONDS
# (default 10); prints nothing when none came.
e2e_find_window() {
    { timeout "${2:-10}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null || true; } |
        head -n 1
}

# The client area of a window on the screen: "left top width height".
e2e_client_box() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# The frame that the window manager has put around a window: "left right top bottom", zeros
# while there is none. From its extents, or, under a window manager that sets none, from the
# window's parents.
e2e_frame_extents() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    if [ -z "$extents" ] && ! xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_FRAME_EXTENTS
    then
        extents=$(e2e_frame_from_parents "$1")
    fi
    echo "${extents:-0 0 0 0}"
}

# The frame around a window up to the outer edge of its topmost parent below the root, border
# included: "left right top bottom"; nothing while the window has no parent of its own.
e2e_frame_from_parents() {
    local top=$1 line x y w h fx fy fw fh border
    while line=$(xwininfo -tree -id "$top" 2>/dev/null | grep 'Parent window id:') &&
        [[ $line != *"(the root window)"* ]]; do
        top=$(awk '{print $4}' <<<"$line")
    done
    [ "$top" != "$1" ] || return 0
    read -r x y w h <<<"$(e2e_client_box "$1")"
    # xwininfo's corner of a window is the outer corner of its border.
    read -r fx fy fw fh border <<<"$(xwininfo -id "$top" | awk '/Absolute upper-left X/ {x = $4}
        /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
        /Border width:/ {b = $3} END {print x, y, w, h, b}')"
    echo "$((x - fx)) $((fx + fw + 2 * border - x - w)) $((y - fy)) $((fy + fh + 2 * border - y - h))"
}

# The outer box of a window, frame included: "left top width height".
e2e_frame_box() {
    local x y w h l r t b
    read -r x y w h <<<"$(e2e_client_box "$1")"
    read -r l r t b <<<"$(e2e_frame_extents "$1")"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# The whole screen into a picture file.
e2e_shot() {
    import -window root "$1"
}

# Runs the command every 0.1 s until it succeeds, for at most SECONDS; false if it never did.
e2e_wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# A busy machine for this script alone: the script and all it starts (the X server, the window
# manager, the program, the tools) are held to a couple of processors, which e2e_busy_loops then
# keeps busy; the other processors stay free for the tests that run beside. E2E_BUSY_CPUS sets
# how many. Sets e2e_cpus.
e2e_busy_cpus() {
    local allowed
    allowed=$(taskset -c -p $$ | sed 's/.*: //')
    # The last two processors of the list (ranges such as 0-15 spelt out).
    e2e_cpus=$(echo "$allowed" | tr ',' '\n' |
        awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }' | tail -n "${E2E_BUSY_CPUS:-2}" |
        paste -sd,)
    taskset -c -p "$e2e_cpus" $$ >/dev/null
}

# Two busy loops per processor of e2e_cpus, ended on exit. Sets e2e_busy_count.
e2e_busy_loops() {
    local cpu
    e2e_busy_count=0
    for cpu in ${e2e_cpus//,/ } ${e2e_cpus//,/ }; do
        (while :; do :; done) &
        e2e_track $!
        e2e_busy_count=$((e2e_busy_count + 1))
    done
}

# Prints the id of the visible window of process PID whose name matches the pattern, waiting up
# to SECONDS; prints nothing when none came. Searched again and again rather than with --sync,
# which gives up when a window it looks at goes meanwhile (a window manager framing others).
e2e_find_window_of() {
    local deadline=$((SECONDS + $3)) found
    while :; do
        found=$(xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1) || true
        if [ -n "$found" ] || [ "$SECONDS" -ge "$deadline" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
}

# Whether the window on the screen, shot into FILE, is laid out for the size it has: its client
# and frame read before and after the shot agree (it did not change meanwhile) and the layout
# check holds for them.
e2e_laid_out() {
    local window=$1 file=$2 before after x y w h l r t b
    before="$(e2e_client_box "$window") $(e2e_frame_extents "$window")"
    e2e_shot "$file"
    after="$(e2e_client_box "$window") $(e2e_frame_extents "$window")"
    [ "$before" = "$after" ] || return 1
    read -r x y w h l r t b <<<"$after"
    "$shotcheck" layout "$file" "$x" "$y" "$w" "$h" $((w + l + r)) $((h + t + b)) 2>/dev/null
}

# Why the window, shot into FILE, is not laid out for its size: the layout check's own words.
e2e_layout_fault() {
    local window=$1 file=$2 x y w h l r t b
    read -r x y w h l r t b <<<"$(e2e_client_box "$window") $(e2e_frame_extents "$window")"
    echo "client $w x $h at $x,$y, frame $l $r $t $b:" \
        "$("$shotcheck" layout "$file" "$x" "$y" "$w" "$h" $((w + l + r)) $((h + t + b)) 2>&1)"
}
