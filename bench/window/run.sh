#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the window benchmark in a private Xvfb server, as the program runs on a desktop. The
# server is the end-to-end runs' own: it never resets, and is awaited until it answers.
#
#   bench/window/run.sh BUILD_DIR [--seconds S]
set -euo pipefail
build=$(realpath "$1")
shift
source "$(dirname "$(realpath "$0")")/../../tests/e2e/lib.sh"
e2e_require Xvfb xprop
e2e_setup
e2e_start_x 1280x1024 "$work/xvfb.log"
"$build/bin/window_bench" "$@"
