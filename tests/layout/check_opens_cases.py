#!/usr/bin/env python3
"""tools/check-opens fails on a raw open added outside the path policy and
the host's own files, however it is spelt, and lets the tree's own kinds
of code through: each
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
    # Spellings a line-at-a-time reading let through: a call broken over
    # lines as a formatter breaks a long one, a wide stream, an opener
    # taken as a value, minizip's other opener.
    ("talvo2d/platform/NewBroken.cpp", "FILE* f = std::fopen(\n    path.c_str(), \"rb\");", True),
    ("talvo2d/platform/NewAlone.cpp", "const int fd =\n    open\n    (path.c_str(), O_RDONLY);", True),
    ("talvo2d/platform/NewWide.cpp", "std::wifstream in(path);", True),
    ("talvo2d/platform/NewPointer.cpp", "int (*opener)(const char*, int, ...) = &::open;", True),
    ("talvo2d/platform/NewValue.cpp", "auto opener = fopen;", True),
    ("talvo2d/support/NewZip.cpp", "unzFile z = unzOpen2(path.c_str(), &functions);", True),
    # The tree's own readers that open whatever path they are given.
    ("talvo2d/platform/NewWhole.cpp", "sdk::readWholeFile(path, bytes, 1 << 20);", True),
    ("talvo2d/sprite_nodes/NewEngineRead.cpp", "platform::readWholeFile(path, bytes);", True),
    ("talvo2d/platform/NewExport.h", "namespace platform { using sdk::readWholeFile; }", True),
    ("talvo2d/platform/NewPlist.cpp", "sdk::readPropertyListFile(path, value);", True),
    ("extensions/GUI/NewPicture.cpp", "UIImage* i = UIImage::imageWithContentsOfFile(\n    path);", True),
    # The policy's own files and the host's programs are allowed.
    ("sdk/Foundation/PathPolicy.cpp", "const int fd = ::openat(folder, parts.back().c_str(), kReadFlags | O_NOFOLLOW);",
     False),
    ("tests/plugin/test_new.cpp", "std::ofstream out(path);", False),
    ("sdk/Foundation/SDKSettings.cpp", "std::ifstream in(path);", False),
    # The allow-list names lines, not files: in a file it names, another
    # open is refused, however it is spelt.
    ("sdk/Foundation/SDKSettings.cpp", "std::ifstream in(path);\nstd::ifstream other(secret);", True),
    ("sdk/UIKit/UIImage.cpp", "std::ifstream in(path, std::ios::binary | std::ios::ate);\nFILE* f = fopen(\n  p, m);",
     True),
    ("scripting/lua/talvo2d_support/LuaBudget.cpp", "int fd = ::open(path, O_RDONLY);", True),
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
    rows = len(ROWS) + 1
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
    # An allow-list that names a whole file, or a line without a reason,
    # is refused as a bad argument.
    for entry in ("sdk/UIKit/UIImage.cpp\n", "sdk/UIKit/UIImage.cpp : std::ifstream in(path\n",
                  "sdk/* : *  # a folder of the product allowed whole\n"):
        with tempfile.TemporaryDirectory(prefix="check-opens-") as root:
            allow_file = os.path.join(root, "allow")
            with open(allow_file, "w") as f:
                f.write(entry)
            run = subprocess.run([sys.executable, tool, "--root", root, "--allow", allow_file],
                                 capture_output=True, text=True)
            ok = run.returncode == 2
            print("%s allow-list entry %r: exit %d%s" % ("ok  " if ok else "FAIL", entry.strip(), run.returncode,
                                                         "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
            rows += 1
    # It answers --help as the other tools do, and looks at nothing.
    run = subprocess.run([sys.executable, tool, "--help"], capture_output=True, text=True)
    ok = run.returncode == 0 and run.stdout.startswith("tools/check-opens [--root DIR]")
    print("%s --help: exit %d" % ("ok  " if ok else "FAIL", run.returncode))
    failures += not ok
    print("%d of %d rows as expected" % (rows - failures, rows))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_opens_cases.py TOOL\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
