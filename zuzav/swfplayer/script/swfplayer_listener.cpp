/*
 * Holds a list of weakly referenced objects and passes events, named method calls and time steps
 * on to them. Objects that die or are removed leave empty slots, which add() fills again before it
 * grows the list. Positions seen from outside therefore count live objects only and can shift
 * between calls. Each dispatch collects its receivers through snapshot() before it calls the first
 * one.
 */
#include "script/swfplayer_listener.h"

#include <cstdlib>

#include "base/swfplayer_log.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

bool listener::add(as_object* obj) {
    // A null object or one already in the list counts as success and changes nothing.
    if (obj == nullptr) return true;
    int free_slot = -1;
    for (int i = 0; i < m_listeners.size(); i++) {
        as_object* current = m_listeners[i].get_ptr();
        if (current == obj) return true;
        // The scan goes on past an empty slot, since the object may still turn up further along.
        if (current == nullptr) free_slot = i;
    }
    if (free_slot >= 0) {
        m_listeners[free_slot] = obj;
        return true;
    }
    // Empty slots were used up above, so a refusal means that each slot holds a live object.
    if (m_listeners.size() >= max_slots) {
        log_error("listener list full (%d slots): object not added\n", static_cast<int>(max_slots));
        return false;
    }
    m_listeners.push_back(tu_weak_ptr<as_object>(obj));
    return true;
}

bool listener::remove(as_object* obj) {
    bool removed = false;
    for (int i = 0; i < m_listeners.size(); i++) {
        if (obj != nullptr && m_listeners[i].get_ptr() == obj) {
            // Emptied, not erased, so the loop and the other slots keep their indexes.
            m_listeners[i] = nullptr;
            removed = true;
        }
    }
    return removed;
}

int listener::size() const {
    int n = 0;
    for (int i = 0; i < m_listeners.size(); i++) {
        if (m_listeners[i].get_ptr() != nullptr) n++;
    }
    return n;
}

as_object* listener::operator[](int index) const {
    if (index < 0 || index >= m_listeners.size()) return nullptr;
    // Counts live objects, not slots: with slots A, empty, B, index 1 yields B.
    int n = 0;
    for (int i = 0; i < m_listeners.size(); i++) {
        as_object* obj = m_listeners[i].get_ptr();
        if (obj == nullptr) continue;
        if (n == index) return obj;
        n++;
    }
    return nullptr;
}

as_object* listener::operator[](const tu_stringi& name) const { return (*this)[std::atoi(name.c_str())]; }

void listener::enumerate(as_environment* env) const {
    const int n = size();
    // Pushes the positions that operator[] accepts at this moment.
    for (int i = 0; i < n; i++) env->push(as_value(i));
}

listener::clone_listener listener::snapshot() const {
    clone_listener objects;
    for (int i = 0; i < m_listeners.size(); i++) {
        as_object* obj = m_listeners[i].get_ptr();
        if (obj) objects.push_back(gc_ptr<as_object>(obj));
    }
    return objects;
}

void listener::notify(const event_id& ev) {
    clone_listener objects = snapshot();
    for (int i = 0; i < objects.size(); i++) objects[i]->on_event(ev);
}

void listener::notify(const tu_string& event_name, const fn_call& fn) {
    player* p = fn.get_player();
    if (p == nullptr || p->get_root() == nullptr) return;
    clone_listener objects = snapshot();
    as_environment env(p);
    // Pushed last to first so the first argument ends on top. The arguments are pushed once and
    // serve each listener that has the method.
    for (int i = fn.nargs - 1; i >= 0; i--) env.push(fn.arg(i));
    for (int i = 0; i < objects.size(); i++) {
        as_value method;
        if (objects[i]->get_member(event_name, &method)) {
            call_method(method, &env, as_value(objects[i].get()), fn.nargs, env.get_top_index());
        }
    }
}

void listener::advance(float delta_time) {
    clone_listener objects = snapshot();
    for (int i = 0; i < objects.size(); i++) objects[i]->advance(delta_time);
}

}  // namespace swfplayer
