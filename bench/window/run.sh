#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the window benchmark in a private Xvfb server, as the program runs on a desktop.
#
#   bench/window/run.sh BUILD_DIR [--seconds S]
set -euo pipefail
build=$1
shift
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb "$build/bin/window_bench" "$@"
