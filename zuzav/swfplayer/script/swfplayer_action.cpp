/*
 * Runs ActionScript byte code: records are copied from a stream into a shared buffer, then
 * executed on an environment's value stack. The byte loop in execute is the reference; once a
 * buffer has run before, or loops backward, its records are decoded into an action_program, and
 * run_decoded takes over until it meets a record it hands back. Both loops share the op_ helpers,
 * the stack, the registers and the player's action budget, and must count and compute alike. A
 * dictionary record has to run before pushes can index its strings. The call_method helpers pass
 * arguments on the same stack, first argument uppermost.
 */
#include "script/swfplayer_action.h"

#include <cmath>
#include <cstring>

#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/tu_random.h"
#include "base/tu_timer.h"
#include "script/builtins/as_array.h"
#include "script/builtins/as_global.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_root.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

// action_buffer

action_buffer::action_buffer() : m_dictionary_pc(-1) { m_buffer = TU_GC_NEW(counted_buffer, ()); }

action_buffer::action_buffer(const action_buffer& ab) : m_dictionary_pc(-1) { *this = ab; }

action_buffer::~action_buffer() {}

// Both buffers point at one counted_buffer afterwards, so they also share its run count and its
// decoded program. The dictionary comes along with the pc of the record that declared it; without
// that pc, running the same declaration in the new buffer would parse it a second time.
void action_buffer::operator=(const action_buffer& ab) {
    m_buffer = ab.m_buffer;
    m_dictionary = ab.m_dictionary;
    m_dictionary_pc = ab.m_dictionary_pc;
}

// The -1 tells read_until that no end position is known; the end of the underlying stream then
// bounds the list instead.
void action_buffer::read(stream* in) {
    // Reading stops at the end of the enclosing tag when one is open.
    read_until(in, in->has_open_tag() ? in->get_tag_end_position() : -1);
}

// Wraps the bytes in a memory file, so that raw bytes and tag data go through the same read_until.
// Positions in that stream count from 0, which is why size also serves as the end position.
void action_buffer::read_bytes(const unsigned char* bytes, int size) {
    tu_file file(tu_file::memory_buffer, size, bytes);
    stream in(&file);
    read_until(&in, size);
}

// Copies whole records until one with code 0 has been copied. The two error exits append a zero
// byte themselves, so on every way out the last byte is an End record and the interpreter finds a
// stop. Bytes are appended to what the buffer already holds, and the positions logged are offsets
// in the buffer, not in the stream.
void action_buffer::read_until(stream* in, int end) {
    membuf& buf = m_buffer->m_buffer;
    for (;;) {
        const int record_start = buf.size();
        // With a known end the position is compared with it; otherwise the stream's own end
        // decides. The test comes before the code byte is read, so a list lacking its End record
        // is closed here and not by reading on into whatever follows.
        const bool at_end = end >= 0 ? in->get_position() >= end : in->get_underlying_stream()->get_eof();
        if (at_end) {
            log_error("action list ends without its End record\n");
            buf.append(static_cast<unsigned char>(0));
            return;
        }
        const int action_id = in->read_u8();
        buf.append(static_cast<unsigned char>(action_id));
        // A code with the high bit set is followed by a 16-bit length and that many data bytes;
        // lower codes are a single byte. With end at 100 and the position at 99 after the code, 99
        // + 2 > 100, so not even the length fits and it is not read.
        if (action_id & 0x80) {
            const bool short_header = end >= 0 && in->get_position() + 2 > end;
            const int length = short_header ? 0 : in->read_u16();
            if (short_header || (end >= 0 && in->get_position() + length > end)) {
                log_error("action record at %d runs past the end of its list\n", record_start);
                // The code byte was already appended, so the buffer is cut back to where this
                // record began; the zero put in its place makes the run stop here instead of
                // decoding half a record.
                buf.resize(record_start);
                buf.append(static_cast<unsigned char>(0));
                return;
            }
            // The length is stored low byte first, the order in which execute and decode_actions
            // read it back: 300 becomes 0x2C, 0x01.
            buf.append(static_cast<unsigned char>(length & 0xFF));
            buf.append(static_cast<unsigned char>(length >> 8));
            for (int i = 0; i < length; i++) buf.append(static_cast<unsigned char>(in->read_u8()));
        }
        if (get_verbose_action()) {
            const inst_info* info = find_instruction(action_id);
            log_msg("%4d\t%s\n", record_start, info ? info->m_instruction : "<unknown>");
        }
        if (action_id == 0) return;
    }
}

// Fills the dictionary from the record at start_pc: code, two length bytes, a 16-bit count at
// offset 3, then zero-terminated strings from offset 5. That layout is why a record shorter than
// five bytes is refused. A buffer keeps one dictionary: the first declaration wins, and a second
// one at another pc is logged and ignored.
void action_buffer::process_decl_dict(int start_pc, int stop_pc) const {
    const int size = get_length();
    if (stop_pc > size || start_pc + 5 > stop_pc) {
        log_error("error: process_decl_dict(%d, %d): record outside its buffer\n", start_pc, stop_pc);
        return;
    }
    const unsigned char* b = data();
    const int count = b[start_pc + 3] | (b[start_pc + 4] << 8);
    if (m_dictionary_pc == start_pc) return;  // the same record again (a loop)
    if (m_dictionary_pc != -1) {
        log_error("error: process_decl_dict(%d, %d): decl_dict was already processed at %d\n", start_pc, stop_pc,
                  m_dictionary_pc);
        return;
    }
    // The pc is noted before the strings are read, so a record that turns out to be cut short is
    // not parsed again on the next pass of a loop either.
    m_dictionary_pc = start_pc;
    m_dictionary.resize(count);
    int i = start_pc + 5;
    for (int ct = 0; ct < count; ct++) {
        // Each string must find its zero before stop_pc. With a count of 3 and two terminated
        // strings in the record, entries 0 and 1 are kept and entry 2 becomes "<invalid>"; the
        // dictionary still has 3 entries, so an index the byte code was written for stays in
        // range.
        const int string_start = i;
        while (i < stop_pc && b[i] != 0) i++;
        if (i >= stop_pc) {
            log_error("error: action buffer dict length exceeded\n");
            for (; ct < count; ct++) m_dictionary[ct] = "<invalid>";
            return;
        }
        m_dictionary[ct] = tu_string(reinterpret_cast<const char*>(b + string_start), i - string_start);
        i++;
    }
}

// Runs the whole buffer with no with-block open, no return value collected and the global
// registers in use. Nothing runs when the environment already holds 1000 or more local frames,
// which stops runs that nest through one another while their locals pile up.
void action_buffer::execute(as_environment* env) const {
    TU_ASSERT(env);
    if (env->m_local_frames.size() >= 1000) {
        log_error("action buffer not run: %d local variables are already open\n", env->m_local_frames.size());
        return;
    }
    execute(env, 0, get_length(), nullptr, array<with_stack_entry>(), false);
}

// The null goes on the stack before the object's own enumeration, so it lies beneath whatever that
// pushes and a script popping the values meets it last. With no object the null is all there is,
// and such a loop ends at once.
void action_buffer::enumerate(as_environment* env, as_object* obj) {
    env->push(as_value());
    env->top(0).set_null();
    if (get_verbose_action()) log_msg("-------------- enumerate - push: NULL\n");
    if (obj) obj->enumerate(env);
}

// Asks the registered type handlers first, then a shared library named like the class. Answers
// null when neither gives a factory; the caller reports that.
as_object* action_buffer::load_as_plugin(player* p, const tu_string& classname, const array<as_value>& params) {
    type_factory factory = find_type_handler(classname);
    if (factory == nullptr) {
        string_hash<tu_loadlib*>* libs = get_shared_libs();
        tu_loadlib* lib = nullptr;
        if (!libs->get(classname, &lib)) {
            lib = new tu_loadlib(classname.c_str());
            // The library is remembered whether or not it loaded, so a missing one is looked for
            // on disk once and later calls fail at the is_loaded test.
            libs->set(classname, lib);
        }
        if (lib && lib->is_loaded()) {
            factory = reinterpret_cast<type_factory>(lib->get_function("swfplayer_module_init"));
        }
    }
    return factory ? factory(p, params) : nullptr;
}

// Reads the data of one record, never past its end.
namespace {

// m_ok is sticky: after one read that would pass m_end, the later ones give 0 or an empty string
// and leave m_pos where it is. Callers can therefore read several fields in a row and test m_ok
// once before using any of them.
struct record_reader {
    const unsigned char* m_data;
    int m_pos;
    int m_end;
    bool m_ok;

    record_reader(const unsigned char* data, int pos, int end) : m_data(data), m_pos(pos), m_end(end), m_ok(true) {}

