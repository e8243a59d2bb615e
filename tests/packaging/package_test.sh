#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as the README makes them (cpack -G DEB): asteroides, the window, and
# asteroides-batch, without Qt. Their control fields, their contents, lintian's verdict, and the
# programs run from the unpacked files: the batch program, and the window and the laboratory
# under Xvfb, each started as its desktop entry starts it (its Exec, in its Path).
#
#   package_test.sh BUILD_DIR VERSION DEBIAN_VERSION APP_ID LABELS_TEST
#
# LABELS_TEST is the test of the window's texts in their places: it is run with only the fonts
# of the window package's dependencies, as on a clean system, and once without fonts-liberation,
# where the texts must be seen cut (else it would prove nothing, or the dependency is no longer
# due).
#
# Exits 77 (skipped) when a packaging tool or Xvfb is missing, 1 on a failed check.
set -euo pipefail

build=$1
version=$2
debian_version=$3
app_id=$4
labels_test=$5

here=$(dirname "$(realpath "$0")")
source "$here/../e2e/lib.sh"
e2e_require python3 cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli \
    Xvfb xdotool xprop
e2e_setup

fail() {
    echo "FAIL: $*"
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB"; }
window_deb=$work/out/asteroides_${debian_version}_amd64.deb
batch_deb=$work/out/asteroides-batch_${debian_version}_amd64.deb
for deb in "$window_deb" "$batch_deb"; do
    [ -f "$deb" ] || fail "no $(basename "$deb") made: $(ls "$work/out")"
    echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
done
[ "$(find "$work/out" -maxdepth 1 -name '*.deb' | wc -l)" -eq 2 ] ||
    fail "other packages made: $(ls "$work/out")"

# Control fields.
expect_field() {  # DEB NAME PATTERN (an extended regular expression the whole value matches)
    local value
    value=$(dpkg-deb -f "$1" "$2")
    [[ $value =~ ^($3)$ ]] || fail "$(basename "$1"): field $2 is '$value', expected /$3/"
}
for deb in "$window_deb" "$batch_deb"; do
    expect_field "$deb" Version "${debian_version//./\\.}"
    expect_field "$deb" Source asteroides
    expect_field "$deb" Section "science|education"
    expect_field "$deb" Architecture amd64
    expect_field "$deb" Maintainer ".+ <[^@ ]+@[^@ ]+>"
    # shlibdeps: the C library, with the version the build was linked against.
    expect_field "$deb" Depends ".*libc6 \(>= [0-9.]+\).*"
    description=$(dpkg-deb -f "$deb" Description)
    [ "$(wc -l <<<"$description")" -ge 5 ] ||
        fail "$(basename "$deb"): the description has no real extended part"
    grep -q Kirkwood <<<"$description" ||
        fail "$(basename "$deb"): the description does not say what the program shows"
    echo "$(basename "$deb"): $(head -n1 <<<"$description")"
    echo "  Depends: $(dpkg-deb -f "$deb" Depends)"
done
expect_field "$window_deb" Package asteroides
expect_field "$window_deb" Depends ".*libqt6widgets6 \(>= [0-9.]+\).*"
expect_field "$window_deb" Depends "(.*, )?fonts-liberation(, .*)?"
# The laboratory's PNG and PDF figures, through PLplot's cairo plug-in.
expect_field "$window_deb" Depends "(.*, )?plplot-driver-cairo(, .*)?"
expect_field "$window_deb" Recommends "qt6-translations-l10n, xdg-utils, asteroides-batch"
expect_field "$batch_deb" Package asteroides-batch
expect_field "$batch_deb" Depends "(.*, )?plplot-driver-cairo(, .*)?"
expect_field "$batch_deb" Depends "(.*, )?python3(, .*)?"
expect_field "$batch_deb" Recommends "python3-astropy, python3-plplot, parallel"
expect_field "$batch_deb" Suggests slurm-client
# Revision 1 of asteroides held the batch program: an upgrade hands its files over.
expect_field "$batch_deb" Breaks "asteroides \(<< ${version//./\\.}-2\)"
expect_field "$batch_deb" Replaces "asteroides \(<< ${version//./\\.}-2\)"
# Qt-free down to the last package it brings.
python3 "$here/depends.py" "$batch_deb" >"$work/batch.closure"
if grep -E '^(libqt6|qt6-)' "$work/batch.closure"; then
    fail "asteroides-batch brings Qt"
fi
echo "asteroides-batch brings $(wc -l <"$work/batch.closure") packages, none of Qt"

# Contents: every file the install puts in place, under /usr, owned by root, each in one package.
expect_files() {  # DEB "MODE OWNER PATH"...
    local deb=$1 entry mode owner path
    shift
    dpkg-deb -c "$deb" >"$work/contents"
    for entry in "$@"; do
        read -r mode owner path <<<"$entry"
        awk -v m="$mode" -v o="$owner" -v p="$path" '$1 == m && $2 == o && $6 == p {found = 1}
            END {exit !found}' "$work/contents" ||
            fail "$(basename "$deb") lacks $mode $owner $path"
    done
    if awk '$6 !~ /^\.\/usr\// && $6 != "./" {print; bad = 1} END {exit !bad}' "$work/contents"
    then
        fail "$(basename "$deb"): files outside /usr"
    fi
}
documents() {  # PACKAGE
    for document in copyright changelog.Debian.gz README.md.gz NEWS.gz; do
        echo "-rw-r--r-- root/root ./usr/share/doc/$1/$document"
    done
}
lab_id=$app_id.labo
window_files=(
    "-rwxr-xr-x root/root ./usr/bin/asteroides"
    "-rwxr-xr-x root/root ./usr/bin/asteroides-labo"
    "-rw-r--r-- root/root ./usr/share/asteroides/aide.htm"
    "-rw-r--r-- root/root ./usr/share/applications/$app_id.desktop"
    "-rw-r--r-- root/root ./usr/share/applications/$lab_id.desktop"
    "-rw-r--r-- root/root ./usr/share/metainfo/$app_id.metainfo.xml"
    "-rw-r--r-- root/root ./usr/share/man/man1/asteroides.1.gz"
    "-rw-r--r-- root/root ./usr/share/man/man1/asteroides-labo.1.gz"
    "-rw-r--r-- root/root ./usr/share/lintian/overrides/asteroides"
)
for id in "$app_id" "$lab_id"; do
    window_files+=("-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/$id.svg")
    for size in 16 22 32 48 64 128 256; do
        window_files+=("-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
    done
done
mapfile -t -O ${#window_files[@]} window_files < <(documents asteroides)
expect_files "$window_deb" "${window_files[@]}"
batch_files=(
    "-rwxr-xr-x root/root ./usr/bin/asteroides-batch"
    "-rwxr-xr-x root/root ./usr/bin/asteroides-sweep"
    "-rw-r--r-- root/root ./usr/share/man/man1/asteroides-batch.1.gz"
    "-rw-r--r-- root/root ./usr/share/man/man1/asteroides-sweep.1.gz"
    "-rw-r--r-- root/root ./usr/share/doc/asteroides-batch/examples/gaps.toml"
)
mapfile -t -O ${#batch_files[@]} batch_files < <(documents asteroides-batch)
expect_files "$batch_deb" "${batch_files[@]}"
dpkg-deb -c "$window_deb" | awk '$1 !~ /^d/ {print $6}' >"$work/window.files"
dpkg-deb -c "$batch_deb" | awk '$1 !~ /^d/ {print $6}' >"$work/batch.files"
shared=$(sort "$work/window.files" "$work/batch.files" | uniq -d)
[ -z "$shared" ] || fail "files in both packages: $shared"

# lintian: no error, no warning and no information either (those on hardening and on stripping
# among them); its pedantic remarks are shown.
for deb in "$window_deb" "$batch_deb"; do
    lintian --no-cfg --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1 || true
    cat "$work/lintian.log"
    if grep -E '^[EWI]: ' "$work/lintian.log"; then
        fail "lintian has something to say on $(basename "$deb")"
    fi
done

# The window's texts with the fonts of a clean system that has the window package's
# dependencies only (a fontconfig that knows only their font folders), and without
# fonts-liberation.
labels_with() {  # NAME [depends.py's options]
    local name=$1
    shift
    python3 "$here/depends.py" "$window_deb" --fonts "$work/fonts-$name" "$@" \
        >"$work/fonts-$name.list"
    echo "fonts $name: $(tr '\n' ' ' <"$work/fonts-$name.list")"
    FONTCONFIG_FILE=$work/fonts-$name/fonts.conf HOME=$work/fonts-$name QT_QPA_PLATFORM=offscreen \
        "$labels_test" >"$work/labels-$name.log" 2>&1
}
labels_with depends || { cat "$work/labels-depends.log"; fail "the window's texts are cut with \
only the fonts of the package's dependencies"; }
if labels_with without-liberation --left-out fonts-liberation; then
    fail "the window's texts fit without fonts-liberation: the check sees nothing, or the \
dependency is no longer needed"
fi
grep -q "FAIL!.*Label1" "$work/labels-without-liberation.log" ||
    { cat "$work/labels-without-liberation.log"; fail "without fonts-liberation the labels \
failed for another reason than « Zones des orbites » cut"; }

# The unpacked programs, each package in a tree of its own.
root=$work/root
batch_root=$work/batch-root
dpkg-deb -x "$window_deb" "$root"
dpkg-deb -x "$batch_deb" "$batch_root"
"$batch_root/usr/bin/asteroides-batch" --count 20 --ticks 50 --seed 7 >"$work/batch.csv" \
    2>"$work/batch.err" || fail "the unpacked asteroides-batch failed: $(cat "$work/batch.err")"
head -n1 "$work/batch.csv" | grep -q '^tick,revolutions,left,b1,' ||
    fail "the unpacked asteroides-batch wrote no snapshot: $(head -c 300 "$work/batch.csv")"
# The installed example sweep planned by the unpacked script, with the batch program beside it.
"$batch_root/usr/bin/asteroides-sweep" plan \
    "$batch_root/usr/share/doc/asteroides-batch/examples/gaps.toml" "$work/gaps" \
    >"$work/sweep.log" 2>&1 || fail "the example sweep: $(cat "$work/sweep.log")"
grep -qF "$batch_root/usr/bin/asteroides-batch" "$work/gaps/runs.txt" ||
    fail "the example sweep does not run the batch program beside it"
"$root/usr/bin/asteroides" --version | head -n1 | grep -qx "asteroides $version" ||
    fail "the unpacked asteroides --version does not say $version"

# The packaged desktop entries and metainfo as a desktop and a software centre read them (hints,
# such as two main categories, are advice).
desktop=$root/usr/share/applications/$app_id.desktop
lab_desktop=$root/usr/share/applications/$lab_id.desktop
for entry in "$desktop" "$lab_desktop"; do
    desktop-file-validate "$entry" >"$work/desktop.log" 2>&1 ||
        { cat "$work/desktop.log"; fail "desktop-file-validate $(basename "$entry")"; }
    if grep -E "error:|warning:" "$work/desktop.log"; then
        fail "desktop-file-validate reports problems in $(basename "$entry")"
    fi
done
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

# The laboratory as its entry starts it: its Exec on PATH, in the folder the desktop is in.
exec_line=$(sed -n 's/^Exec=//p' "$lab_desktop")
mkdir -p "$work/desktop-folder"
(cd "$work/desktop-folder" && PATH=$root/usr/bin:$PATH exec $exec_line) \
    >"$work/lab.out" 2>"$work/lab.err" &
lab_pid=$!
e2e_track "$lab_pid"
lab_window=$(e2e_find_window_of "$lab_pid" '^Laboratoire des lacunes de Kirkwood' 30)
[ -n "$lab_window" ] || fail "no window from the unpacked asteroides-labo: $(cat "$work/lab.err")"
[ "$(readlink "/proc/$lab_pid/exe")" = "$root/usr/bin/asteroides-labo" ] ||
    fail "the laboratory is not the unpacked program"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$lab_desktop")
xprop -id "$lab_window" WM_CLASS | grep -q "\"$wm_class\"" ||
    fail "the laboratory's $(xprop -id "$lab_window" WM_CLASS) does not name its entry's class \
$wm_class"
echo "PASS: the two packages hold and run their programs"
