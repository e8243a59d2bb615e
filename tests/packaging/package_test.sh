#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as the README makes it (cpack -G DEB): its control fields, its contents,
# lintian's verdict, and both programs run from the unpacked files: the batch program, and the
# window under Xvfb started as the desktop entry starts it (its Exec, in its Path).
#
#   package_test.sh BUILD_DIR VERSION APP_ID LABELS_TEST
#
# LABELS_TEST is the test of the window's texts in their places: it is run with only the fonts
# of the package's dependencies, as on a clean system, and once without fonts-liberation, where
# the texts must be seen cut (else it would prove nothing, or the dependency is no longer due).
#
# Exits 77 (skipped) when a packaging tool or Xvfb is missing, 1 on a failed check.
set -euo pipefail

build=$1
version=$2
app_id=$3
labels_test=$4

here=$(dirname "$(realpath "$0")")
source "$here/../e2e/lib.sh"
e2e_require python3 cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli Xvfb xdotool \
    xprop
e2e_setup

fail() {
    echo "FAIL: $*"
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$work/out/asteroides_${version}-1_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb") made: $(ls "$work/out")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Control fields.
field() {
    dpkg-deb -f "$deb" "$1"
}
expect_field() {  # NAME PATTERN (an extended regular expression the whole value matches)
    local value
    value=$(field "$1")
    [[ $value =~ ^($2)$ ]] || fail "field $1 is '$value', expected /$2/"
}
expect_field Package asteroides
expect_field Version "${version//./\\.}-1"
expect_field Section "science|education"
expect_field Architecture amd64
expect_field Recommends "qt6-translations-l10n, xdg-utils, python3-astropy, python3-plplot, parallel"
# shlibdeps: the C library and Qt's Widgets, with the versions the build was linked against.
expect_field Depends ".*libc6 \(>= [0-9.]+\).*libqt6widgets6 \(>= [0-9.]+\).*"
expect_field Depends "(.*, )?fonts-liberation(, .*)?"
expect_field Maintainer ".+ <[^@ ]+@[^@ ]+>"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 5 ] || fail "the description has no real extended part"
grep -q Kirkwood <<<"$description" || fail "the description does not say what the program shows"
echo "Depends: $(field Depends)"

