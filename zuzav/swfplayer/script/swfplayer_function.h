/*
 * Gives native callbacks and byte code one common call operator, so a caller can invoke either
 * through the base class. The call record carries arguments, this and environment in, and the
 * result goes back through its result pointer. A script function is built from a buffer, a start
 * position and the with scopes around its definition, then completed through setters that its call
 * operator reads.
 */
#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_FUNCTION_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_FUNCTION_H

// Callable objects: native functions around a C++ callback and script
// functions defined by byte code.

#include "script/swfplayer_action.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_function : public as_object {
public:
    enum { class_id = AS_FUNCTION };
    explicit as_function(player* player) : as_object(player) {}
    ~as_function() override {}

    // Accepts its own id and then asks the base class, so an object also answers to the ids of the
    // classes above it.
    bool is(int class_id) const override { return class_id == AS_FUNCTION || as_object::is(class_id); }
    const char* to_string() override;
    const char* type_of() override { return "function"; }

    virtual void operator()(const fn_call& fn) = 0;
};

class as_c_function : public as_function {
public:
    enum { class_id = AS_C_FUNCTION };
    as_c_function(player* player, as_c_function_ptr func);
    ~as_c_function() override {}

    bool is(int class_id) const override { return class_id == AS_C_FUNCTION || as_function::is(class_id); }
    void operator()(const fn_call& fn) override;

    // as_object::is_instance_of() compares this pointer, so two wrappers around one callback count
    // as the same constructor.
    as_c_function_ptr m_func;
};

class as_s_function : public as_function {
public:
    enum { class_id = AS_S_FUNCTION };

    // Preload and suppress bits work independently: 0x01 alone puts this in a register and in a
    // named local, while 0x03 leaves only the register.
    enum function2_flags {
        PRELOAD_THIS = 0x01,
        SUPPRESS_THIS = 0x02,
        PRELOAD_ARGUMENTS = 0x04,
        SUPPRESS_ARGUMENTS = 0x08,
        PRELOAD_SUPER = 0x10,
        SUPPRESS_SUPER = 0x20,
        PRELOAD_ROOT = 0x40,
        PRELOAD_PARENT = 0x80,
        PRELOAD_GLOBAL = 0x100,
    };

    struct arg_spec {
        // 0 when the parameter is passed as a named local.
        int m_register;
        tu_string m_name;
    };

    as_s_function(player* player, const action_buffer* ab, int start, const array<with_stack_entry>& with_stack);
    ~as_s_function() override;

    bool is(int class_id) const override { return class_id == AS_S_FUNCTION || as_function::is(class_id); }
    void operator()(const fn_call& fn) override;

    void set_target(as_object* target) { m_target = target; }
    void set_is_function2() { m_is_function2 = true; }
    void set_local_register_count(unsigned char ct);
    void set_function2_flags(unsigned short flags);
    void add_arg(int arg_register, const char* name);
    void set_length(int len);

    const action_buffer& get_action_buffer() const { return m_action_buffer; }
    int get_start_pc() const { return m_start_pc; }
    const array<with_stack_entry>& get_with_stack() const { return m_with_stack; }

    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) override;

private:
    action_buffer m_action_buffer;
    // These scopes are references outside the member table, which is why clear_refs() is
    // overridden.
    array<with_stack_entry> m_with_stack;
    int m_start_pc;
    int m_length;
    array<arg_spec> m_args;
    bool m_is_function2;
    unsigned char m_local_register_count;
    // Needs more than eight bits, as PRELOAD_GLOBAL is 0x100.
    unsigned short m_function2_flags;
    // Weak, so the function does not keep its target alive; once it is gone, a call falls back to
    // the environment of this_ptr or of the caller.
    tu_weak_ptr<as_object> m_target;
};

void as_s_function_call(const fn_call& fn);

}  // namespace swfplayer

#endif
