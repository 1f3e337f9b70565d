#!/usr/bin/env python3
"""Writes the seeds of the catalogue fuzz target: one reply of each shape
the reply reader takes, and two small package archives (one whole, one
with an entry that climbs out of its folder). Standard library only.

    python3 make-seeds.py   (in this folder)
"""
import io
import zipfile

replies = {
    "session.xml": "<body sid='abc' domain='im.talvo.test'/>",
    "servers.xml": "<servers>\n  <address>http://a/x</address>\n  <address>http://b/&amp;</address></servers>",
    "register.xml": "<body><iq type='result'><query>\n <a>1001</a>\n <b>pw</b></query></iq></body>",
    "categories.xml": ("<body><iq type='result'><query><method>\n<tag id='1' name='Stars' color=''/>\n"
                       "<tag id='3' extra='kept'/></method></query></iq></body>"),
    "items.xml": ("<body><iq type='result'><query><method name='get:wallpaper:list'>"
                  "<list time='1400000000000'><item id='7' name='Dawn' seq='2'>"
                  "<thumbnail localpath='wallpaper/7/t1.jpg'/><zip localpath='wallpaper/7/7.zip'/></item>"
                  "</list></method></query></iq></body>"),
    "bad-request-id.xml": "<body><iq type='error'><error type='modify'><bad-request-id/></error></iq></body>",
}
for name, text in replies.items():
    with open(name, "w") as f:
        f.write(text)


def archive(name, entries):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, body in entries:
            info = zipfile.ZipInfo(entry, date_time=(2020, 1, 1, 0, 0, 0))
            z.writestr(info, body, zipfile.ZIP_DEFLATED)
    with open(name, "wb") as f:
        f.write(data.getvalue())


archive("package.zip", [("4525/config.txt", "a = 1\n" * 20), ("4525/scene.qjm", "print('dawn')\n")])
archive("climbing.zip", [("4525/ok.txt", "ok"), ("../escape.txt", "out")])
