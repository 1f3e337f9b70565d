/*
 * Parses a block of AVM2 bytecode into tables and answers lookups on them. abc_def::read makes one
 * pass through a bounded reader: constant pools, methods, instances, classes, scripts and last the
 * method bodies. The order matters, because later records are checked against the sizes of earlier
 * tables. A reader that has failed once stays failed and returns zeros, so records test it at
 * chosen points instead of after each read. Cross-references are kept as indices, which the
 * lookups at the end resolve.
 */
#include "script/swfplayer_abc.h"

#include <cstring>

#include "base/swfplayer_log.h"
#include "script/swfplayer_disasm.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

// abc_reader

bool abc_reader::have(int n) {
    // Failure is sticky: after the first one the stream is not read again, so a caller may read
    // several fields in a row and test the reader once.
    if (!m_ok) return false;
    // The sum is made in 64 bits, so that a large n cannot wrap round and appear to fit.
    if (m_in->get_position() + static_cast<long long>(n) > m_eof) {
        log_error("abc: the block ends inside a record (at %d of %d)\n", m_in->get_position(), m_eof);
        m_ok = false;
        return false;
    }
    return true;
}

unsigned char abc_reader::read_u8() { return have(1) ? m_in->read_u8() : 0; }

int abc_reader::read_u16() { return have(2) ? m_in->read_u16() : 0; }

// No bits are masked off, so an encoded value with the top bit set comes out negative. That is why
// the checks on indices and counts test the lower bound as well.
int abc_reader::read_u30() { return static_cast<int>(read_u32()); }

int abc_reader::read_s32() { return static_cast<int>(read_u32()); }

unsigned int abc_reader::read_u32() {
    if (!have(1)) return 0;
    // A variable-length integer takes up to five bytes; each one is checked.
    unsigned int result = 0;
    // Each byte carries seven bits, lowest group first, and its top bit says that another follows:
    // AC 02 gives 0x2C + (2 << 7) = 300. The fifth byte ends the number whatever its top bit says,
    // and just its low four bits still fit in the result.
    for (int i = 0; i < 5; i++) {
        if (!have(1)) return 0;
        const unsigned int b = m_in->read_u8();
        result |= (b & 0x7F) << (7 * i);
        if (!(b & 0x80) || i == 4) break;
    }
    return result;
}

double abc_reader::read_d64() { return have(8) ? m_in->read_double() : 0.0; }

void abc_reader::read_string(tu_string* out) {
    const int len = read_s32();
    // After an earlier failure len is 0, which would pass the range test, but check also returns
    // false on a failed reader, so the caller gets an empty string.
    if (!check(len >= 0 && len <= bytes_left(), "string length <= bytes left")) {
        *out = "";
        return;
    }
    m_in->read_string_with_length(len, out);
}

void abc_reader::read_bytes(membuf* out, int count) {
    // The length is compared with the block before the buffer is resized, so a corrupt length
    // cannot cause a huge allocation. On failure the buffer keeps what it had.
    if (!check(count >= 0 && count <= bytes_left(), "code length <= bytes left")) return;
    out->resize(count);
    if (count > 0) m_in->read_byte(out->data(), count);
}

int abc_reader::get_position() const { return m_in->get_position(); }

int abc_reader::bytes_left() const { return m_eof - m_in->get_position(); }

// Only the first failure is logged; later checks return false silently, so the log shows the cause
// and not its consequences.
bool abc_reader::check(bool condition, const char* expression) {
    if (!m_ok) return false;
    if (!condition) {
        log_error("abc: check failed: %s\n", expression);
        m_ok = false;
    }
    return m_ok;
}

bool abc_reader::check_count(int count, int min_bytes, const char* what) {
    if (!m_ok) return false;
    // Each record needs at least min_bytes, so a count that cannot fit is refused before the
    // caller sizes an array with it. For example 1000 records of 3 bytes need 3000, and with 2000
    // left the count is rejected. The product is 64-bit to avoid overflow.
    if (count < 0 || static_cast<long long>(count) * min_bytes > bytes_left()) {
        log_error("abc: %s count %d does not fit the %d bytes left\n", what, count, bytes_left());
        m_ok = false;
    }
    return m_ok;
}

