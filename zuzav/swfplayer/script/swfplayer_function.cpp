/*
 * Carries out calls on functions that scripts can see. A native function hands the call record
 * straight to its C++ callback. A script function chooses an environment, opens a frame on it,
 * places the arguments and implicit values in registers or named locals, runs its stored byte code
 * and then unwinds what it added. Its setters finish the object after construction, and the
 * function2 mark has to be set before register counts, flags or register parameters. The native
 * helper at the end is installed as the "call" member of each script function and leads back into
 * the same call path.
 */
#include "script/swfplayer_function.h"

#include <cstdio>

#include "base/swfplayer_log.h"
#include "script/builtins/as_array.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_root.h"

namespace swfplayer {

// The text sits in one static buffer shared by all function objects, so the next call overwrites
// it. Copy the result before asking another function for its text.
const char* as_function::to_string() {
    static char buffer[50];
    std::snprintf(buffer, sizeof buffer, "<function 0x%p>", static_cast<void*>(this));
    return buffer;
}

as_c_function::as_c_function(player* p, as_c_function_ptr func) : as_function(p), m_func(func) {
    // create_proto() reads this member from a constructor and logs an error without it, so a
    // native function gets an empty prototype object from the start.
    gc_ptr<as_object> proto = TU_GC_NEW(as_object, (p));
    builtin_member("prototype", as_value(proto.get()));
}

void as_c_function::operator()(const fn_call& fn) {
    // With a null callback the call does nothing and leaves fn.result as the caller set it.
    if (m_func) m_func(fn);
}

as_s_function::as_s_function(player* p, const action_buffer* ab, int start,
                             const array<with_stack_entry>& with_stack)
    : as_function(p),
      m_with_stack(with_stack),
      m_start_pc(start),
      m_length(0),
      m_is_function2(false),
      m_local_register_count(0),
      m_function2_flags(0) {
    TU_ASSERT(ab);
    m_action_buffer = *ab;
    m_this_ptr = this;
    gc_ptr<as_object> proto = TU_GC_NEW(as_object, (p));
    builtin_member("prototype", as_value(proto.get()));
    builtin_member("call", as_value(as_s_function_call));
}

as_s_function::~as_s_function() {}

void as_s_function::set_local_register_count(unsigned char ct) {
    // Only a function2 call adds and drops local registers, so set_is_function2() has to run
    // before this.
    TU_ASSERT(m_is_function2);
    m_local_register_count = ct;
}

void as_s_function::set_function2_flags(unsigned short flags) {
    TU_ASSERT(m_is_function2);
    m_function2_flags = flags;
}

void as_s_function::add_arg(int arg_register, const char* name) {
    // Register 0 means the parameter becomes a named local; another number names the register that
    // receives it, which only a function2 has. The order of these calls is the order in which
    // arguments are matched.
    TU_ASSERT(arg_register == 0 || m_is_function2 == true);
    arg_spec spec;
    spec.m_register = arg_register;
    spec.m_name = name;
    m_args.push_back(spec);
}

void as_s_function::set_length(int len) {
    TU_ASSERT(len >= 0);
    m_length = len;
}

void as_s_function::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    if (!begin_clear_refs(visited)) return;
    clear_member_refs(visited, target);
    // Scopes captured by with blocks are references like any member.
    for (int i = 0; i < m_with_stack.size(); i++) {
        as_object* scope = m_with_stack[i].m_scope.get();
        if (scope == nullptr) continue;
        // A null target drops each captured scope without descending into it. Otherwise only links
        // to the target are cut, and other scopes are searched in turn.
        if (target == nullptr || scope == target) {
            m_with_stack[i].m_scope = nullptr;
        } else {
            scope->clear_refs(visited, target);
        }
    }
    end_clear_refs();
}

