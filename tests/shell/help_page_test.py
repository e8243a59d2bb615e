#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the help page aide.htm.

    help_page_test.py valid    --page aide.htm --xmllint PATH [--tidy PATH]
        the HTML validators pass; no script, no remote resource; every "#anchor" link has its target;
        every picture is a PNG file beside the page, described, drawn in its own proportions
    help_page_test.py text     --page aide.htm
        French typography: a non-breaking space before ":", ";", "?", "!" and inside guillemets;
        the table of resonance radii (id "rayons") agrees with the formula for each mass
    help_page_test.py controls --page aide.htm --src DIR
        every caption the page names (class "ctl": a whole string literal of the program, its
        shortcut's "&" left out; class "ctl-part": part of one) occurs in the sources under DIR.
        Exits 77 (skipped) while a window that the page describes has none of its captions in
        the sources yet.
"""

import argparse
import re
import subprocess
import sys
from html.parser import HTMLParser
from pathlib import Path

SKIPPED = 77
# ids of the page's window sections
WINDOWS = ("fenetre-principale", "fenetre-statistique", "fenetre-laboratoire")
VERBATIM = {"style", "pre", "code", "kbd"}  # text that is not French prose
FORBIDDEN_TAGS = {"script", "link", "iframe", "object", "embed", "audio", "video", "source",
                  "frame", "frameset", "base", "form"}


class Page(HTMLParser):
    """Collects what the checks need: tags, attributes, style text, ids, links and captions."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.problems = []
        self.ids, self.anchors = set(), []
        self.pictures = []  # the attributes of each <img>
        self.style = ""
        self.captions = []  # (window id or None, kind "ctl"/"ctl-part", text)
        self._stack = []  # (tag, window id opened by this tag or None, caption kind or None)
        self._text = None
        self._in_style = False
        self.prose = []  # text chunks outside code, preformatted text and the style sheet
        self._verbatim = 0
        self.tables = {}  # id -> rows -> cells' text
        self._table = None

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
            if tag == "img" and name in ("src", "alt", "width", "height"):
                continue  # checked with the picture it names
            if name in ("src", "srcset", "data", "poster", "background"):
                self.problems.append(f"resource attribute {name}={value!r} on <{tag}>")
            if name == "style" and value and re.search(r"url\(|@import", value, re.I):
                self.problems.append(f"style attribute loads a resource: {value!r}")
        if tag == "meta" and (attrs.get("http-equiv") or "").lower() == "refresh":
            self.problems.append("meta refresh")
        if tag == "img":
            self.pictures.append(attrs)
        self.prose += [attrs[name] for name in ("alt", "title") if attrs.get(name)]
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
        if tag in VERBATIM:
            self._verbatim += 1
        if tag == "table" and "id" in attrs:
            self._table = self.tables.setdefault(attrs["id"], [])
        if self._table is not None and tag == "tr":
            self._table.append([])
        if self._table is not None and tag in ("td", "th"):
            self._table[-1].append("")

    def handle_endtag(self, tag):
        if tag in VERBATIM:
            self._verbatim -= 1
        if tag == "table":
            self._table = None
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
        if not self._verbatim and not self._in_style:
            self.prose.append(data)
        if self._table and self._table[-1]:
            self._table[-1][-1] += data
        if self._text is not None:
            self._text.append(data)
        if self._in_style:
            self.style += data


def parse(path):
    page = Page()
    page.feed(Path(path).read_text(encoding="utf-8"))
    page.close()
    return page


def check_picture(page_path, attrs):
    """A picture is a PNG shipped beside the page (so the page works offline and installed), with
    a text for those who cannot see it, and drawn in the proportions of the file."""
    src = attrs.get("src") or ""
    if not src or re.match(r"[a-z][a-z0-9+.-]*:", src, re.I) or src.startswith("/") or ".." in src:
        return [f"<img src={src!r}>: a picture must be a relative path below the page's folder"]
    problems = []
    if not (attrs.get("alt") or "").strip():
        problems.append(f"<img src={src!r}> has no alt text")
    path = Path(page_path).parent / src
    if not path.is_file():
        return problems + [f"<img src={src!r}>: no such file beside the page"]
    head = path.read_bytes()[:24]
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return problems + [f"{src} is not a PNG file"]
    width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
    try:
        shown = int(attrs["width"]), int(attrs["height"])
    except (KeyError, ValueError):
        return problems + [f"<img src={src!r}> needs a width and a height in pixels"]
    # Two attributes rounded to whole pixels: their ratio is off the file's by at most 1 %.
    if abs(shown[0] * height - shown[1] * width) > 0.01 * width * shown[1]:
        problems.append(f"<img src={src!r}> is drawn {shown[0]}x{shown[1]}, the file is "
                        f"{width}x{height}")
    return problems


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
    for attrs in page.pictures:
        problems += check_picture(args.page, attrs)
    missing = [w for w in WINDOWS if w not in page.ids]
    problems += [f"no section with id {w}" for w in missing]
    return problems


def check_text(args):
    page = parse(args.page)
    problems = []
    for chunk in page.prose:
        for m in re.finditer(r"\S*[ \t\r\n]+[:;?!»]|«[ \t\r\n]+\S*", chunk):
            problems.append(f"ordinary space where a non-breaking one belongs: {m.group(0)!r}")

    # Radii of the p:q resonances about the Sun alone, against Jupiter's period about both.
    rows = page.tables.get("rayons")
    if not rows:
        return problems + ["no table of resonance radii (id \"rayons\")"]
    masses = {i: int(m.group(1)) for i, cell in enumerate(rows[0])
              if (m := re.fullmatch(r"\s*Masse (\d+)\s*", cell))}
    if len(masses) < 3:
        problems.append(f"the radii table names {len(masses)} masses in its head, not 3 or more")
    for row in rows[1:]:
        pq = re.fullmatch(r"\s*(\d+):(\d+)\s*", row[0])
        if not pq:
            problems.append(f"radii table row {row[0]!r} does not start with a resonance p:q")
            continue
        p, q = int(pq.group(1)), int(pq.group(2))
        for i, mass in masses.items():
            expected = 200 * (q / p) ** (2 / 3) * (10000 / (10000 + mass)) ** (1 / 3)
            shown = row[i].strip()
            if shown != f"{expected:.2f}".replace(".", ","):
                problems.append(f"{p}:{q} at mass {mass}: the page shows {shown!r}, "
                                f"the radius is {expected:.2f}")
    return problems


def string_literals(src):
    """Every string literal of the C++ sources (and the text of .ui files) under src."""
    literals = set()
    for path in Path(src).rglob("*"):
        if path.suffix in (".h", ".hpp", ".cpp", ".cc"):
            text = path.read_text(encoding="utf-8", errors="replace")
            for m in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', text):
                # A caption is shown without the "&" that marks its Alt shortcut ("&&" is one "&").
                literals.update({m.group(1), re.sub(r"&(.)", r"\1", m.group(1))})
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
    parser.add_argument("check", choices=("valid", "text", "controls"))
    parser.add_argument("--page", required=True)
    parser.add_argument("--xmllint")
    parser.add_argument("--tidy")
    parser.add_argument("--src")
    args = parser.parse_args()
    checks = {"valid": check_valid, "text": check_text, "controls": check_controls}
    problems = checks[args.check](args)
    if problems is None:
        return SKIPPED
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