// Records

namespace {

// Reads a counted list of traits, as found in instances, classes, scripts and method bodies. The 3
// passed as minimum is a lower bound: even the shortest kinds take a name, a kind byte and two
// numbers.
bool read_traits(abc_reader* in, abc_def* abc, array<gc_ptr<traits_info> >* traits) {
    const int count = in->read_u30();
    if (!in->check_count(count, 3, "trait")) return false;
    traits->resize(count);
    for (int i = 0; i < count; i++) {
        traits_info* t = TU_GC_NEW(traits_info, ());
        (*traits)[i] = t;
        if (!t->read(in, abc)) return false;
    }
    return in->ok();
}

}  // namespace

bool traits_info::read(abc_reader* in, abc_def* abc) {
    m_name = in->read_u30();
    // Entry 0 of the multiname pool stands for no name, so a trait may not use it. The type name
    // of a slot, below, may be 0.
    if (!in->check(m_name > 0 && m_name < abc->m_multiname.size() && abc->m_multiname[m_name].is_qname(),
                   "m_name != 0 && abc->m_multiname[m_name].is_qname()"))
        return false;
    if (get_verbose_parse()) log_msg("\ttraits: name='%s'\n", abc->get_multiname(m_name));
    // One byte holds both parts: 0x21 gives kind 1 from the low half and attributes 2 from the
    // high half.
    const unsigned char b = in->read_u8();
    m_kind = b & 0x0F;
    m_attr = static_cast<unsigned char>(b >> 4);
    switch (m_kind) {
        case Trait_Slot:
        case Trait_Const:
            trait_slot.m_slot_id = in->read_u30();
            trait_slot.m_type_name = in->read_u30();
            if (!in->check(trait_slot.m_type_name >= 0 && trait_slot.m_type_name < abc->m_multiname.size(),
                           "trait_slot.m_type_name < abc->m_multiname.size()"))
                return false;
            trait_slot.m_vindex = in->read_u30();
            // The kind byte is in the data only when the value index is not zero. Reading it
            // regardless would put every later field out of step.
            trait_slot.m_vkind = trait_slot.m_vindex != 0 ? in->read_u8() : 0;
            break;
        case Trait_Method:
        case Trait_Getter:
        case Trait_Setter:
            trait_method.m_disp_id = in->read_u30();
            trait_method.m_method = in->read_u30();
            // The method table has its final size before any trait is read, so this index can be
            // checked at once.
            if (!in->check(trait_method.m_method >= 0 && trait_method.m_method < abc->m_method.size(),
                           "trait_method.m_method < abc->m_method.size()"))
                return false;
            break;
        case Trait_Class:
            trait_class.m_slot_id = in->read_u30();
            trait_class.m_classi = in->read_u30();
            if (!in->check(trait_class.m_classi >= 0 && trait_class.m_classi < abc->m_class.size(),
                           "trait_class.m_classi < abc->m_class.size()"))
                return false;
            break;
        case Trait_Function:
            trait_function.m_slot_id = in->read_u30();
            trait_function.m_function = in->read_u30();
            if (!in->check(trait_function.m_function >= 0 && trait_function.m_function < abc->m_method.size(),
                           "trait_function.m_function < abc->m_method.size()"))
                return false;
            break;
        default:
            in->check(false, "false && \"invalid kind of traits\"");
            return false;
    }
    // In the ABC format attribute bit 0x4 announces a metadata list after the trait. Nothing here
    // reads such a list, so the trait is refused before the next read starts in the wrong place.
    return in->check((m_attr & 0x4) == 0, "0 && \"test\"");
}

bool except_info::read(abc_reader* in, abc_def*) {
    // Five variable-length numbers, so at least five bytes, which is the minimum read_body gives
    // to check_count.
    m_from = in->read_u30();
    m_to = in->read_u30();
    m_target = in->read_u30();
    m_exc_type = in->read_u30();
    m_var_name = in->read_u30();
    return in->ok();
}

