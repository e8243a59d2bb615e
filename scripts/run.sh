#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Astéroïdes and launches the window from the project's root, where "?" finds aide.htm.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Everything that `cmake --install` puts in place, without the tests and benchmarks (and the
# packages only they need); the test command turns them back on in the same build directory.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DASTEROIDES_TESTS=OFF -DASTEROIDES_BENCH=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/bin/asteroides "$@"
