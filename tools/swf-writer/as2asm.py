#!/usr/bin/env python3
"""ActionScript 2 assembler: turns a small text language into action
buffers (the byte lists of DoAction tags) and, with --swf, into a whole
movie of one frame that holds them.

Source, one statement per line; ';' starts a comment outside strings:

    constants "a", "b"             constant pool (ConstantPool)
    push "s", 7, 1.5, 2.5f, true, null, undefined, r:1, c:0, c16:300
                                   ("\x41" in a string is one raw byte)
                                   typed push: strings (type 0), integers
                                   that fit 32 bits (7), other numbers as
                                   doubles (6), 'f' suffix single floats
                                   (1), booleans (5), null (2), undefined
                                   (3), registers (4), pool entries (8/9)
    name:                          a label
    jump name / if name            branch offsets resolved from labels
    function f(a, b) ... end       DefineFunction (empty name: anonymous)
    function2 f(r3=x, y) regs=4 flags=preload_this|suppress_super ... end
                                   DefineFunction2; 'r3=x' puts parameter
                                   x in register 3
    with ... end                   a with block over the value on top
    store_register 1, goto_frame 3, goto_frame_lbl "l", set_target "p",
    get_url "url" "target", get_url2 0, goto_frame_exp 1
    add, trace, get_var, ...       the mnemonics of the action-name table
                                   (names or their usual long forms)
    record 0x8F "01 02"            a raw record with the given data bytes
    bytes "96 02 00"               raw bytes, no record framing
    show "ab".indexOf("b", 1)      traces the statement's text, " = ", the
    show Math.max(1, x)            value it gives and its type in brackets:
    show parseInt("7")             a method call on a literal, (12) or a
    show s.length                  variable path, a global function call,
                                   or a member read, chained left to right.
                                   Bare words among the arguments are
                                   variables. Uses registers 0 and 1.

An End record is appended unless the source ends with 'end_actions'.
"""

import argparse
import re
import struct
import sys

NO_DATA = {
    "next_frame": 0x04, "prev_frame": 0x05, "play": 0x06, "stop": 0x07, "toggle_qlty": 0x08,
    "stop_sounds": 0x09, "add": 0x0A, "sub": 0x0B, "mul": 0x0C, "div": 0x0D, "equ": 0x0E, "lt": 0x0F,
    "and": 0x10, "or": 0x11, "not": 0x12, "str_eq": 0x13, "str_len": 0x14, "substr": 0x15, "pop": 0x17,
    "floor": 0x18, "get_var": 0x1C, "set_var": 0x1D, "set_target_exp": 0x20, "str_cat": 0x21,
    "get_prop": 0x22, "set_prop": 0x23, "dup_sprite": 0x24, "rem_sprite": 0x25, "trace": 0x26,
    "start_drag": 0x27, "stop_drag": 0x28, "str_lt": 0x29, "cast_object": 0x2B, "random": 0x30,
    "mb_length": 0x31, "ord": 0x32, "chr": 0x33, "get_timer": 0x34, "substr_mb": 0x35, "ord_mb": 0x36,
    "chr_mb": 0x37, "delete": 0x3A, "delete_all": 0x3B, "set_local": 0x3C, "call_func": 0x3D,
    "return": 0x3E, "mod": 0x3F, "new": 0x40, "decl_local": 0x41, "decl_array": 0x42, "decl_obj": 0x43,
    "type_of": 0x44, "get_target": 0x45, "enumerate": 0x46, "add_t": 0x47, "lt_t": 0x48, "eq_t": 0x49,
    "number": 0x4A, "string": 0x4B, "dup": 0x4C, "swap": 0x4D, "get_member": 0x4E, "set_member": 0x4F,
    "inc": 0x50, "dec": 0x51, "call_method": 0x52, "new_method": 0x53, "is_inst_of": 0x54,
    "enum_object": 0x55, "bit_and": 0x60, "bit_or": 0x61, "bit_xor": 0x62, "shl": 0x63, "asr": 0x64,
    "lsr": 0x65, "eq_strict": 0x66, "gt_t": 0x67, "gt_str": 0x68, "extends": 0x69, "end_actions": 0x00,
}
# Long forms some authors prefer.
ALIASES = {
    "get_variable": "get_var", "set_variable": "set_var", "call_function": "call_func",
    "init_array": "decl_array", "init_object": "decl_obj", "define_local": "set_local",
    "define_local2": "decl_local", "new_object": "new", "typeof": "type_of", "instanceof": "is_inst_of",
    "enumerate2": "enum_object", "strict_equals": "eq_strict", "equals2": "eq_t", "less2": "lt_t",
    "greater": "gt_t", "add2": "add_t", "string_add": "str_cat", "string_length": "str_len",
    "string_extract": "substr", "string_equals": "str_eq", "string_less": "str_lt",
    "string_greater": "gt_str", "modulo": "mod", "increment": "inc", "decrement": "dec",
    "push_duplicate": "dup", "stack_swap": "swap", "to_number": "number", "to_string": "string",
    "to_integer": "floor", "ascii_to_char": "chr", "char_to_ascii": "ord", "get_time": "get_timer",
    "random_number": "random", "cast_op": "cast_object", "bit_lshift": "shl", "bit_rshift": "asr",
    "bit_urshift": "lsr", "get_property": "get_prop", "set_property": "set_prop",
    "clone_sprite": "dup_sprite", "remove_sprite": "rem_sprite", "delete2": "delete_all",
}
FLAGS = {
    "preload_this": 0x01, "suppress_this": 0x02, "preload_arguments": 0x04, "suppress_arguments": 0x08,
    "preload_super": 0x10, "suppress_super": 0x20, "preload_root": 0x40, "preload_parent": 0x80,
    "preload_global": 0x100,
}


