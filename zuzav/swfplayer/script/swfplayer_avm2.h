#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_AVM2_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_AVM2_H

// One ActionScript 3 method as the byte-code block describes it: its
// signature (parameter and return types, optional defaults) and, once a
// body is read, its stack and scope sizes, code, exception records and
// body traits. A call runs the code with the interpreter, which knows a
// subset of the instruction set: any other instruction is logged
// ("TODO opcode") and ends the method.
//
// The code is input: operands, branch targets, register and pool indices
// are checked before use, every loop is counted against the player's
// action budget and every call against its call depth.

#include "base/container.h"
#include "base/membuf.h"
#include "base/weak_ptr.h"
#include "script/swfplayer_function.h"

namespace swfplayer {

class abc_def;
class abc_reader;
class vm_stack;
class character;
struct class_info;
struct traits_info;
struct except_info;

// The slot for natively compiled code of a method; nothing compiles
// methods here, so it is never valid.
struct jit_function {
    bool is_valid() const { return false; }
};

struct option_detail {
    int m_value;
    unsigned char m_kind;
};

class as_3_function : public as_function {
public:
    enum { class_id = AS_3_FUNCTION };
    as_3_function(abc_def* abc, int method, player* player);
    ~as_3_function() override;
    bool is(int class_id) const override { return class_id == AS_3_FUNCTION || as_function::is(class_id); }
    void operator()(const fn_call& fn) override;

    // False when the signature fails a check (logged by the reader).
    bool read(abc_reader* in);
    bool read_body(abc_reader* in);

    // Runs the code from its start; *result is written only by a return
    // instruction.
    void execute(array<as_value>& registers, as_environment* env, as_value* result);
    // The property name of a multiname at run time; a name taken from the
    // stack is popped. False (logged) for a kind that names nothing here.
    bool get_multiname(int index, vm_stack& stack, tu_string* name) const;

    tu_weak_ptr<abc_def> m_abc;
    int m_return_type;
    array<int> m_param_type;
    int m_name;
    unsigned char m_flags;
    array<option_detail> m_options;
    int m_method;
    int m_max_stack;
    int m_local_count;
    int m_init_scope_depth;
    int m_max_scope_depth;
    membuf m_code;
    array<gc_ptr<except_info> > m_exception;
    array<gc_ptr<traits_info> > m_trait;
    bool m_has_body;
    jit_function m_compiled;

private:
    // What one run of the loop works with.
    struct frame {
        array<as_value>& registers;
        as_environment* env;
        as_value* result;
        abc_def* abc;
        player* p;
        bool verbose;
    };
    // The instructions that make classes and objects and start scripts;
    // false ends the method.
    bool op_newclass(frame& f, int class_index);
    bool op_constructprop(frame& f, int name_index, int nargs);
    bool op_constructsuper(frame& f, int nargs);
    // Starts the script that defines class `name`, if any: gives the
    // placeholder it stored on the global object, or null.
    gc_ptr<as_object> start_script_for(frame& f, const tu_string& name);
};

// Runs f with this = this_obj and no arguments in a fresh environment of
// the player; the result is dropped.
void run_avm2_method(as_3_function* f, player* p, as_object* this_obj);

// How deep scripts started by a failed class lookup may nest.
enum { k_avm2_script_start_depth_limit = 16 };

}  // namespace swfplayer

#endif