    bool has(int n) {
        if (m_pos + n > m_end) m_ok = false;
        return m_ok;
    }
    int u8() {
        if (!has(1)) return 0;
        return m_data[m_pos++];
    }
    int u16() {
        if (!has(2)) return 0;
        const int v = m_data[m_pos] | (m_data[m_pos + 1] << 8);
        m_pos += 2;
        return v;
    }
    // The cast gives the offset its sign: 0xFFFE is read as 65534 and becomes -2, a jump backward.
    int s16() { return static_cast<short>(u16()); }
    int s32() {
        if (!has(4)) return 0;
        // The top byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or
        // more shifted by 24 would not fit.
        unsigned int v = m_data[m_pos] | (m_data[m_pos + 1] << 8) | (m_data[m_pos + 2] << 16) |
                         (static_cast<unsigned int>(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return static_cast<int>(v);
    }
    float f32() {
        const int bits = s32();
        float f;
        // The bits are copied, not converted: a cast from int to float would turn the pattern into
        // its numeric value.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double f64() {
        // The high-order half first, each half little-endian.
        const unsigned int hi = static_cast<unsigned int>(s32());
        const unsigned int lo = static_cast<unsigned int>(s32());
        // The halves are read in two statements because the order of the reads matters and a
        // single expression would not fix it. The double 1.0, whose bits are 0x3FF0000000000000,
        // is stored as 00 00 F0 3F 00 00 00 00.
        const unsigned long long bits = (static_cast<unsigned long long>(hi) << 32) | lo;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Gives a pointer into the record itself, so the text lives as long as the bytes do and must
    // be copied to outlast them. The zero has to lie before m_end; a string that runs to the end
    // of the record marks the reader failed.
    const char* str() {
        if (!m_ok) return "";
        const int start = m_pos;
        while (m_pos < m_end && m_data[m_pos] != 0) m_pos++;
        if (m_pos >= m_end) {
            m_ok = false;
            return "";
        }
        m_pos++;
        return reinterpret_cast<const char*>(m_data + start);
    }
};

// The string form the character operations take; a string from the byte
// code may not be terminated inside its record, so the reader refuses it.
void log_bad_record(int pc, int action_id) {
    log_error("action 0x%02X at %d: data shorter than its fields, action skipped\n", action_id, pc);
}

// Built from operator< alone; callers look at the sign of the answer: negative when a sorts before
// b, 0 when neither sorts before the other.
int compare_strings(const tu_string& a, const tu_string& b) {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}

// The match is case-sensitive and covers the ten characters of the prefix. Callers then pass url +
// 10, so "FSCommand:quit" hands on "quit"; the two tens have to change together.
bool is_fscommand(const char* url) { return std::strncmp(url, "FSCommand:", 10) == 0; }

// Without a callback from the host the command is dropped silently. The callback is given the root
// movie, so a missing root drops the command too, but with a message.
void do_fscommand(as_environment* env, const char* command, const char* arg) {
    fscommand_callback cb = get_fscommand_callback();
    if (cb == nullptr) return;
    player* p = env->get_player();
    character* movie = p ? p->get_root_movie() : nullptr;
    if (movie == nullptr) {
        log_error("fscommand '%s' without a root movie dropped\n", command);
        return;
    }
    cb(movie, command, arg);
}

void load_url(as_environment* env, const char* url, const as_value& target, int method) {
    character* ch = cast_to<character>(env->find_target(target));
    if (ch == nullptr) {
        if (get_verbose_action()) log_msg("load_file: target %s is't found\n", target.to_string());
        return;
    }
    // Keeps the target alive while load_file runs, whatever the loading does to the display list
    // the character came from.
    gc_ptr<as_object> hold(ch);
    ch->load_file(url, method);
}

// Actions that both the byte loop and the decoded loop run.

void op_get_var(as_environment* env, const array<with_stack_entry>& with_stack, tu_string* last_name, bool verbose) {
    // The name is kept for call errors; it is also the copy the lookup
    // reads, since a getter reached from the lookup may run script on
    // this stack.
    *last_name = env->top(0).to_tu_string();
    const tu_string& varname = *last_name;
    as_value val = env->get_variable(varname, with_stack);
    // The slot is fetched anew after the lookup, since script run by a getter may have moved the
    // stack. The value replaces the name in place, so the depth does not change.
    env->top(0) = val;
    if (verbose) {
        if (val.to_object())
            log_msg("-------------- get var: %s=%s at %p\n", varname.c_str(), val.to_string(),
                    static_cast<void*>(val.to_object()));
        else
            log_msg("-------------- get var: %s=%s\n", varname.c_str(), val.to_string());
    }
}

// get_var with no with-block open: a local of that plain name is what
// the lookup finds first, and is copied straight from its slot. The
// record's cache remembers where the name was found.
SWF_STACK_INLINE void op_get_var_no_with(as_environment* env, const array<with_stack_entry>& with_stack,
                                         tu_string* last_name, local_lookup_cache* cache) {
    as_value& top = env->top(0);
    if (top.is_string()) {
        *last_name = top.to_tu_string();
        if (as_environment::is_plain_name(*last_name)) {
            const int index = env->find_local_cached(*last_name, true, cache);
            if (index >= 0) {
                const as_value& local = env->m_local_frames[index].m_value;
                // A local that holds a property has a getter to run, so it is not copied from its
                // slot but goes through the full lookup below.
                if (!local.is_property()) {
                    top = local;
                    return;
                }
            }
        }
    }
    // Reached for a name that is not a string, is not plain, or has no such local. The trace is
    // off wherever this runs, hence the false.
    op_get_var(env, with_stack, last_name, false);
}

// Name and value are copied off the stack before the write, because a setter reached from
// set_variable may run script that pushes on this stack and moves its slots. The two operands are
// dropped after the write.
void op_set_var(as_environment* env, const array<with_stack_entry>& with_stack) {
    tu_string name(env->top(1).to_tu_string());
    as_value val(env->top(0));
    env->set_variable(name, val, with_stack);
    if (get_verbose_action()) log_msg("-------------- set var: %s \n", name.c_str());
    env->drop(2);
}

// cache: the lookup remembered by the decoded record (null in the byte
// loop).
SWF_STACK_INLINE void op_set_local(as_environment* env, local_lookup_cache* cache) {
    if (env->isFunction()) {
        // Only the frame's slots change: no script runs, so the stack's
        // values are read in place. A local the record set before is
        // written here; a new one is added by set_local.
        const tu_string& name = env->top(1).to_tu_string();
        const int index = cache ? env->find_local_cached(name, false, cache) : -1;
        if (index >= 0) {
            env->m_local_frames[index].m_value = env->top(0);
        } else {
            env->set_local(name, env->top(0), false);
        }
    } else {
        // Outside a function the write is not confined to the frame's slots, so name and value are
        // copied first; references into the stack might not survive the call.
        tu_string name(env->top(1).to_tu_string());
        as_value val(env->top(0));
        env->set_local(name, val, false);
    }
    // One at a time: dropping one value stays inline.
    env->drop(1);
    env->drop(1);
}

// From the top, the stack holds the function or its name, the argument count, then the arguments,
// the first one uppermost. The result takes the place of all of them. A value that is not a
// function still goes through call_method, which answers undefined, so the depth afterwards is the
// same either way.
void op_call_function(as_environment* env, const array<with_stack_entry>& with_stack) {
    as_value function;
    if (env->top(0).is_string()) {
        tu_string name(env->top(0).to_tu_string());
        function = env->get_variable(name, with_stack);
        as_object* obj = function.to_object();
        as_value ctor;
        // A name that finds an object with a constructor calls that constructor instead of the
        // object.
        if (obj && obj->get_ctor(&ctor)) function = ctor;
        if (!function.is_function()) log_error("error in call_function: '%s' is not a function\n", name.c_str());
    } else {
        function = env->top(0);
    }
    int nargs = env->top(1).to_int();
    // Two of the stack's values are the function and the count, so the rest bounds the arguments:
    // with 4 values on the stack a count of 5 is logged and cut to 2. The last test covers a stack
    // of fewer than two values, where the difference itself is negative.
    if (nargs < 0 || nargs > env->get_stack_size() - 2) {
        log_error("call_function: %d arguments but %d values on the stack\n", nargs, env->get_stack_size() - 2);
        nargs = nargs < 0 ? 0 : env->get_stack_size() - 2;
        if (nargs < 0) nargs = 0;
    }
    as_value result = call_method(function, env, as_value(), nargs, env->get_top_index() - 2);
    // Of nargs + 2 values, nargs + 1 are dropped and the remaining slot takes the result: a call
    // with 2 arguments drops 3 values and overwrites the fourth.
    env->drop(nargs + 1);
    env->top(0) = result;
}

// One string operand is enough to make this a concatenation: "1" and 2 give "12". A result
// script_string_fits refuses leaves the left operand as it was. The two sizes are added as long
// long, so the sum cannot overflow before it is tested.
SWF_STACK_INLINE void op_add_t(as_environment* env, player* p) {
    if (env->top(0).is_string() || env->top(1).is_string()) {
        tu_string s(env->top(1).to_tu_string());
        const tu_string& tail = env->top(0).to_tu_string();
        if (script_string_fits(p, static_cast<long long>(s.size()) + tail.size(), "add")) {
            s += tail;
            env->top(1).set_tu_string(s);
        }
    } else {
        env->top(1).set_double(env->top(1).to_number() + env->top(0).to_number());
    }
    env->drop(1);
}

// The left operand alone picks the kind of comparison. "10" against 9 compares as text and is
// less, since '1' sorts before '9'; 10 against "9" compares as numbers and is not.
SWF_STACK_INLINE void op_lt_t(as_environment* env) {
    if (env->top(1).is_string()) {
        env->top(1).set_bool(compare_strings(env->top(1).to_tu_string(), env->top(0).to_tu_string()) < 0);
    } else {
        env->top(1).set_bool(env->top(1).to_number() < env->top(0).to_number());
    }
    env->drop(1);
}

// The left operand picks text or numbers, as in op_lt_t. The numeric case asks whether right is
// less than left and not the negation of the opposite test, so a NaN on either side gives false.
SWF_STACK_INLINE void op_gt_t(as_environment* env) {
    if (env->top(1).is_string()) {
        env->top(1).set_bool(compare_strings(env->top(1).to_tu_string(), env->top(0).to_tu_string()) > 0);
    } else {
        env->top(1).set_bool(env->top(0).to_number() < env->top(1).to_number());
    }
    env->drop(1);
}

// From the top: value, name, object. The object is held because a setter may release the last
// other reference to it while set_member is still running. All three values are dropped even when
// the target is no object, so a failed write leaves the same depth as a good one.
void op_set_member(as_environment* env) {
    as_object* obj = env->top(2).to_object();
    gc_ptr<as_object> hold(obj);
    if (obj) {
        tu_string name(env->top(1).to_tu_string());
        as_value val(env->top(0));
        obj->set_member(name, val);
        if (get_verbose_action())
            log_msg("-------------- set_member [%p].%s=%s\n", static_cast<void*>(obj), name.c_str(), val.to_string());
    } else if (get_verbose_action()) {
        log_msg("-------------- set_member %s.%s=%s on invalid object!\n", env->top(2).to_string(),
                env->top(1).to_string(), env->top(0).to_string());
    }
    env->drop(3);
}

}  // namespace

// Makes a function object from the record at pc. The body follows the record, at the old *next_pc;
// *next_pc is moved past it so that the defining run does not fall into it. A named function
// becomes a member of that name, an unnamed one is pushed. A record whose fields run out defines
// nothing and leaves *next_pc alone.
void action_buffer::do_function_definition(as_environment* env, int pc, int* next_pc, int action_id,
                                           const array<with_stack_entry>& with_stack) const {
    record_reader r(data(), pc + 3, *next_pc);
    const int body_start = *next_pc;
    tu_string name = r.str();
    if (!r.m_ok) {
        log_bad_record(pc, action_id);
        return;
    }
    if (name.length() > 0) {
        as_value existing;
        if (env->get_member(name, &existing)) {
            as_s_function* f = cast_to<as_s_function>(existing.to_object());
            // The same byte buffer and the same body start mean that this very record made the
            // function earlier. Any other value under the name, even another function, is replaced
            // further down.
            if (f && f->get_action_buffer().get_counted_buffer() == m_buffer.get() && f->get_start_pc() == body_start) {
                // Already defined by this record (a frame looping back): keep it.
                r.m_pos = *next_pc - 2;
                // The body length is the record's last field, so it is read from the two bytes
                // before the record's end without walking the argument list again.
                const int length = r.u16();
                if (r.m_ok && body_start + length <= get_length()) *next_pc += length;
                return;
            }
        }
    }
    gc_ptr<as_s_function> func = TU_GC_NEW(as_s_function, (env->get_player(), this, body_start, with_stack));
    func->set_target(env->get_target_object());
    if (action_id == 0x8E) {
        // The two record forms differ here: 0x8E carries a register count, flags and a register
        // for each argument, while 0x9B lists names alone and passes register 0 for each.
        func->set_is_function2();
        const int nargs = r.u16();
        func->set_local_register_count(static_cast<unsigned char>(r.u8()));
        func->set_function2_flags(static_cast<unsigned short>(r.u16()));
        for (int i = 0; i < nargs && r.m_ok; i++) {
            const int arg_register = r.u8();
            const char* arg_name = r.str();
            func->add_arg(arg_register, arg_name);
        }
    } else {
        const int nargs = r.u16();
        for (int i = 0; i < nargs && r.m_ok; i++) func->add_arg(0, r.str());
    }
    const int length = r.u16();
    // One test covers all the fields read above. The function may be filled with partial data by
    // now, but it is neither stored nor pushed yet, so returning discards it.
    if (!r.m_ok) {
        log_bad_record(pc, action_id);
        return;
    }
    // With a body that does not fit there is no telling where the code after it begins, so the
    // position is set to the buffer's end and the run stops there.
    if (body_start + length > get_length()) {
        log_error("function body of %d bytes at %d runs past its buffer of %d; not defined\n", length, body_start,
                  get_length());
        *next_pc = get_length();
        return;
    }
    func->set_length(length);
    *next_pc += length;
    if (name.length() > 0) {
        env->set_member(name, as_value(func.get()));
    } else {
        env->push(as_value(func.get()));
    }
}

// The decoded form of a buffer: every record read once, in order, with
// its pushed constants built and its jump targets resolved to records.
// The decoded loop runs the common actions from it; any other action,
// a record it could not read, an open with-block or a trace run goes to
// the byte loop, which is the reference.

enum decoded_kind : unsigned char {
    DK_BYTES = 0,        // run by the byte loop
    DK_PLAIN,            // an action without data the decoded loop runs
    DK_PUSH,             // m_count values from m_a on
    DK_PUSH_GET_VAR,     // a push whose last value, a plain name, get_var reads next
    DK_STORE_REGISTER,   // register m_a
    DK_BRANCH,           // to record m_a at pc m_b (-1: not a record)
    DK_JUMP,
};

// Register and dictionary values keep their index and not a value: what they hold is known only
// when the push runs, unlike the constants, which are built once.
enum pushed_kind : unsigned char { PV_STRING, PV_NUMBER, PV_BOOL, PV_NULL, PV_UNDEFINED, PV_REGISTER, PV_DICTIONARY };

// One record. What m_a and m_b hold depends on the kind: for a push, m_a is its first entry in
// m_pushes; for a store, the register; for a jump or branch, m_a is the target's index and m_b its
// pc. Two of the pair codes use m_b again, for a statement's index or a flag, which is possible
// because a push leaves it free.
struct decoded_action {
    int m_pc;
    unsigned char m_kind;
    unsigned char m_action_id;
    unsigned short m_count;
    int m_a;
    int m_b;
    // What the decoded loop switches on, one switch for every kind: the
    // action code, a code of the pairs below, or 0 for the byte loop.
    unsigned char m_op;
    // The records from this one to the end of its straight run: actions
    // that cannot run script on numbers, up to and including a jump, a
    // branch or a return (0: this one may run script). The run is counted
    // against the budget at once when the budget covers all of it.
    unsigned short m_run;
    // The highest register the rest of the run stores to, or -1.
    short m_run_register;
    // The highest pc the rest of the run reaches: its last record's, or
    // the target of the jump or branch that ends it.
    int m_run_reach;
    // Where the local this record reads or sets was found last time.
    mutable local_lookup_cache m_local;
};

// Pairs of actions the decoded loop runs as one (each still counts).
// OP_PUSH_OPERATE: a push whose last value, a number or a register, is
// the operand of the arithmetic or comparison right after it.
// OP_NUMBER_STATEMENT: a push that starts a statement of numbers (see
// number_statement); its m_b is the statement's index.
// OP_COMPARE_BRANCH: push one or two numbers or registers, less, maybe
// not, then a branch (a loop's test); its m_b is 1 with the not.
enum {
    // These share a switch with real action codes and must not collide with a code that runs
    // decoded. A record whose own byte falls in this range decodes as DK_BYTES with m_op 0, so it
    // cannot be taken for a pair.
    OP_PUSH_GET_VAR = 0xF0,
    OP_STORE_REGISTER_POP = 0xF1,
    OP_PUSH_OPERATE = 0xF2,
    OP_NUMBER_STATEMENT = 0xF3,
    OP_COMPARE_BRANCH = 0xF4
};

// The values of all push records lie in one array, and each record owns the m_count entries from
// its m_a on.
struct decoded_push {
    unsigned char m_kind;
    int m_index;  // string, register or dictionary index; the boolean
    double m_number;
};

// A statement of numbers: records that push registers and numbers and
// work on them with arithmetic alone, ending with a store to a register
// (and maybe a pop): r = r + r2 * 2, r = r + 1. While every register it
// reads holds a number it runs on plain numbers, without the stack, and
// counts as its records; otherwise its records run one by one.
struct number_term {
    // END closes each statement's terms, so that the evaluator needs no
    // count.
    enum kind : unsigned char { REGISTER, NUMBER, ADD, SUBTRACT, MULTIPLY, DIVIDE, INCREMENT, DECREMENT, END };
    unsigned char m_kind;
    int m_register;
    double m_number;
};
// This is also the size of the evaluator's fixed stack. A term adds at most one value, and
// find_number_statement refuses a statement with more terms than this, so that stack cannot
// overflow.
enum { k_statement_terms = 32 };
// For r1 = r1 + r2 * 2 written as push r1, r2, 2; multiply; add; store r1; pop, the terms are r1
// r2 2 * + and END. m_terms is 5 because END is not counted, m_records is 5, m_register 1,
// m_max_register 2, and the shape is NESTED_RIGHT.
struct number_statement {
    int m_first_term;
    int m_terms;
    int m_records;  // from the first push to the store (or the pop after it)
    int m_register;
    int m_max_register;  // the highest register the statement reads or stores
    // The common small shapes, evaluated without a stack: a register
    // stepped (i++), two operands (a + b), three (s + i * 2, a * b + c).
    enum shape : unsigned char { TERMS, STEP, BINARY, NESTED_RIGHT, NESTED_LEFT };
    unsigned char m_shape;
    // Without the pop the value also has to end up on the stack, since a store does not remove it.
    bool m_pop;
    unsigned char m_first_op;  // what the first record runs on its own
};

// Once built, a program is read and not changed, apart from the mutable lookup cache in each
// record. That is what lets several runs of one buffer share it through the shared_ptr.
struct action_program {
    int m_size;                          // the buffer length decoded
    array<decoded_action> m_actions;     // ascending pcs, then one at m_size
    array<decoded_push> m_pushes;
    array<tu_string> m_strings;
    array<number_term> m_terms;
    array<number_statement> m_statements;

    // The record starting at pc, or -1.
    int find(int pc) const {
        // A binary search, which relies on the ascending pcs. A pc inside a record's data has no
        // entry: with records at 0, 4 and 9, pc 4 gives 1 and pc 5 gives -1, and the caller leaves
        // such a place to the byte loop.
        int lo = 0;
        int hi = m_actions.size() - 1;
        const decoded_action* actions = m_actions.data();
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (actions[mid].m_pc == pc) return mid;
            if (actions[mid].m_pc < pc) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return -1;
    }
};

namespace {

bool runs_decoded(int action_id) {
    // Each code here needs a case in run_decoded, whose default does nothing: a code listed
    // without one would be counted and skipped. Codes that are not listed stay DK_BYTES and go to
    // the byte loop.
    switch (action_id) {
        case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F:
        case 0x10: case 0x11: case 0x12: case 0x17: case 0x1C: case 0x1D:
        case 0x3C: case 0x3D: case 0x3E: case 0x47: case 0x48: case 0x49:
        case 0x4C: case 0x4D: case 0x4E: case 0x4F: case 0x50: case 0x51:
        case 0x52: case 0x60: case 0x61: case 0x62: case 0x63: case 0x64:
        case 0x65: case 0x66: case 0x67:
            return true;
        default:
            return false;
    }
}

// Actions that run no script while their operands are numbers (the
// others give back what their run prepaid before they run): a straight
// run is made of these.
bool runs_straight(int op) {
    switch (op) {
        case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F:
        case 0x10: case 0x11: case 0x12: case 0x17: case 0x3E: case 0x47:
        case 0x48: case 0x49: case 0x4C: case 0x4D: case 0x50: case 0x51:
        case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65:
        case 0x66: case 0x87: case 0x96: case 0x99: case 0x9D:
        // The argument is an m_op, so the pair codes are judged too. OP_PUSH_GET_VAR is left out
        // because its lookup can reach a getter, as are the variable, member and call actions.
        case OP_STORE_REGISTER_POP: case OP_PUSH_OPERATE: case OP_NUMBER_STATEMENT: case OP_COMPARE_BRANCH:
            return true;
        default:
            return false;
    }
}

// The actions OP_PUSH_OPERATE runs with the pushed value as operand:
// add, subtract, multiply, divide, less (both kinds), increment and
// decrement.
bool operates_on_pushed(int action_id) {
    switch (action_id) {
        case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0F: case 0x47: case 0x48: case 0x50: case 0x51:
            return true;
        default:
            return false;
    }
}

bool is_operand(const number_term& t) { return t.m_kind == number_term::REGISTER || t.m_kind == number_term::NUMBER; }
// Relies on ADD, SUBTRACT, MULTIPLY and DIVIDE standing side by side in number_term::kind; a new
// kind placed between them would count as binary.
bool is_binary(const number_term& t) { return t.m_kind >= number_term::ADD && t.m_kind <= number_term::DIVIDE; }

// Which of the small shapes the terms have.
unsigned char statement_shape(const number_term* t, int count) {
    // The terms are in postfix order. a + b is a b +, which is BINARY; s + i * 2 is s i 2 * +,
    // with three operands first, NESTED_RIGHT; a * b + c is a b * c +, with an operation third,
    // NESTED_LEFT. STEP wants a register, so a constant that is stepped stays TERMS.
    if (count == 2 && t[0].m_kind == number_term::REGISTER &&
        (t[1].m_kind == number_term::INCREMENT || t[1].m_kind == number_term::DECREMENT)) {
        return number_statement::STEP;
    }
    if (count == 3 && is_operand(t[0]) && is_operand(t[1]) && is_binary(t[2])) return number_statement::BINARY;
    if (count == 5 && is_operand(t[0]) && is_operand(t[1])) {
        if (is_operand(t[2]) && is_binary(t[3]) && is_binary(t[4])) return number_statement::NESTED_RIGHT;
        if (is_binary(t[2]) && is_operand(t[3]) && is_binary(t[4])) return number_statement::NESTED_LEFT;
    }
    return number_statement::TERMS;
}

// Makes record i the start of a number statement when the records from
// it on are one.
void find_number_statement(action_program* program, int i) {
    // Walks on from record i and simulates just the stack depth: a pushed value adds one, a binary
    // operation takes one away, a step leaves it. The scan succeeds at a store to a register with
    // exactly one computed value left. The program is not changed before that, so giving up at any
    // earlier point needs no undoing.
    decoded_action& first = program->m_actions[i];
    if (first.m_kind != DK_PUSH || (first.m_op != 0x96 && first.m_op != OP_PUSH_OPERATE)) return;
    number_statement statement;
    statement.m_first_term = program->m_terms.size();
    statement.m_first_op = first.m_op;
    array<number_term> terms;
    int depth = 0;
    bool operated = false;
    for (int j = i; j < program->m_actions.size(); j++) {
        const decoded_action& r = program->m_actions[j];
        number_term term;
        term.m_register = 0;
        term.m_number = 0;
        if (r.m_kind == DK_PUSH && (r.m_op == 0x96 || r.m_op == OP_PUSH_OPERATE)) {
            for (int v = r.m_a; v < r.m_a + r.m_count; v++) {
                const decoded_push& value = program->m_pushes[v];
                if (value.m_kind == PV_REGISTER) {
                    term.m_kind = number_term::REGISTER;
                    term.m_register = value.m_index;
                } else if (value.m_kind == PV_NUMBER) {
                    term.m_kind = number_term::NUMBER;
                    term.m_number = value.m_number;
                } else {
                    // With a string, boolean, null, undefined or dictionary value the operations
                    // are no longer plain arithmetic, so these records keep their general path.
                    return;
                }
                terms.push_back(term);
                depth++;
            }
        } else if (r.m_kind == DK_PLAIN && (r.m_action_id == 0x50 || r.m_action_id == 0x51)) {
            // At depth 0 the operand would be a value pushed before the statement began, which the
            // evaluator has no access to.
            if (depth < 1) return;
            term.m_kind = r.m_action_id == 0x50 ? number_term::INCREMENT : number_term::DECREMENT;
            terms.push_back(term);
            operated = true;
        } else if (r.m_kind == DK_PLAIN && operates_on_pushed(r.m_action_id) && r.m_action_id != 0x0F &&
                   r.m_action_id != 0x48) {
            // Both operands have to come from the statement itself. Comparisons were kept out by
            // the condition above, since they give a boolean and not a number.
            if (depth < 2) return;
            switch (r.m_action_id) {
                case 0x0B:
                    term.m_kind = number_term::SUBTRACT;
                    break;
                case 0x0C:
                    term.m_kind = number_term::MULTIPLY;
                    break;
                case 0x0D:
                    term.m_kind = number_term::DIVIDE;
                    break;
                default:  // add, add_t
                    term.m_kind = number_term::ADD;
                    break;
            }
            terms.push_back(term);
            depth--;
            operated = true;
        } else if (r.m_kind == DK_STORE_REGISTER && depth == 1 && operated) {
            statement.m_register = r.m_a;
            // Index j + 1 exists, because the list closes with a DK_BYTES record that is never a
            // store.
            const decoded_action& next = program->m_actions[j + 1];
            statement.m_pop = next.m_kind == DK_PLAIN && next.m_action_id == 0x17;
            statement.m_records = j - i + 1 + (statement.m_pop ? 1 : 0);
            break;
        } else {
            return;
        }
        // Checked after each record, so a long list of pushes is given up here before its terms
        // reach the program.
        if (terms.size() > k_statement_terms) return;
    }
    if (!operated || depth != 1) return;
    statement.m_terms = terms.size();
    statement.m_max_register = statement.m_register;
    for (int t = 0; t < terms.size(); t++) {
        if (terms[t].m_kind == number_term::REGISTER && terms[t].m_register > statement.m_max_register) {
            statement.m_max_register = terms[t].m_register;
        }
        program->m_terms.push_back(terms[t]);
    }
    // The pointer is taken after the terms were appended, because growing the array may move it;
    // for the same reason the statement keeps an index and not a pointer. END is added after this,
    // so the shape is judged on the real terms.
    statement.m_shape = statement_shape(program->m_terms.data() + statement.m_first_term, statement.m_terms);
    number_term end;
    end.m_kind = number_term::END;
    end.m_register = 0;
    end.m_number = 0;
    program->m_terms.push_back(end);
    // The push already uses m_a and m_count, so the statement's index goes into m_b. The former
    // code was saved in m_first_op, and run_decoded returns to it whenever the statement cannot
    // run as a whole.
    first.m_b = program->m_statements.size();
    first.m_op = OP_NUMBER_STATEMENT;
    program->m_statements.push_back(statement);
}

// The values of one push record; false when one runs past the record
// (the byte loop then pushes what it can and logs the rest).
bool decode_push(action_program* program, record_reader* r, decoded_action* action) {
    // Values go straight into the program's shared array. On false the caller cuts that array back
    // to its former size, so a half-read record leaves no values behind.
    const int first = program->m_pushes.size();
    while (r->m_pos < r->m_end) {
        decoded_push v;
        v.m_kind = PV_UNDEFINED;
        v.m_index = 0;
        v.m_number = 0;
        const int type = r->u8();
        switch (type) {
            case 0: {
                const char* text = r->str();
                v.m_kind = PV_STRING;
                v.m_index = program->m_strings.size();
                // The index was taken before the text was known to be complete. On a failed read
                // nothing is appended, and v, whose index would then point at nothing, is thrown
                // away by the test after the switch.
                if (r->m_ok) program->m_strings.push_back(tu_string(text));
                break;
            }
            case 1:
                v.m_kind = PV_NUMBER;
                v.m_number = static_cast<double>(r->f32());
                break;
            case 2:
                v.m_kind = PV_NULL;
                break;
            case 3:
                v.m_kind = PV_UNDEFINED;
                break;
            case 4:
                v.m_kind = PV_REGISTER;
                v.m_index = r->u8();
                break;
            case 5:
                v.m_kind = PV_BOOL;
                v.m_index = r->u8() != 0;
                break;
            case 6:
                v.m_kind = PV_NUMBER;
                v.m_number = r->f64();
                break;
            case 7:
                v.m_kind = PV_NUMBER;
                // A double represents every 32-bit integer exactly, so nothing is lost by treating
                // the value as a number.
                v.m_number = r->s32();
                break;
            case 8:
            case 9:
                v.m_kind = PV_DICTIONARY;
                v.m_index = type == 8 ? r->u8() : r->u16();
                break;
            default:
                // Only the type byte is skipped; the byte after it is taken as the next type.
                // do_push_data does the same, so both loops push the same values from such a
                // record.
                continue;  // unknown types push nothing
        }
        if (!r->m_ok) return false;
        program->m_pushes.push_back(v);
    }
    const int count = program->m_pushes.size() - first;
    if (count > 0xFFFF) return false;
    action->m_a = first;
    action->m_count = static_cast<unsigned short>(count);
    return true;
}

std::shared_ptr<action_program> decode_actions(const unsigned char* b, int size) {
    // Works in passes, each building on the one before: the records in byte order; then jump
    // targets and push/get_var pairs; then the codes the loop switches on; then number statements
    // and compare branches; last the straight runs. Function bodies lie in the same buffer and are
    // decoded with the rest.
    std::shared_ptr<action_program> program = std::make_shared<action_program>();
    program->m_size = size;
    int pc = 0;
    while (pc < size) {
        decoded_action action;
        action.m_pc = pc;
        // Each record starts out as one for the byte loop and is promoted once its data has been
        // read in full, so a malformed record ends up where its error is logged.
        action.m_kind = DK_BYTES;
        action.m_action_id = b[pc];
        action.m_count = 0;
        action.m_a = -1;
        action.m_b = -1;
        const int action_id = b[pc];
        if ((action_id & 0x80) == 0) {
            if (runs_decoded(action_id)) action.m_kind = DK_PLAIN;
            program->m_actions.push_back(action);
            pc++;
            continue;
        }
        // The length is read only when both its bytes exist: a record at pc 10 with length 4 gives
        // 17. Without them the sum is pc + 3, which already lies past size, and the test below
        // ends the decoding.
        const int next_pc = pc + 3 + (pc + 3 <= size ? b[pc + 1] | (b[pc + 2] << 8) : 0);
        if (pc + 3 > size || next_pc > size) {
            program->m_actions.push_back(action);  // the byte loop logs it
            break;
        }
        record_reader r(b, pc + 3, next_pc);
        switch (action_id) {
            case 0x96: {
                const int pushes = program->m_pushes.size();
                if (decode_push(program.get(), &r, &action)) {
                    action.m_kind = DK_PUSH;
                } else {
                    program->m_pushes.resize(pushes);
                }
                break;
            }
            case 0x87: {
                const int reg = r.u8();
                if (r.m_ok) {
                    action.m_kind = DK_STORE_REGISTER;
                    action.m_a = reg;
                }
                break;
            }
            case 0x99:
            case 0x9D: {
                const int offset = r.s16();
                if (r.m_ok) {
                    action.m_kind = action_id == 0x99 ? DK_JUMP : DK_BRANCH;
                    // Offsets count from the record after the jump. A jump record takes 5 bytes,
                    // so one at pc 20 with offset -15 goes to 25 - 15 = 10.
                    action.m_b = next_pc + offset;
                }
                break;
            }
            default:
                break;
        }
        program->m_actions.push_back(action);
        pc = next_pc;
    }
    decoded_action end;
    // A closing record at the buffer's end. It lets the later passes and run_decoded look at the
    // following record without a bounds test, and it gives a jump to the very end of the buffer a
    // record to land on. Its code 0 makes the decoded loop stop there.
    end.m_pc = size;
    end.m_op = 0;
    end.m_kind = DK_BYTES;
    end.m_action_id = 0;
    end.m_count = 0;
    end.m_a = -1;
    end.m_b = -1;
    program->m_actions.push_back(end);
    for (int i = 0; i < program->m_actions.size(); i++) {
        decoded_action& action = program->m_actions[i];
        // This has to wait until all records are in the list, since a forward target is not there
        // yet when its jump is read. A target inside another record's data gives -1.
        if (action.m_kind == DK_BRANCH || action.m_kind == DK_JUMP) action.m_a = program->find(action.m_b);
        // A name pushed to be read at once (push "x"; get_var) is looked
        // up without a copy of it on the stack. A jump may still land on
        // the get_var: it stays a record of its own.
        if (action.m_kind == DK_PUSH && action.m_count > 0 && i + 1 < program->m_actions.size()) {
            const decoded_action& next = program->m_actions[i + 1];
            const decoded_push& last = program->m_pushes[action.m_a + action.m_count - 1];
            if (next.m_kind == DK_PLAIN && next.m_action_id == 0x1C && last.m_kind == PV_STRING &&
                as_environment::is_plain_name(program->m_strings[last.m_index])) {
                action.m_kind = DK_PUSH_GET_VAR;
            }
        }
    }
    for (int i = 0; i < program->m_actions.size(); i++) {
        decoded_action& action = program->m_actions[i];
        // 0 also is the code of the End action, which runs_decoded leaves out, so End too is
        // handed to the byte loop.
        action.m_op = action.m_kind == DK_BYTES ? 0 : action.m_action_id;
        if (action.m_kind == DK_PUSH_GET_VAR) action.m_op = OP_PUSH_GET_VAR;
        if (action.m_kind == DK_STORE_REGISTER && i + 1 < program->m_actions.size()) {
            const decoded_action& next = program->m_actions[i + 1];
            // The pop keeps its own record and its own count; only the store's code changes, so a
            // jump that lands on the pop still finds it.
            if (next.m_kind == DK_PLAIN && next.m_action_id == 0x17) action.m_op = OP_STORE_REGISTER_POP;
        }
        if (action.m_op == 0x96 && action.m_count > 0 && i + 1 < program->m_actions.size()) {
            const decoded_action& next = program->m_actions[i + 1];
            const decoded_push& last = program->m_pushes[action.m_a + action.m_count - 1];
            if (next.m_kind == DK_PLAIN && operates_on_pushed(next.m_action_id) &&
                (last.m_kind == PV_NUMBER || last.m_kind == PV_REGISTER)) {
                action.m_op = OP_PUSH_OPERATE;
            }
        }
    }
    for (int i = 0; i < program->m_actions.size(); i++) {
        // Going upward matters: the scan from i accepts pushes that still carry 0x96 or
        // OP_PUSH_OPERATE, and the records after i have not been rewritten yet. From the end back,
        // a statement with several pushes would meet one already marked as a statement and be
        // given up.
        find_number_statement(program.get(), i);
        decoded_action& action = program->m_actions[i];
        // i + 3 is at most the record at m_size.
        if (action.m_op == OP_PUSH_OPERATE && action.m_count <= 2 && i + 3 < program->m_actions.size()) {
            const decoded_action* next = &program->m_actions[i + 1];
            const bool less = next->m_action_id == 0x0F || next->m_action_id == 0x48;
            const decoded_push& left = program->m_pushes[action.m_a];
            // With one pushed value the left operand is whatever already lies on the stack, and
            // its type is tested at run time; with two, both have to be numbers or registers here.
            const bool operands = action.m_count == 1 || left.m_kind == PV_NUMBER || left.m_kind == PV_REGISTER;
            const decoded_action* after = &program->m_actions[i + 2];
            const bool inverted = after->m_kind == DK_PLAIN && after->m_action_id == 0x12;
            if (inverted) after = &program->m_actions[i + 3];
            if (less && operands && after->m_kind == DK_BRANCH) {
                action.m_op = OP_COMPARE_BRANCH;
                action.m_b = inverted ? 1 : 0;
            }
        }
    }
    // Straight runs, from the end back.
    for (int i = program->m_actions.size() - 1; i >= 0; i--) {
        // Going backward, the next record's totals are ready when this one needs them. Take a push
        // at 0, dup at 8, store to r2 at 9 and a jump at 13 to pc 40: m_run is 4, 3, 2, 1,
        // m_run_reach is 40 for all four, and m_run_register is 2, 2, 2, -1. Records behind a pair
        // code still have entries and are counted on their own.
        decoded_action& action = program->m_actions[i];
        action.m_run = 0;
        action.m_run_register = -1;
        action.m_run_reach = action.m_pc;
        if (!runs_straight(action.m_op)) continue;
        const bool jumps = action.m_op == 0x99 || action.m_op == 0x9D;
        if (jumps && action.m_a < 0) continue;  // the byte loop logs it
        // A jump, a branch and a return end the run, so they take nothing over from the record
        // behind them.
        const decoded_action* next = jumps || action.m_op == 0x3E ? nullptr : &program->m_actions[i + 1];
        int run = 1;
        int reg = action.m_op == 0x87 || action.m_op == OP_STORE_REGISTER_POP ? action.m_a : -1;
        if (jumps && action.m_b > action.m_run_reach) action.m_run_reach = action.m_b;
        // A following record with m_run 0 may run script and ends the run before it. At 0xFFFF the
        // run is not extended, because one more would wrap the 16-bit count to 0.
        if (next != nullptr && next->m_run > 0 && next->m_run < 0xFFFF) {
            run += next->m_run;
            if (next->m_run_register > reg) reg = next->m_run_register;
            action.m_run_reach = next->m_run_reach;
        }
        action.m_run = static_cast<unsigned short>(run);
        action.m_run_register = static_cast<short>(reg);
    }
    return program;
}

}  // namespace

std::shared_ptr<action_program> action_buffer::decoded_program() const {
    // The program is kept with the shared bytes, so each action_buffer that refers to them uses
    // the same one. It counts as current while the length it was decoded from equals the buffer's
    // length.
    counted_buffer* bytes = m_buffer.get();
    // Bytes appended since the last decoding make a new program; runs
    // still on the old one keep it.
    if (bytes->m_program == nullptr || bytes->m_program->m_size != get_length()) {
        bytes->m_program = decode_actions(data(), get_length());
    }
    return bytes->m_program;
}

// Pushes count values of a record from its value first on.
SWF_STACK_INLINE void action_buffer::push_decoded(const action_program& program, int first, int count,
                                                  as_environment* env, bool is_function2) const {
    const decoded_push* values = program.m_pushes.data() + first;
    for (int i = 0; i < count; i++) {
        const decoded_push& v = values[i];
        switch (v.m_kind) {
            case PV_STRING:
                env->push(program.m_strings[v.m_index]);
                break;
            case PV_NUMBER:
                env->push(v.m_number);
                break;
            case PV_BOOL:
                env->push(v.m_index != 0);
                break;
            case PV_NULL:
                env->push(as_value());
                env->top(0).set_null();
                break;
            case PV_UNDEFINED:
                env->push(as_value());
                break;
            case PV_REGISTER: {
                const int reg = v.m_index;
                if (is_function2) {
                    as_value* slot = env->local_register_ptr(reg);
                    if (slot == nullptr) {
                        log_error("push register[%d] -- register out of bounds!\n", reg);
                        env->push(as_value());
                    } else {
                        env->push(*slot);
                    }
                } else if (reg < 4) {
                    env->push(*env->global_register(reg));
                } else {
                    env->push(as_value());
                    log_error("push register[%d] -- register out of bounds!\n", reg);
                }
                break;
            }
            case PV_DICTIONARY: {
                const int index = v.m_index;
                if (index < m_dictionary.size()) {
                    env->push(m_dictionary[index]);
                } else {
                    log_error("error: dict_lookup(%d) is out of bounds!\n", index);
                    env->push(0);
                }
                break;
            }
            default:
                break;
        }
    }
}

namespace {

// The two values on top when both are numbers: then no conversion can
// run script, and each slot is found once.
SWF_STACK_INLINE bool two_numbers(as_environment* env, as_value** x, as_value** y) {
    // The right operand was pushed last and is on top, so x is the left one and y the right one.
    // Writing the result to x and dropping one value then leaves it on top.
    as_value& b = env->top(0);
    as_value& a = env->top(1);
    if (a.value_type() != as_value::NUMBER || b.value_type() != as_value::NUMBER) return false;
    *x = &a;
    *y = &b;
    return true;
}

// The registers of the running function2 (the last is register 0), or
// the global ones.
struct register_file {
    // Points into the environment's own storage, so a register_file is good only until something
    // resizes the register array. The loop builds one per action and keeps none across a call to
    // script.
    as_value* m_base;
    int m_count;
    bool m_reversed;
    SWF_STACK_INLINE register_file(as_environment* env, bool is_function2)
        : m_base(env->m_global_register), m_count(4), m_reversed(is_function2) {
        if (is_function2) {
            m_count = env->m_local_register.size();
            // The array's element access checks the index: ours is
            // checked against m_count.
            m_base = const_cast<as_value*>(env->m_local_register.data());
        }
    }
    // Register reg; null when out of range.
    SWF_STACK_INLINE as_value* get(int reg) const {
        // As unsigned, a negative register becomes a very large number, so this one comparison
        // covers both ends of the range.
        if (static_cast<unsigned>(reg) >= static_cast<unsigned>(m_count)) return nullptr;
        // A function2's registers lie back to front: with 4 of them, register 0 is m_base[3] and
        // register 3 is m_base[0].
        return m_reversed ? &m_base[m_count - reg - 1] : &m_base[reg];
    }
};

// Register reg of the running function2, or a global register; null
// when out of range.
SWF_STACK_INLINE as_value* register_slot(as_environment* env, bool is_function2, int reg) {
    return register_file(env, is_function2).get(reg);
}

// The number a pushed value gives when it is a number or a register
// holding one.
SWF_STACK_INLINE bool push_number(const decoded_push& v, const register_file& registers, double* number) {
    // False means that the value is no number at this moment, for instance a register holding a
    // string. The caller then has to push it and let the ordinary action convert it.
    if (v.m_kind == PV_NUMBER) {
        *number = v.m_number;
        return true;
    }
    if (v.m_kind != PV_REGISTER) return false;
    const as_value* reg = registers.get(v.m_index);
    if (reg == nullptr || reg->value_type() != as_value::NUMBER) return false;
    *number = reg->to_number();
    return true;
}

// left op right for the arithmetic OP_PUSH_OPERATE runs.
SWF_STACK_INLINE double operate(int op, double left, double right) {
    switch (op) {
        case 0x0B:
            return left - right;
        case 0x0C:
            return left * right;
        case 0x0D:
            return left / right;
        default:  // add, add_t
            return left + right;
    }
}

// Evaluates a statement's terms with every register it names known to
// exist: register r is at slot[r] (or slot[-r] in a function2's reversed
// file). False when a register it reads holds something other than a
// number.
template <bool reversed>
SWF_STACK_INLINE bool number_terms_value(const number_term* term, const as_value* slot, double* result) {
    // Postfix evaluation: for r1 r2 2 * + with r1 = 10 and r2 = 3 the stack holds 10 3 2, then 10
    // 6, then 16. There are no depth tests here; find_number_statement has made sure that every
    // operation finds its operands and that one value is left at END.
    double stack[k_statement_terms];
    int top = 0;
    for (;; ++term) {
        switch (term->m_kind) {
            case number_term::REGISTER: {
                // slot points at register 0. In the reversed file the higher registers lie before
                // it, hence the negative index.
                const as_value& reg = slot[reversed ? -term->m_register : term->m_register];
                if (reg.value_type() != as_value::NUMBER) return false;
                stack[top++] = reg.to_number();
                break;
            }
            case number_term::NUMBER:
                stack[top++] = term->m_number;
                break;
            case number_term::ADD:
                top--;
                stack[top - 1] = stack[top - 1] + stack[top];
                break;
            case number_term::SUBTRACT:
                top--;
                stack[top - 1] = stack[top - 1] - stack[top];
                break;
            case number_term::MULTIPLY:
                top--;
                stack[top - 1] = stack[top - 1] * stack[top];
                break;
            case number_term::DIVIDE:
                top--;
                stack[top - 1] = stack[top - 1] / stack[top];
                break;
            case number_term::INCREMENT:
                stack[top - 1] += 1;
                break;
            case number_term::DECREMENT:
                stack[top - 1] -= 1;
                break;
            default:  // END
                *result = stack[0];
                return true;
        }
    }
}

// An operand term's number: a constant, or a register holding a number.
template <bool reversed>
SWF_STACK_INLINE bool operand_value(const number_term& term, const as_value* slot, double* value) {
    if (term.m_kind == number_term::NUMBER) {
        *value = term.m_number;
        return true;
    }
    const as_value& reg = slot[reversed ? -term.m_register : term.m_register];
    if (reg.value_type() != as_value::NUMBER) return false;
    *value = reg.to_number();
    return true;
}

SWF_STACK_INLINE double binary_value(unsigned char kind, double left, double right) {
    switch (kind) {
        case number_term::SUBTRACT:
            return left - right;
        case number_term::MULTIPLY:
            return left * right;
        case number_term::DIVIDE:
            return left / right;
        default:  // ADD
            return left + right;
    }
}

// The statement's value by its shape; the terms' order of operations
// is kept, so the result is the stack evaluation's to the bit.
template <bool reversed>
SWF_STACK_INLINE bool statement_terms_value(unsigned char shape, const number_term* t, const as_value* slot,
                                            double* result) {
    // All operands are read before anything is computed, and nothing is written except *result. A
    // false answer therefore changes neither stack nor registers, and the statement's records can
    // still run one by one.
    double a;
    double b;
    double c;
    switch (shape) {
        case number_statement::STEP:
            if (!operand_value<reversed>(t[0], slot, &a)) return false;
            *result = t[1].m_kind == number_term::INCREMENT ? a + 1 : a - 1;
            return true;
        case number_statement::BINARY:
            if (!operand_value<reversed>(t[0], slot, &a) || !operand_value<reversed>(t[1], slot, &b)) return false;
            *result = binary_value(t[2].m_kind, a, b);
            return true;
        case number_statement::NESTED_RIGHT:
            // The operands are t[0] to t[2], the inner operation is t[3] and the outer one t[4].
            // For s + i * 2 with s = 5 and i = 4 the inner one gives 8 and the outer one 13.
            if (!operand_value<reversed>(t[0], slot, &a) || !operand_value<reversed>(t[1], slot, &b) ||
                !operand_value<reversed>(t[2], slot, &c)) {
                return false;
            }
            *result = binary_value(t[4].m_kind, a, binary_value(t[3].m_kind, b, c));
            return true;
        case number_statement::NESTED_LEFT:
            // Here the first operation sits between the operands, so the third operand is t[3] and
            // not t[2]. For a * b + c with 2, 3 and 4 this gives 6, then 10.
            if (!operand_value<reversed>(t[0], slot, &a) || !operand_value<reversed>(t[1], slot, &b) ||
                !operand_value<reversed>(t[3], slot, &c)) {
                return false;
            }
            *result = binary_value(t[4].m_kind, binary_value(t[2].m_kind, a, b), c);
            return true;
        default:
            return number_terms_value<reversed>(t, slot, result);
    }
}

// The value of a number statement and the register it goes to; false
// when a register it names is missing or one it reads holds something
// other than a number. The registers are checked once, against the
// highest the statement names.
SWF_STACK_INLINE bool number_statement_value(const action_program& program, const number_statement& statement,
                                             const register_file& registers, double* result, as_value** target) {
    // The highest register covers the store's target as well as the ones read, so no access below
    // needs a test of its own.
    if (static_cast<unsigned>(statement.m_max_register) >= static_cast<unsigned>(registers.m_count)) return false;
    const number_term* terms = program.m_terms.data() + statement.m_first_term;
    if (registers.m_reversed) {
        // Register 0 is the last element of the reversed file, so register r is found at last - r.
        const as_value* last = registers.m_base + registers.m_count - 1;
        *target = const_cast<as_value*>(last - statement.m_register);
        return statement_terms_value<true>(statement.m_shape, terms, last, result);
    }
    *target = registers.m_base + statement.m_register;
    return statement_terms_value<false>(statement.m_shape, terms, registers.m_base, result);
}

// The records an OP_COMPARE_BRANCH stands for (the push, the comparison,
// a not when it has one, the branch), and whether it branches.
SWF_STACK_INLINE int compare_branch_records(const decoded_action& a) { return a.m_b != 0 ? 4 : 3; }
SWF_STACK_INLINE bool compare_branch_taken(const decoded_action& a, double left, double right) {
    // The comparison's result is flipped when m_b is 1: 3 < 5 branches without the not and falls
    // through with it. A NaN makes left < right false, so the form with the not branches, just as
    // the separate records would.
    return (left < right) != (a.m_b != 0);
}

// Whether the rest of the run from record a may be counted at once: it
// ends before stop_pc, its jump or branch lands inside the run, and every
// register it stores to exists (nothing it runs changes how many).
SWF_STACK_INLINE bool run_is_whole(const decoded_action& a, const register_file& registers, int stop_pc) {
    // A run whose jump goes exactly to stop_pc does not count as whole; it is taken record by
    // record, so that the loop's head sees the end of the run. A value of -1 in m_run_register
    // means that the run stores to no register.
    return a.m_run_reach < stop_pc && (a.m_run_register < 0 || registers.get(a.m_run_register) != nullptr);
}

// The actions that only work on the stack, one body for the decoded and
// the byte loop.
SWF_STACK_INLINE void run_stack_action(as_environment* env, int op) {
    // For the binary actions the left operand is at top(1) and the right one at top(0); the result
    // overwrites the left and the right is dropped. Operands may convert through script here, so
    // the decoded loop gives back its prepaid actions before calling this for an action that
    // converts.
    switch (op) {
        case 0x0B:
            env->top(1).set_double(env->top(1).to_number() - env->top(0).to_number());
            env->drop(1);
            break;
        case 0x0D:
            env->top(1).set_double(env->top(1).to_number() / env->top(0).to_number());
            env->drop(1);
            break;
        case 0x0E:  // equ
        case 0x49:  // eq_t
        case 0x66:  // eq_strict: compares as loosely as the others
            env->top(1).set_bool(env->top(1) == env->top(0));
            env->drop(1);
            break;
        case 0x10: {
            // The right operand is not converted when the left one already decides the answer.
            const bool v = env->top(1).to_bool() && env->top(0).to_bool();
            env->top(1).set_bool(v);
            env->drop(1);
            break;
        }
        case 0x11: {
            const bool v = env->top(1).to_bool() || env->top(0).to_bool();
            env->top(1).set_bool(v);
            env->drop(1);
            break;
        }
        case 0x12:
            env->top(0).set_bool(!env->top(0).to_bool());
            break;
        case 0x17:
            env->drop(1);
            break;
        case 0x4C: {
            // Copied before the push, because the push may move the stack that top(0) refers into.
            as_value v(env->top(0));
            env->push(v);
            break;
        }
        case 0x4D: {
            as_value t(env->top(0));
            env->top(0) = env->top(1);
            env->top(1) = t;
            break;
        }
        case 0x51:
            env->top(0).set_double(env->top(0).to_number() - 1);
            break;
        case 0x60:
            env->top(1).set_int(env->top(1).to_int() & env->top(0).to_int());
            env->drop(1);
            break;
        case 0x61:
            env->top(1).set_int(env->top(1).to_int() | env->top(0).to_int());
            env->drop(1);
            break;
        case 0x62:
            env->top(1).set_int(env->top(1).to_int() ^ env->top(0).to_int());
            env->drop(1);
            break;
        case 0x63:
            env->top(1).shl(env->top(0).to_int());
            env->drop(1);
            break;
        case 0x64:
            env->top(1).asr(env->top(0).to_int());
            env->drop(1);
            break;
        case 0x65:
            env->top(1).lsr(env->top(0).to_int());
            env->drop(1);
            break;
        default:
            // Add, multiply, less and increment do not come through here: both loops have cases of
            // their own for them.
            break;
    }
}

}  // namespace

// Runs decoded records from *index on, counting each against the
// frame's budget like the byte loop, until one it leaves to the byte
// loop or the end of the run: *index and *pc are then that record. False
// when the budget stopped the run. No with-block is open and the trace is
// off (the switch is read once per run).
//
// A straight run is counted at its first record when the budget covers
// all of it (prepaid: the records still paid for after this one), and its
// records then skip the checks the run was vetted for. Anything that may
// run script or count first gives the rest back (settle), so the counts
// any script sees, and the action the budget stops at, are those of
// counting one by one.
bool action_buffer::run_decoded(const action_program& program, int* index_io, as_environment* env, int stop_pc,
                                as_value* retval, bool is_function2, tu_string* last_name, player* p,
                                const array<with_stack_entry>& with_stack, int* pc) const {
    const decoded_action* actions = program.m_actions.data();
    int index = *index_io;
    // How many records after the current one are already counted against the budget. While it is
    // above 0 the loop's head skips its checks, so each shortcut that runs several records must
    // take off exactly as many as it ran.
    int prepaid = 0;
    // The name of call errors as the records leave it. A name a record
    // pushed and read is held by reference (the program outlives the run)
    // and copied only for a record that reads it, or when the run ends.
    struct pending_name {
        tu_string* m_out;
        const tu_string* m_name;
        void set(const tu_string* name) { m_name = name; }
        void forget() { m_name = nullptr; }
        void settle() {
            if (m_name != nullptr) *m_out = *m_name;
            m_name = nullptr;
        }
        // Every return of run_decoded passes through here, so the pending name reaches last_name
        // on each way out, the budget's included.
        ~pending_name() { settle(); }
    } name{last_name, nullptr};
    auto settle = [&prepaid, p]() {
        // Once the rest has been given back, prepaid is 0 and the next record is counted the
        // ordinary way, or starts a new prepaid run if it qualifies.
        if (prepaid > 0) {
            p->refund_actions(prepaid);
            prepaid = 0;
        }
    };
    // A result stored to a register by the next records of the run:
    // stored at once (the run was vetted and paid for, so every check the
    // loop's head makes is already made). index moves past what ran.
    auto store_next = [&prepaid, actions, env, is_function2](int& at) {
        const decoded_action& next = actions[at + 1];
        // The caller has checked that prepaid is above 0, which covers a lone store. A store with
        // its pop takes two records, so it asks for two.
        if (next.m_op == 0x87) {
            *register_slot(env, is_function2, next.m_a) = env->top(0);
            prepaid--;
            // The index is left on the last record that ran; the step at the bottom of the loop
            // then moves past it.
            at++;
        } else if (next.m_op == OP_STORE_REGISTER_POP && prepaid >= 2) {
            *register_slot(env, is_function2, next.m_a) = env->top(0);
            env->drop(1);
            prepaid -= 2;
            at += 2;
        }
    };
    for (;;) {
        const decoded_action& a = actions[index];
        int op = a.m_op;
        if (prepaid > 0) {
            // For a run of 4 records all 4 are charged when the first one is reached and prepaid
            // becomes 3; the three records after it each take one off here.
            prepaid--;
        } else if (p && a.m_run > 1 && run_is_whole(a, register_file(env, is_function2), stop_pc) &&
                   p->prepay_actions(a.m_run)) {
            // The run's vetting covers this record's checks below.
            prepaid = a.m_run - 1;
        } else {
            // These tests come before the counting on purpose: a record left to the byte loop is
            // counted there, and counting it here as well would charge it twice.
            if (a.m_pc >= stop_pc) break;
            if (op == 0) break;
            if (op == 0x87 || op == OP_STORE_REGISTER_POP) {
                // Out of range: the byte loop logs it.
                if (register_slot(env, is_function2, a.m_a) == nullptr) break;
            } else if (op == 0x99 || op == 0x9D) {
                // Targets outside the decoded records or past the run are
                // the byte loop's to log.
                if (a.m_a < 0 || a.m_b >= stop_pc) break;
            }
            // Nothing of this record has run yet. The false makes execute leave its loop as well.
            if (p && !p->count_action()) return false;
        }
        as_value* x;
        as_value* y;
    dispatch:
        // The combined cases below come back here with a simpler op when they cannot run their
        // records as a whole. The record itself is already counted by then and must not pass the
        // loop's head again.
        switch (op) {
            case 0x0A:
                if (two_numbers(env, &x, &y)) {
                    x->set_double(x->to_number() + y->to_number());
                    env->drop(1);
                    if (prepaid > 0) store_next(index);
                    break;
                }
                // At least one operand is not a number, so converting it may run script; the
                // prepaid count is returned first, to let that script see the true number of
                // actions.
                settle();
                env->top(1).set_double(env->top(1).to_number() + env->top(0).to_number());
                env->drop(1);
                break;
            case 0x0B:
                if (two_numbers(env, &x, &y)) {
                    x->set_double(x->to_number() - y->to_number());
                    env->drop(1);
                    if (prepaid > 0) store_next(index);
                } else {
                    settle();
                    run_stack_action(env, op);
                }
                break;
            // These move or drop values without converting any, so the prepaid count can stand.
            case 0x17: case 0x4C: case 0x4D:
                run_stack_action(env, op);
                break;
            case 0x0D: case 0x10: case 0x11: case 0x12: case 0x51: case 0x60: case 0x61: case 0x62:
            case 0x63: case 0x64: case 0x65: case 0x66: case 0x0E: case 0x49:
                settle();
                run_stack_action(env, op);
                break;
            case 0x0C:
                if (two_numbers(env, &x, &y)) {
                    x->set_double(x->to_number() * y->to_number());
                    env->drop(1);
                    if (prepaid > 0) store_next(index);
                    break;
                }
                settle();
                env->top(1).set_double(env->top(1).to_number() * env->top(0).to_number());
                env->drop(1);
                break;
            case 0x0F:
                if (two_numbers(env, &x, &y)) {
                    x->set_bool(x->to_number() < y->to_number());
                } else {
                    settle();
                    env->top(1).set_bool(env->top(1).to_number() < env->top(0).to_number());
                }
                env->drop(1);
                break;
            case 0x1C:
                name.forget();  // the get_var sets it
                op_get_var_no_with(env, with_stack, last_name, &a.m_local);
                break;
            case 0x1D:
                // This and the other actions that reach script need no settle: runs_straight
                // leaves them out, so they stand outside every prepaid run and prepaid is 0 here.
                op_set_var(env, with_stack);
                break;
            case 0x3C:
                op_set_local(env, &a.m_local);
                break;
            case 0x3D:
                op_call_function(env, with_stack);
                break;
            case 0x3E:  // return
                settle();
                // The value is popped whether or not the caller wants it. Setting the pc to
                // stop_pc ends the loop in execute as well.
                if (retval) *retval = env->top(0);
                env->drop(1);
                *index_io = index;
                *pc = stop_pc;
                return true;
            case 0x47:
                if (two_numbers(env, &x, &y)) {
                    x->set_double(x->to_number() + y->to_number());
                    env->drop(1);
                    if (prepaid > 0) store_next(index);
                } else {
                    settle();
                    op_add_t(env, p);
                }
                break;
            case 0x48:
                if (two_numbers(env, &x, &y)) {
                    x->set_bool(x->to_number() < y->to_number());
                    env->drop(1);
                } else {
                    settle();
                    op_lt_t(env);
                }
                break;
            case 0x4E:
                // do_get_member leaves last_name untouched when the value is no object, so a
                // pending name has to be written out first. Left pending, it would also overwrite
                // the newer name later on.
                name.settle();
                do_get_member(env, last_name);
                break;
            case 0x4F:
                op_set_member(env);
                break;
            case 0x50: {
                as_value& v = env->top(0);
                // Only a value that needs converting can run script, so a number keeps the prepaid
                // count.
                if (v.value_type() != as_value::NUMBER) settle();
                v.set_double(v.to_number() + 1);
                break;
            }
            case 0x52:
                name.settle();
                do_call_method(env, *last_name);
                break;
            case 0x67:
                op_gt_t(env);
                break;
            // The slot exists: either the run's vetting or the test at the loop's head has looked
            // it up. The value stays on the stack, since a store does not pop.
            case 0x87:
                *register_slot(env, is_function2, a.m_a) = env->top(0);
                break;
            case OP_STORE_REGISTER_POP:
                *register_slot(env, is_function2, a.m_a) = env->top(0);
                if (prepaid > 0) {
                    prepaid--;
                } else {
                    // The pop is a separate record with a separate count. If the run or the budget
                    // ends between the two, the store stands and the value stays on the stack,
                    // exactly as if the two had run apart.
                    if (actions[index + 1].m_pc >= stop_pc) break;  // the run ends between the two
                    if (p && !p->count_action()) return false;
                }
                env->drop(1);
                index++;
                break;
            case 0x96:
                push_decoded(program, a.m_a, a.m_count, env, is_function2);
                break;
            case OP_NUMBER_STATEMENT: {
                // Inside a paid run only: the records it stands for skip
                // the loop's head.
                const number_statement& statement = program.m_statements[a.m_b];
                const register_file registers(env, is_function2);
                double result;
                as_value* target;
                // prepaid counts the records after this one, so a statement of 5 records needs 4.
                // If it cannot run as a whole, nothing has been changed yet, and the record runs
                // as the push it was before.
                if (prepaid < statement.m_records - 1 ||
                    !number_statement_value(program, statement, registers, &result, &target)) {
                    op = statement.m_first_op;
                    goto dispatch;
                }
                prepaid -= statement.m_records - 1;
                // The register is written after the whole value is computed, so r1 = r1 + 1 reads
                // the old r1.
                target->set_double(result);
                // Moves to the statement's last record; the step at the loop's bottom goes on from
                // there.
                index += statement.m_records - 1;
                if (!statement.m_pop) {
                    // A loop's counter (i++ < n): a comparison of the
                    // value with one operand of its own, paid for with
                    // the run, takes it without the stack.
                    const decoded_action& b = actions[index + 1];
                    double right;
                    if (b.m_op == OP_COMPARE_BRANCH && b.m_count == 1) {
                        const int records = compare_branch_records(b);
                        // Record b itself has not been counted yet, so all its records have to be
                        // covered: 3, or 4 with a not. In the OP_COMPARE_BRANCH case below one
                        // less is enough, because the loop's head has taken the first.
                        if (prepaid >= records &&
                            push_number(program.m_pushes.data()[b.m_a], registers, &right)) {
                            prepaid -= records;
                            if (compare_branch_taken(b, result, right)) {
                                // The branch lies records places after the store. Its target is a
                                // valid index, since a branch without a target record is never
                                // part of a run. The continue skips the step at the bottom, which
                                // would pass over the target.
                                index = actions[index + records].m_a;
                                continue;
                            }
                            index += records;
                            break;
                        }
                    }
                    // The store left its value on the stack and nothing has consumed it here, so
                    // it has to be pushed for the records that follow.
                    env->push(result);
                }
                break;
            }
            case OP_COMPARE_BRANCH: {
                // Inside a paid run only, like a number statement.
                const int records = compare_branch_records(a);
                const decoded_push* values = program.m_pushes.data() + a.m_a;
                const register_file registers(env, is_function2);
                double left;
                double right;
                if (prepaid < records - 1 || !push_number(values[a.m_count - 1], registers, &right) ||
                    !(a.m_count == 2 ? push_number(values[0], registers, &left)
                                     : env->get_stack_size() > 0 &&
                                           env->top(0).value_type() == as_value::NUMBER)) {
                    // The stack has not been touched so far, so the record can start again as a
                    // push followed by its comparison.
                    op = OP_PUSH_OPERATE;
                    goto dispatch;
                }
                prepaid -= records - 1;
                if (a.m_count == 1) {
                    // With a single pushed operand the left one was already on the stack, checked
                    // above to be a number; it is consumed like the comparison would.
                    left = env->top(0).to_number();
                    env->drop(1);
                }
                if (compare_branch_taken(a, left, right)) {
                    // The branch is the last of these records, records - 1 places after the push.
                    index = actions[index + records - 1].m_a;
                    continue;
                }
                index += records - 1;
                break;
            }
            case OP_PUSH_OPERATE: {
                // With push r1, 2 and multiply, and r1 = 7, both operands are read directly and
                // only 14 is pushed. If r1 holds a string, r1 is pushed, found not to be a number,
                // then 2 is pushed too, and the multiply runs next as a record of its own. Either
                // way the stack ends up as the separate records would leave it.
                const int last = a.m_a + a.m_count - 1;
                const int next_op = actions[index + 1].m_op;
                const bool unary = next_op == 0x50 || next_op == 0x51;
                const bool compare = next_op == 0x0F || next_op == 0x48;
                double operand = 0;
                double left = 0;
                const register_file registers(env, is_function2);
                const bool right_number = push_number(program.m_pushes[last], registers, &operand);
                // Both operands pushed by this record: the left one is
                // not pushed either.
                const bool left_pushed = !unary && a.m_count >= 2 && right_number &&
                                         push_number(program.m_pushes[last - 1], registers, &left);
                // This many of the record's last values are held back from the stack. Each early
                // exit below has to push them after all, or the push would be incomplete.
                const int operands = left_pushed ? 2 : 1;
                push_decoded(program, a.m_a, a.m_count - operands, env, is_function2);
                if (!right_number ||
                    (!unary && !left_pushed &&
                     (env->get_stack_size() < 1 || env->top(0).value_type() != as_value::NUMBER))) {
                    push_decoded(program, last + 1 - operands, operands, env, is_function2);  // the next runs alone
                    break;
                }
                if (prepaid > 0) {
                    prepaid--;
                } else {
                    if (actions[index + 1].m_pc >= stop_pc) {
                        push_decoded(program, last + 1 - operands, operands, env, is_function2);  // the run ends
                        break;
                    }
                    if (p && !p->count_action()) {
                        // The push is whole; the next is refused.
                        push_decoded(program, last + 1 - operands, operands, env, is_function2);
                        return false;
                    }
                }
                // From here on index stands on the operation, and index + 1 is the record after
                // it.
                index++;
                if (unary) {
                    env->push(next_op == 0x50 ? operand + 1 : operand - 1);
                } else {
                    if (!left_pushed) left = env->top(0).to_number();
                    // The run must still have a paid record for the branch. The left operand is
                    // dropped only if it came from the stack; one read directly was never there.
                    if (compare && prepaid > 0 && actions[index + 1].m_op == 0x9D) {
                        // less, then a branch on it, inside the run: the
                        // comparison is not kept on the stack.
                        if (!left_pushed) env->drop(1);
                        prepaid--;
                        if (left < operand) {
                            index = actions[index + 1].m_a;
                            continue;
                        }
                        index++;
                        break;
                    }
                    if (left_pushed) {
                        if (compare) {
                            env->push(left < operand);
                        } else {
                            env->push(operate(next_op, left, operand));
                        }
                    } else if (compare) {
                        env->top(0).set_bool(left < operand);
                    } else {
                        env->top(0).set_double(operate(next_op, left, operand));
                    }
                }
                if (prepaid > 0) store_next(index);
                break;
            }
            case OP_PUSH_GET_VAR: {
                // Everything but the name is pushed; the name is used in place and goes on the
                // stack only on the paths that need it there.
                push_decoded(program, a.m_a, a.m_count - 1, env, is_function2);
                const tu_string& pushed = program.m_strings[program.m_pushes[a.m_a + a.m_count - 1].m_index];
                if (actions[index + 1].m_pc >= stop_pc) {
                    env->push(pushed);  // the run ends between the two
                    break;
                }
                if (p && !p->count_action()) {
                    env->push(pushed);  // the push is whole; the get_var is refused
                    return false;
                }
                // The get_var is counted by now. A plain local is pushed straight from its slot; a
                // property, which has a getter to run, and a name that is no local take the
                // general lookup, which expects the name on the stack.
                const int local = env->find_local_cached(pushed, true, &a.m_local);
                if (local >= 0 && !env->m_local_frames[local].m_value.is_property()) {
                    name.set(&pushed);
                    env->push(env->m_local_frames[local].m_value);
                } else {
                    name.forget();  // the get_var sets it
                    env->push(pushed);
                    op_get_var(env, with_stack, last_name, false);
                }
                // Steps onto the get_var, which has just been done, so that the loop goes on
                // behind it.
                index++;
                break;
            }
            case 0x99:
                // The continue keeps the loop from stepping past the target. The index is valid,
                // as a jump without a target record was sent to the byte loop.
                index = a.m_a;
                continue;
            case 0x9D: {
                as_value& v = env->top(0);
                // Converting an object or a property to a boolean may run script, so those two
                // types give the prepaid count back first.
                if (v.value_type() == as_value::OBJECT || v.value_type() == as_value::PROPERTY) settle();
                const bool condition = v.to_bool();
                env->drop(1);
                if (condition) {
                    index = a.m_a;
                    continue;
                }
                break;
            }
            default:
                break;
        }
        index++;
    }
    settle();
    *index_io = index;
    *pc = actions[index].m_pc;
    return true;
}

void action_buffer::execute(as_environment* env, int start_pc, int exec_bytes, as_value* retval,
                            const array<with_stack_entry>& initial_with_stack, bool is_function2) const {
    // Each turn closes the with-blocks that end here, offers the position to the decoded loop, and
    // then runs at most one record from its bytes. Because the decoded loop may stop at any
    // record, both loops keep all their state in the stack, the registers, last_name and pc.
    TU_ASSERT(env);
    // The bytes, the environment's player and target must outlive the
    // run whatever the script does to them.
    gc_ptr<counted_buffer> bytes_hold(m_buffer);
    gc_ptr<player> player_hold(env->get_player());
    gc_ptr<as_object> entry_target(env->get_target_object());
    character* original_target = env->get_target();
    player* p = player_hold.get();
    player::run_scope run(p);

    // A copy of its own, since blocks opened and closed in this run must not show in the caller's
    // stack.
    array<with_stack_entry> with_stack(initial_with_stack);
    const int buffer_size = get_length();
    const unsigned char* b = data();
    int stop_pc = start_pc + exec_bytes;
    // A start outside the buffer runs nothing. A start inside it with too many bytes is only
    // shortened: from 90 for 20 bytes in a buffer of 100, the run goes up to 100.
    if (start_pc < 0 || start_pc > buffer_size || exec_bytes < 0) {
        log_error("action run from %d for %d bytes lies outside its buffer of %d\n", start_pc, exec_bytes,
                  buffer_size);
        return;
    }
    if (stop_pc > buffer_size) {
        log_error("action run from %d for %d bytes lies outside its buffer of %d\n", start_pc, exec_bytes,
                  buffer_size);
        stop_pc = buffer_size;
    }

    tu_string last_name;  // the name of call errors
    // The trace switch is read once per run, not once per action.
    const bool verbose = get_verbose_action();
    // Byte code that runs again is decoded once, and so is byte code
    // that loops (a backward jump below); byte code that runs once is
    // read from its bytes. A traced run reads the bytes.
    counted_buffer* counted = m_buffer.get();
    // Holding the shared_ptr keeps this program alive for the run even if the buffer is decoded
    // anew meanwhile.
    std::shared_ptr<action_program> program;
    if (!verbose && counted->m_runs > 0) program = decoded_program();
    // Counted before anything runs, so a function that calls itself is decoded from its second,
    // nested run on. The count stops at 2 because only zero or not zero matters, and so it cannot
    // overflow.
    if (counted->m_runs < 2) counted->m_runs++;
    // The record after the one the decoded loop left to this loop.
    int resume_pc = -1;
    // Saves the search in find: when the byte loop has run one record and simply moved on, its
    // successor's index is already known. After a jump the pc differs and the search is made.
    int resume_index = -1;
    int pc = start_pc;
    // A with-block is over as soon as pc reaches its end. The innermost is last in the array, so
    // taking entries off the back closes several blocks that end at the same pc.
    while (pc < stop_pc) {
        while (with_stack.size() > 0 && pc >= with_stack.back().m_end_pc) with_stack.resize(with_stack.size() - 1);

        if (program != nullptr && with_stack.size() == 0) {
            int index = pc == resume_pc ? resume_index : program->find(pc);
            if (index >= 0) {
                if (!run_decoded(*program, &index, env, stop_pc, retval, is_function2, &last_name, p, with_stack,
                                 &pc)) {
                    // The budget is used up; the same happens at the count just below when the
                    // byte loop is the one to notice.
                    break;
                }
                if (pc >= stop_pc) continue;
                // The record at index is the one the byte loop runs now, so the one after it is
                // remembered for the next turn.
                if (index + 1 < program->m_actions.size()) {
                    resume_index = index + 1;
                    resume_pc = program->m_actions[resume_index].m_pc;
                }
            }
        }

        // Covers exactly one record: the one the decoded loop handed back, or the next one when no
        // program is in use.
        if (p && !p->count_action()) break;

        const int action_id = b[pc];
        if (verbose) log_msg("EX:\t%4d\t%02X\n", pc, action_id);

        if ((action_id & 0x80) == 0) {
            switch (action_id) {
                case 0x00:  // end
                    return;
                case 0x04:  // next frame
                case 0x05: {  // prev frame
                    character* target = env->get_target();
                    if (target) target->goto_frame(target->get_current_frame() + (action_id == 0x04 ? 1 : -1));
                    break;
                }
                case 0x06:
                case 0x07: {
                    character* target = env->get_target();
                    if (target) target->set_play_state(action_id == 0x06 ? character::PLAY : character::STOP);
                    break;
                }
                case 0x09:  // stop sounds
                    if (root* r = env->get_root()) r->stop_all_sounds();
                    break;
                case 0x0A:
                    env->top(1).set_double(env->top(1).to_number() + env->top(0).to_number());
                    env->drop(1);
                    break;
                case 0x0B: case 0x0D: case 0x10: case 0x11: case 0x12: case 0x17: case 0x4C: case 0x4D:
                case 0x51: case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66:
                case 0x0E: case 0x49:
                    run_stack_action(env, action_id);
                    break;
                case 0x0C:
                    env->top(1).set_double(env->top(1).to_number() * env->top(0).to_number());
                    env->drop(1);
                    break;
                case 0x0F:
                    env->top(1).set_bool(env->top(1).to_number() < env->top(0).to_number());
                    env->drop(1);
                    break;
                case 0x13:
                    env->top(1).set_bool(env->top(1).to_tu_string() == env->top(0).to_tu_string());
                    env->drop(1);
                    break;
                case 0x14:  // characters, while substr counts bytes
                    env->top(0).set_int(env->top(0).to_tu_string().utf8_length());
                    break;
                case 0x15: {
                    int count = env->top(0).to_int();
                    int index = env->top(1).to_int();
                    // The script's index starts at 1. The lowest int is left alone because
                    // subtracting 1 from it would overflow; the clamp below turns it into 0
                    // anyway.
                    index = index == -2147483647 - 1 ? index : index - 1;
                    tu_string s(env->top(2).to_tu_string());
                    const int length = s.length();
                    if (index < 0) index = 0;
                    if (index > length) index = length;
                    // For "abcdef" with index 5 and count 9, index is 4 by now, the count is cut
                    // to 2 and the result is "ef". Comparing with length - index avoids adding two
                    // numbers that might overflow. A negative count ends as 0 and gives an empty
                    // string.
                    if (count > length - index) count = length - index;
                    if (count < 0) count = 0;
                    env->drop(2);
                    env->top(0).set_tu_string(tu_string(s.c_str() + index, count));
                    break;
                }
                case 0x18:
                    // Rounds down and not toward zero: -1.5 becomes -2, where a plain cast to int
                    // would give -1.
                    env->top(0).set_int(double_to_int(std::floor(env->top(0).to_number())));
                    break;
                case 0x1C:
                    op_get_var(env, with_stack, &last_name, verbose);
                    break;
                case 0x1D:
                    op_set_var(env, with_stack);
                    break;
                case 0x20: {  // set target expression
                    as_value target(env->top(0));
                    env->set_target(target, original_target);
                    env->drop(1);
                    break;
                }
                case 0x21: {
                    // Always joins text, unlike 0x47: the numbers 1 and 2 give "12". If the result
                    // would be too long, the right operand is dropped and the left one stays as
                    // the result.
                    tu_string s(env->top(1).to_tu_string());
                    const tu_string& tail = env->top(0).to_tu_string();
                    if (!script_string_fits(p, static_cast<long long>(s.size()) + tail.size(), "string add")) {
                        env->drop(1);
                        break;
                    }
                    s += tail;
                    env->top(1).set_tu_string(s);
                    env->drop(1);
                    break;
                }
                case 0x22: {  // get property
                    // From the top: the property's number, then the target. A target that is no
                    // character gives undefined, so the script still finds one value in place of
                    // the two.
                    character* t = cast_to<character>(env->find_target(env->top(1)));
                    if (t) {
                        env->top(1) = get_property(t, env->top(0).to_int());
                    } else {
                        env->top(1).set_undefined();
                    }
                    env->drop(1);
                    break;
                }
                case 0x23: {  // set property
                    character* t = cast_to<character>(env->find_target(env->top(2)));
                    if (t) set_property(t, env->top(1).to_int(), as_value(env->top(0)));
                    env->drop(3);
                    break;
                }
                case 0x24: {  // duplicate sprite
                    // The source can be the sprite itself or its name; a value that is no
                    // character object is looked up as a variable, in which the open with-blocks
                    // take part.
                    character* source = cast_to<character>(env->top(2).to_object());
                    if (source == nullptr) {
                        source = cast_to<character>(
                            env->get_variable(env->top(2).to_tu_string(), with_stack).to_object());
                    }
                    if (source) source->clone_display_object(env->top(1).to_tu_string(), env->top(0).to_int());
                    env->drop(3);
                    break;
                }
                case 0x25: {  // remove sprite
                    character* ch = cast_to<character>(env->find_target(env->top(0)));
                    // A character is removed through its parent, so one without a parent, or whose
                    // parent is no sprite, stays.
                    character* parent = ch ? ch->get_parent() : nullptr;
                    if (parent && parent->is(AS_SPRITE)) parent->remove_display_object(ch->get_name());
                    env->drop(1);
                    break;
                }
                case 0x26: {  // trace
                    // The result is written to the argument's own slot, which is dropped right
                    // after.
                    as_global_trace(fn_call(&env->top(0), as_value(), env, 1, env->get_top_index()));
                    env->drop(1);
                    break;
                }
                case 0x27: {  // start drag
                    character* ch = cast_to<character>(env->find_target(env->top(0)));
                    if (ch == nullptr) log_error("error: start_drag of invalid target '%s'.\n", env->top(0).to_string());
                    // From the top: target, lock flag, constrain flag, and then, only if that flag
                    // is set, y1, x1, y0, x0. That makes 3 or 7 values, and the drops below have
                    // to match, even when the target was not found.
                    const bool lock_center = env->top(1).to_bool();
                    const bool constrained = env->top(2).to_bool();
                    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                    if (constrained) {
                        x0 = env->top(6).to_float() * 20;
                        y0 = env->top(5).to_float() * 20;
                        x1 = env->top(4).to_float() * 20;
                        y1 = env->top(3).to_float() * 20;
                        // The corners may be given in any order; after this x0 <= x1 and y0 <= y1.
                        if (x1 < x0) std::swap(x0, x1);
                        if (y1 < y0) std::swap(y0, y1);
                        env->drop(4);
                    }
                    // The operands are off the stack before the drag starts; everything needed was
                    // copied to locals.
                    env->drop(3);
                    if (ch) ch->start_drag(lock_center, constrained, x0, y0, x1, y1);
                    break;
                }
                case 0x28: {  // stop drag
                    if (env->get_target()) {
                        character* movie = p ? p->get_root_movie() : nullptr;
                        if (movie) movie->stop_drag();
                    }
                    break;
                }
                case 0x29:
                    env->top(1).set_bool(compare_strings(env->top(1).to_tu_string(), env->top(0).to_tu_string()) < 0);
                    env->drop(1);
                    break;
                case 0x2B: {  // cast
                    as_object* obj = env->top(0).to_object();
                    as_function* f = env->top(1).to_function();
                    // The object is held across the drop, which may release the last reference to
                    // it before it is written back as the result.
                    gc_ptr<as_object> hold(obj);
                    if (obj == nullptr || f == nullptr || !obj->is_instance_of(f)) obj = nullptr;
                    env->drop(1);
                    env->top(0).set_as_object(obj);
                    break;
                }
                case 0x30: {  // random
                    int n = env->top(0).to_int();
                    // Keeps the modulo from dividing by zero. The result lies between 0 and n - 1,
                    // so any n below 2 gives 0.
                    if (n < 1) n = 1;
                    env->top(0).set_double(static_cast<double>(tu_random::next_random() % static_cast<unsigned>(n)));
                    break;
                }
                case 0x32: {  // ord
                    const tu_string& s = env->top(0).to_tu_string();
                    // The first byte is taken as signed: 0xE9 gives -23. An empty string gives 0.
                    const int v = s.length() > 0 ? static_cast<signed char>(s[0]) : 0;
                    env->top(0).set_int(v);
                    break;
                }
                case 0x33: {  // chr
                    // Only the low byte counts: 321 & 0xFF is 65, the letter A. A byte of 0 gives
                    // an empty string, since it ends the text at once.
                    char buf[2] = {static_cast<char>(env->top(0).to_int() & 0xFF), 0};
                    env->top(0).set_string(buf);
                    break;
                }
                case 0x34:
                    env->push(as_value(static_cast<double>(tu_timer::get_ticks())));
                    break;
                case 0x3A: {  // delete
                    tu_string name(env->top(0).to_tu_string());
                    as_object* obj = env->top(1).to_object();
                    gc_ptr<as_object> hold(obj);
                    env->drop(1);
                    bool result = false;
                    as_value dummy;
                    // The member is overwritten with undefined, and the result tells whether there
                    // was one. The name was copied and the object held before the drop took both
                    // operands' slots out of reach.
                    if (obj && obj->get_member(name, &dummy)) {
                        obj->set_member(name, as_value());
                        result = true;
                    }
                    env->top(0).set_bool(result);
                    break;
                }
                case 0x3B: {  // delete all
                    tu_string name(env->top(0).to_tu_string());
                    as_value v = env->get_variable_raw(name, with_stack);
                    bool result = false;
                    if (!v.is_undefined()) {
                        // A local is cleared first, and the target's member only if there is no
                        // local. A variable found elsewhere, for instance through a with-block, is
                        // left as it is and gives false.
                        const int index = env->find_local(name, true);
                        as_value dummy;
                        if (index >= 0) {
                            env->m_local_frames[index].m_value.set_undefined();
                            result = true;
                        } else if (env->get_target_object() && env->get_target_object()->get_member(name, &dummy)) {
                            env->get_target_object()->set_member(name, as_value());
                            result = true;
                        }
                    }
                    env->top(0).set_bool(result);
                    break;
                }
                case 0x3C:
                    op_set_local(env, nullptr);
                    break;
                case 0x3D:
                    op_call_function(env, with_stack);
                    break;
                case 0x3E:  // return
                    if (retval) *retval = env->top(0);
                    env->drop(1);
                    pc = stop_pc;
                    continue;
                case 0x3F: {  // mod
                    // The divisor was pushed last and comes off first. A zero divisor gives
                    // undefined and not NaN. The result has the sign of x: -7 mod 3 is -1.
                    const double y = env->pop().to_number();
                    const double x = env->pop().to_number();
                    if (y != 0) {
                        env->push(as_value(std::fmod(x, y)));
                    } else {
                        env->push(as_value());
                    }
                    break;
                }
                case 0x40:
                    do_new(env, with_stack);
                    break;
                case 0x41:
                    env->declare_local(env->top(0).to_tu_string());
                    env->drop(1);
                    break;
                case 0x42: {  // array literal
                    as_value result;
                    as_global_array_ctor(fn_call(&result, as_value(), env, -1, -1));
                    env->push(result);
                    break;
                }
                case 0x43: {  // object literal
                    int n = env->pop().to_int();
                    // Each member takes two values, so half the stack bounds the count: with 5
                    // values left, at most 2 members are built.
                    if (n < 0 || n > env->get_stack_size() / 2) {
                        log_error("object literal of %d members but %d values on the stack\n", n,
                                  env->get_stack_size());
                        n = n < 0 ? 0 : env->get_stack_size() / 2;
                    }
                    gc_ptr<as_object> obj = TU_GC_NEW(as_object, (env->get_player()));
                    for (int i = 0; i < n; i++) {
                        // The value lies above its name, and the pairs come off from the last one
                        // pushed, so of two members with the same name the one pushed first is set
                        // last.
                        obj->set_member(env->top(1).to_tu_string(), env->top(0));
                        env->drop(2);
                    }
                    env->push(as_value(obj.get()));
                    break;
                }
                case 0x44:
                    env->top(0).set_string(env->top(0).type_of());
                    break;
                case 0x46: {  // enumerate a variable
                    as_value var = env->get_variable(env->top(0).to_tu_string(), with_stack);
                    env->drop(1);
                    gc_ptr<as_object> hold(var.to_object());
                    enumerate(env, hold.get());
                    break;
                }
                case 0x47:
                    op_add_t(env, p);
                    break;
                case 0x48:
                    op_lt_t(env);
                    break;
                case 0x4A:
                    env->top(0).set_double(env->top(0).to_number());
                    break;
                case 0x4B: {
                    // Copied out first, because the text may be a reference into the very value
                    // that is overwritten next.
                    tu_string s(env->top(0).to_tu_string());
                    env->top(0).set_tu_string(s);
                    break;
                }
                case 0x4E:
                    do_get_member(env, &last_name);
                    break;
                case 0x4F:
                    op_set_member(env);
                    break;
                case 0x50:
                    env->top(0).set_double(env->top(0).to_number() + 1);
                    break;
                case 0x52:
                    do_call_method(env, last_name);
                    break;
                case 0x53:
                    do_new_method(env);
                    break;
                case 0x54: {  // instanceof
                    as_function* f = env->top(0).to_function();
                    gc_ptr<as_object> hold(f);
                    const bool v = f && env->top(1).is_instance_of(f);
                    env->top(1).set_bool(v);
                    env->drop(1);
                    break;
                }
                case 0x55: {  // enumerate an object
                    as_value v(env->pop());
                    gc_ptr<as_object> hold(v.to_object());
                    enumerate(env, hold.get());
                    break;
                }
                case 0x67:
                    op_gt_t(env);
                    break;
                case 0x68:
                    // The operands are swapped on purpose: right < left is left > right, and both
                    // are taken as text whatever their types.
                    env->top(1).set_bool(compare_strings(env->top(0).to_tu_string(), env->top(1).to_tu_string()) < 0);
                    env->drop(1);
                    break;
                case 0x69:
                    do_extends(env);
                    break;
                case 0x08:
                case 0x2A:
                case 0x2C:
                case 0x31:
                case 0x35:
                case 0x37:
                case 0x45:
                    log_error("todo opcode: %02X\n", action_id);
                    break;
                default:
                    break;  // codes that do nothing
            }
            pc++;
            continue;
        }

        // Records with data.
        if (pc + 3 > buffer_size) {
            log_error("action record at %d runs past the end of its buffer\n", pc);
            break;
        }
        const int length = b[pc + 1] | (b[pc + 2] << 8);
        // Starts as the record right behind this one. Jump, branch and function definition move
        // it, and the range test after the switch covers whatever they set.
        int next_pc = pc + 3 + length;
        if (next_pc > buffer_size) {
            log_error("action record at %d runs past the end of its buffer\n", pc);
            break;
        }
        record_reader r(b, pc + 3, next_pc);
        switch (action_id) {
            case 0x81: {
                const int frame = r.u16();
                character* target = env->get_target();
                if (r.m_ok && target) target->goto_frame(frame);
                break;
            }
            case 0x83: {
                const char* url = r.str();
                const char* target = r.str();
                if (!r.m_ok) {
                    log_bad_record(pc, action_id);
                    break;
                }
                if (is_fscommand(url)) {
                    do_fscommand(env, url + 10, target);
                } else {
                    load_url(env, url, as_value(target), 0);
                }
                break;
            }
            case 0x87: {  // store register
                const int reg = r.u8();
                if (!r.m_ok) break;
                if (is_function2) {
                    as_value* slot = env->local_register_ptr(reg);
                    if (slot == nullptr) {
                        log_error("store_register[%d] -- register out of bounds!", reg);
                    } else if (verbose) {
                        env->set_register(reg, env->top(0));  // logs the write
                        log_msg("-------------- local register[%d] = '%s'\n", reg, env->top(0).to_string());
                    } else {
                        *slot = env->top(0);
                    }
                } else if (reg >= 0 && reg < 4) {
                    *env->global_register(reg) = env->top(0);
                    if (get_verbose_action())
                        log_msg("-------------- global register[%d] = '%s'\n", reg, env->top(0).to_string());
                } else {
                    log_error("store_register[%d] -- register out of bounds!", reg);
                }
                break;
            }
            case 0x88:
                process_decl_dict(pc, next_pc);
                break;
            case 0x8B: {
                const char* path = r.str();
                if (!r.m_ok) {
                    log_bad_record(pc, action_id);
                    break;
                }
                as_value target(path);
                env->set_target(target, original_target);
                break;
            }
            case 0x8C: {
                const char* label = r.str();
                character* target = env->get_target();
                if (r.m_ok && target) target->goto_labeled_frame(label);
                break;
            }
            case 0x8D:
                // Nothing is waited for; the operand is removed so that the stack has the depth
                // the following code expects.
                env->drop(1);
                break;
            case 0x8E:
            case 0x9B:
                do_function_definition(env, pc, &next_pc, action_id, with_stack);
                break;
            case 0x94: {  // with
                const int block_length = r.u16();
                if (get_verbose_action())
                    log_msg("-------------- with block start: stack size is %d\n", with_stack.size());
                // At most 8 blocks are open at a time. A deeper one is not entered: its body still
                // runs, with names looked up in the blocks around it. For a record at 30 its
                // successor is at 35, so a block length of 12 closes the block at 47.
                if (r.m_ok && with_stack.size() < 8) {
                    with_stack.push_back(with_stack_entry(env->top(0).to_object(), next_pc + block_length));
                }
                env->drop(1);
                break;
            }
            case 0x96:
                do_push_data(env, pc + 3, next_pc, is_function2);
                break;
            case 0x99: {  // jump
                const int offset = r.s16();
                if (r.m_ok) next_pc += offset;
                break;
            }
            case 0x9A: {  // get url 2
                const int method = r.u8();
                // Address and target are copied, since the host's callback or the loading may run
                // code that uses this stack.
                tu_string url(env->top(1).to_tu_string());
                as_value target(env->top(0));
                if (is_fscommand(url.c_str())) {
                    do_fscommand(env, url.c_str() + 10, target.to_string());
                } else {
                    load_url(env, url.c_str(), target, method);
                }
                env->drop(2);
                break;
            }
            case 0x9D: {  // branch if true
                const int offset = r.s16();
                // The condition is read and dropped even when the offset is missing, so a short
                // record does not shift the stack for what follows.
                const bool condition = env->top(0).to_bool();
                env->drop(1);
                if (r.m_ok && condition) {
                    if (get_verbose_action()) log_msg("-------------- branch is done\n");
                    next_pc += offset;
                    // Going past stop_pc but staying in the buffer is only reported; the loop's
                    // own condition then ends the run.
                    if (next_pc > stop_pc) {
                        log_error("branch to offset %d -- this section only runs to %d\n", next_pc, stop_pc);
                    }
                } else if (get_verbose_action()) {
                    log_msg("-------------- no branch\n");
                }
                break;
            }
            case 0x9E: {  // call frame
                character* target = env->get_target();
                if (target) {
                    target->call_frame_actions(env->top(0));
                } else {
                    log_error("call_frame without a target\n");
                }
                env->drop(1);
                break;
            }
            case 0x9F: {  // goto frame expression
                const bool play = r.u8() != 0;
                character* target = env->get_target();
                as_value v(env->top(0));
                if (target && !v.is_undefined()) {
                    bool done = false;
                    if (v.is_string()) {
                        double num = 0;
                        // A string is tried as a label first and as a number second, so "12" goes
                        // to a frame labelled 12 if there is one and otherwise to frame 12. The
                        // play state is changed only when the target really moved.
                        if (target->goto_labeled_frame(v.to_tu_string())) {
                            done = true;
                        } else if (string_to_number(&num, v.to_string())) {
                            target->goto_frame(double_to_int(num));
                            done = true;
                        }
                    } else if (v.value_type() == as_value::NUMBER) {
                        target->goto_frame(v.to_int());
                        done = true;
                    }
                    if (done) target->set_play_state(play ? character::PLAY : character::STOP);
                }
                env->drop(1);
                break;
            }
            default:
                break;  // records that do nothing; their data is skipped
        }
        // Keeps pc inside the buffer before the next byte is read. A target equal to buffer_size
        // is allowed, since the loop ends there without reading.
        if (next_pc < 0 || next_pc > buffer_size) {
            log_error("jump to %d lies outside its buffer of %d bytes; run ended\n", next_pc, buffer_size);
            break;
        }
        if (next_pc < pc && program == nullptr && !verbose) program = decoded_program();
        pc = next_pc;
    }
    // Set-target records change the target for the records after them; when the loop is left by a
    // break or at stop_pc, the target found on entry is put back.
    env->set_target(original_target);
}

// Pushes the record's values in order, straight from the bytes. The breaks in the cases leave only
// the switch, so a value that is cut short reaches the test at the bottom, where it is logged; the
// values before it stay pushed.
void action_buffer::do_push_data(as_environment* env, int data_start, int data_end, bool is_function2) const {
    const bool verbose = get_verbose_action();
    record_reader r(data(), data_start, data_end);
    while (r.m_pos < data_end) {
        const int type = r.u8();
        switch (type) {
            case 0: {
                const char* s = r.str();
                if (!r.m_ok) break;
                env->push(s);
                if (verbose) log_msg("-------------- pushed '%s'\n", s);
                break;
            }
            case 1: {
                const float f = r.f32();
                if (!r.m_ok) break;
                env->push(static_cast<double>(f));
                if (verbose) log_msg("-------------- pushed '%f'\n", f);
                break;
            }
            case 2:
                env->push(as_value());
                env->top(0).set_null();
                if (verbose) log_msg("-------------- pushed NULL\n");
                break;
            case 3:
                env->push(as_value());
                if (verbose) log_msg("-------------- pushed UNDEFINED\n");
                break;
            case 4: {
                const int reg = r.u8();
                if (!r.m_ok) break;
                if (is_function2) {
                    as_value* slot = env->local_register_ptr(reg);
                    if (slot == nullptr) {
                        log_error("push register[%d] -- register out of bounds!\n", reg);
                        env->push(as_value());
                    } else {
                        if (verbose) {
                            env->push(env->get_register(reg));  // logs the read
                        } else {
                            env->push(*slot);
                        }
                        if (verbose)
                            log_msg("-------------- pushed local register[%d] = '%s'\n", reg, env->top(0).to_string());
                    }
                } else if (reg < 4) {
                    env->push(*env->global_register(reg));
                    if (verbose)
                        log_msg("-------------- pushed global register[%d], '%s', 0x%p\n", reg,
                                env->top(0).to_string(), static_cast<void*>(env->top(0).to_object()));
                } else {
                    env->push(as_value());
                    log_error("push register[%d] -- register out of bounds!\n", reg);
                }
                break;
            }
            case 5: {
                const int v = r.u8();
                if (!r.m_ok) break;
                env->push(v != 0);
                if (verbose) log_msg("-------------- pushed %s\n", v ? "true" : "false");
                break;
            }
            case 6: {
                const double d = r.f64();
                if (!r.m_ok) break;
                env->push(d);
                if (verbose) log_msg("-------------- pushed double %f\n", d);
                break;
            }
            case 7: {
                const int i = r.s32();
                if (!r.m_ok) break;
                env->push(i);
                if (verbose) log_msg("-------------- pushed int32 %d\n", i);
                break;
            }
            case 8:
            case 9: {
                const int index = type == 8 ? r.u8() : r.u16();
                if (!r.m_ok) break;
                if (index < m_dictionary.size()) {
                    env->push(m_dictionary[index]);
                    if (verbose) log_msg("-------------- pushed '%s'\n", m_dictionary[index].c_str());
                } else {
                    log_error("error: dict_lookup(%d) is out of bounds!\n", index);
                    // An entry must push exactly one value, or the actions after it would take the
                    // wrong operands; a missing dictionary string is therefore replaced by 0.
                    env->push(0);
                    if (verbose) log_msg(type == 8 ? "-------------- pushed 0\n" : "-------------- pushed 0");
                }
                break;
            }
            default:
                break;  // unknown types push nothing
        }
        if (!r.m_ok) {
            log_error("push_data: value of type %d runs past its record\n", type);
            return;
        }
    }
}

// Replaces the object at top(1) with the value of the member named at top(0), then drops the name.
// The name is also kept in last_name, so that a following call that fails can say what it was
// called on.
void action_buffer::do_get_member(as_environment* env, tu_string* last_name) {
    as_object* obj = env->top(1).to_object();
    gc_ptr<as_object> hold(obj);
    tu_string name(env->top(0).to_tu_string());
    if (obj == nullptr) {
        as_value v;
        as_value primitive(env->top(1));
        // A primitive has no object behind it, so its members are found through find_property. One
        // that is a property is read through get_property, with the primitive itself as the value
        // it belongs to.
        if (primitive.find_property(name, &v) && v.is_property()) {
            as_value got;
            v.get_property(primitive, &got);
            v = got;
        }
        env->top(1) = v;
    } else {
        *last_name = name;
        // Clearing the slot may release the stack's reference to the object; hold keeps it alive
        // for the lookup and for a getter run by it.
        env->top(1).set_undefined();
        as_value result;
        if (!obj->get_member(name, &result)) {
            as_value resolve;
            // The fallback for a missing member: the object's __resolve function is called with
            // the name as its only argument. The argument is pushed and dropped here, since
            // call_method reads arguments from the stack but does not remove them.
            if (obj->get_member("__resolve", &resolve) && resolve.is_function()) {
                env->push(as_value(name));
                result = call_method(resolve, env, as_value(obj), 1, env->get_top_index());
                env->drop(1);
            }
        }
        env->top(1) = result;
    }
    if (get_verbose_action()) {
        const as_value& v = env->top(1);
        if (v.to_object())
            log_msg("-------------- get_member %s=%s at %p\n", name.c_str(), v.to_string(),
                    static_cast<void*>(v.to_object()));
        else
            log_msg("-------------- get_member %s=%s\n", name.c_str(), v.to_string());
    }
    env->drop(1);
}

namespace {
// The argument count a call may use: what the stack holds below the
// call's own operands, so a count from byte code never reads below it.
int checked_nargs(as_environment* env, int nargs, int operands, const char* action) {
    // With 6 values on the stack and 3 operands, 3 arguments are available: a count of 10 is cut
    // to 3, a negative one becomes 0. Callers that have already popped their operands pass 0 for
    // them.
    const int available = env->get_stack_size() - operands;
    if (nargs < 0 || nargs > available) {
        log_error("%s: %d arguments but %d values on the stack\n", action, nargs, available < 0 ? 0 : available);
        if (nargs < 0) return 0;
        return available < 0 ? 0 : available;
    }
    return nargs;
}
}  // namespace

// From the top: method name, object, argument count, then the arguments, so the first argument is
// at the top index less 3. A method that is not found is logged and gives undefined.
void action_buffer::do_call_method(as_environment* env, const tu_string& last_name) {
    const int nargs = checked_nargs(env, env->top(2).to_int(), 3, "call_method");
    tu_string method_name(env->top(0).to_tu_string());
    as_value obj_value(env->top(1));
    as_value result;
    as_value method;
    if (obj_value.find_property(method_name, &method)) {
        // last_name is not needed here; it serves the messages further down, which name the object
        // the method was looked for in.
        result = call_method(method, env, obj_value, nargs, env->get_top_index() - 3);
    } else if (method_name == "undefined" || method_name.length() == 0) {
        as_object* obj = obj_value.to_object();
        gc_ptr<as_object> hold(obj);
        if (obj && obj->get_instance_link()) {
            as_value ctor;
            if (obj->get_ctor(&ctor)) {
                // An empty or "undefined" name calls the constructor of an object that is already
                // being built. The prototype has to be in place first, because the constructor's
                // code may look up members through it.
                obj->create_proto(ctor);
                result = call_method(ctor, env, as_value(obj), nargs, env->get_top_index() - 3);
            }
        } else {
            log_error("error: call_method can't call constructor 0x%p.%s\n", static_cast<void*>(obj),
                      method_name.c_str());
        }
    } else {
        as_object* obj = obj_value.to_object();
        if (obj && obj->is(AS_SPRITE)) {
            as_value name;
            obj->get_member("_name", &name);
            log_error("error: can't find %s[0x%p, _name='%s'].%s\n", last_name.c_str(), static_cast<void*>(obj),
                      name.to_string(), method_name.c_str());
        } else if (obj) {
            log_error("error: can't find %s[0x%p].%s\n", last_name.c_str(), static_cast<void*>(obj),
                      method_name.c_str());
        } else {
            log_error("error: can't find %s[0x0].%s\n", last_name.c_str(), method_name.c_str());
        }
    }
    // There are nargs + 3 values in all; nargs + 2 are dropped and the last slot takes the result.
    env->drop(nargs + 2);
    env->top(0) = result;
}

void action_buffer::do_new(as_environment* env, const array<with_stack_entry>& with_stack) {
    // Name and count are popped at once, so the arguments are on top when the constructor runs.
    // Native functions are tried first, then script functions, then type handlers and plugins. If
    // none of them gives an object, undefined is pushed, and the arguments are dropped all the
    // same.
    as_value classname(env->pop());
    if (get_verbose_action()) log_msg("-------------- new object: %s\n", classname.to_string());
    const int nargs = checked_nargs(env, env->pop().to_int(), 0, "new");
    as_value constructor = env->get_variable(classname.to_tu_string(), with_stack);
    as_value new_obj;
    as_object* ctor_obj = constructor.to_object();
    gc_ptr<as_object> ctor_hold(ctor_obj);
    player* p = env->get_player();
    if (as_c_function* native = cast_to<as_c_function>(ctor_obj)) {
        (*native)(fn_call(&new_obj, as_value(), env, nargs, env->get_top_index()));
    } else if (as_s_function* script = cast_to<as_s_function>(ctor_obj)) {
        // For a script class the object is made here, before the constructor runs with it as this;
        // whatever the constructor returns is ignored. The prototype's link to the instance must
        // be set before the call, as do_call_method tests such a link before it runs a
        // constructor.
        gc_ptr<as_object> obj = TU_GC_NEW(as_object, (p));
        as_object* proto = obj->create_proto(constructor);
        proto->set_instance_link(obj.get());
        call_method(constructor, env, as_value(obj.get()), nargs, env->get_top_index());
        obj->set_ctor(constructor);
        new_obj.set_as_object(obj.get());
        (void)script;
    } else {
        array<as_value> params;
        // The first argument is uppermost, so counting down from the top gives the parameters in
        // their written order.
        for (int i = 0; i < nargs; i++) params.push_back(env->top(i));
        gc_ptr<as_object> obj = load_as_plugin(p, classname.to_tu_string(), params);
        if (obj.get() != nullptr) {
            new_obj.set_as_object(obj.get());
        } else {
            log_error("can't create object with unknown class '%s'\n", classname.to_string());
        }
    }
    if (p && new_obj.to_object()) p->set_alive(new_obj.to_object());
    env->drop(nargs);
    env->push(new_obj);
}

void action_buffer::do_new_method(as_environment* env) {
    // From the top: method, object, argument count, then the arguments. The method may be the
    // function itself or the name of a member of the object. If no function is found, a null
    // object is pushed, so the depth is the same as after a success.
    as_value method(env->pop());
    as_value obj_value(env->pop());
    as_object* obj = obj_value.to_object();
    const int nargs = checked_nargs(env, env->pop().to_int(), 0, "new_method");
    gc_ptr<as_object> new_obj;
    player* p = env->get_player();

    as_value func = method;
    if (!func.is_function()) {
        func.set_undefined();
        as_value member;
        if (obj && obj->get_member(method.to_tu_string(), &member)) {
            if (member.is_function()) {
                func = member;
            } else {
                log_error("new_method: member '%s' is not a function\n", method.to_string());
            }
        }
    }
    as_object* f = func.to_object();
    gc_ptr<as_object> f_hold(f);
    if (cast_to<as_c_function>(f)) {
        as_value result = call_method(func, env, as_value(), nargs, env->get_top_index());
        // A native function makes the object itself, so its result is the new object; for a script
        // function the object is made first and the result ignored, as in do_new.
        new_obj = result.to_object();
    } else if (cast_to<as_s_function>(f)) {
        new_obj = TU_GC_NEW(as_object, (p));
        as_object* proto = new_obj->create_proto(func);
        proto->set_instance_link(new_obj.get());
        call_method(func, env, as_value(new_obj.get()), nargs, env->get_top_index());
    }
    if (p && new_obj.get() != nullptr) p->set_alive(new_obj.get());
    env->drop(nargs);
    as_value pushed;
    pushed.set_as_object(new_obj.get());
    env->push(pushed);
}

void action_buffer::do_extends(as_environment* env) {
    // From the top: the parent class, then the class that extends it. Both are held, because the
    // member writes below may run script that lets go of them. The operands are dropped on failure
    // too.
    as_object* sub = env->top(1).to_object();
    as_function* super = env->top(0).to_function();
    gc_ptr<as_object> sub_hold(sub);
    gc_ptr<as_object> super_hold(super);
    if (sub == nullptr || super == nullptr) {
        log_error("extends: %s cannot extend %s; nothing created\n", env->top(1).to_string(),
                  env->top(0).to_string());
        env->drop(2);
        return;
    }
    as_value super_prototype;
    super->get_member("prototype", &super_prototype);
    gc_ptr<as_object> new_prototype = TU_GC_NEW(as_object, (env->get_player()));
    // This builds the lookup chain: a member missing in the new prototype is looked for in the
    // parent's prototype. The constructor is set to the parent, so that a call to it from the
    // extending class can be resolved.
    new_prototype->set_proto(super_prototype.to_object());
    new_prototype->set_ctor(as_value(super));
    sub->set_member("prototype", as_value(new_prototype.get()));
    // A class that extends itself closes a cycle through this prototype:
    // on the heap, the collector and the player's teardown can cut it.
    player* p = env->get_player();
    if (p) p->set_alive(new_prototype.get());
    env->drop(2);
}

// Calling convention.

as_value call_method(as_function* func, as_environment* env, const as_value& this_ptr, int nargs,
                     int first_arg_bottom_index) {
    // Stays undefined if there is no function to call. The arguments remain on the stack; whoever
    // pushed them removes them.
    as_value result;
    if (func) {
        // The function may drop the last reference to itself while it runs, for instance by
        // overwriting the variable that holds it.
        gc_ptr<as_object> hold(func);
        (*func)(fn_call(&result, this_ptr, env, nargs, first_arg_bottom_index));
    } else if (get_verbose_action()) {
        log_error("error in call_method(): method is not a function\n");
    }
    return result;
}

as_value call_method(const as_value& func, as_environment* env, const as_value& this_ptr, int nargs,
                     int first_arg_bottom_index) {
    // A value that is no function is expected to arrive as null and takes the undefined path of
    // the overload above.
    return call_method(func.to_function(), env, this_ptr, nargs, first_arg_bottom_index);
}

tu_string call_method(as_environment* env, as_object* this_ptr, const char* method_name, const as_value* args,
                      int nargs) {
    const int stack_size = env->get_stack_size();
    // Pushed from last to first, which puts args[0] on top, where the calling convention looks for
    // the first argument. The method is then looked up as a variable of the environment, and
    // this_ptr is only what it runs on.
    for (int i = nargs - 1; i >= 0; i--) env->push(args[i]);
    as_value method = env->get_variable(method_name, array<with_stack_entry>());
    as_value result = call_method(method, env, as_value(this_ptr), nargs, env->get_top_index());
    // Restores the depth seen on entry instead of dropping nargs, so values the callee left behind
    // go as well.
    env->set_stack_size(stack_size);
    return result.to_tu_string();
}

const char* call_method_parsed(as_environment* env, as_object* this_ptr, const char* method_name,
                               const char* method_arg_fmt, va_list args) {
    // The returned pointer refers to this one string, so the text holds until the next call; a
    // caller that needs it longer has to copy it.
    static tu_string s_retval;
    const int starting_index = env->get_stack_size();
    const char* p = method_arg_fmt;
    for (; *p; p++) {
        const char c = *p;
        // The format takes %d, %f, %s and %ls; blanks, tabs and commas between them are skipped.
        // An unknown letter is logged and takes no argument, and a lone % at the end stops the
        // parsing.
        if (c == ' ' || c == '\t' || c == ',') continue;
        if (c != '%') {
            log_error("call_method_parsed('%s','%s') -- invalid char '%c'\n", method_name, method_arg_fmt, c);
            continue;
        }
        p++;
        if (*p == 0) break;
        if (*p == 'd') {
            env->push(as_value(va_arg(args, int)));
        } else if (*p == 'f') {
            env->push(as_value(va_arg(args, double)));
        } else if (*p == 's') {
            env->push(as_value(va_arg(args, const char*)));
        } else if (*p == 'l') {
            p++;
            if (*p == 0) break;
            if (*p == 's') {
                env->push(as_value(va_arg(args, const wchar_t*)));
            } else {
                log_error("call_method_parsed('%s','%s') -- invalid fmt '%%l%c'\n", method_name, method_arg_fmt, *p);
            }
        } else {
            log_error("call_method_parsed('%s','%s') -- invalid fmt '%%%c'\n", method_name, method_arg_fmt, *p);
        }
    }
    as_value method = env->get_variable(method_name, array<with_stack_entry>());
    // Taken from the stack and not from the format, so specifiers that pushed nothing are not
    // counted.
    const int nargs = env->get_stack_size() - starting_index;
    // The values were pushed in written order, which leaves the last one on top; the convention
    // wants the first there. Swapping from both ends turns a b c into c b a with a single swap,
    // and the middle value stays.
    for (int i = 0; i < nargs / 2; i++) {
        as_value tmp(env->bottom(starting_index + i));
        env->bottom(starting_index + i) = env->bottom(starting_index + nargs - 1 - i);
        env->bottom(starting_index + nargs - 1 - i) = tmp;
    }
    as_value result = call_method(method, env, as_value(this_ptr), nargs, env->get_top_index());
    env->set_stack_size(starting_index);
    s_retval = result.to_tu_string();
    return s_retval.c_str();
}

// Event identifiers.

event_id::event_id(id_code id, key::code c) : m_id(id), m_key_code(c), m_event_args(nullptr) {
    // A key code goes with KEY_PRESS and with no other event: a key press without a key, or a key
    // on another event, is refused.
    TU_ASSERT((m_key_code == key::INVALID && m_id != KEY_PRESS) || (m_key_code != key::INVALID && m_id == KEY_PRESS));
}

const tu_string& event_id::get_function_name() const {
    // Indexed by m_id, so the names have to stay in the order of id_code, with the entry for
    // INVALID first; a new event needs its name at the matching place.
    static const tu_string s_function_names[EVENT_COUNT] = {
        "INVALID",        "onPress",        "onRelease",    "onRelease_Outside", "onRollOver",     "onRollOut",
        "onDragOver",     "onDragOut",      "onKeyPress",   "onInitialize",      "onLoad",         "onUnload",
        "onEnterFrame",   "onMouseDown",    "onMouseUp",    "onMouseMove",       "onKeyDown",      "onKeyUp",
        "onData",         "onConstruct",    "onSetFocus",   "onKillFocus",       "onLoadComplete", "onLoadError",
        "onLoadInit",     "onLoadProgress", "onLoadStart",  "onSoundComplete"};
    static const tu_string s_empty;
    // INVALID and ids past the table give the empty name and not an entry, so the word at index 0
    // is never handed out as a handler's name.
    if (m_id <= INVALID || m_id >= EVENT_COUNT) return s_empty;
    return s_function_names[m_id];
}

// The action-name table.

const inst_info s_instruction_table[] = {
    {0x04, "next_frame", ARG_NONE}, {0x05, "prev_frame", ARG_NONE}, {0x06, "play", ARG_NONE},
    {0x07, "stop", ARG_NONE}, {0x08, "toggle_qlty", ARG_NONE}, {0x09, "stop_sounds", ARG_NONE},
    {0x0A, "add", ARG_NONE}, {0x0B, "sub", ARG_NONE}, {0x0C, "mul", ARG_NONE}, {0x0D, "div", ARG_NONE},
    {0x0E, "equ", ARG_NONE}, {0x0F, "lt", ARG_NONE}, {0x10, "and", ARG_NONE}, {0x11, "or", ARG_NONE},
    {0x12, "not", ARG_NONE}, {0x13, "str_eq", ARG_NONE}, {0x14, "str_len", ARG_NONE},
    {0x15, "substr", ARG_NONE}, {0x17, "pop", ARG_NONE}, {0x18, "floor", ARG_NONE},
    {0x1C, "get_var", ARG_NONE}, {0x1D, "set_var", ARG_NONE}, {0x20, "set_target_exp", ARG_NONE},
    {0x21, "str_cat", ARG_NONE}, {0x22, "get_prop", ARG_NONE}, {0x23, "set_prop", ARG_NONE},
    {0x24, "dup_sprite", ARG_NONE}, {0x25, "rem_sprite", ARG_NONE}, {0x26, "trace", ARG_NONE},
    {0x27, "start_drag", ARG_NONE}, {0x28, "stop_drag", ARG_NONE}, {0x29, "str_lt", ARG_NONE},
    {0x2B, "cast_object", ARG_NONE}, {0x30, "random", ARG_NONE}, {0x31, "mb_length", ARG_NONE},
    {0x32, "ord", ARG_NONE}, {0x33, "chr", ARG_NONE}, {0x34, "get_timer", ARG_NONE},
    {0x35, "substr_mb", ARG_NONE}, {0x36, "ord_mb", ARG_NONE}, {0x37, "chr_mb", ARG_NONE},
    {0x3A, "delete", ARG_NONE}, {0x3B, "delete_all", ARG_NONE}, {0x3C, "set_local", ARG_NONE},
    {0x3D, "call_func", ARG_NONE}, {0x3E, "return", ARG_NONE}, {0x3F, "mod", ARG_NONE},
    {0x40, "new", ARG_NONE}, {0x41, "decl_local", ARG_NONE}, {0x42, "decl_array", ARG_NONE},
    {0x43, "decl_obj", ARG_NONE}, {0x44, "type_of", ARG_NONE}, {0x45, "get_target", ARG_NONE},
    {0x46, "enumerate", ARG_NONE}, {0x47, "add_t", ARG_NONE}, {0x48, "lt_t", ARG_NONE},
    {0x49, "eq_t", ARG_NONE}, {0x4A, "number", ARG_NONE}, {0x4B, "string", ARG_NONE},
    {0x4C, "dup", ARG_NONE}, {0x4D, "swap", ARG_NONE}, {0x4E, "get_member", ARG_NONE},
    {0x4F, "set_member", ARG_NONE}, {0x50, "inc", ARG_NONE}, {0x51, "dec", ARG_NONE},
    {0x52, "call_method", ARG_NONE}, {0x53, "new_method", ARG_NONE}, {0x54, "is_inst_of", ARG_NONE},
    {0x55, "enum_object", ARG_NONE}, {0x60, "bit_and", ARG_NONE}, {0x61, "bit_or", ARG_NONE},
    {0x62, "bit_xor", ARG_NONE}, {0x63, "shl", ARG_NONE}, {0x64, "asr", ARG_NONE}, {0x65, "lsr", ARG_NONE},
    {0x66, "eq_strict", ARG_NONE}, {0x67, "gt_t", ARG_NONE}, {0x68, "gt_str", ARG_NONE},
    {0x69, "extends", ARG_NONE}, {0x81, "goto_frame", ARG_U16}, {0x83, "get_url", ARG_STR},
    {0x87, "store_register", ARG_U8}, {0x88, "decl_dict", ARG_DECL_DICT}, {0x8A, "wait_for_frame", ARG_HEX},
    {0x8B, "set_target", ARG_STR}, {0x8C, "goto_frame_lbl", ARG_STR}, {0x8D, "wait_for_fr_exp", ARG_HEX},
    {0x8E, "function2", ARG_FUNCTION2}, {0x94, "with", ARG_U16}, {0x96, "push_data", ARG_PUSH_DATA},
    {0x99, "goto", ARG_S16}, {0x9A, "get_url2", ARG_HEX}, {0x9B, "func", ARG_HEX},
    {0x9D, "branch_if_true", ARG_S16}, {0x9E, "call_frame", ARG_HEX}, {0x9F, "goto_frame_exp", ARG_HEX},
    {0, "<end>", ARG_NONE}};

// A linear search that ends at the row with code 0. Code 0 itself is therefore not found and gives
// null like an unknown code, which the caller has to allow for.
const inst_info* find_instruction(int action_id) {
    for (const inst_info* row = s_instruction_table; row->m_action_id != 0; row++) {
        if (row->m_action_id == action_id) return row;
    }
    return nullptr;
}

}  // namespace swfplayer
