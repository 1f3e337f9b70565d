#!/usr/bin/env python3
"""An assembler for ActionScript 3 byte code: a small text form of
methods, classes, scripts and symbol classes becomes an ABC block inside a
SWF movie (FileAttributes with the ActionScript 3 flag, DoABC, SymbolClass,
the frames), or the bare block with --abc.

Source form, one item per line; ';' starts a comment:

    method NAME [params=N] [locals=N] [nobody]
        INSTRUCTION [OPERANDS]       one per line, or LABEL: on its own
    end
    class NAME [super=NAME] iinit=METHOD cinit=METHOD
        slot NAME | const NAME | method NAME METHOD | getter NAME METHOD
        setter NAME METHOD | static slot NAME | static method NAME METHOD
    end
    script METHOD [classes=A,B]      in order; the last one is the entry
    symbol ID CLASS                  a SymbolClass entry
    frames N                         frames of the movie (default 1)

A class or multiname NAME may carry a package ("demo.Main"). Operands:
    name operands     NAME (a QName), multi:NAME (a Multiname over the
                      public namespace set), late (a run-time name taken
                      from the stack), #N (multiname index N as is)
    pushstring "TEXT" (with \\n, \\t, \\" and \\\\ escapes)
    pushint N, pushdouble X, pushbyte N (-128..255), pushshort N
    branches          a LABEL, or #N for a raw signed offset
    newclass CLASS    the class by name, or #N for a raw index
    counts, registers and getscopeobject: numbers
    bytes 0xNN ...    raw bytes (an opcode the interpreter lacks, a cut
                      operand)
"""

import argparse
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swfwriter import (Abc, do_abc, end, file_attributes, movie, show_frame,  # noqa: E402
                       symbol_class, u8, vu32)


class AsmError(Exception):
    pass


# mnemonic: (opcode, operand kinds). Kinds: name, count, reg, string, int,
# double, byte, short, branch, class, u8.
OPCODES = {
    "iftrue": (0x11, ["branch"]),
    "iffalse": (0x12, ["branch"]),
    "ifne": (0x14, ["branch"]),
    "jump": (0x10, ["branch"]),
    "popscope": (0x1D, []),
    "pushnull": (0x20, []),
    "pushbyte": (0x24, ["byte"]),
    "pushshort": (0x25, ["count"]),
    "pushtrue": (0x26, []),
    "pushfalse": (0x27, []),
    "pop": (0x29, []),
    "dup": (0x2A, []),
    "pushstring": (0x2C, ["string"]),
    "pushint": (0x2D, ["int"]),
    "pushdouble": (0x2F, ["double"]),
    "pushscope": (0x30, []),
    "callproperty": (0x46, ["name", "count"]),
    "returnvoid": (0x47, []),
    "returnvalue": (0x48, []),
    "constructsuper": (0x49, ["count"]),
    "constructprop": (0x4A, ["name", "count"]),
    "callpropvoid": (0x4F, ["name", "count"]),
    "newarray": (0x56, ["count"]),
    "newclass": (0x58, ["class"]),
    "findpropstrict": (0x5D, ["name"]),
    "findproperty": (0x5E, ["name"]),
    "getlex": (0x60, ["name"]),
    "setproperty": (0x61, ["name"]),
    "getlocal": (0x62, ["count"]),
    "setlocal": (0x63, ["count"]),
    "getscopeobject": (0x65, ["u8"]),
    "getproperty": (0x66, ["name"]),
    "initproperty": (0x68, ["name"]),
    "convert_i": (0x73, []),
    "coerce": (0x80, ["name"]),
    "coerce_s": (0x85, []),
    "not": (0x96, []),
    "add": (0xA0, []),
    "multiply": (0xA2, []),
    "equals": (0xAB, []),
    "lessthan": (0xAD, []),
    "inclocal_i": (0xC2, ["count"]),
    "getlocal_0": (0xD0, []),
    "getlocal_1": (0xD1, []),
    "getlocal_2": (0xD2, []),
    "getlocal_3": (0xD3, []),
    "setlocal_0": (0xD4, []),
    "setlocal_1": (0xD5, []),
    "setlocal_2": (0xD6, []),
    "setlocal_3": (0xD7, []),
}

