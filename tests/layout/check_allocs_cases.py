#!/usr/bin/env python3
"""tools/check-allocs fails on an allocation whose result is used before it
is tested, whatever the spelling, across lines, and lets the tested ones
through: each row lays one source file in an empty tree, runs the check on
it with an empty allow-list (or the row's own), and compares the exit code
(and, for a failure, that the file and line are named).

    check_allocs_cases.py TOOL
"""

import os
import subprocess
import sys
import tempfile

# (what the file holds, the line the failure names or None for a pass,
#  the row's allow-list or None)
ROWS = [
    # Unchecked: written through, passed on, kept and never tested.
    ("void f(size_t n) {\n  char* p = (char*)malloc(n);\n  p[0] = 0;\n}\n", 2, None),
    ("void f(size_t n) {\n  int* p = static_cast<int*>(std::calloc(n, 4));\n  use(p);\n  if (!p) return;\n}\n", 2, None),
    # A call spread over lines is named by the line of its name.
    ("void f(A* a, void* old, size_t n) {\n  a->arr = static_cast<void**>(\n      std::realloc(old,\n                   n * 8));\n  a->arr[0] = 0;\n}\n", 3, None),
    ("void f(const char* s) {\n  std::memcpy(out, strdup(s), 4);\n}\n", 2, None),
    ("void f(size_t n) {\n  unsigned char* d = new (std::nothrow) unsigned char[n];\n  d[0] = 1;\n  if (d) g(d);\n}\n", 2, None),
    ("void f(size_t n) {\n  T* t = new(std::nothrow) T();\n  t->init();\n}\n", 2, None),
    ("S::S(const char* k, size_t n)\n    : m_key(static_cast<char*>(std::malloc(n + 1))), m_n(n) {\n  std::memcpy(m_key, k, n);\n}\n", 2, None),
    ("void f(unsigned char** out, size_t n) {\n  *out = static_cast<unsigned char*>(ccMalloc(n));\n  (*out)[0] = 0;\n}\n", 2, None),
    ("void f(size_t n) {\n  m_data = std::malloc(n);\n}\n", 2, None),
    # p = realloc(p, n) loses the block when it fails, tested or not.
    ("void f(size_t n) {\n  m_data = std::realloc(m_data, n);\n  if (!m_data) return;\n}\n", 2, None),
    # Tested before any use, in the spellings the tree has.
    ("void f(size_t n) {\n  char* p = (char*)malloc(n);\n  if (!p) return;\n  p[0] = 0;\n}\n", None, None),
    ("void f(size_t n) {\n  int* a = static_cast<int*>(std::malloc(n));\n  int* b = static_cast<int*>(std::malloc(n));\n"
     "  if (!a || !b) { free(a); free(b); return; }\n  a[0] = b[0] = 0;\n}\n", None, None),
    ("void f(size_t n) {\n  T* t = new (std::nothrow) T();\n  if (t == nullptr) return;\n  t->init();\n}\n", None, None),
    ("void f(size_t n) {\n  void* p = nullptr;\n  if (n) {\n    p = std::realloc(q, n);\n  } else {\n    p = std::malloc(1);\n  }\n"
     "  if (!p) return;\n  use(p);\n}\n", None, None),
    ("void* f(size_t n) {\n  return std::calloc(n, 1);\n}\n", None, None),
    ("bool f(unsigned char** out, size_t n) {\n  *out = new (std::nothrow) unsigned char[n];\n  if (!*out) return false;\n  (*out)[0] = 0;\n  return true;\n}\n", None, None),
    ("void f(size_t n) {\n  char* p;\n  if (!(p = (char*)malloc(n))) return;\n  p[0] = 0;\n}\n", None, None),
    ("void f(size_t n) {\n  void* moved = ccRealloc(m_slots, n);\n  if (!moved) return;\n  m_slots = moved;\n}\n", None, None),
    # Not allocations: methods, comments, strings, the engine's own declarations.
    ("void f() {\n  pool.malloc(4)[0] = 1;\n  // char* p = (char*)malloc(8); p[0] = 0;\n  log(\"malloc(4) failed\");\n}\n"
     "void* ccMalloc(size_t bytes);\n", None, None),
    # A test in an if guards what follows only when the failure's branch
    # leaves; otherwise only its own branch, and the next use is unchecked.
    ("void f(size_t n) {\n  char* p = (char*)malloc(n);\n  if (!p) CCLog(\"no memory\");\n  p[0] = 0;\n}\n", 2, None),
    ("void f(size_t n) {\n  char* p = (char*)malloc(n);\n  if (p) p[0] = 0;\n  p[1] = 0;\n}\n", 2, None),
    ("void f(size_t n) {\n  char* p = (char*)malloc(n);\n  if (!p && n > 8) return;\n  p[0] = 0;\n}\n", 2, None),
    ("void f(size_t n) {\n  char* p;\n  if (!(p = (char*)malloc(n))) CCLog(\"no\");\n  p[0] = 0;\n}\n", 3, None),
    ("[[noreturn]] void fail(const char* what);\nvoid f(size_t n) {\n  char* p = (char*)malloc(n);\n"
     "  if (!p) fail(\"f\");\n  p[0] = 0;\n}\n", None, None),
    ("T* f() {\n  T* t = new (std::nothrow) T();\n  if (t && t->init()) {\n    return t;\n  }\n  delete t;\n"
     "  return nullptr;\n}\n", None, None),
    ("void f(size_t n) {\n  char* p = (char*)malloc(n);\n  if (p) {\n    p[0] = 0;\n  } else {\n    return;\n  }\n"
     "  p[1] = 0;\n}\n", None, None),
    # The other allocators: aligned, the array reallocation, the mapping
    # (which answers MAP_FAILED, not null), posix_memalign (an error
    # number) and a package's large arrays.
    ("void f(size_t n) {\n  void* p = aligned_alloc(16, n);\n  std::memset(p, 0, n);\n}\n", 2, None),
    ("void f(size_t n) {\n  void* p = memalign(16, n);\n  use(p);\n}\n", 2, None),
    ("void f(size_t n) {\n  m_items = static_cast<int*>(reallocarray(m_items, n, 4));\n  if (!m_items) return;\n}\n", 2,
     None),
    ("void f(size_t n) {\n  void* p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);\n"
     "  if (!p) return;\n  use(p);\n}\n", 2, None),
    ("void f(size_t n) {\n  void* p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);\n"
     "  if (p == MAP_FAILED) return;\n  use(p);\n}\n", None, None),
    ("void f(size_t n) {\n  void* p = nullptr;\n  posix_memalign(&p, 16, n);\n  std::memset(p, 0, n);\n}\n", 3, None),
    ("bool f(size_t n) {\n  void* p = nullptr;\n  if (posix_memalign(&p, 16, n) != 0) return false;\n  use(p);\n"
     "  return true;\n}\n", None, None),
    ("void f(size_t n) {\n  m_quads = static_cast<Quad*>(PackageMemory::callocBlock(n, sizeof(Quad)));\n"
     "  m_quads[0] = Quad();\n}\n", 2, None),
    ("void f(size_t n) {\n  m_quads = static_cast<Quad*>(talvo2d::PackageMemory::callocBlock(n, sizeof(Quad)));\n"
     "  if (!m_quads) return;\n  m_quads[0] = Quad();\n}\n", None, None),
    # uthash ends the process with exit(-1) when its growth fails, unless
    # the engine's wrapper set its hooks: no file but the wrapper includes it.
    ("#include <uthash.h>\nstruct E { int key; UT_hash_handle hh; };\n", 1, None),
    ("#include \"support/HashTable.h\"\nstruct E { int key; UT_hash_handle hh; };\n", None, None),
    # The allow-list names the line (with its reason) and lets it through;
    # an entry that names no unchecked line any more fails the check.
    ("void f(size_t n) {\n  m_name = ccStrdup(name);\n}\n", None, "src/new.cpp : m_name = ccStrdup(name);  # tested where it is kept\n"),
    ("void f(size_t n) {\n  char* p = (char*)malloc(n);\n  if (!p) return;\n}\n", "allow", "src/new.cpp : char* p =  # no longer unchecked\n"),
]


