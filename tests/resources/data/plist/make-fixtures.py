#!/usr/bin/python3
# Property-list fixtures written by Python's plistlib (XML and binary).
import datetime, plistlib, os
os.chdir(os.path.dirname(os.path.abspath(__file__)))
value = {
    'name': 'sheet 一',
    'count': 5,
    'negative': -7,
    'half': 0.5,
    'flag': True,
    'off': False,
    'when': datetime.datetime(2013, 9, 1, 12, 0, 0),
    'blob': b'\x00\x01',
    'frames': ['a.png', 7, {'rect': '{{0,0},{32,32}}'}, [1, 2]],
    'metadata': {'version': 1},
}
with open('values.xml.plist', 'wb') as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_XML)
with open('values.bin.plist', 'wb') as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)
with open('root-array.plist', 'wb') as f:
    plistlib.dump(['x', 1, {'k': 'v'}], f)
with open('lookup-v1.plist', 'wb') as f:
    plistlib.dump({'metadata': {'version': 1}, 'filenames': {'a.png': 'b.png', 'e.png': ''}}, f)
with open('lookup-v2.plist', 'wb') as f:
    plistlib.dump({'metadata': {'version': 2}, 'filenames': {'a.png': 'c.png'}}, f)
