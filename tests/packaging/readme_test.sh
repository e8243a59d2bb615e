#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's commands, as it writes them and in its order, on a clone of the repository: the
# run command builds and opens the window (under Xvfb, closed once it shows), the laboratory's
# command opens the laboratory and starts its run (closed once it runs), then the package,
# then the install for one user and its uninstall. The apt line needs root and the system's
# package database: only the files they name are checked (the package test unpacks and runs
# them).
# Each command must stand in the README as an indented line of its own, so the two cannot drift
# apart.
#
#   readme_test.sh SOURCE_DIR CLONE_DIR
#
# CLONE_DIR is kept between runs: the first run clones and builds from scratch (as in CI, where
# the build directory is new), later ones bring the clone to the source's commit and build what
# changed. Only committed work is seen. Exits 77 (skipped) when git or Xvfb is missing.
set -euo pipefail

source_dir=$1
clone=$2

source "$(dirname "$(realpath "$0")")/../e2e/lib.sh"
e2e_require git Xvfb xdotool xprop
e2e_setup

fail() {
    echo "FAIL: $*"
    exit 1
}

# The commands, each checked against the README before it runs.
run_command='bash scripts/run.sh'
lab_command='build/release/bin/asteroides-labo --start'
install_command='cmake --install build/release --prefix ~/.local'
package_command='(cd build/release && cpack -G DEB)'
# Only their files are checked.
apt_command='apt install ./build/release/asteroides_*.deb ./build/release/asteroides-batch_*.deb'
sudo_apt_command="sudo $apt_command"
uninstall_command="xargs -d '\\n' rm -f < build/release/install_manifest.txt"
for command in "$run_command" "$lab_command" "$package_command" "$apt_command" "$sudo_apt_command" \
    "$install_command" "$uninstall_command"; do
    grep -qxF "    $command" "$source_dir/README.md" ||
        fail "the README has no line '    $command'"
done
line_of() {
    grep -nxF "    $1" "$source_dir/README.md" | head -n1 | cut -d: -f1
}
[ "$(line_of "$run_command")" -lt "$(line_of "$package_command")" ] &&
    [ "$(line_of "$package_command")" -lt "$(line_of "$install_command")" ] &&
    [ "$(line_of "$install_command")" -lt "$(line_of "$uninstall_command")" ] ||
    fail "the README gives its commands in another order"

if ! commit=$(git -C "$source_dir" rev-parse HEAD 2>/dev/null); then
    echo "SKIP: $source_dir is not a git work tree, there is nothing to clone"
    exit 77
fi
if [ -d "$clone/.git" ]; then
    # HEAD by name: a detached commit of the source is fetched as readily as a branch.
    git -C "$clone" fetch -q "$source_dir" HEAD
    git -C "$clone" checkout -q --detach FETCH_HEAD
    git -C "$clone" clean -q -fdx -e /build/
else
    rm -rf "$clone"
    git clone -q "$source_dir" "$clone"
fi
[ "$(git -C "$clone" rev-parse HEAD)" = "$commit" ] || fail "the clone is not at $commit"
cd "$clone"
echo "clone at $(git log --oneline -1)"

# The run command: it builds, then the window shows; the window is closed by the test.
e2e_start_x 1024x768 "$work/xvfb.log"
bash -c "$run_command" >"$work/run.log" 2>&1 &
run_pid=$!
e2e_track "$run_pid"
window=
while kill -0 "$run_pid" 2>/dev/null; do
    window=$(e2e_find_window 'Astéroïdes' 1)
    [ -n "$window" ] && break
done
if [ -z "$window" ]; then
    tail -n 40 "$work/run.log"
    fail "'$run_command' ended without showing the window"
fi
kill "$run_pid"
echo "'$run_command': built, and the window showed"

# The laboratory from the run command's build: its window, and the run under way, which its
# title tells ("… — 1,2 révolutions").
bash -c "exec $lab_command" >"$work/lab.log" 2>&1 &
lab_pid=$!
e2e_track "$lab_pid"
lab_window=$(e2e_find_window_of "$lab_pid" '^Laboratoire des lacunes de Kirkwood' 60)
[ -n "$lab_window" ] || { cat "$work/lab.log"; fail "'$lab_command' showed no window"; }
e2e_wait_for 60 eval "xprop -id $lab_window _NET_WM_NAME | grep -q révolutions" ||
    fail "'$lab_command' did not start its run: $(xprop -id "$lab_window" _NET_WM_NAME)"
kill "$lab_pid"
echo "'$lab_command': the laboratory showed and ran"

# The batch program's examples that run from the build, as written, in a scratch folder of the
# clone's root (they write their files where they are started).
mapfile -t examples < <(grep -E '^build/release/bin/asteroides-batch ' "$source_dir/README.md")
[ ${#examples[@]} -ge 1 ] || fail "the README runs no example from build/release/bin"
mkdir -p "$work/examples"
for example in "${examples[@]}"; do
    (cd "$work/examples" && ln -sfn "$clone/build" build && bash -c "$example") \
        >"$work/example.log" 2>&1 || { cat "$work/example.log"; fail "'$example'"; }
    echo "'$example': ran"
done

# The packages, then the globs that the README hands to apt: one file each (one left from an
# older version would make two).
rm -f build/release/*.deb
bash -c "$package_command" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "'$package_command'"; }
read -r -a globs <<<"${apt_command#apt install }"
for glob in "${globs[@]}"; do
    packages=($glob)  # expanded here as the shell expands it for apt
    [ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] ||
        fail "'$package_command' left ${#packages[@]} files for $glob"
    echo "'$package_command': ${packages[0]}"
done

# Installing for one user, with HOME in the scratch directory.
export HOME=$work/home
mkdir -p "$HOME"
bash -c "$install_command" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "'$install_command'"; }
prefix=$HOME/.local
for file in bin/asteroides bin/asteroides-batch bin/asteroides-labo share/asteroides/aide.htm \
    share/applications/io.github.asteroides.asteroides.desktop \
    share/applications/io.github.asteroides.asteroides.labo.desktop \
    share/metainfo/io.github.asteroides.asteroides.metainfo.xml \
    share/icons/hicolor/48x48/apps/io.github.asteroides.asteroides.png \
    share/man/man1/asteroides.1.gz share/man/man1/asteroides-batch.1.gz \
    share/man/man1/asteroides-labo.1.gz \
    share/doc/asteroides/copyright; do
    [ -f "$prefix/$file" ] || fail "'$install_command' did not install $file"
done
grep -qx "Path=$prefix/share/asteroides" "$prefix/share/applications/io.github.asteroides.asteroides.desktop" ||
    fail "the installed entry does not start the program beside its help page"
"$prefix/bin/asteroides-batch" --count 5 --ticks 10 --seed 1 >/dev/null 2>&1 ||
    fail "the installed asteroides-batch does not run"
"$prefix/bin/asteroides" --version >/dev/null || fail "the installed asteroides does not run"
echo "'$install_command': installed"

bash -c "$uninstall_command"
[ -z "$(find "$prefix" -type f)" ] || fail "'$uninstall_command' left $(find "$prefix" -type f)"
echo "'$uninstall_command': nothing left"
echo "PASS: the README's commands work as written"