# Contents: every file the install puts in place, under /usr, owned by root.
dpkg-deb -c "$deb" >"$work/contents"
expected=(
    "-rwxr-xr-x root/root ./usr/bin/asteroides"
    "-rwxr-xr-x root/root ./usr/bin/asteroides-batch"
    "-rwxr-xr-x root/root ./usr/bin/asteroides-sweep"
    "-rw-r--r-- root/root ./usr/share/doc/asteroides/examples/gaps.toml"
    "-rw-r--r-- root/root ./usr/share/asteroides/aide.htm"
    "-rw-r--r-- root/root ./usr/share/applications/$app_id.desktop"
    "-rw-r--r-- root/root ./usr/share/metainfo/$app_id.metainfo.xml"
    "-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "-rw-r--r-- root/root ./usr/share/man/man1/asteroides.1.gz"
    "-rw-r--r-- root/root ./usr/share/man/man1/asteroides-batch.1.gz"
    "-rw-r--r-- root/root ./usr/share/man/man1/asteroides-sweep.1.gz"
    "-rw-r--r-- root/root ./usr/share/doc/asteroides/copyright"
    "-rw-r--r-- root/root ./usr/share/doc/asteroides/changelog.Debian.gz"
)
for size in 16 22 32 48 64 128 256; do
    expected+=("-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for entry in "${expected[@]}"; do
    read -r mode owner path <<<"$entry"
    awk -v m="$mode" -v o="$owner" -v p="$path" '$1 == m && $2 == o && $6 == p {found = 1}
        END {exit !found}' "$work/contents" || fail "the package lacks $mode $owner $path"
done
if awk '$6 !~ /^\.\/usr\// && $6 != "./" {print; bad = 1} END {exit !bad}' "$work/contents"; then
    fail "files outside /usr"
fi

# lintian: no error, and no warning but those that come from packaging outside Debian's archive.
allowed_warnings="initial-upload-closes-no-bugs"
lintian --no-cfg "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then
    fail "lintian reports errors"
fi
if grep '^W: ' "$work/lintian.log" | grep -vwE "$allowed_warnings"; then
    fail "lintian reports warnings not accounted for"
fi

# The window's texts with the fonts of a clean system that has the package's dependencies only
# (a fontconfig that knows only their font folders), and without fonts-liberation.
labels_with() {  # NAME PACKAGE_LEFT_OUT...
    local name=$1
    shift
    python3 "$here/depends_fonts.py" "$deb" "$work/fonts-$name" "$@" >"$work/fonts-$name.list"
    echo "fonts $name: $(tr '\n' ' ' <"$work/fonts-$name.list")"
    FONTCONFIG_FILE=$work/fonts-$name/fonts.conf HOME=$work/fonts-$name QT_QPA_PLATFORM=offscreen \
        "$labels_test" >"$work/labels-$name.log" 2>&1
}
labels_with depends || { cat "$work/labels-depends.log"; fail "the window's texts are cut with \
only the fonts of the package's dependencies"; }
if labels_with without-liberation fonts-liberation; then
    fail "the window's texts fit without fonts-liberation: the check sees nothing, or the \
dependency is no longer needed"
fi
grep -q "FAIL!.*Label1" "$work/labels-without-liberation.log" ||
    { cat "$work/labels-without-liberation.log"; fail "without fonts-liberation the labels \
failed for another reason than « Zones des orbites » cut"; }

# The unpacked programs.
root=$work/root
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/asteroides-batch" --count 20 --ticks 50 --seed 7 >"$work/batch.csv" 2>"$work/batch.err" ||
    fail "the unpacked asteroides-batch failed: $(cat "$work/batch.err")"
head -n1 "$work/batch.csv" | grep -q '^tick,revolutions,left,b1,' ||
    fail "the unpacked asteroides-batch wrote no snapshot: $(head -c 300 "$work/batch.csv")"
# The installed example sweep planned by the unpacked script, with the batch program beside it.
"$root/usr/bin/asteroides-sweep" plan "$root/usr/share/doc/asteroides/examples/gaps.toml" \
    "$work/gaps" >"$work/sweep.log" 2>&1 || fail "the example sweep: $(cat "$work/sweep.log")"
grep -qF "$root/usr/bin/asteroides-batch" "$work/gaps/runs.txt" ||
    fail "the example sweep does not run the batch program beside it"
"$root/usr/bin/asteroides" --version | head -n1 | grep -qx "asteroides $version" ||
    fail "the unpacked asteroides --version does not say $version"

# The packaged desktop entry and metainfo as a desktop and a software centre read them (hints,
# such as two main categories, are advice).
desktop=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 ||
    { cat "$work/desktop.log"; fail "desktop-file-validate"; }
if grep -E "error:|warning:" "$work/desktop.log"; then
    fail "desktop-file-validate reports problems"
fi
appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate-tree on the unpacked package"; }

# The window as the desktop entry starts it: its Exec found on PATH, in its working directory.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
path_line=$(sed -n 's/^Path=//p' "$desktop")
[ "$path_line" = /usr/share/asteroides ] || fail "the entry's Path is '$path_line'"
[ -f "$root$path_line/aide.htm" ] || fail "no aide.htm where the entry starts the program"
e2e_start_x 1024x768 "$work/xvfb.log"
(cd "$root$path_line" && PATH=$root/usr/bin:$PATH exec $exec_line) \
    >"$work/window.out" 2>"$work/window.err" &
window_pid=$!
e2e_track "$window_pid"
window=$(e2e_find_window 'Astéroïdes' 30)
[ -n "$window" ] || fail "no window from the unpacked asteroides: $(cat "$work/window.err")"
kill -0 "$window_pid" 2>/dev/null || fail "the unpacked asteroides has ended"
[ "$(readlink "/proc/$window_pid/cwd")" = "$root$path_line" ] ||
    fail "the window runs in $(readlink "/proc/$window_pid/cwd"), not in the entry's Path"
[ "$(readlink "/proc/$window_pid/exe")" = "$root/usr/bin/asteroides" ] ||
    fail "the window is not the unpacked program"
# A desktop groups the window under its entry by the entry's StartupWMClass.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
xprop -id "$window" WM_CLASS | grep -q "\"$wm_class\"" ||
    fail "the window's $(xprop -id "$window" WM_CLASS) does not name the entry's class $wm_class"
echo "PASS: the package holds and runs both programs"
