#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_ACTION_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_ACTION_H

// Byte-code action lists (action_buffer) and the interpreter that runs
// them, event identifiers, and the calling convention through which
// native code calls script functions.
//
// Action lists come from downloaded movies. Every byte the interpreter
// reads is checked against the buffer, every stack read against the
// stack, every register and dictionary index against its table; a run
// that leaves its buffer ends with a log line.

#include <cstdarg>
#include <memory>

#include "base/container.h"
#include "base/membuf.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_value.h"

namespace swfplayer {

class stream;
class player;
class as_object;
struct action_program;
struct decoded_action;

class counted_buffer : public gc_object_base {
public:
    counted_buffer() : m_runs(0) {}
    ~counted_buffer() override {}
    membuf m_buffer;
    // The records decoded once, for byte code that runs more than once
    // (null until then); a run holds its own reference.
    std::shared_ptr<action_program> m_program;
    int m_runs;
};

class action_buffer {
public:
    action_buffer();
    action_buffer(const action_buffer& ab);
    ~action_buffer();
    void operator=(const action_buffer& ab);

    // Appends the records up to and including the End record. Reading
    // stops at the end of the enclosing tag (or of the data) when the
    // End record is missing; the buffer then gets an End record of its own.
    void read(stream* in);
    // The same from bytes in memory (tests, the host, clip events).
    void read_bytes(const unsigned char* data, int size);

    void process_decl_dict(int start_pc, int stop_pc) const;

    void execute(as_environment* env) const;
    void execute(as_environment* env, int start_pc, int exec_bytes, as_value* retval,
                 const array<with_stack_entry>& initial_with_stack, bool is_function2) const;

    int get_length() const { return m_buffer->m_buffer.size(); }
    const unsigned char* data() const { return static_cast<const unsigned char*>(m_buffer->m_buffer.data()); }
    const counted_buffer* get_counted_buffer() const { return m_buffer.get(); }
    int dictionary_size() const { return m_dictionary.size(); }
    const tu_string& dictionary_entry(int i) const { return m_dictionary[i]; }

    static void enumerate(as_environment* env, as_object* object);
    static as_object* load_as_plugin(player* player, const tu_string& classname, const array<as_value>& params);

private:
    void read_until(stream* in, int end);
    void do_function_definition(as_environment* env, int pc, int* next_pc, int action_id,
                                const array<with_stack_entry>& with_stack) const;
    void do_push_data(as_environment* env, int data_start, int data_end, bool is_function2) const;
    std::shared_ptr<action_program> decoded_program() const;
    bool run_decoded(const action_program& program, int* index, as_environment* env, int stop_pc, as_value* retval,
                     bool is_function2, tu_string* last_name, player* p, const array<with_stack_entry>& with_stack,
                     int* pc) const;
    void push_decoded(const action_program& program, int first, int count, as_environment* env,
                      bool is_function2) const;
    static void do_new(as_environment* env, const array<with_stack_entry>& with_stack);
    static void do_new_method(as_environment* env);
    static void do_get_member(as_environment* env, tu_string* last_name);
    static void do_call_method(as_environment* env, const tu_string& last_name);
    static void do_extends(as_environment* env);

    gc_ptr<counted_buffer> m_buffer;
    mutable array<tu_string> m_dictionary;
    mutable int m_dictionary_pc;
};

// The action-name table: one row per action, ascending codes, ended by
// {0, "<end>", 0}.
enum arg_format {
    ARG_NONE = 0,
    ARG_STR,
    ARG_HEX,
    ARG_U8,
    ARG_U16,
    ARG_S16,
    ARG_PUSH_DATA,
    ARG_DECL_DICT,
    ARG_FUNCTION2
};
struct inst_info {
    int m_action_id;
    const char* m_instruction;
    int m_arg_format;
};
extern const inst_info s_instruction_table[];
// The row of a code, or null.
const inst_info* find_instruction(int action_id);

namespace key {
enum code { INVALID = 0 };
}

struct event_id {
    enum id_code {
        INVALID = 0,
        PRESS,
        RELEASE,
        RELEASE_OUTSIDE,
        ROLL_OVER,
        ROLL_OUT,
        DRAG_OVER,
        DRAG_OUT,
        KEY_PRESS,
        INITIALIZE,
        LOAD,
        UNLOAD,
        ENTER_FRAME,
        MOUSE_DOWN,
        MOUSE_UP,
        MOUSE_MOVE,
        KEY_DOWN,
        KEY_UP,
        DATA,
        CONSTRUCT,
        SETFOCUS,
        KILLFOCUS,
        ONLOAD_COMPLETE,
        ONLOAD_ERROR,
        ONLOAD_INIT,
        ONLOAD_PROGRESS,
        ONLOAD_START,
        SOUND_COMPLETE,
        EVENT_COUNT
    };

    unsigned char m_id;
    unsigned char m_key_code;
    array<as_value>* m_event_args;

    event_id() : m_id(INVALID), m_key_code(key::INVALID), m_event_args(nullptr) {}
    event_id(id_code id, key::code c = key::INVALID);
    event_id(id_code id, array<as_value>* args) : m_id(id), m_key_code(key::INVALID), m_event_args(args) {}

    bool operator==(const event_id& id) const {
        return m_id == id.m_id && m_key_code == id.m_key_code && m_event_args == id.m_event_args;
    }
    // The handler name; an empty name for a code outside the table.
    const tu_string& get_function_name() const;
};

// Calls with the arguments already on env's stack (argument 0 at
// first_arg_bottom_index).
as_value call_method(as_function* func, as_environment* env, const as_value& this_ptr, int nargs,
                     int first_arg_bottom_index);
as_value call_method(const as_value& func, as_environment* env, const as_value& this_ptr, int nargs,
                     int first_arg_bottom_index);
// Calls a method by name with the given argument values.
tu_string call_method(as_environment* env, as_object* this_ptr, const char* method_name, const as_value* args,
                      int nargs);
const char* call_method_parsed(as_environment* env, as_object* this_ptr, const char* method_name,
                               const char* method_arg_fmt, va_list args);

}  // namespace swfplayer

#endif
