#!/usr/bin/env python3
"""tools/source_checks.py : what the source checks share (tools/check-allocs,
tools/check-door, tools/check-driver, tools/check-opens,
tools/check-overrides): the reading of a C or C++ file with
its comments and literals blanked, the walk over the tree's sources, the
command line, and the allow-list. It is a module, not a check: run it only
for this text.

The allow-list of every check has one syntax, one entry a line:

    PATH : TEXT  # REASON

PATH a pattern relative to the checked root ("*" matches across "/"),
TEXT what the line (or the lines) of the finding hold: its code, or a
marker in a comment on them, so that an entry names lines, not a file,
and a line-number change moves nothing; REASON why the finding may stay.
Only the folders of programs that no package reaches (tests/*, bench/*,
tools/*) may be allowed whole, with TEXT "*". Lines with "#" only are
comments. An entry without its text or its reason, or one that allows a
whole folder of the product, is refused (exit 2).
"""

import fnmatch
import os
import re
import sys

SOURCES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".m", ".mm")
SKIPPED_FOLDERS = {".git", "build", "node_modules"}
# The folders of programs that are no part of what a package reaches: the
# only entries of an allow-list that may allow every line.
PROGRAM_FOLDERS = ("tests/*", "bench/*", "tools/*")

# The checkout these tools are in.
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# ---- Reading a source --------------------------------------------------

