#include "script/builtins/as_timer.h"

#include <cmath>

#include "base/swfplayer_log.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_listener.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_root.h"

namespace swfplayer {

namespace {

// The shortest period a timer runs with. A period of zero would make the
// carried remainder a division by zero and a negative one fire forever:
// both, and NaN, become one millisecond, so such a timer fires once per
// advance.
const float k_min_period = 0.001f;

listener* root_listener(root* r) { return r ? r->get_listener() : nullptr; }

float period_seconds(const as_value& milliseconds) {
    const float period = static_cast<float>(milliseconds.to_number() / 1000.0);
    if (!(period >= k_min_period)) {
        log_error("setInterval: a period of %s ms runs as 1 ms\n", milliseconds.to_string());
        return k_min_period;
    }
    return period;
}

// setInterval and setTimeout: the new timer, or null when nothing was made.
gc_ptr<as_timer> make_timer(const fn_call& fn) {
    if (fn.nargs < 2) return nullptr;
    gc_ptr<as_timer> timer = TU_GC_NEW(as_timer, (fn.get_player()));
    int first_extra = 2;
    if (fn.arg(0).is_function()) {
        timer->m_func = fn.arg(0).to_function();
        timer->m_period = period_seconds(fn.arg(1));
        timer->m_target = fn.env ? fn.env->get_target() : nullptr;
    } else {
        as_object* obj = fn.arg(0).to_object();
        if (obj == nullptr) return nullptr;
        as_value method;
        obj->get_member(fn.arg(1).to_tu_stringi(), &method);
        timer->m_func = method.to_function();
        timer->m_period = period_seconds(fn.arg(2));
        timer->m_target = obj;
        first_extra = 3;
    }
    for (int i = first_extra; i < fn.nargs; i++) timer->m_extra_args.push_back(fn.arg(i));
    listener* list = root_listener(fn.get_root());
    if (list == nullptr) {
        log_error("setInterval: no playing root movie to run the timer\n");
        return nullptr;
    }
    // The list logs when it is full.
    if (!list->add(timer.get())) return nullptr;
    return timer;
}

}  // namespace

as_timer::as_timer(player* p) : as_object(p), m_period(0), m_elapsed(0), m_once(false) {}

as_timer::~as_timer() {}

void as_timer::advance(float delta_time) {
    m_elapsed += delta_time;
    if (!(m_elapsed >= m_period)) return;
    // At most one firing per advance; the excess carries over modulo the period.
    m_elapsed = static_cast<float>(std::fmod(static_cast<double>(m_elapsed) - m_period, m_period));
    player* p = get_player();
    as_function* func = m_func.get_ptr();
    if (p != nullptr && func != nullptr) {
        gc_ptr<as_function> func_hold(func);
        gc_ptr<as_object> target_hold(m_target.get_ptr());
        as_environment env(p);
        // The first extra argument is the function's argument 0, on top.
        for (int i = m_extra_args.size() - 1; i >= 0; i--) env.push(m_extra_args[i]);
        call_method(as_value(func), &env, as_value(target_hold.get()), m_extra_args.size(), env.get_top_index());
    }
    // A function that is gone (the named member was no function, or the
    // function died) is a firing that calls nothing; the timer stays.
    if (m_once && p != nullptr) {
        listener* list = root_listener(p->get_root());
        if (list) list->remove(this);
    }
}

void as_timer::this_alive() {
    player* p = get_player();
    if (p == nullptr || !p->enter_walk()) return;
    as_object::this_alive();
    for (int i = 0; i < m_extra_args.size(); i++) {
        as_object* obj = m_extra_args[i].to_object();
        if (obj && p->is_garbage(obj)) obj->this_alive();
    }
    p->leave_walk();
}

void as_timer::clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) {
    if (!begin_clear_refs(visited)) return;
    clear_member_refs(visited, target);
    for (int i = 0; i < m_extra_args.size(); i++) clear_value_refs(m_extra_args[i], visited, target);
    end_clear_refs();
}

void as_global_setinterval(const fn_call& fn) {
    gc_ptr<as_timer> timer = make_timer(fn);
    if (timer.get() != nullptr && fn.result) fn.result->set_as_object(timer.get());
}

void as_global_settimeout(const fn_call& fn) {
    gc_ptr<as_timer> timer = make_timer(fn);
    if (timer.get() == nullptr) return;
    timer->m_once = true;
    if (fn.result) fn.result->set_as_object(timer.get());
}

void as_global_clearinterval(const fn_call& fn) {
    if (fn.nargs < 1) return;
    as_object* obj = fn.arg(0).to_object();
    listener* list = root_listener(fn.get_root());
    if (obj && list) list->remove(obj);
}

}  // namespace swfplayer