bool instance_info::read(abc_reader* in, abc_def* abc) {
    // find_trait_kind needs this link to turn name indices into text; without it, it answers
    // no_trait.
    m_abc = abc;
    m_name = in->read_u30();
    m_super_name = in->read_u30();
    m_flags = in->read_u8();
    // The protected namespace is present in the data only when the flag says so.
    if (m_flags & CONSTANT_ClassProtectedNs) m_protectedNs = in->read_u30();
    const int interfaces = in->read_u30();
    if (!in->check_count(interfaces, 1, "interface")) return false;
    m_interface.resize(interfaces);
    for (int i = 0; i < interfaces; i++) m_interface[i] = in->read_u30();
    m_iinit = in->read_u30();
    if (get_verbose_parse()) {
        log_msg("  name='%s', supername='%s', ns='%s'\n", abc->get_multiname(m_name), abc->get_multiname(m_super_name),
                abc->get_namespace(m_protectedNs));
    }
    return read_traits(in, abc, &m_trait);
}

int instance_info::find_trait_kind(const tu_stringi& name) const {
    const abc_def* abc = m_abc.get_ptr();
    if (abc == nullptr) return no_trait;
    // The first trait with the name decides. A getter and a setter may share one name, and then
    // the kind of whichever comes first in the block is returned.
    for (int i = 0; i < m_trait.size(); i++) {
        if (tu_stringi(abc->get_multiname(m_trait[i]->m_name)) == name) return m_trait[i]->m_kind;
    }
    return no_trait;
}

bool class_info::read(abc_reader* in, abc_def* abc) {
    m_cinit = in->read_u30();
    m_abc = abc;
    // Checking the index here lets get_class_function look the method up later without a reader at
    // hand.
    if (!in->check(m_cinit >= 0 && m_cinit < abc->m_method.size(), "m_cinit < abc->m_method.size()")) return false;
    return read_traits(in, abc, &m_trait);
}

bool script_info::read(abc_reader* in, abc_def* abc) {
    m_init = in->read_u30();
    if (!in->check(m_init >= 0 && m_init < abc->m_method.size(), "m_init < abc->m_method.size()")) return false;
    return read_traits(in, abc, &m_trait);
}

// as_3_function's reading lives here beside the records it reads.

as_3_function::as_3_function(abc_def* abc, int method, player* player)
    : as_function(player),
      m_abc(abc),
      m_return_type(-1),
      m_name(-1),
      m_flags(0),
      m_method(method),
      m_max_stack(0),
      m_local_count(0),
      m_init_scope_depth(0),
      m_max_scope_depth(0),
      m_has_body(false) {
    // A method is its own this when called through its instance link, as
    // script functions are; its prototype object starts empty.
    set_instance_link(this);
    gc_ptr<as_object> proto = TU_GC_NEW(as_object, (player));
    builtin_member("prototype", as_value(proto.get()));
}

as_3_function::~as_3_function() {}

bool as_3_function::read(abc_reader* in) {
    abc_def* abc = m_abc.get_ptr();
    const int params = in->read_u30();
    // The count comes before the return type, while the parameter types follow it, so the count is
    // validated here and the array is filled further down.
    if (!in->check_count(params, 1, "parameter")) return false;
    m_return_type = in->read_u30();
    m_param_type.resize(params);
    for (int i = 0; i < params; i++) m_param_type[i] = in->read_u30();
    m_name = in->read_u30();
    m_flags = in->read_u8();
    // Default values are present only with this flag. Each is a value index and a kind byte, hence
    // the minimum of two bytes.
    if (m_flags & 0x08) {
        const int options = in->read_u30();
        if (!in->check_count(options, 2, "option")) return false;
        m_options.resize(options);
        for (int i = 0; i < options; i++) {
            m_options[i].m_value = in->read_u30();
            m_options[i].m_kind = in->read_u8();
        }
    }
    // In the ABC format flag 0x80 means that parameter names follow. They are not read here, so
    // such a method ends the parse instead of shifting the records after it.
    if (!in->check((m_flags & 0x80) == 0, "0 && \"todo\"")) return false;
    if (get_verbose_parse() && abc) {
        log_msg("method_info: name='%s', type='%s', params=%d\n", abc->get_string(m_name),
                abc->get_multiname(m_return_type), params);
    }
    return in->ok();
}

