#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of one commit give the same packages, byte for byte: the test suite's own build and
# the one the README test makes in its clone, in another folder, from another checkout (other
# file times), without the tests. Where they differ, the files that differ are named.
#
#   reproducible_test.sh SOURCE_DIR BUILD_DIR CLONE_DIR
#
# Exits 77 (skipped) when the source has changes not committed (the clone holds the commit
# only) or the clone is at another commit, 1 when the packages differ.
set -euo pipefail

source_dir=$1
build=$2
clone=$3

here=$(dirname "$(realpath "$0")")
source "$here/../e2e/lib.sh"
e2e_require git cpack dpkg-deb cmp
e2e_setup

fail() {
    echo "FAIL: $*"
    exit 1
}

commit=$(git -C "$source_dir" rev-parse HEAD)
if ! git -C "$source_dir" diff --quiet HEAD; then
    echo "SKIP: $source_dir has changes not committed, which its clone has not"
    exit 77
fi
if [ "$(git -C "$clone" rev-parse HEAD 2>/dev/null)" != "$commit" ]; then
    echo "SKIP: the README test's clone is not at $commit"
    exit 77
fi

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/here" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack in $build"; }
cpack -G DEB --config "$clone/build/release/CPackConfig.cmake" -B "$work/clone" \
    >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack in the clone"; }
for deb in "$work/here"/*.deb; do
    name=$(basename "$deb")
    other=$work/clone/$name
    [ -f "$other" ] || fail "the clone's build made no $name: $(ls "$work/clone")"
    if cmp -s "$deb" "$other"; then
        echo "$name: the same $(stat -c %s "$deb") bytes from both builds"
        continue
    fi
    mkdir -p "$work/a/$name" "$work/b/$name"
    dpkg-deb -R "$deb" "$work/a/$name"
    dpkg-deb -R "$other" "$work/b/$name"
    diff -r "$work/a/$name" "$work/b/$name" | sed "s|$work/[ab]/||g" | head -n 20 || true
    dpkg-deb -c "$deb" | sort -k6 >"$work/a.list"
    dpkg-deb -c "$other" | sort -k6 >"$work/b.list"
    diff "$work/a.list" "$work/b.list" | head -n 20 || true
    fail "$name differs between the two builds of $commit"
done
echo "PASS: two builds of $commit give the same packages"
