#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The examples of a manual page are command lines the program accepts: each is run as the page
# writes it, with SUFFIX after it (options given twice: the last counts), in a scratch folder,
# where it writes its files. The default SUFFIX shortens a batch run to a few asteroids and no
# tick; a window's examples take --help, which answers once the whole line is accepted.
#
#   man_examples_test.sh PAGE.1.gz PROGRAM [SUFFIX]
set -euo pipefail

page=$1
program=$(realpath "$2")
suffix=${3:---count 20 --ticks 0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$program")

# The EXAMPLES section's command lines, joined across their "\" ends, out of roff.
gzip -dc "$page" | awk -v name="$name" '
    /^\.SH/ { inside = ($0 ~ /^\.SH "?EXAMPLES"?$/); next }
    inside && (line != "" || index($0, name " ") == 1) {
        text = $0
        gsub(/\\-/, "-", text)
        if (sub(/ *\\e$/, " ", text)) { line = line text; next }
        print line text
        line = ""
    }' >"$work/examples"
[ -s "$work/examples" ] || { echo "FAIL: no example in $page"; exit 1; }

status=0
while read -r example; do
    if (cd "$work" && PATH=$(dirname "$program"):$PATH bash -c "$example $suffix") \
        >"$work/log" 2>&1; then
        echo "ran: $example"
    else
        echo "FAIL: $example"
        cat "$work/log"
        status=1
    fi
done <"$work/examples"
exit $status
