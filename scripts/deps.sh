#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages Astéroïdes needs: `deps.sh` what building, installing and
# running it need; `deps.sh --test` those and what the test suite needs as well.
# Does nothing when they are all there already; uses sudo when not run as root.
set -euo pipefail

# Building, installing and running the programs (the man pages are made from their --help; the
# sweep's script runs on python3; dpkg-dev gives the hardening flags and the packages'
# dependencies).
run_packages=(
    cmake ninja-build g++ pkg-config python3 dpkg-dev
    qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev libxcb1-dev libpulse-dev fonts-liberation
    qt6-translations-l10n help2man
    libplplot-dev plplot-driver-cairo
)
# The test suite only: test frameworks, the display for end-to-end runs, validators, packaging.
test_packages=(
    python3 git
    libgtest-dev libbenchmark-dev
    xvfb xauth xdotool x11-apps x11-utils imagemagick openbox twm libxml2-utils tidy desktop-file-utils
    appstream lintian file
    libpng-dev poppler-utils
    python3-astropy python3-pandas
    python3-plplot parallel slurm-wlm munge
)

packages=("${run_packages[@]}")
case "${1:-}" in
    "") ;;
    --test) packages+=("${test_packages[@]}") ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
