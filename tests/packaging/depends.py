#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a clean system would have with a package and what it depends on: the packages, and a
fontconfig configuration that offers only their fonts.

The packages are those that its Depends and Pre-Depends reach, each installed here; an
alternative ("a | b") is taken only when no package reached satisfies it, and then its first
member installed here, as apt takes the first. The font folders are those of these packages'
own files (dpkg -L); the rules of /etc/fonts/conf.d apply, as they only alias and tune faces.

    depends.py DEB [--left-out PACKAGE] [--fonts OUT_DIR]

Prints the packages reached, one a line. With --fonts, writes OUT_DIR/fonts.conf (for
FONTCONFIG_FILE) and prints only the packages whose fonts it lists. A package --left-out is
treated as not installed, to see what the package owes to it.
"""
import argparse
import pathlib
import re
import subprocess

FONT = re.compile(r"\.(ttf|otf|ttc|pfb|pfa|pcf|pcf\.gz)$")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def groups(field):
    """Each dependency group as the list of its alternatives, without versions or arches."""
    result = []
    for group in field.split(","):
        names = [re.sub(r"\(.*?\)|:\S+", "", a).strip() for a in group.split("|")]
        names = [n for n in names if n]
        if names:
            result.append(names)
    return result


def closure(deb, left_out):
    depends = {}
    listing = run("dpkg-query", "-W", "-f=${Package}\t${Status}\t${Pre-Depends},${Depends}\n")
    for line in listing.splitlines():
        package, status, field = line.split("\t")
        if status.endswith(" installed") and package != left_out:
            depends[package] = groups(field)

    reached, queue, alternatives = set(), [], []

    def follow(dependency_groups):
        for group in dependency_groups:
            if len(group) > 1:
                alternatives.append(group)
            elif group[0] in depends and group[0] not in reached:
                reached.add(group[0])
                queue.append(group[0])

    own = run("dpkg-deb", "-f", deb, "Pre-Depends", "Depends")
    follow(groups(",".join(re.sub(r"^[\w-]+: ", "", l) for l in own.splitlines())))
    while queue or alternatives:
        while queue:
            follow(depends[queue.pop()])
        # Settled once every plain dependency is in, so that a package reached anyway (the
        # fonts the package names itself) satisfies what fontconfig asks for.
        pending, alternatives[:] = list(alternatives), []
        for group in pending:
            if not reached.intersection(group):
                chosen = next((name for name in group if name in depends), None)
                if chosen:
                    reached.add(chosen)
                    queue.append(chosen)
    return sorted(reached)


def write_fonts(packages, out):
    folders, with_fonts = set(), []
    for package in packages:
        fonts = {str(pathlib.Path(f).parent) for f in run("dpkg", "-L", package).splitlines()
                 if FONT.search(f)}
        if fonts:
            with_fonts.append(package)
            folders |= fonts
    (out / "cache").mkdir(parents=True, exist_ok=True)
    rules = [r for r in sorted(pathlib.Path("/etc/fonts/conf.d").glob("*.conf"))
             if "<dir" not in r.read_text(errors="replace")]
    lines = ['<?xml version="1.0"?>', '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">',
             "<fontconfig>"]
    lines += [f"  <dir>{folder}</dir>" for folder in sorted(folders)]
    lines.append(f"  <cachedir>{out / 'cache'}</cachedir>")
    lines += [f'  <include ignore_missing="yes">{rule}</include>' for rule in rules]
    lines.append("</fontconfig>")
    (out / "fonts.conf").write_text("\n".join(lines) + "\n")
    return with_fonts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("deb")
    parser.add_argument("--left-out")
    parser.add_argument("--fonts", type=pathlib.Path)
    args = parser.parse_args()
    packages = closure(args.deb, args.left_out)
    if args.fonts:
        packages = write_fonts(packages, args.fonts)
    print("\n".join(packages))


if __name__ == "__main__":
    main()
