#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the whole test suite twice: a normal build and an ASan+UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test

jobs=$(nproc)
status=0
for variant in release sanitize; do
    dir=build/$variant
    sanitize=OFF
    [ "$variant" = sanitize ] && sanitize=ON
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DASTEROIDES_SANITIZE=$sanitize \
        -DASTEROIDES_TESTS=ON -DASTEROIDES_BENCH=ON
    cmake --build "$dir" -j "$jobs"
    echo "=== Tests: $variant build ==="
    # Qt and the X libraries keep allocations to the end of the process: leaks are not ours.
    ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$dir" --output-on-failure -j "$jobs" \
        || status=1
done
exit $status