// Fills in the code of a method whose signature read() has already taken in. abc_def::read calls
// it once per method at most, using m_has_body to refuse a second body.
bool as_3_function::read_body(abc_reader* in) {
    abc_def* abc = m_abc.get_ptr();
    if (get_verbose_parse()) log_msg("body_info[%d]\n", m_method);
    m_max_stack = in->read_u30();
    m_local_count = in->read_u30();
    m_init_scope_depth = in->read_u30();
    m_max_scope_depth = in->read_u30();
    const int length = in->read_u30();
    in->read_bytes(&m_code, length);
    const int exceptions = in->read_u30();
    // A failed code read also ends here, since check_count returns false once the reader has
    // failed.
    if (!in->check_count(exceptions, 5, "exception")) return false;
    m_exception.resize(exceptions);
    for (int i = 0; i < exceptions; i++) {
        except_info* e = TU_GC_NEW(except_info, ());
        m_exception[i] = e;
        if (!e->read(in, abc)) return false;
    }
    if (!read_traits(in, abc, &m_trait)) return false;
    // Set after the code, exceptions and traits have all been read, so a body that broke off
    // midway is not marked as present.
    m_has_body = true;
    if (get_verbose_parse()) {
        log_msg("method\t%i\n", m_method);
        if (m_code.size() > 0) log_disasm_avm2(m_code, abc);
    }
    return in->ok();
}

// abc_def

abc_def::abc_def(player*) {}

abc_def::~abc_def() {}

namespace {

// A kind outside this list makes read_cpool give up on the whole block.
bool accepted_namespace_kind(int kind) {
    switch (kind) {
        case 0x05:
        case 0x08:
        case 0x16:
        case 0x17:
        case 0x18:
        case 0x19:
        case 0x1A: return true;
        default: return false;
    }
}

}  // namespace