void as_s_function::operator()(const fn_call& fn) {
    TU_ASSERT(fn.env);
    as_environment* env = fn.env;
    player* p = env->get_player();
    if (p == nullptr) p = get_player();
    // A successful enter_call() is paired with leave_call() on the last line of this method, so an
    // early return added in between would leave the depth count too high. A refused call leaves
    // fn.result untouched.
    if (p && !p->enter_call()) {
        log_error("script function calls nested deeper than %d: call refused\n", get_script_limits().call_depth_limit);
        return;
    }
    // The body may drop the last outside reference to this function or to its target, and both are
    // still needed after it returns.
    gc_ptr<as_object> hold_self(this);
    gc_ptr<as_object> target_hold(m_target.get_ptr());

    if (fn.this_ptr && fn.this_ptr->get_environment()) env = fn.this_ptr->get_environment();

    // Read before env may switch to the defining character below: a call without a this_ptr takes
    // the target of the caller's environment as its this.
    as_object* this_obj = env->get_target_object();
    if (fn.this_ptr) {
        as_object* linked = fn.this_ptr->get_instance_link();
        this_obj = linked ? linked : fn.this_ptr;
    }
    gc_ptr<as_object> this_hold(this_obj);

    character* defining = cast_to<character>(m_target.get_ptr());
    // The environment of the living character that defined the function wins over that of
    // this_ptr, which in turn wins over the caller's.
    if (defining && defining->is_alive() && defining->get_environment()) env = defining->get_environment();

    // Taken before the barrier is added, because this is the position the frame returns to when
    // the call ends.
    const int local_stack_top = env->get_local_frame_top();
    env->add_frame_barrier();

    // Arguments live on the caller's stack, which may be another
    // environment's; copy them before the body pushes anything.
    array<as_value> args;
    for (int i = 0; i < fn.nargs; i++) args.push_back(fn.arg(i));
    const int nargs = fn.nargs;

    if (m_is_function2) {
        env->add_local_registers(m_local_register_count);
        // Surplus arguments bind to no parameter, and parameters without an argument get neither
        // register nor local. With three arguments and two parameters, two are bound, while the
        // arguments array still receives all three.
        const int count = nargs < m_args.size() ? nargs : m_args.size();
        for (int i = 0; i < count; i++) {
            if (m_args[i].m_register != 0) {
                if (env->local_register_ptr(m_args[i].m_register) == nullptr) {
                    log_error("function2 parameter register %d outside its %d registers\n", m_args[i].m_register,
                              m_local_register_count);
                }
                env->set_register(m_args[i].m_register, args[i]);
            } else {
                env->add_local(m_args[i].m_name, args[i]);
            }
        }
        // Preloaded values take registers from 1 upwards in the fixed order this, arguments,
        // super, root, parent, global, and only a set flag uses up a number. Flags 0x111 put this
        // in 1, super in 2 and _global in 3. Reordering these blocks would shift the registers the
        // byte code reads.
        int current_reg = 1;
        if (m_function2_flags & PRELOAD_THIS) {
            if (get_verbose_action())
                log_msg("-------------- preload this=%p to register %d\n", static_cast<void*>(this_obj), current_reg);
            env->set_register(current_reg++, as_value(this_obj));
        }
        if ((m_function2_flags & SUPPRESS_THIS) == 0) env->add_local("this", as_value(this_obj));

        // The array is skipped only when it is suppressed and not preloaded as well.
        if ((m_function2_flags & PRELOAD_ARGUMENTS) || (m_function2_flags & SUPPRESS_ARGUMENTS) == 0) {
            gc_ptr<as_array> arg_array = TU_GC_NEW(as_array, (env->get_player()));
            for (int i = 0; i < nargs; i++) {
                as_value index(i);
                arg_array->set_member(index.to_tu_string(), args[i]);
            }
            if (m_function2_flags & PRELOAD_ARGUMENTS) env->set_register(current_reg++, as_value(arg_array.get()));
            if ((m_function2_flags & SUPPRESS_ARGUMENTS) == 0) env->add_local("arguments", as_value(arg_array.get()));
        }

        as_value super_value;
        super_value.set_null();
        if (fn.this_ptr) super_value.set_as_object(fn.this_ptr->get_proto());
        if (m_function2_flags & PRELOAD_SUPER) {
            if (get_verbose_action())
                log_msg("-------------- preload super=%p to register %d\n",
                        static_cast<void*>(super_value.to_object()), current_reg);
            env->set_register(current_reg++, super_value);
        }
        if ((m_function2_flags & SUPPRESS_SUPER) == 0) env->add_local("super", super_value);

        if (m_function2_flags & PRELOAD_ROOT) {
            player* ep = env->get_player();
            env->set_register(current_reg++, as_value(ep ? ep->get_root_movie() : nullptr));
        }
        if (m_function2_flags & PRELOAD_PARENT) {
            // The empty with stack keeps the scopes captured by this function out of the lookup.
            as_value parent = env->get_variable("_parent", array<with_stack_entry>());
            if (get_verbose_action())
                log_msg("-------------- preload _parent=%p to register %d\n", static_cast<void*>(parent.to_object()),
                        current_reg);
            env->set_register(current_reg++, parent);
        }
        if (m_function2_flags & PRELOAD_GLOBAL) {
            as_object* global = get_global();
            if (get_verbose_action())
                log_msg("-------------- preload _global=%p to register %d\n", static_cast<void*>(global),
                        current_reg);
            env->set_register(current_reg++, as_value(global));
        }
    } else {
        const int count = nargs < m_args.size() ? nargs : m_args.size();
        for (int i = 0; i < count; i++) env->add_local(m_args[i].m_name, args[i]);
        env->set_local("this", as_value(this_obj), true);
        if (fn.this_ptr) env->add_local("super", as_value(fn.this_ptr->get_proto()));
    }

    // Measured after the arguments are bound, so that values the body leaves on the stack can be
    // discarded afterwards.
    const int stack_size = env->get_stack_size();
    // Saved rather than simply cleared later, since a nested call must return with the outer
    // function still marked as running.
    const bool was_in_function = env->isFunction();
    env->set_isFunction(true);
    m_action_buffer.execute(env, m_start_pc, m_length, fn.result, m_with_stack, m_is_function2);
    env->set_isFunction(was_in_function);
    if (env->get_stack_size() != stack_size) env->set_stack_size(stack_size);
    env->set_local_frame_top(local_stack_top);
    if (m_is_function2) env->drop_local_registers(m_local_register_count);
    if (p) p->leave_call();
}

void as_s_function_call(const fn_call& fn) {
    if (fn.this_ptr == nullptr || fn.nargs < 1) return;
    as_function* func = cast_to<as_function>(fn.this_ptr->get_instance_link());
    if (func == nullptr) return;
    gc_ptr<as_object> hold(func);
    // The forwarded argument is pushed on an environment of its own, so the caller's stack is not
    // disturbed.
    as_environment env(fn.get_player());
    int nargs = 0;
    if (fn.nargs >= 2) {
        env.push(fn.arg(1));
        nargs = 1;
    }
    as_value this_value(fn.arg(0).to_object());
    as_value result = call_method(func, &env, this_value, nargs, env.get_top_index());
    if (fn.result) *fn.result = result;
}

}  // namespace swfplayer
