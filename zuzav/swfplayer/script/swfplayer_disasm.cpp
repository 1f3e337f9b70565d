/*
 * Prints byte code to the log in readable form, for two instruction sets. log_disasm takes one
 * action record, finds its row in s_instruction_table and prints the payload in that row's format.
 * log_disasm_avm2 walks a whole method body, using a table that it fills on first use and that
 * clear_disasm empties; inst_info_avm2::process prints the operands of one instruction and returns
 * its length, which moves the walk forward. Operand sizes are checked against the bytes that
 * remain, so truncated input shortens the listing.
 */
#include "script/swfplayer_disasm.h"

#include <cstdio>
#include <cstring>

#include "base/container.h"
#include "base/swfplayer_log.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_action.h"

namespace swfplayer {

// Decodes a variable-length integer: seven bits per byte, lowest group first, with the top bit set
// while more bytes follow. The bytes AC 02 give 0x2C + (2 << 7) = 300 and a return value of 2. The
// return value is the number of bytes consumed, and 0 only when no byte is left. Input that ends
// early yields the bits gathered so far.
int read_vu30(int& result, const unsigned char* p, const unsigned char* end) {
    unsigned int value = 0;
    int n = 0;
    for (; n < 5 && p + n < end; n++) {
        // The shift is done unsigned because the fifth byte goes up by 28 and its upper bits fall
        // off the end. Bit 31 can still be set, so the int result may be negative and callers that
        // index with it must check both ends.
        value |= static_cast<unsigned int>(p[n] & 0x7F) << (7 * n);
        // The fifth byte ends the number even if its top bit asks for more.
        if (!(p[n] & 0x80) || n == 4) {
            n++;
            result = static_cast<int>(value);
            return n;
        }
    }
    result = static_cast<int>(value);
    return n;
}

namespace {

// Little-endian, so 34 12 gives 0x1234. The caller must have checked that two bytes are there.
int u16_at(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Lists the values of a push record, each a type byte followed by data whose size depends on the
// type. A value cut off by the end of the record ends the listing.
void log_push_data(const unsigned char* data, int n) {
    log_msg("\n");
    int i = 0;
    while (i < n) {
        const int type = data[i++];
        log_msg("\t\t");
        switch (type) {
            case 0: {
                log_msg("\"");
                while (i < n && data[i] != 0) log_msg("%c", data[i++]);
                // Steps over the terminating zero, which is absent when the record ends inside the
                // string.
                if (i < n) i++;
                log_msg("\"\n");
                break;
            }
            case 1: {
                if (i + 4 > n) return;
                // The top byte is widened to unsigned before the shift, since moving 0x80 or more
                // up by 24 would not fit an int. The bytes 00 00 80 3F give 0x3F800000, which
                // prints as 1.0.
                unsigned int bits = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (static_cast<unsigned int>(data[i + 3]) << 24);
                float f;
                std::memcpy(&f, &bits, 4);
                log_msg("(float) %f\n", f);
                i += 4;
                break;
            }
            case 2: log_msg("NULL\n"); break;
            case 3: log_msg("undef\n"); break;
            case 4:
                if (i + 1 > n) return;
                log_msg("reg[%d]\n", data[i++]);
                break;
            case 5:
                if (i + 1 > n) return;
                log_msg("bool(%d)\n", data[i++]);
                break;
            case 6: {
                if (i + 8 > n) return;
                // A double is stored as two little-endian 32-bit halves with the high half first,
                // so it cannot be copied straight from the data. 1.0 is stored as 00 00 F0 3F 00
                // 00 00 00: hi becomes 0x3FF00000 and lo 0.
                unsigned long long hi = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (static_cast<unsigned long long>(data[i + 3]) << 24);
                unsigned long long lo = data[i + 4] | (data[i + 5] << 8) | (data[i + 6] << 16) | (static_cast<unsigned long long>(data[i + 7]) << 24);
                const unsigned long long bits = (hi << 32) | lo;
                double d;
                std::memcpy(&d, &bits, 8);
                log_msg("(double) %f\n", d);
                i += 8;
                break;
            }
            case 7: {
                if (i + 4 > n) return;
                const int v = static_cast<int>(data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (static_cast<unsigned int>(data[i + 3]) << 24));
                log_msg("(int) %d\n", v);
                i += 4;
                break;
            }
            case 8:
                if (i + 1 > n) return;
                log_msg("dict_lookup[%d]\n", data[i++]);
                break;
            case 9:
                if (i + 2 > n) return;
                log_msg("dict_lookup_lg[%d]\n", u16_at(data + i));
                i += 2;
                break;
            // An unknown type has no known size, so only its type byte is skipped and the next
            // byte is taken as a type.
            default: break;
        }
    }
}

}  // namespace

// Prints the single record at p; size is the number of bytes available from there, not the length
// the record claims.
void log_disasm(const unsigned char* p, int size) {
    if (size < 1) return;
    // An action missing from the table keeps this format, so its payload is still shown as raw
    // bytes.
    int fmt = ARG_HEX;
    // The table ends with a row whose id is 0. The search stops there at the latest, and the
    // comparison after it tells a match from the end of the table.
    const inst_info* row = s_instruction_table;
    while (row->m_action_id != 0 && row->m_action_id != p[0]) row++;
    if (row->m_action_id == p[0]) {
        log_msg("%-15s", row->m_instruction);
        fmt = row->m_arg_format;
    } else {
        log_msg("<unknown>[0x%02X]", p[0]);
    }
    // Action codes below 0x80 consist of the code alone; the others carry a 16-bit payload length
    // and then the payload.
    if (p[0] < 0x80) {
        log_msg("\n");
        return;
    }
    if (size < 3) {
        log_msg("\n");
        return;
    }
    int n = u16_at(p + 1);
    const unsigned char* data = p + 3;
    if (n > size - 3) n = size - 3;  // the record claims more than there is
    switch (fmt) {
        case ARG_STR:
            log_msg(" \"");
            for (int i = 0; i < n; i++) log_msg("%c", data[i]);
            log_msg("\"\n");
            break;
        case ARG_HEX:
            for (int i = 0; i < n; i++) log_msg(" 0x%02X", data[i]);
            log_msg("\n");
            break;
        case ARG_U8:
            if (n >= 1) log_msg(" %d\n", data[0]);
            break;
        case ARG_U16:
            if (n >= 2) log_msg(" %d\n", u16_at(data));
            break;
        case ARG_S16:
            // The cast to short restores the sign: FB FF reads as 65531 and prints as -5.
            if (n >= 2) log_msg(" %d\n", static_cast<short>(u16_at(data)));
            break;
        case ARG_PUSH_DATA: log_push_data(data, n); break;
        case ARG_DECL_DICT: {
            if (n < 2) break;
            const int count = u16_at(data);
            log_msg(" [%d]\n", count);
            // The strings start right after the two-byte count.
            int i = 2;
            for (int c = 0; c < count && i < n; c++) {
                log_msg("\t\t\"");
                while (i < n && data[i] != 0) log_msg("%c", data[i++]);
                // The data ended before the string's terminating zero, so the remaining entries
                // cannot be there either.
                if (i >= n) {
                    log_msg("<disasm error -- length exceeded>\n");
                    break;
                }
                i++;
                log_msg("\"\n");
            }
            break;
        }
        case ARG_FUNCTION2: {
            int i = 0;
            tu_string name;
            while (i < n && data[i] != 0) name += static_cast<char>(data[i++]);
            // Steps over the name's terminating zero. If the name ran to the end of the data, i is
            // now past n and the next check leaves the case.
            i++;
            // The fixed part is five bytes: two for the argument count, one for the register count
            // and two for the flags.
            if (i + 5 > n) break;
            const int arg_count = u16_at(data + i);
            const int reg_count = data[i + 2];
            const int flags = u16_at(data + i + 3);
            i += 5;
            log_msg("\n\t\tname = '%s', arg_count = %d, reg_count = %d\n", name.c_str(), arg_count, reg_count);
            // Each flag is one bit, printed from bit 8 down to bit 0. Flags of 0x2A have bits 5, 3
            // and 1 set, so ss, sa and st print 1 and the rest 0.
            log_msg("\t\t\t\tpg = %d\n\t\t\t\tpp = %d\n\t\t\t\tpr = %d\n\t\tss = %d, ps = %d\n\t\tsa = %d, pa = %d\n\t\tst = "
                    "%d, pt = %d\n",
                    (flags >> 8) & 1, (flags >> 7) & 1, (flags >> 6) & 1, (flags >> 5) & 1, (flags >> 4) & 1,
                    (flags >> 3) & 1, (flags >> 2) & 1, (flags >> 1) & 1, flags & 1);
            // The count comes from the record, so the loop also stops when the data runs out. Each
            // entry is a register byte followed by a zero-terminated name.
            for (int a = 0; a < arg_count && i < n; a++) {
                const int reg = data[i++];
                tu_string arg;
                while (i < n && data[i] != 0) arg += static_cast<char>(data[i++]);
                i++;
                log_msg("\t\targ[%d] - reg[%d] - '%s'\n", a, reg, arg.c_str());
            }
            if (i + 2 <= n) log_msg("\t\tfunction length = %d\n", u16_at(data + i));
            break;
        }
        default: break;
    }
}

namespace {

// How an operand is encoded and printed. BYTE is one raw byte, OFFSET three bytes, OFFSETLIST a
// default offset plus a counted list; the other kinds, SHORT included, are variable-length
// integers that differ in how the value is looked up and labelled.
enum arg_format_avm2 {
    // Has to stay 0: add() uses 0 for an operand that is not there.
    ABC_ARG_NONE = 0,
    ABC_ARG_MULTINAME,
    ABC_ARG_NAMESPACE,
    ABC_ARG_BYTE,
    ABC_ARG_SHORT,
    ABC_ARG_INT,
    ABC_ARG_UINT,
    ABC_ARG_DOUBLE,
    ABC_ARG_STRING,
    ABC_ARG_COUNT,
    ABC_ARG_CLASSINFO,
    ABC_ARG_FUNCTION,
    ABC_ARG_EXCEPTION,
    ABC_ARG_REGISTER,
    ABC_ARG_SLOTINDEX,
    ABC_ARG_OFFSET,
    ABC_ARG_OFFSETLIST,
};

struct inst_info_avm2 {
    const char* m_name;
    // Operand kinds in the order in which the operands follow the opcode.
    array<int> m_arg_formats;
    inst_info_avm2() : m_name("") {}
    bool has_argument() const { return m_arg_formats.size() > 0; }
    // Logs the operands of the instruction at p and returns its length including the opcode byte.
    // It never reports more than end - p, and abc must not be null.
    int process(const abc_def* abc, const unsigned char* p, const unsigned char* end) const;
};

// The table is built on the first call and shared by everything that fills, reads or clears it.
tu_hash<int, inst_info_avm2>& s_instr() {
    static tu_hash<int, inst_info_avm2> table;
    return table;
}

// Registers an opcode with up to four operand kinds; the zeros left by the defaults are dropped,
// so has_argument() is false for an opcode given none.
void add(int op, const char* name, int a = 0, int b = 0, int c = 0, int d = 0) {
    inst_info_avm2 info;
    info.m_name = name;
    const int formats[4] = {a, b, c, d};
    for (int f : formats)
        if (f != 0) info.m_arg_formats.push_back(f);
    s_instr().set(op, info);
}

// The operand lists must match the real encoding: a missing or extra operand gives a wrong length,
// and the walk would then read operand bytes as opcodes from there on.
void fill_table() {
    const struct {
        int op;
        const char* name;
    } plain[] = {
        {0x03, "throw"}, {0x07, "dxnslate"}, {0x09, "label"}, {0x1C, "pushwith"}, {0x1D, "popscope"},
        {0x1E, "nextname"}, {0x1F, "hasnext"}, {0x20, "pushnull"}, {0x21, "pushundefined"}, {0x23, "nextvalue"},
        {0x26, "pushtrue"}, {0x27, "pushfalse"}, {0x28, "pushnan"}, {0x29, "pop"}, {0x2A, "dup"}, {0x2B, "swap"},
        {0x30, "pushscope"}, {0x47, "returnvoid"}, {0x48, "returnvalue"}, {0x57, "newactivation"},
        {0x64, "getglobalscope"}, {0x70, "convert_s"}, {0x71, "esc_xelem"}, {0x72, "esc_xattr"},
        {0x73, "convert_i"}, {0x74, "convert_u"}, {0x75, "convert_d"}, {0x76, "convert_b"}, {0x77, "convert_o"},
        {0x78, "checkfilter"}, {0x82, "coerce_a"}, {0x85, "coerce_s"}, {0x87, "astypelate"}, {0x90, "negate"},
        {0x91, "increment"}, {0x93, "decrement"}, {0x95, "typeof"}, {0x96, "not"}, {0x97, "bitnot"}, {0xA0, "add"},
        {0xA1, "subtract"}, {0xA2, "multiply"}, {0xA3, "divide"}, {0xA4, "modulo"}, {0xA5, "lshift"},
        {0xA6, "rshift"}, {0xA7, "urshift"}, {0xA8, "bitand"}, {0xA9, "bitor"}, {0xAA, "bitxor"}, {0xAB, "equals"},
        {0xAC, "strictequals"}, {0xAD, "lessthan"}, {0xAE, "lessequals"}, {0xAF, "greaterequals"},
        {0xB1, "instanceof"}, {0xB3, "istypelate"}, {0xB4, "in"}, {0xC0, "increment_i"}, {0xC1, "decrement_i"},
        {0xC4, "negate_i"}, {0xC5, "add_i"}, {0xC6, "subtract_i"}, {0xC7, "multiply_i"}, {0xD0, "getlocal_0"},
        {0xD1, "getlocal_1"}, {0xD2, "getlocal_2"}, {0xD3, "getlocal_3"}, {0xD4, "setlocal_0"}, {0xD5, "setlocal_1"},
        {0xD6, "setlocal_2"}, {0xD7, "setlocal_3"},
    };
    // Without operands, these are one byte long in the walk.
    for (const auto& row : plain) add(row.op, row.name);
    const struct {
        int op;
        const char* name;
    } names[] = {{0x04, "getsuper"},    {0x05, "setsuper"},     {0x59, "getdescendants"}, {0x5D, "findpropstrict"},
                 {0x5E, "findproperty"}, {0x60, "getlex"},      {0x61, "setproperty"},    {0x66, "getproperty"},
                 {0x68, "initproperty"}, {0x6A, "deleteproperty"}, {0x80, "coerce"},      {0x86, "astype"},
                 {0xB2, "istype"}};
    for (const auto& row : names) add(row.op, row.name, ABC_ARG_MULTINAME);
    const struct {
        int op;
        const char* name;
    } calls[] = {{0x45, "callsuper"},   {0x46, "callproperty"},   {0x4A, "constructprop"},
                 {0x4C, "callproplex"}, {0x4E, "callsupervoid"}, {0x4F, "callpropvoid"}};
    for (const auto& row : calls) add(row.op, row.name, ABC_ARG_MULTINAME, ABC_ARG_COUNT);
    add(0x06, "dxns", ABC_ARG_STRING);
    add(0x2C, "pushstring", ABC_ARG_STRING);
    add(0xF1, "debugfile", ABC_ARG_STRING);
    const struct {
        int op;
        const char* name;
    } regs[] = {{0x08, "kill"},    {0x62, "getlocal"},   {0x63, "setlocal"},  {0x92, "inclocal"},
                {0x94, "declocal"}, {0xC2, "inclocal_i"}, {0xC3, "declocal_i"}};
    for (const auto& row : regs) add(row.op, row.name, ABC_ARG_REGISTER);
    add(0x32, "hasnext2", ABC_ARG_REGISTER, ABC_ARG_REGISTER);
    const struct {
        int op;
        const char* name;
    } jumps[] = {{0x0C, "ifnlt"}, {0x0D, "ifnle"}, {0x0E, "ifngt"},      {0x0F, "ifnge"},     {0x10, "jump"},
                 {0x11, "iftrue"}, {0x12, "iffalse"}, {0x13, "ifeq"},     {0x14, "ifne"},      {0x15, "iflt"},
                 {0x16, "ifle"},   {0x17, "ifgt"},    {0x18, "ifge"},     {0x19, "ifstricteq"}, {0x1A, "ifstrictne"}};
    for (const auto& row : jumps) add(row.op, row.name, ABC_ARG_OFFSET);
    add(0x1B, "lookupswitch", ABC_ARG_OFFSETLIST);
    add(0x24, "pushbyte", ABC_ARG_BYTE);
    add(0x65, "getscopeobject", ABC_ARG_BYTE);
    add(0x25, "pushshort", ABC_ARG_SHORT);
    add(0xF0, "debugline", ABC_ARG_SHORT);
    add(0x2D, "pushint", ABC_ARG_INT);
    add(0x2E, "pushuint", ABC_ARG_UINT);
    add(0x2F, "pushdouble", ABC_ARG_DOUBLE);
    add(0x31, "pushnamespace", ABC_ARG_NAMESPACE);
    add(0x40, "newfunction", ABC_ARG_FUNCTION);
    add(0x44, "callstatic", ABC_ARG_FUNCTION, ABC_ARG_COUNT);
    add(0x43, "callmethod", ABC_ARG_SHORT, ABC_ARG_COUNT);
    add(0x41, "call", ABC_ARG_COUNT);
    add(0x42, "construct", ABC_ARG_COUNT);
    add(0x49, "constructsuper", ABC_ARG_COUNT);
    add(0x55, "newobject", ABC_ARG_COUNT);
    add(0x56, "newarray", ABC_ARG_COUNT);
    add(0x58, "newclass", ABC_ARG_CLASSINFO);
    add(0x5A, "newcatch", ABC_ARG_EXCEPTION);
    add(0x6C, "getslot", ABC_ARG_SLOTINDEX);
    add(0x6D, "setslot", ABC_ARG_SLOTINDEX);
    add(0x6E, "getglobalslot", ABC_ARG_SLOTINDEX);
    add(0x6F, "setglobalslot", ABC_ARG_SLOTINDEX);
    // Four operands in stream order. EF 01 05 00 0A is five bytes: the opcode, a raw byte, string
    // index 5, another raw byte and the value 10.
    add(0xEF, "debug", ABC_ARG_BYTE, ABC_ARG_STRING, ABC_ARG_BYTE, ABC_ARG_SHORT);
}

// Branch offsets are signed 24-bit little-endian numbers. FB FF FF gives 0xFFFFFB; bit 23 is set,
// so the upper eight bits are filled in and the result is -5. Three bytes must be available.
int read_s24(const unsigned char* p) {
    int v = p[0] | (p[1] << 8) | (p[2] << 16);
    if (v & 0x800000) v |= ~0xFFFFFF;
    return v;
}

int inst_info_avm2::process(const abc_def* abc, const unsigned char* p, const unsigned char* end) const {
    // Starts behind the opcode byte, so the result is at least 1.
    int pos = 1;
    for (int a = 0; a < m_arg_formats.size(); a++) {
        const unsigned char* q = p + pos;
        int value = 0;
        int n = 0;
        switch (m_arg_formats[a]) {
            case ABC_ARG_BYTE:
                if (q >= end) return pos;
                log_msg("\t\tvalue: %i\n", q[0]);
                pos += 1;
                // Kinds that are not variable-length integers are finished inside this switch;
                // continue goes to the next operand and skips the shared decoding below.
                continue;
            case ABC_ARG_OFFSET:
                // Too few bytes for an offset: claiming all that is left makes the caller's walk
                // end here.
                if (end - q < 3) return static_cast<int>(end - p);
                log_msg("\t\toffset: %i\n", read_s24(q));
                pos += 3;
                continue;
            case ABC_ARG_OFFSETLIST: {
                if (end - q < 3) return static_cast<int>(end - p);
                log_msg("\t\tdefault offset: %i\n", read_s24(q));
                pos += 3;
                int count = 0;
                n = read_vu30(count, p + pos, end);
                if (n == 0) return pos;
                pos += n;
                // The list holds one offset more than its count says, hence <=. With a count of 2
                // there are three offsets, and the instruction takes 1 + 3 + 1 + 9 = 14 bytes. The
                // 64-bit counter can go past the largest int, a negative count reads nothing, and
                // the byte check stops a count larger than the data.
                for (long long c = 0; c <= count && end - (p + pos) >= 3; c++) {
                    log_msg("\t\toffset %i: %i\n", static_cast<int>(c), read_s24(p + pos));
                    pos += 3;
                }
                continue;
            }
            default: break;
        }
        n = read_vu30(value, q, end);
        // Zero bytes read means that the code ended before this operand.
        if (n == 0) return pos;
        pos += n;
        switch (m_arg_formats[a]) {
            case ABC_ARG_MULTINAME:
                // The index comes straight from the code and may be negative or too large, so it
                // is checked before the entry's kind is read.
                if (value >= 0 && value < abc->m_multiname.size()) {
                    const int kind = abc->m_multiname[value].m_kind;
                    if (kind == multiname::CONSTANT_QName || kind == multiname::CONSTANT_Multiname)
                        log_msg("\t\tmultiname: %s\n", abc->get_multiname(value));
                    else
                        log_msg("\t\tmultiname ( todo kind: %i )\n", kind);
                } else {
                    log_msg("\t\tmultiname: runtime %i\n", value);
                }
                break;
            case ABC_ARG_NAMESPACE: log_msg("\t\tnamespace: %s\n", abc->get_namespace(value)); break;
            case ABC_ARG_SHORT: log_msg("\t\tvalue: %i\n", value); break;
            case ABC_ARG_INT: log_msg("\t\tvalue: %i\n", abc->get_integer(value)); break;
            case ABC_ARG_UINT:
                log_msg("\t\tvalue: %ui\n", (value >= 0 && value < abc->m_uinteger.size()) ? abc->m_uinteger[value] : 0u);
                break;
            case ABC_ARG_DOUBLE: log_msg("\t\tvalue: %f\n", abc->get_double(value)); break;
            case ABC_ARG_STRING: log_msg("\t\tstring: %s\n", abc->get_string(value)); break;
            case ABC_ARG_COUNT: log_msg("\t\tcount: %i\n", value); break;
            case ABC_ARG_CLASSINFO: log_msg("\t\tclass: %i\n", value); break;
            case ABC_ARG_FUNCTION: {
                const as_3_function* f = abc->get_method(value);
                // The method's name is itself an index into the string pool; an index without a
                // method prints an empty name.
                log_msg("\t\tfunction: %s\n", f ? abc->get_string(f->m_name) : "");
                break;
            }
            case ABC_ARG_EXCEPTION: log_msg("\t\texception: %i\n", value); break;
            case ABC_ARG_REGISTER: log_msg("\t\tregister: %i\n", value); break;
            case ABC_ARG_SLOTINDEX: log_msg("\t\tslot index: %i\n", value); break;
            default: break;
        }
    }
    return pos;
}

}  // namespace

// Lists a method body from its first byte to its last in storage order, without following
// branches. The pool lookups for operands go through abc, so nothing is listed without it.
void log_disasm_avm2(const membuf& code, const abc_def* abc) {
    // An empty table means first use or a preceding clear_disasm(), and both are handled by
    // filling it.
    if (s_instr().size() == 0) fill_table();
    if (code.size() <= 0 || abc == nullptr) return;
    const unsigned char* base = static_cast<const unsigned char*>(code.data());
    const unsigned char* end = base + code.size();
    int ip = 0;
    while (ip < code.size()) {
        inst_info_avm2 info;
        if (s_instr().get(base[ip], &info)) {
            std::printf(":\t%s\n", info.m_name);
            const int len = info.has_argument() ? info.process(abc, base + ip, end) : 1;
            // Moves on by at least one byte, so the loop ends whatever the code contains.
            ip += len > 0 ? len : 1;
        } else {
            log_msg(":\tunknown opcode 0x%02X\n", base[ip]);
            // The length of an unknown opcode is not known, so the walk tries again at the next
            // byte; what follows may be operands listed as instructions.
            ip++;
        }
    }
}

// Drops the entries but leaves the table usable: the next log_disasm_avm2 call finds it empty and
// fills it again.
void clear_disasm() { s_instr().clear(); }

}  // namespace swfplayer
