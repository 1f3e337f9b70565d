/*
 * Gives an object a listener list and three methods that work on it. Initializing stores the list
 * as an ordinary member, and each method looks it up again from the call's this, doing nothing
 * useful if it is gone. A broadcast goes either straight to the listeners or into the list's
 * queue, which the outermost broadcast empties before it returns, so handlers never see messages
 * nested.
 */
#include "script/builtins/as_broadcaster.h"

#include <cstdlib>

#include "script/swfplayer_environment.h"
#include "script/swfplayer_function.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

namespace {

// The list behind this's "_listeners"; null when the object was never
// initialized or the member was replaced.
as_listener* listeners_of(const fn_call& fn) {
    if (fn.this_ptr == nullptr || fn.nargs < 1) return nullptr;
    as_value val;
    if (!fn.this_ptr->get_member("_listeners", &val)) return nullptr;
    return cast_to<as_listener>(val.to_object());
}

void as_broadcaster_add_listener(const fn_call& fn) {
    as_listener* list = listeners_of(fn);
    as_object* obj = fn.arg(0).to_object();
    if (list && obj) list->add(obj);
}

void as_broadcaster_remove_listener(const fn_call& fn) {
    as_listener* list = listeners_of(fn);
    if (list) list->remove(fn.arg(0).to_object());
}

void as_broadcaster_broadcast_message(const fn_call& fn) {
    as_listener* list = listeners_of(fn);
    if (list) list->broadcast(fn);
}

}  // namespace

as_listener::as_listener(player* p) : as_object(p), m_delivering(false) {}

as_listener::~as_listener() { m_pending.clear(); }

bool as_listener::get_member(const tu_stringi& name, as_value* val) {
    if (name == "length") {
        val->set_int(m_listeners.size());
        return true;
    }
    const int index = std::atoi(name.c_str());
    as_object* obj = index >= 0 && index < m_listeners.size() ? m_listeners[index] : nullptr;
    val->set_as_object(obj);
    return true;
}

void as_listener::enumerate(as_environment* env) {
    if (env) m_listeners.enumerate(env);
}

// Pushes the arguments last first, so args[first] lies on top as argument 0. For {"onX", 1, 2}
// with first 1, it pushes 2, then 1, and calls with n = 2. The stack is dropped by the same n
// afterwards.
void as_listener::deliver(as_environment* env, const tu_string& name, const array<as_value>& args, int first) {
    const int n = args.size() - first;
    for (int i = args.size() - 1; i >= first; i--) env->push(args[i]);
    const as_value no_this;
    fn_call call(nullptr, no_this, env, n, env->get_top_index());
    m_listeners.notify(name, call);
    env->drop(n);
}

void as_listener::broadcast(const fn_call& fn) {
    // Copied because a queued message outlives the call whose arguments it came from.
    array<as_value> message;
    for (int i = 0; i < fn.nargs; i++) message.push_back(fn.arg(i));
    if (m_delivering) {
        m_pending.push(message);
        return;
    }
    as_environment* env = fn.env;
    // Must come before m_delivering is set; returning after that would leave every later message
    // queued.
    if (env == nullptr || message.size() == 0) return;
    // A handler may drop the last reference to this list.
    object_hold hold(this);
    m_delivering = true;
    deliver(env, message[0].to_tu_string(), message, 1);
    // Handlers can queue more while this runs, so the size is tested anew each time and messages
    // go out in the order they were broadcast.
    while (m_pending.size() > 0) {
        // A copy, since pop() discards the front entry.
        const array<as_value> next = m_pending.front();
        m_pending.pop();
        // A message queued without arguments has no name: nothing to call.
        if (next.size() > 0) deliver(env, next[0].to_tu_string(), next, 1);
    }
    m_delivering = false;
}

// Each call installs a new empty list, so initializing an object again drops its earlier
// listeners.
void as_broadcaster_initialize(const fn_call& fn) {
    if (fn.nargs != 1) return;
    as_object* obj = fn.arg(0).to_object();
    if (obj == nullptr) return;
    gc_ptr<as_listener> list = TU_GC_NEW(as_listener, (fn.get_player()));
    obj->set_member("_listeners", as_value(list.get()));
    obj->set_member("addListener", as_value(as_broadcaster_add_listener));
    obj->set_member("removeListener", as_value(as_broadcaster_remove_listener));
    obj->set_member("broadcastMessage", as_value(as_broadcaster_broadcast_message));
}

as_object* broadcaster_init(player* p) {
    as_object* obj = TU_GC_NEW(as_object, (p));
    obj->builtin_member("initialize", as_value(as_broadcaster_initialize));
    return obj;
}

}  // namespace swfplayer