// Reads seven pools in the fixed order of the format. In each, entry 0 is implied and not stored:
// a count of 3 means records for entries 1 and 2, and counts of 0 and 1 both have no records.
bool abc_def::read_cpool(abc_reader* in) {
    const bool verbose = get_verbose_parse();
    int n = in->read_u30();
    // The size test uses the n - 1 records really stored. A negative n is passed on unchanged so
    // that check_count refuses it.
    if (!in->check_count(n > 0 ? n - 1 : n, 1, "integer")) return false;
    if (n == 0) {
        if (verbose) log_msg("cpool_info: no integer pool\n");
    } else {
        m_integer.resize(n);
        m_integer[0] = 0;
        for (int i = 1; i < n; i++) {
            m_integer[i] = in->read_s32();
            if (verbose) log_msg("cpool_info: integer[%d]=%d\n", i, m_integer[i]);
        }
    }
    n = in->read_u30();
    if (!in->check_count(n > 0 ? n - 1 : n, 1, "uinteger")) return false;
    if (n == 0) {
        if (verbose) log_msg("cpool_info: no uinteger pool\n");
    } else {
        m_uinteger.resize(n);
        m_uinteger[0] = 0;
        for (int i = 1; i < n; i++) {
            m_uinteger[i] = in->read_u32();
            if (verbose) log_msg("cpool_info: uinteger[%d]=%d\n", i, static_cast<int>(m_uinteger[i]));
        }
    }
    n = in->read_u30();
    if (!in->check_count(n > 0 ? n - 1 : n, 8, "double")) return false;
    if (n == 0) {
        if (verbose) log_msg("cpool_info: no double pool\n");
    } else {
        m_double.resize(n);
        m_double[0] = 0.0;
        for (int i = 1; i < n; i++) {
            m_double[i] = in->read_d64();
            if (verbose) log_msg("cpool_info: double[%d]=%f\n", i, m_double[i]);
        }
    }
    n = in->read_u30();
    if (!in->check_count(n > 0 ? n - 1 : n, 1, "string")) return false;
    if (n == 0) {
        if (verbose) log_msg("cpool_info: no string pool\n");
    } else {
        m_string.resize(n);
        m_string[0] = "";
        // Testing the reader in the loop condition stops at the first bad string; the result is
        // picked up by the next check_count.
        for (int i = 1; i < n && in->ok(); i++) {
            in->read_string(&m_string[i]);
            if (verbose) log_msg("cpool_info: string[%d]='%s'\n", i, m_string[i].c_str());
        }
    }
    n = in->read_u30();
    if (!in->check_count(n > 0 ? n - 1 : n, 2, "namespace")) return false;
    if (n == 0) {
        if (verbose) log_msg("cpool_info: no namespace pool\n");
    } else {
        m_namespace.resize(n);
        for (int i = 1; i < n && in->ok(); i++) {
            m_namespace[i].m_kind = in->read_u8();
            m_namespace[i].m_name = in->read_u30();
            if (!in->check(accepted_namespace_kind(m_namespace[i].m_kind), "0")) return false;
            if (verbose) {
                log_msg("cpool_info: namespace[%d]='%s', kind=0x%02X\n", i, get_string(m_namespace[i].m_name),
                        m_namespace[i].m_kind);
            }
        }
    }
    n = in->read_u30();
    if (!in->check_count(n > 0 ? n - 1 : n, 1, "namespace set")) return false;
    if (n == 0) {
        if (verbose) log_msg("cpool_info: no namespace sets\n");
    } else {
        m_ns_set.resize(n);
        for (int i = 1; i < n && in->ok(); i++) {
            const int count = in->read_u30();
            // Each set has its own count, so it is checked again here before the inner array is
            // sized.
            if (!in->check_count(count, 1, "namespace set entry")) return false;
            m_ns_set[i].resize(count);
            for (int j = 0; j < count; j++) m_ns_set[i][j] = in->read_u30();
        }
    }
    n = in->read_u30();
    if (!in->check_count(n > 0 ? n - 1 : n, 1, "multiname")) return false;
    if (n == 0) {
        if (verbose) log_msg("cpool_info: no multiname pool\n");
    } else {
        m_multiname.resize(n);
        multiname scratch;
        for (int i = 1; i < n && in->ok(); i++) {
            scratch.m_kind = in->read_u8();
            switch (scratch.m_kind) {
                case multiname::CONSTANT_QName:
                case multiname::CONSTANT_QNameA:
                    scratch.m_ns = in->read_u30();
                    scratch.m_name = in->read_u30();
                    if (verbose) {
                        log_msg("cpool_info: multiname[%d]='%s', ns='%s'\n", i, get_string(scratch.m_name),
                                get_namespace(scratch.m_ns));
                    }
                    break;
                case multiname::CONSTANT_Multiname:
                case multiname::CONSTANT_MultinameA:
                    scratch.m_name = in->read_u30();
                    scratch.m_ns_set = in->read_u30();
                    if (verbose) log_msg("cpool_info: multiname[%d]='%s', ns_set='%s'\n", i, get_string(scratch.m_name), "todo");
                    break;
                case multiname::CONSTANT_MultinameL:
                case multiname::CONSTANT_MultinameLA:
                    scratch.m_ns_set = in->read_u30();
                    // This form takes its name from the stack at run time. With -1, get_string
                    // gives an empty text instead of some unrelated pool entry.
                    scratch.m_name = -1;
                    if (verbose) log_msg("cpool_info: multiname[%d]=MultinameL, ns_set='%s'\n", i, "todo");
                    break;
                case 0x0F:
                case 0x10:
                case 0x11:
                // The data of these kinds is not read, so where the next entry starts would be
                // unknown; the parse stops here.
                case 0x12: in->check(false, "0&&\"todo\""); return false;
                default: in->check(false, "0"); return false;
            }
            m_multiname[i] = scratch;
        }
    }
    return in->ok();
}

