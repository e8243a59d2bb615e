#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the whole test suite twice, a normal build and an ASan+UBSan build, then the
# threaded parts once more under ThreadSanitizer.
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

# ThreadSanitizer over what runs threads: the engine's tests, the run object's (whose snapshots
# the engine's workers count) and the batch program's, only their targets built. The tests that
# stop a run by a signal are left out: ThreadSanitizer holds a signal back until the thread calls
# into the C library, which a long sweep does not do.
dir=build/tsan
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DASTEROIDES_TSAN=ON -DASTEROIDES_GUI=OFF \
    -DASTEROIDES_TESTS=ON -DASTEROIDES_BENCH=OFF
cmake --build "$dir" -j "$jobs" --target simulation_tests science_tests batch_tests asteroides-batch
echo "=== Tests: tsan build ==="
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" \
    -R '^(simulation_tests|science_tests|batch\.)' -E '^batch\.(Stopped\.|LongRun\.AnInterrupted)' || status=1
exit $status
