#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_BROADCASTER_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_BROADCASTER_H

// AsBroadcaster: turns any object into an event source. The object's
// "_listeners" member is an as_listener, a weak listener set with a
// queue, so that a message broadcast while the same list is delivering
// waits for the current one instead of recursing.

#include "base/tu_queue.h"
#include "script/swfplayer_listener.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_listener : public as_object {
public:
    enum { class_id = AS_LISTENER };

    explicit as_listener(player* player);
    ~as_listener() override;

    bool is(int class_id) const override { return class_id == AS_LISTENER || as_object::is(class_id); }
    // "length" is the live count; any other name is a position (read as
    // atoi reads it), null when out of range. The member table is never
    // consulted.
    bool get_member(const tu_stringi& name, as_value* val) override;
    void enumerate(as_environment* env) override;

    bool add(as_object* obj) { return m_listeners.add(obj); }
    bool remove(as_object* obj) { return m_listeners.remove(obj); }
    int size() const { return m_listeners.size(); }
    // Delivers the call's message (argument 0 names it) or, while this
    // list is already delivering, queues it behind the current one.
    void broadcast(const fn_call& fn);

private:
    void deliver(as_environment* env, const tu_string& name, const array<as_value>& args, int first);

    listener m_listeners;
    bool m_delivering;
    tu_queue<array<as_value> > m_pending;
};

as_object* broadcaster_init(player* p);
void as_broadcaster_initialize(const fn_call& fn);

}  // namespace swfplayer

#endif