// Returns true only when the whole block was understood. After false, the tables hold whatever was
// read up to that point, possibly with empty entries, so the result should not be used as a
// complete block.
bool abc_def::read(stream* s, player* p) {
    const int eof = s->get_tag_end_position();
    // The end of the tag bounds every read, so a damaged block cannot run into the next tag.
    abc_reader reader(s, eof);
    abc_reader* in = &reader;
    const bool verbose = get_verbose_parse();

    const int minor_version = in->read_u16();
    const int major_version = in->read_u16();
    // Only version 46.16 is accepted; any other stops the parse before a table is sized.
    if (!in->check(minor_version == 16 && major_version == 46, "minor_version == 16 && major_version == 46"))
        return false;
    if (!read_cpool(in)) return false;
    if (!in->check(in->get_position() < eof, "in->get_position() < eof")) return false;

    int n = in->read_u30();
    // The smallest method record is four bytes: parameter count, return type, name and flags, one
    // each.
    if (!in->check_count(n, 4, "method_info")) return false;
    m_method.resize(n);
    if (verbose) log_msg("method_info count: %d\n", n);
    for (int i = 0; i < n; i++) {
        as_3_function* f = TU_GC_NEW(as_3_function, (this, i, p));
        m_method[i] = f;
        if (!f->read(in)) return false;
    }

    if (!in->check(in->get_position() < eof, "in->get_position() < eof")) return false;
    n = in->read_u30();
    if (verbose) log_msg("metadata_info count: %d\n", n);
    // Metadata records are not parsed, so only an empty table can be stepped over.
    if (!in->check(n == 0, "0 && \"test\"")) return false;

    if (!in->check(in->get_position() < eof, "in->get_position() < eof")) return false;
    n = in->read_u30();
    // Six bytes at least: name, super name, flags, interface count, constructor index and trait
    // count.
    if (!in->check_count(n, 6, "instance_info")) return false;
    m_instance.resize(n);
    if (verbose) log_msg("instance_info count: %d\n", n);
    for (int i = 0; i < n; i++) {
        if (verbose) log_msg("instance_info[%d]:\n", i);
        instance_info* info = TU_GC_NEW(instance_info, ());
        m_instance[i] = info;
        if (!info->read(in, this)) return false;
    }

    if (!in->check(in->get_position() < eof, "in->get_position() < eof")) return false;
    // The format stores no count for classes: n is still the instance count, and class i belongs
    // to instance i. The name lookups below rely on this pairing.
    if (!in->check_count(n, 2, "class_info")) return false;
    // Sized in full before the first record is read, so a class trait may refer to a class that
    // comes later in the table.
    m_class.resize(n);
    if (verbose) log_msg("class_info count: %d\n", n);
    for (int i = 0; i < n; i++) {
        if (verbose) log_msg("class_info[%d]\n", i);
        class_info* info = TU_GC_NEW(class_info, ());
        m_class[i] = info;
        if (!info->read(in, this)) return false;
    }

    if (!in->check(in->get_position() < eof, "in->get_position() < eof")) return false;
    n = in->read_u30();
    if (!in->check_count(n, 2, "script_info")) return false;
    m_script.resize(n);
    if (verbose) log_msg("script_info count: %d\n", n);
    for (int i = 0; i < n; i++) {
        if (verbose) log_msg("script_info[%d]\n", i);
        script_info* info = TU_GC_NEW(script_info, ());
        m_script[i] = info;
        if (!info->read(in, this)) return false;
    }

    if (!in->check(in->get_position() < eof, "in->get_position() < eof")) return false;
    n = in->read_u30();
    if (!in->check_count(n, 7, "method_body")) return false;
    for (int i = 0; i < n; i++) {
        // A body names its method, so bodies may come in any order, and a method without one keeps
        // m_has_body false.
        const int method = in->read_u30();
        if (!in->check(method >= 0 && method < m_method.size(), "method body index < abc->m_method.size()"))
            return false;
        if (!in->check(!m_method[method]->m_has_body, "one body per method")) return false;
        if (!m_method[method]->read_body(in)) return false;
    }
    // The records must end exactly at the end of the tag. Bytes left over mean that something was
    // misread, and the block is refused.
    return in->check(in->get_position() == eof, "in->get_position() == eof");
}

const char* abc_def::get_string(int i) const {
    // Out-of-range indices, the -1 of run-time names included, give an empty text, so log calls
    // can pass raw indices. Otherwise the pointer is into the pool and lives as long as that
    // entry.
    if (i < 0 || i >= m_string.size()) return "";
    return m_string[i].c_str();
}

const char* abc_def::get_namespace(int i) const {
    if (i < 0 || i >= m_namespace.size()) return "";
    return get_string(m_namespace[i].m_name);
}

const char* abc_def::get_multiname(int i) const {
    if (i < 0 || i >= m_multiname.size()) return "";
    return get_string(m_multiname[i].m_name);
}

