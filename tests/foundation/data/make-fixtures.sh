#!/bin/sh
# Makes the property-list fixtures of the foundation tests with Python's
# plistlib. Run from this folder; the outputs are committed.
python3 - <<'PY'
import plistlib
with open("values.plist", "wb") as f:
    plistlib.dump({"name": "wall", "count": 3, "ratio": 0.5, "list": ["a", 7, {"deep": "x"}],
                   "flag": True}, f, sort_keys=False)
with open("list.plist", "wb") as f:
    plistlib.dump(["one", "two", ["three"]], f)
PY