TOKEN = re.compile(r'"(?:[^"\\]|\\.)*"|\S+')


def tokens(line):
    return TOKEN.findall(line)


def unquote(text):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise AsmError("expected a quoted string, got %s" % text)
    out, i, body = [], 0, text[1:-1]
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            i += 1
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(body[i], body[i]))
        else:
            out.append(c)
        i += 1
    return "".join(out)


def strip_comment(line):
    out, quoted = [], False
    for i, c in enumerate(line):
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        if c == ";" and not quoted:
            break
        out.append(c)
    return "".join(out).strip()


def number(text):
    return int(text, 0)


def s24(v):
    if not -0x800000 <= v <= 0x7FFFFF:
        raise AsmError("branch offset %d does not fit 24 bits" % v)
    return struct.pack("<i", v)[:3]


class Assembler:
    def __init__(self):
        self.abc = Abc()
        self.method_index = {}
        self.method_order = []
        self.bodies = []
        self.classes = []
        self.scripts = []
        self.symbols = []
        self.frames = 1
        self._public_set = None

    # Names -------------------------------------------------------------

    def qname(self, full):
        package, _, name = full.rpartition(".")
        return self.abc.qname(name, package)

    def public_set(self):
        if self._public_set is None:
            self.abc.ns_sets.append([self.abc.namespace("")])
            self._public_set = len(self.abc.ns_sets)
        return self._public_set

    def name_operand(self, text):
        if text == "late":
            return self.abc.raw_multiname(Abc.MULTINAMEL, self.public_set())
        if text.startswith("multi:"):
            return self.abc.raw_multiname(Abc.MULTINAME, self.abc.string(text[6:]), self.public_set())
        if text.startswith("#"):
            return number(text[1:])
        return self.qname(text)

    def method_ref(self, name):
        if name not in self.method_index:
            raise AsmError("no method named %s" % name)
        return self.method_index[name]

    # Code --------------------------------------------------------------

    def assemble_code(self, lines):
        code = bytearray()
        labels, fixups = {}, []
        for lineno, line in lines:
            words = tokens(line)
            if len(words) == 1 and words[0].endswith(":"):
                labels[words[0][:-1]] = len(code)
                continue
            op, args = words[0], words[1:]
            try:
                if op == "bytes":
                    code += bytes(number(a) & 0xFF for a in args)
                    continue
                if op not in OPCODES:
                    raise AsmError("unknown instruction %s" % op)
                opcode, kinds = OPCODES[op]
                if len(args) != len(kinds):
                    raise AsmError("%s takes %d operands" % (op, len(kinds)))
                code.append(opcode)
                for kind, arg in zip(kinds, args):
                    if kind == "name":
                        code += vu32(self.name_operand(arg))
                    elif kind == "count":
                        code += vu32(number(arg) & 0xFFFFFFFF)
                    elif kind == "u8":
                        code += u8(number(arg))
                    elif kind == "byte":
                        code += u8(number(arg) & 0xFF)
                    elif kind == "string":
                        code += vu32(self.abc.string(unquote(arg)))
                    elif kind == "int":
                        code += vu32(self.abc.integer(number(arg)))
                    elif kind == "double":
                        code += vu32(self.abc.double(float(arg)))
                    elif kind == "class":
                        code += vu32(number(arg[1:]) if arg.startswith("#") else self.class_ref(arg))
                    elif kind == "branch":
                        if arg.startswith("#"):
                            code += s24(number(arg[1:]))
                        else:
                            fixups.append((len(code), arg, lineno))
                            code += b"\0\0\0"
            except (AsmError, ValueError) as e:
                raise AsmError("line %d: %s" % (lineno, e))
        for at, label, lineno in fixups:
            if label not in labels:
                raise AsmError("line %d: no label %s" % (lineno, label))
            code[at:at + 3] = s24(labels[label] - (at + 3))
        return bytes(code)

    def class_ref(self, name):
        for i, c in enumerate(self.classes):
            if c["name"] == name:
                return i
        raise AsmError("no class named %s" % name)

    # Source ------------------------------------------------------------

    def read(self, text):
        lines = [(n + 1, strip_comment(l)) for n, l in enumerate(text.splitlines())]
        lines = [(n, l) for n, l in lines if l]
        i = 0
        blocks = []
        while i < len(lines):
            n, line = lines[i]
            words = tokens(line)
            head = words[0]
            if head in ("method", "class"):
                j = i + 1
                while j < len(lines) and lines[j][1] != "end":
                    j += 1
                if j == len(lines):
                    raise AsmError("line %d: %s without end" % (n, head))
                blocks.append((head, n, words, lines[i + 1:j]))
                i = j + 1
                continue
            blocks.append((head, n, words, []))
            i += 1
        # Methods are numbered first and classes made next, so that classes,
        # scripts and code may name methods and classes defined after them.
        for head, n, words, body in blocks:
            if head == "method":
                opts = self._options(words[2:], n)
                params = int(opts.get("params", "0"))
                index = self.abc.method(params=[0] * params, name=words[1])
                self.method_index[words[1]] = index
        for head, n, words, body in blocks:
            if head == "class":
                self._class(n, words, body)
        for head, n, words, body in blocks:
            if head == "method":
                opts = self._options(words[2:], n)
                if "nobody" in opts:
                    continue
                code = self.assemble_code(body)
                locals_ = int(opts.get("locals", str(int(opts.get("params", "0")) + 1)))
                self.abc.body(self.method_index[words[1]], code, max_stack=8, locals_=locals_, init_scope=0,
                              max_scope=8)
            elif head == "script":
                opts = self._options(words[2:], n)
                traits = []
                for name in filter(None, opts.get("classes", "").split(",")):
                    traits.append(Abc.trait_class(self.qname(name), self.class_ref(name), len(traits) + 1))
                self.abc.script(self.method_ref(words[1]), traits)
            elif head == "symbol":
                self.symbols.append((number(words[1]), words[2]))
            elif head == "frames":
                self.frames = number(words[1])
            elif head not in ("class", "method"):
                raise AsmError("line %d: unknown item %s" % (n, head))

    @staticmethod
    def _options(words, _line):
        opts = {}
        for w in words:
            key, eq, value = w.partition("=")
            opts[key] = value if eq else ""
        return opts

    def _class(self, n, words, body):
        opts = self._options(words[2:], n)
        name = words[1]
        self.classes.append({"name": name})
        instance_traits, static_traits = [], []
        for ln, line in body:
            w = tokens(line)
            target = instance_traits
            if w[0] == "static":
                target, w = static_traits, w[1:]
            kind = w[0]
            trait_name = self.qname(w[1])
            if kind in ("slot", "const"):
                target.append(Abc.trait_slot(trait_name, len(target) + 1, 0, const=kind == "const"))
            elif kind in ("method", "getter", "setter"):
                target.append(Abc.trait_method(trait_name, self.method_ref(w[2]),
                                               kind={"method": 1, "getter": 2, "setter": 3}[kind]))
            else:
                raise AsmError("line %d: unknown trait %s" % (ln, kind))
        super_name = self.qname(opts["super"]) if opts.get("super") else 0
        self.abc.instance(self.qname(name), super_name, self.method_ref(opts["iinit"]), instance_traits)
        self.abc.klass(self.method_ref(opts["cinit"]), static_traits)

    def block(self):
        return self.abc.assemble()

    def swf(self):
        tags = [file_attributes(0x08), do_abc(self.block(), "case")]
        if self.symbols:
            tags.append(symbol_class(self.symbols))
        tags += [show_frame()] * self.frames
        tags.append(end())
        return movie(tags, frames=self.frames)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--abc", action="store_true", help="write the bare block")
    args = parser.parse_args()
    asm = Assembler()
    try:
        with open(args.source, encoding="utf-8") as f:
            asm.read(f.read())
        data = asm.block() if args.abc else asm.swf()
    except AsmError as e:
        sys.exit("%s: %s" % (args.source, e))
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