int abc_def::get_multiname_type(int i) const {
    if (i < 0 || i >= m_multiname.size()) return 0;
    return m_multiname[i].m_kind;
}

// An index outside the pool has kind 0 and falls to the default, so the cases above it can use
// m_multiname[i] without a test of their own. Callers must expect null.
const char* abc_def::get_multiname_namespace(int i) const {
    const int kind = get_multiname_type(i);
    switch (kind) {
        case multiname::CONSTANT_QName: return "";
        case multiname::CONSTANT_Multiname:
        case multiname::CONSTANT_MultinameA: return get_namespace(m_multiname[i].m_ns);
        default: log_msg("implement get_multiname_namespace for this kind %i\n", kind); return nullptr;
    }
}

int abc_def::get_integer(int i) const { return (i >= 0 && i < m_integer.size()) ? m_integer[i] : 0; }

double abc_def::get_double(int i) const { return (i >= 0 && i < m_double.size()) ? m_double[i] : 0.0; }

as_3_function* abc_def::get_method(int i) const {
    return (i >= 0 && i < m_method.size()) ? m_method[i].get() : nullptr;
}

// Compares only the part after the last dot: "a.b.Foo" is looked up as "Foo". The package plays no
// part, so of two classes with the same short name the one earlier in the table is returned.
int abc_def::find_class(const tu_string& name) const {
    const char* full = name.c_str();
    const char* dot = std::strrchr(full, '.');
    const char* part = dot ? dot + 1 : full;
    for (int i = 0; i < m_instance.size(); i++) {
        if (std::strcmp(get_multiname(m_instance[i]->m_name), part) == 0) return i;
    }
    return -1;
}

instance_info* abc_def::get_instance_info(const tu_string& name) const {
    const int i = find_class(name);
    return i < 0 ? nullptr : m_instance[i].get();
}

class_info* abc_def::get_class_info(const tu_string& name) const {
    const int i = find_class(name);
    // The index comes from the instance table. The class table is sized later in the parse, so it
    // can be shorter if reading stopped early.
    return (i < 0 || i >= m_class.size()) ? nullptr : m_class[i].get();
}

class_info* abc_def::get_class_info(int i) const { return (i >= 0 && i < m_class.size()) ? m_class[i].get() : nullptr; }

// Gives the static initialiser of a class, by class index. get_class_constructor below gives the
// one run for each instance, by name.
as_3_function* abc_def::get_class_function(int i) const {
    class_info* ci = get_class_info(i);
    return ci ? get_method(ci->m_cinit) : nullptr;
}

as_3_function* abc_def::get_class_constructor(const tu_string& name) const {
    instance_info* ii = get_instance_info(name);
    return ii ? get_method(ii->m_iinit) : nullptr;
}

// Goes the other way, from method index to class name, by scanning all instances. Null means that
// the method is no class's constructor.
const char* abc_def::get_class_from_constructor(int method) const {
    for (int i = 0; i < m_instance.size(); i++)
        if (m_instance[i]->m_iinit == method) return get_multiname(m_instance[i]->m_name);
    return nullptr;
}

const char* abc_def::get_super_class(tu_string& name) const {
    instance_info* ii = get_instance_info(name);
    return ii ? get_multiname(ii->m_super_name) : nullptr;
}

// An empty name selects the initialiser of the last script, which is the entry point of an ABC
// block. Otherwise the script that declares the class is searched for. Here the name is compared
// whole, so unlike in find_class a package prefix is not stripped and "a.b.Foo" does not match a
// trait named "Foo".
as_3_function* abc_def::get_script_function(const tu_string& name) const {
    if (m_script.size() == 0) return nullptr;
    if (name.size() == 0) return get_method(m_script[m_script.size() - 1]->m_init);
    for (int i = 0; i < m_script.size(); i++) {
        const script_info* si = m_script[i].get();
        for (int t = 0; t < si->m_trait.size(); t++) {
            const traits_info* ti = si->m_trait[t].get();
            if (ti->m_kind == traits_info::Trait_Class && std::strcmp(get_multiname(ti->m_name), name.c_str()) == 0)
                return get_method(si->m_init);
        }
    }
    return nullptr;
}

}  // namespace swfplayer