def run(tool, root, allow_text):
    allow = os.path.join(root, "allow")
    with open(allow, "w") as f:
        f.write(allow_text or "")
    return subprocess.run([sys.executable, tool, "--root", root, "--allow", allow], capture_output=True, text=True)


def main(tool):
    failures = 0
    for number, (text, fails_at, allow_text) in enumerate(ROWS, 1):
        with tempfile.TemporaryDirectory(prefix="check-allocs-") as root:
            os.makedirs(os.path.join(root, "src"))
            with open(os.path.join(root, "src", "new.cpp"), "w") as f:
                f.write(text)
            result = run(tool, root, allow_text)
            if fails_at is None:
                ok = result.returncode == 0
            elif fails_at == "allow":
                ok = result.returncode == 1 and "name no unchecked allocation" in result.stdout
            else:
                ok = result.returncode == 1 and ("src/new.cpp:%d:" % fails_at) in result.stdout
            print("%s row %d: exit %d%s" % ("ok  " if ok else "FAIL", number, result.returncode,
                                            "" if ok else "\n" + text + result.stdout + result.stderr))
            failures += not ok
    # An entry without its reason is refused, as is one that allows a folder
    # of the product whole (the syntax every source check shares).
    for entry in ("src/new.cpp : m_name = ccStrdup(name);\n", "src/* : *  # a folder of the product allowed whole\n"):
        with tempfile.TemporaryDirectory(prefix="check-allocs-") as root:
            result = run(tool, root, entry)
            ok = result.returncode == 2
            print("%s allow-list entry %r: exit %d" % ("ok  " if ok else "FAIL", entry.strip(), result.returncode))
            failures += not ok
    result = subprocess.run([sys.executable, tool, "--help"], capture_output=True, text=True)
    ok = result.returncode == 0 and result.stdout.startswith("tools/check-allocs [--root DIR]")
    print("%s --help: exit %d" % ("ok  " if ok else "FAIL", result.returncode))
    failures += not ok
    total = len(ROWS) + 3
    print("%d of %d rows as expected" % (total - failures, total))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write("usage: check_allocs_cases.py TOOL\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
