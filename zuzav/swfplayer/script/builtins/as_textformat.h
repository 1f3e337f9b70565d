#ifndef ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_TEXTFORMAT_H
#define ZUZAV_SWFPLAYER_SCRIPT_BUILTINS_AS_TEXTFORMAT_H

// TextFormat: an ordinary object whose constructor names its positional
// arguments (font, size, color, ...); text fields recognise it by its
// class id and read the members they know.

#include "script/swfplayer_object.h"

namespace swfplayer {

struct fn_call;

enum { AS_TEXTFORMAT = 32 };

// The members the constructor's arguments fill, in argument order.
extern const char* const as_global_textformat_ctor_paramnames[13];

class as_textformat : public as_object {
public:
    enum { class_id = AS_TEXTFORMAT };
    explicit as_textformat(player* p) : as_object(p) {}
    bool is(int class_id) const override { return class_id == AS_TEXTFORMAT || as_object::is(class_id); }
};

// The global "TextFormat". Arguments past the thirteenth name nothing
// and are ignored (logged).
void as_global_textformat_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