class AsmError(Exception):
    pass


def tokenize(text, line_no):
    """Splits a statement into words, quoted strings and punctuation."""
    tokens = []
    i = 0
    while i < len(text):
        c = text[i]
        if c in " \t":
            i += 1
        elif c == ";":
            break
        elif c == '"':
            j = i + 1
            out = []
            while j < len(text) and text[j] != '"':
                if text[j] == "\\" and j + 1 < len(text):
                    nxt = text[j + 1]
                    if nxt == "x" and j + 3 < len(text):
                        # A raw byte, kept as one byte whatever follows.
                        out.append(chr(0xDC00 + int(text[j + 2:j + 4], 16)))
                        j += 4
                        continue
                    out.append({"n": "\n", "t": "\t", "0": "\0", '"': '"', "\\": "\\"}.get(nxt, nxt))
                    j += 2
                    continue
                out.append(text[j])
                j += 1
            if j >= len(text):
                raise AsmError("line %d: unterminated string" % line_no)
            tokens.append(("str", "".join(out)))
            i = j + 1
        elif c in "(),=|":
            tokens.append(("punct", c))
            i += 1
        else:
            j = i
            while j < len(text) and text[j] not in ' \t(),=|;"':
                j += 1
            tokens.append(("word", text[i:j]))
            i = j
    return tokens


def strip_comment(text):
    """The statement's text without a trailing comment."""
    quoted = False
    for i, c in enumerate(text):
        if c == '"' and (i == 0 or text[i - 1] != "\\"):
            quoted = not quoted
        elif c == ";" and not quoted:
            return text[:i]
    return text


def record(code, data=b""):
    if code < 0x80:
        return bytes([code])
    if len(data) > 0xFFFF:
        raise AsmError("record data longer than 65535 bytes")
    return bytes([code]) + struct.pack("<H", len(data)) + data


def cstr(s):
    return s.encode("utf-8", "surrogateescape") + b"\0"


