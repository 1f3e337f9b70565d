#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_DATE_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_DATE_H

// Date objects: a calendar time in whole seconds, read and changed field
// by field in local time. Every Date carries its own methods.

#include "base/tu_timer.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

struct fn_call;

class as_date : public as_object {
public:
    enum { class_id = AS_DATE };

    explicit as_date(player* player);
    ~as_date() override {}

    bool is(int class_id) const override { return class_id == AS_DATE || as_object::is(class_id); }

    tu_datetime m_time;
};

// The global Date: a new Date whether or not the script used new.
void as_global_date_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
