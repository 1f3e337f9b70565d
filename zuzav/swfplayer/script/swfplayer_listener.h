#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_LISTENER_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_LISTENER_H

// A list of objects that want to hear about something. The list does
// not keep its objects alive; notifications run over a strong snapshot.

#include "base/container.h"
#include "base/ref_counted.h"
#include "base/weak_ptr.h"

namespace swfplayer {

class as_object;
class as_environment;
struct event_id;
struct fn_call;

class listener : public ref_counted {
public:
    enum { max_slots = 1000 };
    // A strong copy of the live slots, in slot order: a notification runs
    // over one, so listeners added, removed or dying meanwhile change
    // nothing in that pass.
    typedef array<gc_ptr<as_object> > clone_listener;

    listener() {}
    ~listener() override {}

    // False when the list is full (1000 slots, none empty) and the
    // object was refused.
    bool add(as_object* obj);
    bool remove(as_object* obj);
    int size() const;
    as_object* operator[](int index) const;
    as_object* operator[](const tu_stringi& name) const;
    void enumerate(as_environment* env) const;
    void notify(const event_id& ev);
    void notify(const tu_string& event_name, const fn_call& fn);
    void advance(float delta_time);
    int slot_count() const { return m_listeners.size(); }

private:
    clone_listener snapshot() const;
    array<tu_weak_ptr<as_object> > m_listeners;
};

}  // namespace swfplayer

#endif