class Assembler:
    def __init__(self, lines):
        self.lines = lines
        self.pos = 0

    def parse_block(self, closers):
        """Statements up to one of the closers; returns (items, closer)."""
        items = []
        while self.pos < len(self.lines):
            line_no, tokens = self.lines[self.pos]
            self.pos += 1
            if not tokens:
                continue
            head = tokens[0][1] if tokens[0][0] == "word" else None
            if head in closers:
                return items, head
            items.append(self.statement(line_no, tokens))
        if closers:
            raise AsmError("missing 'end'")
        return items, None

    def statement(self, line_no, tokens):
        kind, word = tokens[0]
        if kind == "word" and word.endswith(":") and len(tokens) == 1:
            return ("label", word[:-1])
        if kind != "word":
            raise AsmError("line %d: statement must start with a word" % line_no)
        args = tokens[1:]
        if word in ("function", "function2"):
            return self.function(line_no, word, args)
        if word == "with":
            body, _ = self.parse_block(("end",))
            return ("with", body)
        if word == "show":
            return ("bytes", self.show(line_no, args))
        if word in ("jump", "if"):
            if len(args) != 1:
                raise AsmError("line %d: %s takes a label" % (line_no, word))
            return ("branch", 0x99 if word == "jump" else 0x9D, args[0][1], line_no)
        return ("bytes", self.simple(line_no, word, args))

    def values(self, args):
        return [a for a in args if a != ("punct", ",")]

    def simple(self, line_no, word, args):
        word = ALIASES.get(word, word)
        vals = self.values(args)
        if word in NO_DATA:
            return record(NO_DATA[word])
        if word == "push":
            return record(0x96, b"".join(self.push_value(line_no, v) for v in vals))
        if word == "constants":
            data = struct.pack("<H", len(vals)) + b"".join(cstr(v[1]) for v in vals)
            return record(0x88, data)
        if word == "store_register":
            return record(0x87, bytes([int(vals[0][1], 0)]))
        if word == "goto_frame":
            return record(0x81, struct.pack("<H", int(vals[0][1], 0)))
        if word == "goto_frame_lbl":
            return record(0x8C, cstr(vals[0][1]))
        if word == "set_target":
            return record(0x8B, cstr(vals[0][1]))
        if word == "get_url":
            return record(0x83, cstr(vals[0][1]) + cstr(vals[1][1]))
        if word == "get_url2":
            return record(0x9A, bytes([int(vals[0][1], 0)]))
        if word == "goto_frame_exp":
            return record(0x9F, bytes([int(vals[0][1], 0)]))
        if word in ("wait_for_frame", "wait_for_fr_exp", "call_frame"):
            code = {"wait_for_frame": 0x8A, "wait_for_fr_exp": 0x8D, "call_frame": 0x9E}[word]
            return record(code, bytes(int(v[1], 0) for v in vals))
        if word == "record":
            code = int(vals[0][1], 0)
            data = bytes.fromhex(vals[1][1]) if len(vals) > 1 else b""
            return record(code, data) if code >= 0x80 else bytes([code])
        if word == "bytes":
            return bytes.fromhex(vals[0][1])
        raise AsmError("line %d: unknown mnemonic '%s'" % (line_no, word))

    def show_value(self, line_no, token):
        """An argument of show: a literal, or a variable for a bare name."""
        kind, text = token
        if kind == "word" and re.fullmatch(r"[A-Za-z_$][\w$.]*", text) and text not in (
                "null", "undefined", "true", "false", "NaN", "Infinity"):
            return record(0x96, b"\x00" + cstr(text)) + record(NO_DATA["get_var"])
        return record(0x96, self.push_value(line_no, token))

    def show(self, line_no, args):
        """The code of a show statement (see the module text)."""
        label = strip_comment(self.raw[line_no]).split(None, 1)[1].rstrip()

        def push_name(name):
            return record(0x96, b"\x00" + cstr(name))

        def call_args_at(i):
            """The arguments of the parentheses at i and the index after them."""
            values = []
            i += 1
            while i < len(args) and args[i] != ("punct", ")"):
                if args[i] != ("punct", ","):
                    values.append(args[i])
                i += 1
            if i >= len(args):
                raise AsmError("line %d: show: missing ')'" % line_no)
            return values, i + 1

        def pushed_args(values):
            out = b""
            for a in reversed(values):
                out += self.show_value(line_no, a)
            return out + record(0x96, b"\x07" + struct.pack("<i", len(values)))

        # The first value: a literal, (literal), a global call or a variable.
        i = 0
        names = []
        if args and args[0] == ("punct", "("):
            code = self.show_value(line_no, args[1])
            if len(args) < 3 or args[2] != ("punct", ")"):
                raise AsmError("line %d: show: missing ')'" % line_no)
            i = 3
        elif args and args[0][0] == "str":
            code = record(0x96, self.push_value(line_no, args[0]))
            i = 1
        elif args and args[0][0] == "word":
            parts = args[0][1].split(".")
            i = 1
            if len(parts) == 1 and i < len(args) and args[i] == ("punct", "("):
                values, i = call_args_at(i)
                code = pushed_args(values) + push_name(parts[0]) + record(NO_DATA["call_func"])
            else:
                code = push_name(parts[0]) + record(NO_DATA["get_var"])
                names = parts[1:]
        else:
            raise AsmError("line %d: show needs an expression" % line_no)
        # Then member reads and method calls, left to right.
        while True:
            if i < len(args) and args[i][0] == "word" and args[i][1].startswith("."):
                names += args[i][1][1:].split(".")
                i += 1
                continue
            if i < len(args) and args[i] == ("punct", "(") and names:
                values, i = call_args_at(i)
                # The receiver is on the stack: put the arguments under it.
                for name in names[:-1]:
                    code += push_name(name) + record(NO_DATA["get_member"])
                code += record(0x87, b"\x01") + record(NO_DATA["pop"])
                code += pushed_args(values) + record(0x96, b"\x04\x01") + push_name(names[-1])
                code += record(NO_DATA["call_method"])
                names = []
                continue
            break
        if i != len(args):
            raise AsmError("line %d: unexpected text after the show expression" % line_no)
        for name in names:
            code += push_name(name) + record(NO_DATA["get_member"])
        # label " = " value " (" typeof value ")"
        code += record(0x87, b"\x00") + record(NO_DATA["pop"])
        code += record(0x96, b"\x00" + cstr(label + " = ") + b"\x04\x00") + record(NO_DATA["str_cat"])
        code += record(0x96, b"\x00" + cstr(" (") + b"\x04\x00") + record(NO_DATA["type_of"])
        code += record(NO_DATA["str_cat"]) + record(NO_DATA["str_cat"])
        code += record(0x96, b"\x00" + cstr(")")) + record(NO_DATA["str_cat"]) + record(NO_DATA["trace"])
        return code

    def push_value(self, line_no, token):
        kind, text = token
        if kind == "str":
            return b"\x00" + cstr(text)
        if text == "null":
            return b"\x02"
        if text == "undefined":
            return b"\x03"
        if text in ("true", "false"):
            return b"\x05" + bytes([1 if text == "true" else 0])
        m = re.fullmatch(r"r:(\d+)", text)
        if m:
            return b"\x04" + bytes([int(m.group(1))])
        m = re.fullmatch(r"c(16)?:(\d+)", text)
        if m:
            index = int(m.group(2))
            if m.group(1) or index > 255:
                return b"\x09" + struct.pack("<H", index)
            return b"\x08" + bytes([index])
        if text.endswith("f") and not text.startswith("0x"):
            return b"\x01" + struct.pack("<f", float(text[:-1]))
        try:
            value = int(text, 0)
            if -2**31 <= value < 2**31:
                return b"\x07" + struct.pack("<i", value)
            return double_bytes(float(value))
        except ValueError:
            pass
        try:
            return double_bytes(float(text))
        except ValueError:
            raise AsmError("line %d: cannot push '%s'" % (line_no, text))

    def function(self, line_no, word, args):
        # name ( params ) [regs=N] [flags=a|b]
        name = ""
        i = 0
        if i < len(args) and args[i][0] == "word":
            name = args[i][1]
            i += 1
        if i >= len(args) or args[i] != ("punct", "("):
            raise AsmError("line %d: %s needs a parameter list" % (line_no, word))
        i += 1
        params = []
        while i < len(args) and args[i] != ("punct", ")"):
            if args[i] == ("punct", ","):
                i += 1
                continue
            text = args[i][1]
            if i + 2 < len(args) and args[i + 1] == ("punct", "=") and re.fullmatch(r"r\d+", text):
                params.append((int(text[1:]), args[i + 2][1]))
                i += 3
            else:
                params.append((0, text))
                i += 1
        i += 1
        regs = 0
        flags = 0
        while i < len(args):
            key = args[i][1]
            if i + 2 >= len(args) + 0 and key not in ("regs", "flags"):
                raise AsmError("line %d: unexpected '%s'" % (line_no, key))
            if args[i + 1] != ("punct", "="):
                raise AsmError("line %d: expected '=' after %s" % (line_no, key))
            i += 2
            if key == "regs":
                regs = int(args[i][1], 0)
                i += 1
            elif key == "flags":
                while i < len(args):
                    f = args[i][1]
                    flags |= int(f, 0) if f[0].isdigit() else FLAGS[f]
                    i += 1
                    if i < len(args) and args[i] == ("punct", "|"):
                        i += 1
                    else:
                        break
            else:
                raise AsmError("line %d: unknown function option '%s'" % (line_no, key))
        body, _ = self.parse_block(("end",))
        return ("function", word == "function2", name, params, regs, flags, body)


