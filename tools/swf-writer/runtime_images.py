#!/usr/bin/env python3
"""Image files that the runtime's loading tests load into clips: a JPEG
made by Debian's cjpeg under a .jpg name and under a name without an
extension (both load as images), and a .jpg that is not a JPEG.

    runtime_images.py OUT_DIR
"""

import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import swfwriter as w  # noqa: E402


def main(argv):
    if len(argv) != 1:
        sys.stderr.write(__doc__)
        return 2
    out = argv[0]
    os.makedirs(out, exist_ok=True)
    picture = w.cjpeg(16, 8, seed=3)
    for name, data in (("picture.jpg", picture), ("picture", picture), ("broken.jpg", b"not a JPEG image\n")):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
