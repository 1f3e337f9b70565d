#!/usr/bin/env python3
"""tools/check-opens fails on a raw open added outside the path policy and
the host's own files, and lets the tree's own kinds of code through: each
row lays one source file in an empty tree, runs the check on it with the
tree's allow-list, and compares the exit code (and, for a failure, that
the file and line are named).

    check_opens_cases.py TOOL
"""

import os
import subprocess
import sys
import tempfile

# (where the file lies, what it holds, whether the check must fail)
ROWS = [
    ("talvo2d/sprite_nodes/CCNewLoader.cpp", 'FILE* f = std::fopen(path.c_str(), mode);', True),
    ("zuzav/swfplayer/base/tu_other.cpp", "FILE* f = fopen(name, \"rb\");", True),
    ("TalvoAudio/ios/NewReader.cpp", "std::ifstream in(path, std::ios::binary);", True),
    ("scripting/lua/talvo2d_support/NewWriter.cpp", "std::ofstream out(path);", True),
    ("sdk/AudioToolbox/NewFile.cpp", "int fd = ::open(path.c_str(), O_RDONLY);", True),
    ("sdk/UIKit/NewImage.cpp", "int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);", True),
    ("talvo2d/platform/NewWalk.cpp", "int fd = openat(dir, name, O_RDONLY);", True),
    ("talvo2d/platform/NewSys.cpp", "long fd = syscall(SYS_openat2, AT_FDCWD, p, &how, sizeof how);", True),
    ("extensions/GUI/NewStream.cpp", "std::fstream f(name, std::ios::in | std::ios::out);", True),
    ("talvo2d/support/NewRedirect.cpp", "freopen(name, \"w\", stdout);", True),
    ("talvo2d/support/NewGzip.cpp", "gzFile g = gzopen(name, \"rb\");", True),
    # A raw open hidden after other code on its line, or in a header.
    ("talvo2d/platform/CCNew.h", "inline FILE* f(const char* n) { return n ? ::fopen(n, \"r\") : nullptr; }", True),
    # The policy's own files and the host's programs are allowed.
    ("sdk/Foundation/PathPolicy.cpp", "fd = ::open(resolvedPath.c_str(), kReadFlags | O_NOFOLLOW);", False),
    ("tests/plugin/test_new.cpp", "std::ofstream out(path);", False),
    ("sdk/Foundation/SDKSettings.cpp", "std::ifstream in(path);", False),
    # Methods named open, comments, strings and includes are no raw opens.
    ("talvo2d/platform/NewWindow.cpp",
     "#include <fstream>\n"
     "bool ok = window->open(true) && m_window.open(false) && ScreenWindow::open(true);\n"
     "// fopen(name, \"w\") would write here\n"
     "/* std::ifstream in(path); */\n"
     "CCLog(\"cannot fopen(%s)\", name);\n"
     "virtual void open() = 0;\n",
     False),
]


def main(tool):
    allow = os.path.join(os.path.dirname(os.path.abspath(tool)), "check-opens.allow")
    failures = 0
    for where, text, fails in ROWS:
        with tempfile.TemporaryDirectory(prefix="check-opens-") as root:
            path = os.path.join(root, where)
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as f:
                f.write(text + "\n")
            run = subprocess.run([sys.executable, tool, "--root", root, "--allow", allow],
                                 capture_output=True, text=True)
            named = (where + ":") in run.stdout
            ok = run.returncode == (1 if fails else 0) and (named or not fails)
            print("%s %s: exit %d%s" % ("ok  " if ok else "FAIL", where, run.returncode,
                                        "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
    # It answers --help as the other tools do, and looks at nothing.
    run = subprocess.run([sys.executable, tool, "--help"], capture_output=True, text=True)
    ok = run.returncode == 0 and run.stdout.startswith("tools/check-opens [--root DIR]")
    print("%s --help: exit %d" % ("ok  " if ok else "FAIL", run.returncode))
    failures += not ok
    print("%d of %d rows as expected" % (len(ROWS) + 1 - failures, len(ROWS) + 1))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_opens_cases.py TOOL\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
