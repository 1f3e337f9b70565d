#!/usr/bin/env python3
"""tools/check-driver fails on a GL call that makes the driver work, added
without a marker at its site that says what counted it, however it is
spelt, and lets marked calls, the folders of programs and the host's lines
named in the allow-list through: each row lays one source file in an empty
tree, runs the check on it with the tree's allow-list, and compares the
exit code (and, for a failure, that the file and line are named).

    check_driver_cases.py TOOL
"""

import os
import subprocess
import sys
import tempfile

# (where the file lies, what it holds, whether the check must fail)
ROWS = [
    ("talvo2d/misc_nodes/CCNewNode.cpp", "glDrawArrays(GL_TRIANGLE_STRIP, 0, n);", True),
    ("talvo2d/effects/CCNewGrid.cpp", "glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, indices);", True),
    ("talvo2d/textures/CCNewTexture.cpp", "glGenerateMipmap(GL_TEXTURE_2D);", True),
    ("talvo2d/textures/CCNewUpload.cpp", "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);",
     True),
    ("talvo2d/textures/CCNewPart.cpp", "glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p);", True),
    ("talvo2d/textures/CCNewPacked.cpp", "glCompressedTexImage2D(GL_TEXTURE_2D, 0, f, w, h, 0, n, p);", True),
    ("talvo2d/misc_nodes/CCNewCopy.cpp", "glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);", True),
    ("talvo2d/misc_nodes/CCNewRead.cpp", "glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);", True),
    ("zuzav/swfplayer/gles2/NewClear.cpp", "glClear(GL_STENCIL_BUFFER_BIT);", True),
    ("zuzav/swfplayer/gles2/NewWidth.cpp", "glLineWidth(255.0f);", True),
    # Spellings a line-at-a-time reading let through.
    ("talvo2d/NewBroken.cpp", "glDrawArrays\n    (GL_LINES,\n     0, n);", True),
    ("talvo2d/NewGlobal.cpp", "::glClear(GL_COLOR_BUFFER_BIT);", True),
    ("talvo2d/NewValue.cpp", "void (*draw)(GLenum, GLint, GLsizei) = &glDrawArrays;", True),
    # Marked at its site; the marker on the call's last line; the same call
    # unmarked on another line is listed.
    ("talvo2d/NewMarked.cpp", "glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by verticesMayQueue", False),
    ("talvo2d/NewLast.cpp", "glDrawElements(GL_TRIANGLES, n,\n               GL_UNSIGNED_SHORT, p);  // driver: counted by quadsFitting",
     False),
    ("talvo2d/NewTwice.cpp",
     "glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by verticesMayQueue\nglDrawArrays(GL_TRIANGLE_STRIP, 0, 4);",
     True),
    # A marker without a reason, or on the line above, allows nothing.
    ("talvo2d/NewEmpty.cpp", "glClear(GL_COLOR_BUFFER_BIT);  // driver:", True),
    ("talvo2d/NewAbove.cpp", "// driver: said on the line above\nglClear(GL_COLOR_BUFFER_BIT);", True),
    # The programs no package reaches.
    ("tests/runtime/test_new.cpp", "glClear(GL_COLOR_BUFFER_BIT);", False),
    ("bench/scene/bench_new.cpp", "glDrawArrays(GL_TRIANGLES, 0, 3);", False),
    # Comments, strings, includes, longer names and state calls are no calls.
    ("talvo2d/NewNone.cpp",
     "#include \"glDrawArrays.h\"\n"
     "// glDrawArrays(GL_TRIANGLES, 0, 3) would draw here\n"
     "/* glClear(GL_COLOR_BUFFER_BIT); */\n"
     "CCLog(\"glGenerateMipmap(GL_TEXTURE_2D) refused\");\n"
     "glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 2);\n"
     "glClearColor(0, 0, 0, 0);\nglClearStencil(0);\nglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);\n",
     False),
]


def run_check(tool, root, allow):
    return subprocess.run([sys.executable, tool, "--root", root, "--allow", allow], capture_output=True, text=True)


def main(tool):
    allow = os.path.join(os.path.dirname(os.path.abspath(tool)), "check-driver.allow")
    failures = 0
    rows = 0
    for where, text, fails in ROWS:
        rows += 1
        with tempfile.TemporaryDirectory(prefix="check-driver-") as root:
            path = os.path.join(root, where)
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as f:
                f.write(text + "\n")
            run = run_check(tool, root, allow)
            named = (where + ":") in run.stdout
            ok = run.returncode == (1 if fails else 0) and (named or not fails)
            print("%s %s: exit %d%s" % ("ok  " if ok else "FAIL", where, run.returncode,
                                        "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
    # An allow-list that names a whole file, gives no reason, or allows
    # every line of the product is refused as a bad argument.
    for entry in ("talvo2d/effects/CCGrid.cpp\n",
                  "talvo2d/effects/CCGrid.cpp : glDrawElements(\n",
                  "talvo2d/* : *  # a folder of the product allowed whole\n"):
        with tempfile.TemporaryDirectory(prefix="check-driver-") as root:
            allow_file = os.path.join(root, "allow")
            with open(allow_file, "w") as f:
                f.write(entry)
            run = run_check(tool, root, allow_file)
            ok = run.returncode == 2
            print("%s allow-list entry %r: exit %d%s" % ("ok  " if ok else "FAIL", entry.strip(), run.returncode,
                                                         "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
            rows += 1
    run = subprocess.run([sys.executable, tool, "--help"], capture_output=True, text=True)
    ok = run.returncode == 0 and run.stdout.startswith("tools/check-driver [--root DIR]")
    print("%s --help: exit %d" % ("ok  " if ok else "FAIL", run.returncode))
    failures += not ok
    rows += 1
    print("%d of %d rows as expected" % (rows - failures, rows))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_driver_cases.py TOOL\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
