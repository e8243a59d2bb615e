#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Astéroïdes and launches the window from the project's root, where "?" finds aide.htm.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target asteroides
exec build/release/bin/asteroides "$@"