def double_bytes(value):
    raw = struct.pack("<d", value)
    return b"\x06" + raw[4:8] + raw[0:4]


def emit(items, offset):
    """Bytes of the items placed at offset; labels resolve in two passes."""
    labels = {}
    for _ in range(2):
        out = bytearray()
        fixups = []
        for item in items:
            here = offset + len(out)
            kind = item[0]
            if kind == "label":
                labels[item[1]] = here
            elif kind == "bytes":
                out += item[1]
            elif kind == "branch":
                _, code, label, line_no = item
                target = labels.get(label)
                delta = 0 if target is None else target - (here + 5)
                if target is None:
                    fixups.append((label, line_no))
                out += record(code, struct.pack("<h", delta))
            elif kind == "with":
                body = emit(item[1], here + 5)
                out += record(0x94, struct.pack("<H", len(body))) + body
            elif kind == "function":
                _, is2, name, params, regs, flags, body_items = item
                if is2:
                    header = cstr(name) + struct.pack("<HBH", len(params), regs, flags)
                    for reg, pname in params:
                        header += bytes([reg]) + cstr(pname)
                else:
                    header = cstr(name) + struct.pack("<H", len(params))
                    for reg, pname in params:
                        if reg:
                            raise AsmError("register parameters need function2")
                        header += cstr(pname)
                rec_len = 3 + len(header) + 2
                body = emit(body_items, here + rec_len)
                out += record(0x8E if is2 else 0x9B, header + struct.pack("<H", len(body))) + body
        missing = [f for f in fixups if f[0] not in labels]
    if missing:
        raise AsmError("line %d: unknown label '%s'" % (missing[0][1], missing[0][0]))
    return bytes(out)


