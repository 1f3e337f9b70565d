#!/usr/bin/env python3
"""Every program and library of a build can be loaded: the range the loader
makes read-only after relocation (GNU_RELRO) lies on pages that the loadable
segments map. A page outside them makes the loader's mprotect fail, and the
program stops before main with "cannot apply additional memory protection
after relocation". Whether a linker's layout does this can depend on the
sizes of the sections, and so on the build's path, so every file is looked at.

    check_segments.py BUILD_DIR
"""

import os
import subprocess
import sys

PAGE = 0x1000


def segments(path):
    out = subprocess.run(["readelf", "-lW", path], capture_output=True, text=True).stdout
    loads, relro = [], None
    for line in out.splitlines():
        words = line.split()
        if not words:
            continue
        if words[0] == "LOAD":
            loads.append((int(words[2], 16), int(words[5], 16)))
        elif words[0] == "GNU_RELRO":
            relro = (int(words[2], 16), int(words[5], 16))
    return loads, relro


def unmapped_page(loads, relro):
    start = relro[0] & ~(PAGE - 1)
    end = (relro[0] + relro[1]) & ~(PAGE - 1)
    for page in range(start, end, PAGE):
        if not any(v & ~(PAGE - 1) <= page < (v + m + PAGE - 1) & ~(PAGE - 1) for v, m in loads):
            return page
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    checked, faults = 0, []
    for folder, dirs, files in os.walk(sys.argv[1]):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                if f.read(4) != b"\x7fELF":
                    continue
            loads, relro = segments(path)
            if relro is None:
                continue
            checked += 1
            page = unmapped_page(loads, relro)
            if page is not None:
                faults.append("%s: the read-only-after-relocation range starts on page %#x, which no segment maps"
                              % (path, page))
    for fault in faults:
        print(fault)
    print("%d programs and libraries checked, %d that cannot be loaded" % (checked, len(faults)))
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