def blank(text, preprocessor="all"):
    """The file with comments, string and character literals blanked out:
    every character of them but newlines becomes a space (a literal keeps
    its quotes), so that an offset still gives the same line and column.
    preprocessor says which directive lines are blanked too: "all" (and
    their continuations), "include" (only #include lines, so that a
    macro's body is still read) or "none"."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        if c in "\"'":
            # A raw string literal is rare in this tree; it is read as an
            # ordinary one. A literal ends at its line's end at the latest.
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j, n)
            closed = j < n and text[j] == c
            out.append(c + "".join(ch if ch == "\n" else " " for ch in text[i + 1:j]) + (c if closed else ""))
            i = j + 1 if closed else j
            continue
        out.append(c)
        i += 1
    lines = "".join(out).split("\n")
    kept = []
    continued = False
    for line in lines:
        directive = line.lstrip().startswith("#")
        if preprocessor == "all" and (continued or directive):
            continued = line.rstrip().endswith("\\")
            kept.append(" " * len(line))
        elif preprocessor == "include" and line.lstrip().startswith("#include"):
            kept.append(" " * len(line))
        else:
            kept.append(line)
    return "\n".join(kept)


def line_number(code, offset):
    """The line (from 1) that offset falls on."""
    return code.count("\n", 0, offset) + 1


def matching(code, open_at, opening="(", closing=")"):
    """The offset just past the bracket that closes the one at open_at."""
    depth = 0
    for i in range(open_at, len(code)):
        if code[i] == opening:
            depth += 1
        elif code[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(code)


def findings(pattern, text):
    """Each match of pattern in a C or C++ source, read across lines with
    comments, literals and #include lines blanked (a macro's body is still
    read), as (first line number, last line number, its code)."""
    code = blank(text, preprocessor="include")
    lines = code.split("\n")
    found = []
    for match in pattern.finditer(code):
        first = line_number(code, match.start())
        last = line_number(code, match.end() - 1)
        found.append((first, last, compact(lines[first - 1:last])))
    return found


def sources(root):
    """Each C or C++ source under root, in a fixed order, as (path, path
    relative to root with "/" separators)."""
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(d for d in folders if d not in SKIPPED_FOLDERS and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCES):
                path = os.path.join(folder, name)
                yield path, os.path.relpath(path, root).replace(os.sep, "/")


def read_sources(tool, root):
    """Each source under root as (relative path, its text); a file that
    cannot be read ends the check with exit 2."""
    for path, relative in sources(root):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError as e:
            sys.stderr.write("%s: cannot read %s: %s\n" % (tool, relative, e.strerror))
            sys.exit(2)
        yield relative, text


# ---- The command line ---------------------------------------------------

def usage(tool, message):
    sys.stderr.write("%s: %s\n" % (tool, message))
    sys.stderr.write("usage: tools/%s [--root DIR] [--allow FILE] [--list]\n" % tool)
    sys.exit(2)


def arguments(tool, doc, argv):
    """The options every check takes: (root, allow-list path, list). --help
    prints doc and ends with exit 0; a bad argument ends with exit 2."""
    root = TOP
    allow = None
    list_all = False
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg in ("-h", "--help"):
            sys.stdout.write(doc)
            sys.exit(0)
        if arg in ("--root", "--allow"):
            if i + 1 >= len(argv):
                usage(tool, "%s wants a value" % arg)
            if arg == "--root":
                root = argv[i + 1]
            else:
                allow = argv[i + 1]
            i += 2
            continue
        if arg == "--list":
            list_all = True
            i += 1
            continue
        usage(tool, "unknown argument '%s'" % arg)
    if not os.path.isdir(root):
        usage(tool, "no folder %s" % root)
    return root, allow or os.path.join(TOP, "tools", tool + ".allow"), list_all


# ---- The allow-list -----------------------------------------------------

class Entry:
    def __init__(self, pattern, text, reason, line):
        self.pattern = pattern
        self.text = text
        self.reason = reason
        self.line = line
        self.used = False

    def whole(self):
        return self.text == "*"


class AllowList:
    """An allow-list read whole; a bad entry ends the check with exit 2."""

    def __init__(self, tool, path):
        self.path = path
        self.entries = []
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
        except OSError as e:
            sys.stderr.write("%s: cannot read the allow-list %s: %s\n" % (tool, path, e.strerror))
            sys.exit(2)
        for number, line in enumerate(lines, 1):
            entry, _, reason = line.partition("#")
            entry = entry.strip()
            if not entry:
                continue
            pattern, _, text = entry.partition(" : ")
            pattern, text, reason = pattern.strip(), text.strip(), reason.strip()
            problem = None
            if not text:
                problem = "names a whole file; name the line (PATH : TEXT  # REASON)"
            elif text == "*" and pattern not in PROGRAM_FOLDERS:
                problem = 'allows every line ("*") of what is no folder of programs (%s)' % ", ".join(PROGRAM_FOLDERS)
            elif not reason:
                problem = "gives no reason (PATH : TEXT  # REASON)"
            if problem:
                sys.stderr.write("%s: %s:%d: the entry %s\n" % (tool, path, number, problem))
                sys.exit(2)
            self.entries.append(Entry(pattern, text, reason, number))

    def allowing(self, relative, lines):
        """The first entry that allows a finding on these source lines (and
        marks it used), or None."""
        for entry in self.entries:
            if fnmatch.fnmatchcase(relative, entry.pattern) and (
                    entry.whole() or any(entry.text in line for line in lines)):
                entry.used = True
                return entry
        return None

    def stale(self):
        """The entries that named a line and allowed nothing in this run."""
        return [e for e in self.entries if not e.used and not e.whole()]


def say_findings(tool, allow_list, refused, outside, advice, what):
    """The end of a check that lists findings: says each entry of the
    allow-list that allowed nothing ("... matches no WHAT any more", which
    does not fail), then, when some finding no entry allows, "TOOL: N
    OUTSIDE and the allow-list:", the findings one a line, and advice.
    Answers 1 when there is such a finding, 0 when there is none."""
    for entry in allow_list.stale():
        print("%s: the allow-list's entry on line %d (%s : %s) matches no %s any more"
              % (tool, entry.line, entry.pattern, entry.text, what))
    if not refused:
        return 0
    print("%s: %d %s and the allow-list:" % (tool, len(refused), outside))
    for line in refused:
        print("  " + line)
    print(advice)
    return 1


def compact(lines):
    """The blanked code of a finding's lines on one line, for its report
    (a literal shows as its quotes)."""
    joined = " ".join(line.strip() for line in lines)
    return re.sub(r"([\"'])\s*\1", r"\1\1", joined)


if __name__ == "__main__":
    # A module: run by itself it answers --help and checks nothing.
    if sys.argv[1:] in (["-h"], ["--help"]):
        sys.stdout.write(__doc__)
        sys.exit(0)
    sys.stderr.write("source_checks.py is a module, imported by tools/check-allocs, tools/check-door and "
                     "tools/check-opens; it checks nothing by itself (--help says what it holds)\n")
    sys.exit(2)
