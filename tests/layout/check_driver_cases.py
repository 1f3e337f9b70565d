#!/usr/bin/env python3
"""tools/check-driver fails on a use of a GL or EGL function that makes the
driver work, added without a marker at its site that says what counted it,
however it is spelt, and lets marked uses, the folders of programs and the
host's functions named in the allow-list through: each row lays one source
file in an empty tree, runs the check on it with the tree's allow-list, and
compares the exit code (and, for a failure, that the file, the line and the
function are named). Then the product's own files with their markers taken
out (each uncounted use named), the allow-list by site, a header function
the sorting does not know, and allow-lists that are refused.

    check_driver_cases.py TOOL
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# (where the file lies, what it holds, whether the check must fail, the
# names a failure must say)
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
    # The driver's work a hand-written list missed: buffers' uploads and
    # storage, compiles, links, storage of images, instanced and range
    # draws, blits, clears of buffers, later versions' read-backs.
    ("talvo2d/textures/CCNewAtlas.cpp", "glBufferData(GL_ARRAY_BUFFER, bytes, quads, GL_DYNAMIC_DRAW);", True,
     ["glBufferData"]),
    ("talvo2d/particle_nodes/CCNewStep.cpp", "glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, quads);", True,
     ["glBufferSubData"]),
    ("talvo2d/shaders/CCNewProgram.cpp", "glCompileShader(shader);\nglLinkProgram(program);", True,
     ["glCompileShader", "glLinkProgram"]),
    ("talvo2d/misc_nodes/CCNewDepth.cpp", "glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);", True,
     ["glRenderbufferStorage"]),
    ("talvo2d/misc_nodes/CCNewStorage.cpp", "glTexStorage2D(GL_TEXTURE_2D, 12, GL_RGBA8, 4096, 4096);", True,
     ["glTexStorage2D"]),
    ("talvo2d/misc_nodes/CCNewInstanced.cpp", "glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 100000);", True,
     ["glDrawArraysInstanced"]),
    ("talvo2d/misc_nodes/CCNewInstancedExt.cpp",
     "glDrawElementsInstancedEXT(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, p, 100000);", True,
     ["glDrawElementsInstancedEXT"]),
    ("talvo2d/misc_nodes/CCNewRange.cpp", "glDrawRangeElements(GL_TRIANGLES, 0, 3, 3, GL_UNSIGNED_SHORT, p);", True,
     ["glDrawRangeElements"]),
    ("talvo2d/misc_nodes/CCNewBlit.cpp",
     "glBlitFramebuffer(0, 0, w, h, 0, 0, w * 64, h * 64, GL_COLOR_BUFFER_BIT, GL_LINEAR);", True,
     ["glBlitFramebuffer"]),
    ("talvo2d/misc_nodes/CCNewClearBuffer.cpp", "glClearBufferfv(GL_COLOR, 0, black);", True, ["glClearBufferfv"]),
    ("talvo2d/misc_nodes/CCNewReadn.cpp", "glReadnPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, size, out);", True,
     ["glReadnPixels"]),
    ("sdk/EAGL/NewPresent.cpp", "eglSwapBuffers(display, surface);", True, ["eglSwapBuffers"]),
    ("sdk/EAGL/NewSurface.cpp", "EGLSurface s = eglCreatePbufferSurface(display, config, attrs);", True,
     ["eglCreatePbufferSurface"]),
    # Spellings a line-at-a-time reading let through.
    ("talvo2d/NewBroken.cpp", "glDrawArrays\n    (GL_LINES,\n     0, n);", True),
    ("talvo2d/NewGlobal.cpp", "::glClear(GL_COLOR_BUFFER_BIT);", True),
    ("talvo2d/NewValue.cpp", "void (*draw)(GLenum, GLint, GLsizei) = &glDrawArrays;", True),
    # Taken as a value without "&", through a table, named in a macro or as
    # a macro, its pointer type.
    ("talvo2d/NewBareValue.cpp", "auto draw = glDrawArrays;\ndraw(GL_TRIANGLES, 0, n);", True, ["glDrawArrays"]),
    ("talvo2d/NewTable.cpp", "static void (*const kDraws[])(GLenum, GLint, GLsizei) = {::glDrawArrays};", True,
     ["glDrawArrays"]),
    ("talvo2d/NewMacro.cpp", "#define FILL_ALL(n) glDrawArrays(GL_TRIANGLES, 0, (n))\nFILL_ALL(count);", True,
     ["glDrawArrays"]),
    ("talvo2d/NewMacroName.cpp", "#define DRAW_IT glDrawElementsInstanced\nDRAW_IT(GL_TRIANGLES, n, t, p, 9);", True,
     ["glDrawElementsInstanced"]),
    ("talvo2d/NewMacroLines.cpp", "#define BLIT(w, h) \\\n    do { \\\n        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, \\\n"
     "                          GL_COLOR_BUFFER_BIT, GL_NEAREST); \\\n    } while (0)\n", True, ["glBlitFramebuffer"]),
    ("talvo2d/NewPasted.cpp", "#define GL_CALL(name) gl##name\nGL_CALL(DrawArrays)(GL_TRIANGLES, 0, n);", True, ["gl##"]),
    ("talvo2d/NewPointer.cpp", "PFNGLBLITFRAMEBUFFERANGLEPROC blit = nullptr;", True, ["glBlitFramebufferANGLE"]),
    # A name looked up: by its string, joined from pieces, through dlsym,
    # a name the check cannot read, a name no header declares.
    ("talvo2d/NewLookup.cpp",
     "auto draw = reinterpret_cast<PFNGLDRAWARRAYSINSTANCEDEXTPROC>(\n    eglGetProcAddress(\"glDrawArraysInstancedEXT\"));",
     True, ["glDrawArraysInstancedEXT"]),
    ("talvo2d/NewLookupVoid.cpp", "void* p = (void*)eglGetProcAddress(\"glBlitFramebufferNV\");", True,
     ["glBlitFramebufferNV"]),
    ("talvo2d/NewLookupJoined.cpp", "void* p = (void*)eglGetProcAddress(\"glDrawRange\" \"Elements\");", True,
     ["glDrawRangeElements"]),
    ("talvo2d/NewLookupTable.cpp", "static const char* const kNames[] = {\"glGetString\", \"glCompileShader\"};", True,
     ["glCompileShader"]),
    ("talvo2d/NewDlsym.cpp", "void* p = dlsym(RTLD_DEFAULT, \"glDrawElements\");", True, ["glDrawElements"]),
    ("talvo2d/NewComputed.cpp", "void* p = (void*)eglGetProcAddress(name.c_str());", True, ["eglGetProcAddress"]),
    ("talvo2d/NewStringified.cpp", "#define LOOK(n) eglGetProcAddress(#n)\nvoid* p = (void*)LOOK(glDrawArrays);", True,
     ["eglGetProcAddress"]),
    ("talvo2d/NewUnknown.cpp", "void* p = (void*)eglGetProcAddress(\"glDrawEverythingVENDOR\");", True,
     ["glDrawEverythingVENDOR"]),
    ("talvo2d/NewUnknownType.cpp", "PFNGLDRAWEVERYTHINGVENDORPROC p = nullptr;", True, ["PFNGLDRAWEVERYTHINGVENDORPROC"]),
    # Marked at its site; the marker on the call's last line; the same call
    # unmarked on another line is listed.
    ("talvo2d/NewMarked.cpp", "glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by verticesMayQueue", False),
    ("talvo2d/NewLast.cpp", "glDrawElements(GL_TRIANGLES, n,\n               GL_UNSIGNED_SHORT, p);  // driver: counted by quadsFitting",
     False),
    ("talvo2d/NewTwice.cpp",
     "glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by verticesMayQueue\nglDrawArrays(GL_TRIANGLE_STRIP, 0, 4);",
     True),
    ("talvo2d/NewLookupMarked.cpp",
     "void* p = (void*)eglGetProcAddress(\"glDrawArraysInstancedEXT\");  // driver: counted by trianglesFitting, each call",
     False),
    # A marker without a reason, or on the line above, allows nothing.
    ("talvo2d/NewEmpty.cpp", "glClear(GL_COLOR_BUFFER_BIT);  // driver:", True),
    ("talvo2d/NewAbove.cpp", "// driver: said on the line above\nglClear(GL_COLOR_BUFFER_BIT);", True),
    # The programs no package reaches.
    ("tests/runtime/test_new.cpp", "glClear(GL_COLOR_BUFFER_BIT);", False),
    ("bench/scene/bench_new.cpp", "glDrawArrays(GL_TRIANGLES, 0, 3);", False),
    # Comments, strings that are more than a name, includes, longer names
    # of no header, and the headers' functions that are no work are
    # nothing: state, queries, names looked up that are no work.
    ("talvo2d/NewNone.cpp",
     "#include \"glDrawArrays.h\"\n"
     "// glDrawArrays(GL_TRIANGLES, 0, 3) would draw here\n"
     "/* glClear(GL_COLOR_BUFFER_BIT); */\n"
     "CCLog(\"glGenerateMipmap(GL_TEXTURE_2D) refused\");\n"
     "CCLog(\"%s\", \"glDrawArrays failed\");\n"
     "ccGLDrawArraysCounted(GL_TRIANGLES, 0, 3);\n"
     "m_glClearLater = true;\n"
     "glClearColor(0, 0, 0, 0);\nglClearStencil(0);\nglTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);\n"
     "glDrawBuffers(1, buffers);\nglFinish();\nglShaderSource(s, 1, &src, nullptr);\n"
     "auto bind = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress(\"glBindVertexArrayOES\"));\n",
     False),
]

# The product's files whose uses of the driver's work are marked at their
# sites, with the functions each must name once its markers are taken out:
# an uncounted use put back fails by its name.
PRODUCT = [
    ("talvo2d/textures/CCTextureAtlas.cpp", ["glBufferData", "glBufferSubData", "glMapBufferOES", "glUnmapBufferOES",
                                             "glDrawElements"]),
    ("talvo2d/particle_nodes/CCParticleSystemQuad.cpp", ["glBufferData", "glBufferSubData", "glDrawElements"]),
    ("talvo2d/shaders/CCGLProgram.cpp", ["glCompileShader", "glLinkProgram"]),
    ("zuzav/swfplayer/gles2/swfplayer_render_handler_ogles.cpp", ["glCompileShader", "glLinkProgram", "glDrawArrays",
                                                                  "glLineWidth", "glTexImage2D", "glClear"]),
    ("talvo2d/misc_nodes/CCRenderTexture.cpp", ["glRenderbufferStorage", "glClear", "glReadPixels"]),
    ("talvo2d/platform/ios/CCES2Renderer.cpp", ["glRenderbufferStorage", "glRenderbufferStorageMultisampleAPPLE"]),
    ("talvo2d/platform/ios/EAGLView.cpp", ["glResolveMultisampleFramebufferAPPLE"]),
    ("talvo2d/sprite_nodes/CCSprite.cpp", ["glDrawArrays"]),
    ("talvo2d/sprite_nodes/SpriteDrawQueue.cpp", ["glDrawElements"]),
]

MARKER = re.compile(r"\s*//.*\bdriver:.*$", re.M)


def lay(root, where, text):
    path = os.path.join(root, where)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def said(run, where, names):
    """Whether a failing run names the file and every name, each on a line
    of that file."""
    lines = [line for line in run.stdout.split("\n") if (where + ":") in line]
    return bool(lines) and all(any(" %s (" % name in line for line in lines) for name in names)


class Case:
    """One run of the check on a tree of its own: the files it lays, the
    allow-list (the tree's, or one of the case's own), more arguments, the
    exit code it must give and, for a failure, where and what it names."""

    def __init__(self, label, files, code, named=None, allow=None, more=()):
        self.label = label
        self.files = files
        self.code = code
        self.named = named or {}
        self.allow = allow
        self.more = list(more)

    def run(self, tool, allow):
        with tempfile.TemporaryDirectory(prefix="check-driver-") as root:
            for where, text in self.files.items():
                lay(root, where, text)
            if self.allow is not None:
                allow = os.path.join(root, "allow")
                lay(root, "allow", self.allow)
            run = subprocess.run([sys.executable, tool, "--root", root, "--allow", allow] + self.more,
                                 capture_output=True, text=True)
        ok = run.returncode == self.code and all(said(run, where, names) for where, names in self.named.items())
        return ok, run


def main(tool):
    top = os.path.dirname(os.path.dirname(os.path.abspath(tool)))
    allow = os.path.join(top, "tools", "check-driver.allow")
    cases = []
    for row in ROWS:
        where, text, fails = row[:3]
        cases.append(Case(where, {where: text + "\n"}, 1 if fails else 0,
                          {where: row[3] if len(row) > 3 else []} if fails else None))

    # The product's files: as they are they pass; with their markers taken
    # out every uncounted use is named.
    for where, names in PRODUCT:
        with open(os.path.join(top, where), encoding="utf-8") as f:
            text = f.read()
        cases.append(Case(where + " as it is", {where: text}, 0))
        cases.append(Case(where + " without its markers", {where: MARKER.sub("", text)}, 1, {where: names}))

    # The allow-list allows by site: the function it names, not an
    # identical call elsewhere in the same file.
    entry = "sdk/NewHost.cpp : Host::draw  # the host's own\n"
    draw = "void Host::draw()\n{\n    glDrawArrays(GL_TRIANGLES, 0, 3);\n}\n"
    other = "void Host::other()\n{\n    glDrawArrays(GL_TRIANGLES, 0, 3);\n}\n"
    for label, code, fails in (
            ("the named function", draw, False),
            ("the same call in another function", draw + "\n" + other, True),
            ("a class's inline method", "class Host {\n    void draw() { glClear(GL_COLOR_BUFFER_BIT); }\n};\n", False),
            ("a lambda inside the named function",
             "void Host::draw()\n{\n    auto f = [] { glClear(GL_COLOR_BUFFER_BIT); };\n    f();\n}\n", False),
            ("outside any function", "auto kDraw = glDrawArrays;\n", True)):
        cases.append(Case("the allow-list by site: " + label, {"sdk/NewHost.cpp": code}, 1 if fails else 0,
                          {"sdk/NewHost.cpp": []} if fails else None, allow=entry))

    # A function a new header brings fails the check by its name until the
    # sorting knows it; one a work pattern sorts is found in a source.
    headers = tempfile.TemporaryDirectory(prefix="check-driver-")
    include = os.path.join(headers.name, "include")
    for folder in ("GLES2", "GLES3", "EGL", "KHR"):
        if os.path.isdir(os.path.join("/usr/include", folder)):
            shutil.copytree(os.path.join("/usr/include", folder), os.path.join(include, folder))
    with open(os.path.join(include, "GLES3", "gl32.h"), "a") as f:
        f.write("\nGL_APICALL void GL_APIENTRY glRasteriseEverythingVENDOR (GLint n);\n"
                "GL_APICALL void GL_APIENTRY glDrawArraysTwiceVENDOR (GLenum mode, GLint first, GLsizei n);\n")
    vendor = {"talvo2d/NewVendor.cpp": "glDrawArraysTwiceVENDOR(GL_TRIANGLES, 0, n);\n"}
    cases.append(Case("a header function the sorting does not know", vendor, 1,
                      {"GLES3/gl32.h": ["glRasteriseEverythingVENDOR"],
                       "talvo2d/NewVendor.cpp": ["glDrawArraysTwiceVENDOR"]}, more=["--include", include]))
    cases.append(Case("headers that are not there", vendor, 2,
                      more=["--include", os.path.join(headers.name, "nowhere")]))

    # An allow-list that names a whole file, gives no reason, allows every
    # line of the product, or names a line's text instead of a function is
    # refused as a bad argument; so is a sorting line with no category.
    for entry in ("talvo2d/effects/CCGrid.cpp\n",
                  "talvo2d/effects/CCGrid.cpp : glDrawElements(\n",
                  "talvo2d/* : *  # a folder of the product allowed whole\n",
                  "talvo2d/sprite_nodes/CCSprite.cpp : glDrawArrays(GL_TRIANGLE_STRIP, 0, 4)  # a line's text\n"):
        cases.append(Case("allow-list entry %r" % entry.strip(), {}, 2, allow=entry))
    sorting = os.path.join(headers.name, "sorting")
    lay(headers.name, "sorting", "glDraw* glClear  # no category\n")
    cases.append(Case("a sorting line with no category", {}, 2, more=["--functions", sorting]))

    # Each case is a run of its own; three at a time.
    failures = 0
    with ThreadPoolExecutor(max_workers=3) as pool:
        for case, (ok, run) in zip(cases, pool.map(lambda case: case.run(tool, allow), cases)):
            print("%s %s: exit %d%s" % ("ok  " if ok else "FAIL", case.label, run.returncode,
                                        "" if ok else "\n" + run.stdout + run.stderr))
            failures += not ok
    headers.cleanup()

    run = subprocess.run([sys.executable, tool, "--help"], capture_output=True, text=True)
    ok = run.returncode == 0 and run.stdout.startswith("tools/check-driver [--root DIR]")
    print("%s --help: exit %d" % ("ok  " if ok else "FAIL", run.returncode))
    failures += not ok
    rows = len(cases) + 1
    print("%d of %d rows as expected" % (rows - failures, rows))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_driver_cases.py TOOL\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
