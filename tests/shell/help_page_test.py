#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the help page aide.htm.

    help_page_test.py valid    --page aide.htm --xmllint PATH [--tidy PATH]
        the HTML validators pass; no script, no remote resource; every "#anchor" link has its target
    help_page_test.py controls --page aide.htm --src DIR
        every caption the page names (class "ctl": a whole string literal of the program; class
        "ctl-part": part of one) occurs in the sources under DIR. Exits 77 (skipped) while a window
        that the page describes has none of its captions in the sources yet.
"""

import argparse
import re
import subprocess
import sys
from html.parser import HTMLParser
from pathlib import Path

SKIPPED = 77
WINDOWS = ("fenetre-principale", "fenetre-statistique")  # ids of the page's two window sections
FORBIDDEN_TAGS = {"script", "link", "img", "iframe", "object", "embed", "audio", "video", "source",
                  "frame", "frameset", "base", "form"}


class Page(HTMLParser):
    """Collects what the checks need: tags, attributes, style text, ids, links and captions."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.problems = []
        self.ids, self.anchors = set(), []
        self.style = ""
        self.captions = []  # (window id or None, kind "ctl"/"ctl-part", text)
        self._stack = []  # (tag, window id opened by this tag or None, caption kind or None)
        self._text = None
        self._in_style = False

    def window(self):
        for _, win, _ in reversed(self._stack):
            if win:
                return win
        return None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in FORBIDDEN_TAGS:
            self.problems.append(f"<{tag}> is not allowed: the page must work offline, without script")
        for name, value in attrs.items():
            if name.startswith("on"):
                self.problems.append(f"event attribute {name} on <{tag}>: no script")
            if name in ("src", "srcset", "data", "poster", "background"):
                self.problems.append(f"resource attribute {name}={value!r} on <{tag}>")
            if name == "style" and value and re.search(r"url\(|@import", value, re.I):
                self.problems.append(f"style attribute loads a resource: {value!r}")
        if tag == "meta" and (attrs.get("http-equiv") or "").lower() == "refresh":
            self.problems.append("meta refresh")
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and (attrs.get("href") or "").startswith("#"):
            self.anchors.append(attrs["href"][1:])
        classes = (attrs.get("class") or "").split()
        kind = "ctl" if "ctl" in classes else "ctl-part" if "ctl-part" in classes else None
        if kind:
            self._text = []
        self._stack.append((tag, attrs.get("id") if attrs.get("id") in WINDOWS else None, kind))
        self._in_style = tag == "style"

    def handle_endtag(self, tag):
        while self._stack:
            open_tag, _, kind = self._stack.pop()
            if kind and self._text is not None:
                text = re.sub(r"\s+", " ", "".join(self._text)).strip()
                self.captions.append((self.window(), kind, text))
                self._text = None
            if open_tag == tag:
                break
        self._in_style = False

    def handle_data(self, data):
        if self._text is not None:
            self._text.append(data)
        if self._in_style:
            self.style += data


def parse(path):
    page = Page()
    page.feed(Path(path).read_text(encoding="utf-8"))
    page.close()
    return page


def run_tool(command):
    done = subprocess.run(command, capture_output=True, text=True)
    output = (done.stdout + done.stderr).strip()
    return done.returncode == 0 and not output, output or f"exit status {done.returncode}"


def check_valid(args):
    problems = []
    ok, output = run_tool([args.xmllint, "--html", "--noout", args.page])
    if not ok:
        problems.append("xmllint --html: " + output)
    if args.tidy:
        # -errors lists errors only, but the exit status still counts warnings: both must be nil.
        ok, output = run_tool([args.tidy, "-quiet", "-errors", "-utf8", args.page])
        if not ok:
            problems.append("tidy: " + output)
    page = parse(args.page)
    problems += page.problems
    if re.search(r"url\(|@import", page.style, re.I):
        problems.append("the style sheet loads a resource")
    problems += [f"link to #{a} has no target" for a in page.anchors if a not in page.ids]
    missing = [w for w in WINDOWS if w not in page.ids]
    problems += [f"no section with id {w}" for w in missing]
    return problems


def string_literals(src):
    """Every string literal of the C++ sources (and the text of .ui files) under src."""
    literals = set()
    for path in Path(src).rglob("*"):
        if path.suffix in (".h", ".hpp", ".cpp", ".cc"):
            text = path.read_text(encoding="utf-8", errors="replace")
            literals.update(m.group(1) for m in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', text))
        elif path.suffix == ".ui":
            text = path.read_text(encoding="utf-8", errors="replace")
            literals.update(re.findall(r"<string[^>]*>([^<]*)</string>", text))
    return literals


def check_controls(args):
    page = parse(args.page)
    literals = string_literals(args.src)

    def present(kind, text):
        return text in literals if kind == "ctl" else any(text in s for s in literals)

    problems, absent_windows = [], []
    for window in WINDOWS:
        named = {(k, t) for w, k, t in page.captions if w == window}
        if not named:
            problems.append(f"the page names no caption in {window}")
            continue
        found = {c for c in named if present(*c)}
        if not found:
            absent_windows.append(window)  # that window is not written yet
            continue
        problems += [f"{window}: {t!r} ({k}) is not in the sources"
                     for k, t in sorted(named - found)]
    # A caption outside the two window sections must be one that a window section explains.
    in_windows = {(k, t) for w, k, t in page.captions if w}
    problems += [f"{t!r} is named outside the window sections only"
                 for w, k, t in page.captions if not w and (k, t) not in in_windows]
    if not problems and absent_windows:
        print("skipped: no caption of " + ", ".join(absent_windows) + " in the sources yet")
        return None
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("check", choices=("valid", "controls"))
    parser.add_argument("--page", required=True)
    parser.add_argument("--xmllint")
    parser.add_argument("--tidy")
    parser.add_argument("--src")
    args = parser.parse_args()
    problems = check_valid(args) if args.check == "valid" else check_controls(args)
    if problems is None:
        return SKIPPED
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
