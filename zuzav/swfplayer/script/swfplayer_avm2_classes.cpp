// ActionScript 3 classes and scripts: class objects, the instructions
// that make classes and objects, and scripts started when byte code asks
// for a class nothing defines yet. The movie's entry script and the
// binding of its timeline to its class belong to the movie definition
// (reader/swfplayer_movie_as3.cpp).

#include "base/swfplayer_log.h"
#include "base/utility.h"
#include "script/as_class.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_avm2.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// Scripts started by failed class lookups that are running right now.
// Scripts that keep asking for classes that their own run does not
// define would otherwise start each other until the call depth gives out.
thread_local int s_script_start_depth = 0;

}  // namespace

void run_avm2_method(as_3_function* f, player* p, as_object* this_obj) {
    gc_ptr<as_object> hold(this_obj);
    as_environment env(p);
    call_method(f, &env, as_value(this_obj), 0, 0);
}

// The instructions.

bool as_3_function::op_newclass(frame& f, int class_index) {
    if (f.verbose) log_msg("EX: newclass\t class index:%i\n", class_index);
    class_info* ci = f.abc->get_class_info(class_index);
    if (ci == nullptr) {
        log_error("avm2: method %d: newclass of class %d, which the block does not have; the method ends\n", m_method,
                  class_index);
        return false;
    }
    if (f.env->get_stack_size() < 1) {
        log_error("avm2: method %d: newclass without a base class on the stack; the method ends\n", m_method);
        return false;
    }
    gc_ptr<as_class> cls = TU_GC_NEW(as_class, (f.p));
    cls->set_class(ci);
    run_avm2_method(f.abc->get_class_function(class_index), f.p, cls.get());
    f.env->top(0).set_as_object(cls.get());
    return true;
}

bool as_3_function::op_constructprop(frame& f, int name_index, int nargs) {
    const tu_string name = f.abc->get_multiname(name_index);
    f.abc->get_multiname_namespace(name_index);
    vm_stack& stack = f.env->m_stack;
    as_environment call_env(f.p);
    for (int i = 0; i < nargs; i++) call_env.push(as_value(stack.top(i)));
    stack.drop(nargs);
    as_value receiver(stack.pop());
    as_object* obj = receiver.to_object();
    gc_ptr<as_object> instance;
    as_value member;
    if (obj && obj->get_member(name, &member)) {
        instance = TU_GC_NEW(as_object, (f.p));
        instance->set_instance(f.abc->get_instance_info(name));
        as_function* ctor = f.abc->get_class_constructor(name);
        call_method(ctor, &call_env, as_value(instance.get()), nargs, call_env.get_top_index());
    }
    if (f.verbose) {
        log_msg("EX: constructprop\t 0x%p.%s(args:%d)\n", static_cast<void*>(obj), name.c_str(), nargs);
    }
    stack.push(as_value(instance.get()));
    return true;
}

bool as_3_function::op_constructsuper(frame& f, int nargs) {
    vm_stack& stack = f.env->m_stack;
    as_environment call_env(f.p);
    for (int i = 0; i < nargs; i++) call_env.push(as_value(stack.pop()));
    as_value receiver_value(stack.pop());
    gc_ptr<as_object> receiver = receiver_value.to_object();
    if (receiver.get() == nullptr) {
        log_error("avm2: method %d: constructsuper on a receiver that is not an object; the method ends\n", m_method);
        return false;
    }
    const char* class_name = f.abc->get_class_from_constructor(m_method);
    if (class_name == nullptr) {
        log_error("avm2: method %d: constructsuper outside a class constructor; the method ends\n", m_method);
        return false;
    }
    tu_string name(class_name);
    const tu_string super_name(f.abc->get_super_class(name) ? f.abc->get_super_class(name) : "");

    // The base constructor's prototype goes on the end of the receiver's
    // chain; a chain that loops is cut at the walk limit.
    as_object* last = receiver.get();
    const int limit = get_script_limits().walk_depth_limit;
    for (int depth = 0; last->get_proto() != nullptr && depth < limit; depth++) last = last->get_proto();

    as_function* ctor = f.abc->get_class_constructor(super_name);
    if (ctor == nullptr && f.p && f.p->get_global()) {
        as_value global_member;
        if (f.p->get_global()->get_member(super_name, &global_member)) ctor = global_member.to_function();
    }
    if (ctor == nullptr) {
        log_error("avm2: method %d: constructsuper finds no constructor of '%s'; the method ends\n", m_method,
                  super_name.c_str());
        return false;
    }
    gc_ptr<as_function> hold_ctor(ctor);
    last->create_proto(as_value(ctor));
    call_method(ctor, &call_env, as_value(receiver.get()), nargs, call_env.get_top_index());
    if (f.verbose) log_msg("EX: constructsuper\t 0x%p(args:%d)\n", static_cast<void*>(receiver.get()), nargs);
    return true;
}

gc_ptr<as_object> as_3_function::start_script_for(frame& f, const tu_string& name) {
    as_3_function* script = f.abc->get_script_function(name);
    as_object* global = get_global();
    if (script == nullptr || global == nullptr) return nullptr;
    if (s_script_start_depth >= k_avm2_script_start_depth_limit) {
        log_error("avm2: the script of class '%s' is not started: scripts started by lookups nest deeper than %d\n",
                  name.c_str(), static_cast<int>(k_avm2_script_start_depth_limit));
        return nullptr;
    }
    gc_ptr<as_object> placeholder = TU_GC_NEW(as_object, (f.p));
    global->set_member(name, as_value(placeholder.get()));
    s_script_start_depth++;
    run_avm2_method(script, f.p, global);
    s_script_start_depth--;
    return placeholder;
}

}  // namespace swfplayer
