#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_TIMER_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_TIMER_H

// Interval and time-out timers. A timer is the identifier setInterval
// returns: the script's hold on it is what keeps it alive, the root's
// listener list only refers to it, and it refers to its function and
// its target weakly.

#include "script/swfplayer_function.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

class as_timer : public as_object {
public:
    enum { class_id = AS_TIMER };

    explicit as_timer(player* player);
    ~as_timer() override;

    bool is(int class_id) const override { return class_id == AS_TIMER || as_object::is(class_id); }
    // Accumulates time and fires at most once per advance.
    void advance(float delta_time) override;
    // The extra arguments are held by the timer, not by members: the
    // collector learns about them here.
    void this_alive() override;
    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) override;

    tu_weak_ptr<as_object> m_target;
    tu_weak_ptr<as_function> m_func;
    float m_period;   // seconds
    float m_elapsed;  // seconds since the last firing
    array<as_value> m_extra_args;
    bool m_once;
};

void as_global_setinterval(const fn_call& fn);
void as_global_settimeout(const fn_call& fn);
void as_global_clearinterval(const fn_call& fn);

}  // namespace swfplayer

#endif
