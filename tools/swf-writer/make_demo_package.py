#!/usr/bin/env python3
"""Writes the movie of the SWF demo package 4527 with the project's own
SWF writer (tools/swf-writer): a gradient sky with a curved horizon, a
curved gradient blob tweened across by placement, a morph from a square
to a diamond, a bar that an onEnterFrame handler turns, a swatch clip
whose colour the Lua side chooses when the button is released (callLua
"tap"), and a "slide_screen" function that jumps the movie to the frame
labelled "slid".

    python3 tools/swf-writer/make_demo_package.py [FOLDER]
                (rewrites packages/4527/demo.qjf, or FOLDER/4527/demo.qjf;
                the SWF node tests rerun it and compare)
"""

import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()

top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(top, "tools", "swf-writer"))

import shapewriter as s  # noqa: E402
import swfwriter as w  # noqa: E402
import timeline  # noqa: E402

W, H = 320, 480
T = 20  # twips per pixel


def raw(tag):
    return "raw " + tag.hex()


def sky():
    grad = s.gradient("linear", [(0, (40, 70, 160)), (255, (255, 170, 80))],
                      mat=w.matrix(scale=(0, 0), rotate=(int(0.3 * 65536), int(-0.3 * 65536)),
                                   translate=(W * T // 2, H * T // 2)))
    sh = s.Shape(32)
    sh.change(move=(0, 0), fill0=1)
    sh.line_to(W * T, 0).line_to(0, H * T * 3 // 4)
    # The horizon: one curve down and back up.
    sh.curve_to(-W * T // 2, H * T // 8, -W * T // 2, -H * T // 8)
    sh.line_to(0, -H * T * 3 // 4)
    return s.define_shape(1, 32, (0, W * T, 0, H * T), [grad], [], sh.end())


def blob():
    grad = s.gradient("radial", [(0, (255, 250, 220)), (255, (255, 120, 60))],
                      mat=w.matrix(scale=(int(0.05 * 65536), int(0.05 * 65536))))
    r = 40 * T
    sh = s.Shape(32)
    sh.change(move=(r, 0), fill0=1)
    sh.curve_to(0, r, -r, 0).curve_to(-r, 0, 0, -r).curve_to(0, -r, r, 0).curve_to(r, 0, 0, r)
    return s.define_shape(2, 32, (-r, r, -r, r), [grad], [], sh.end())


def morph():
    a = 30 * T
    start = s.Shape(46)
    start.polygon([(-a, -a), (a, -a), (a, a), (-a, a)], fill0=1)
    end = s.Shape(46, fill_bits=0, line_bits=0)
    end.bits = s.Bits().ub(4, 0).ub(4, 0)
    end.change(move=(0, -a * 14 // 10))
    x, y = 0, -a * 14 // 10
    for px, py in [(a * 14 // 10, 0), (0, a * 14 // 10), (-a * 14 // 10, 0), (0, -a * 14 // 10)]:
        end.line_to(px - x, py - y)
        x, y = px, py
    fills = [("solid", (90, 200, 120, 255), (200, 90, 220, 255))]
    b = (-a * 14 // 10, a * 14 // 10, -a * 14 // 10, a * 14 // 10)
    return s.define_morph(3, 46, b, b, fills, [], start.end(), end.end())


def square(char_id, c, size):
    return s.square_shape(char_id, tag_type=22, size=size * T, c=c)


def bar():
    return s.square_shape(5, tag_type=22, size=60 * T, c=(250, 250, 250))


TEXT = """
movie rate=12 version=8 width=%(W)d height=%(H)d
%(sky)s
%(blob)s
%(morph)s
%(bar)s
%(red)s
%(green)s
%(blue)s
%(disc)s
sprite 4
place 5 1 x=-30 y=-4 yscale=13
frame
endsprite
sprite 6
actions
  stop
end
label red
place 7 1
frame
label green
remove 1
place 8 1
frame
label blue
remove 1
place 11 1
frame
endsprite
button 9
  record 10 up,over,down,hit
  on release
    push "taps"
    push "taps"
    get_var
    push 1
    add_t
    set_var
    push "count"
    push "taps"
    get_var
    push 1
    decl_obj
    push "tap", 2, "callLua"
    call_func
    push "answer"
    swap
    set_var
    push "tap "
    push "taps"
    get_var
    add_t
    push " answered "
    add_t
    push "answer"
    get_var
    push "color"
    get_member
    add_t
    trace
    push "answer"
    get_var
    push "color"
    get_member
    push 1
    push "swatch"
    get_var
    push "gotoAndStop"
    call_method
    pop
  end
endbutton
actions
  push "taps", 0
  set_var
  function (e)
    push "slide to "
    push "e"
    get_var
    push "offset_x"
    get_member
    add_t
    trace
    goto_frame_lbl "slid"
    stop
  end
  push "slide_screen", 2, "registerCallBackFunction"
  call_func
  pop
end
place 1 1
place 2 2 x=60 y=120
%(morph0)s
place 4 4 name=spinner x=160 y=240
clipevent enterFrame
  push "", 10, "", 10
  get_prop
  push 6
  add_t
  set_prop
end
place 6 5 name=swatch x=120 y=340
place 9 6 x=200 y=340
frame
%(frames)s
actions
  goto_frame 1
  play
end
frame
label slid
move 2 x=160 y=180
actions
  push "slid"
  trace
  stop
end
frame
"""


def main():
    frames = []
    for i in range(1, 11):
        frames.append("move 2 x=%d y=%d" % (60 + i * 20, 120 + (i % 5) * 8))
        frames.append(raw(w.place_object2(3, move=True, ratio=int(65535 * i / 10),
                                          mat=w.matrix(translate=(240 * T, 160 * T)))))
        frames.append("frame")
    text = TEXT % {
        "W": W, "H": H,
        "sky": raw(sky()), "blob": raw(blob()), "morph": raw(morph()), "bar": raw(bar()),
        "red": raw(square(7, (230, 40, 40), 80)), "green": raw(square(8, (40, 200, 60), 80)),
        "blue": raw(square(11, (40, 80, 230), 80)), "disc": raw(s.square_shape(10, size=60 * T, c=(255, 220, 0))),
        "morph0": raw(w.place_object2(3, char_id=3, ratio=0, mat=w.matrix(translate=(240 * T, 160 * T)))),
        "frames": "\n".join(frames),
    }
    data = timeline.build(text, "demo")
    folder = os.path.join(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "packages"), "4527")
    os.makedirs(folder, exist_ok=True)
    out = os.path.join(folder, "demo.qjf")
    with open(out, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (out, len(data)))


if __name__ == "__main__":
    main()