def assemble(source):
    lines = []
    for number, text in enumerate(source.splitlines(), 1):
        lines.append((number, tokenize(text.strip(), number)))
    asm = Assembler(lines)
    asm.raw = {number: text.strip() for number, text in enumerate(source.splitlines(), 1)}
    items, _ = asm.parse_block(())
    ends = items and items[-1][0] == "bytes" and items[-1][1] == b"\x00"
    code = emit(items, 0)
    return code if ends else code + b"\x00"


def swf_movie(actions, version=8, frame_rate=12, width=550, height=400):
    """A one-frame movie: header, DoAction, ShowFrame, End."""
    def tag(code, body):
        if len(body) < 0x3F:
            return struct.pack("<H", (code << 6) | len(body)) + body
        return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body

    nbits = 16
    bits = "{0:05b}".format(nbits)
    for v in (0, width * 20, 0, height * 20):
        bits += format(v & ((1 << nbits) - 1), "0%db" % nbits)
    bits += "0" * (-len(bits) % 8)
    rect = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    body = rect + struct.pack("<HH", frame_rate << 8, 1)
    body += tag(12, actions) + tag(1, b"") + tag(0, b"")
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(body)) + body


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--swf", action="store_true", help="write a one-frame movie instead of the bare buffer")
    args = parser.parse_args(argv)
    with open(args.source, encoding="utf-8") as f:
        source = f.read()
    try:
        code = assemble(source)
    except AsmError as e:
        sys.stderr.write("%s: %s\n" % (args.source, e))
        return 1
    with open(args.output, "wb") as f:
        f.write(swf_movie(code) if args.swf else code)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
