#!/usr/bin/python3
# Zip fixtures written by Python's zipfile. short.zip claims a larger
# uncompressed size for its stored entry than the entry holds.
import os, struct, zipfile
os.chdir(os.path.dirname(os.path.abspath(__file__)))
with zipfile.ZipFile('ok.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a.txt', 'hello zip\n' * 100)
    z.writestr('dir/b.txt', 'bee')
    z.writestr('dir/c.txt', '')
with zipfile.ZipFile('short.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('a.txt', 'only twenty bytes!!\n')
data = bytearray(open('short.zip', 'rb').read())
# Local header: uncompressed size at offset 22; central directory entry:
# uncompressed size at offset 24 of its record.
struct.pack_into('<I', data, 22, 40)
cd = data.find(b'PK\x01\x02')
struct.pack_into('<I', data, cd + 24, 40)
open('short.zip', 'wb').write(data)
