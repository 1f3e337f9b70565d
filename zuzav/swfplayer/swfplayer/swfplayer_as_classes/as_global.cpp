/*
 * Provides native functions that scripts call through an fn_call, which carries the arguments, the
 * player and an optional result. They keep no state here and write a result only when the caller
 * supplied a place for it. The boolean, number and string constructors have a second role:
 * as_value::is_instance_of compares their addresses to tell what a primitive is an instance of.
 */
#include "swfplayer/swfplayer_as_classes/as_global.h"

#include <cmath>
#include <cstring>

#include "swfplayer/swfplayer_environment.h"
#include "swfplayer/swfplayer_log.h"
#include "swfplayer/swfplayer_object.h"
#include "swfplayer/swfplayer_player.h"

namespace swfplayer {

void as_global_trace(const fn_call& fn) {
    // A call without arguments traces undefined rather than stopping.
    const as_value& val = fn.arg(0);
    log_msg("[trace] %s\n", val.is_undefined() ? "undefined" : val.to_string());
}

void as_global_assetpropflags(const fn_call& fn) {
    // ASSetPropFlags(object, names, set, clear): names is a comma list,
    // an array of names, or null for every member.
    if (fn.nargs < 3) return;
    as_object* obj = fn.arg(0).to_object();
    if (obj == nullptr) return;
    // The mask keeps the three member flags: DONT_ENUM, DONT_DELETE and READ_ONLY.
    const int set_flags = fn.arg(2).to_int() & 7;
    const int clear_flags = fn.nargs > 3 ? (fn.arg(3).to_int() & 7) : 0;
    const as_value& names = fn.arg(1);
    stringi_hash<as_value>& members = obj->members();
    // Names are gathered before a flag changes, so a names object that is obj itself is filtered
    // by its flags as they were.
    array<tu_stringi> targets;
    if (names.is_null() || names.is_undefined()) {
        for (stringi_hash<as_value>::iterator it = members.begin(); it != members.end(); ++it) {
            targets.push_back(it->first);
        }
    } else if (names.is_string()) {
        const tu_string& list = names.to_tu_string();
        const char* p = list.c_str();
        // Splits without trimming: \"a, b\" gives \"a\" and \" b\". A trailing comma adds no name.
        while (*p) {
            const char* comma = std::strchr(p, ',');
            const int len = comma ? static_cast<int>(comma - p) : static_cast<int>(std::strlen(p));
            targets.push_back(tu_string(p, len));
            p += len;
            if (*p == ',') p++;
        }
    } else if (as_object* list = names.to_object()) {
        for (stringi_hash<as_value>::iterator it = list->members().begin(); it != list->members().end(); ++it) {
            // The names are the values of the list's members, not their keys; members hidden by
            // DONT_ENUM are passed over.
            if (it->second.is_enum()) targets.push_back(it->second.to_tu_string());
        }
    }
    for (int i = 0; i < targets.size(); i++) {
        stringi_hash<as_value>::iterator it = members.find(targets[i]);
        if (it == members.end()) continue;
        // Clears first and sets second, so a bit in both masks ends up set: flags 3 with clear 1
        // and set 4 become 6.
        const int flags = (it->second.get_flags() & ~clear_flags) | set_flags;
        it->second.set_flags(flags);
    }
}

void as_global_get_version(const fn_call& fn) {
    if (fn.result) fn.result->set_string(get_swfplayer_version());
}

// Accepted as a call but does nothing and leaves the result untouched.
void as_global_update_after_event(const fn_call&) {}

void as_global_get_param(const fn_call& fn) {
    player* p = fn.get_player();
    if (p && fn.result) *fn.result = p->get_param();
}

void as_global_set_param(const fn_call& fn) {
    player* p = fn.get_player();
    if (p == nullptr || fn.nargs < 1) return;
    // The only parameter acted on; other names, or a missing width or height, are ignored.
    if (fn.arg(0).to_tu_string() == "content_size" && fn.nargs >= 3) {
        p->set_content_size(fn.arg(1).to_float(), fn.arg(2).to_float());
    }
}

void as_global_boolean_ctor(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(fn.nargs > 0 ? fn.arg(0).to_bool() : false);
}

void as_global_number_ctor(const fn_call& fn) {
    // No argument gives 0, whereas an explicit undefined converts to NaN.
    if (fn.result) fn.result->set_double(fn.nargs > 0 ? fn.arg(0).to_number() : 0);
}

void as_global_string_ctor(const fn_call& fn) {
    // No argument gives empty text, whereas an explicit undefined gives \"undefined\".
    if (fn.result) fn.result->set_tu_string(fn.nargs > 0 ? fn.arg(0).to_tu_string() : tu_string());
}

void as_global_isnan(const fn_call& fn) {
    if (fn.result) fn.result->set_bool(std::isnan(fn.arg(0).to_number()));
}

}  // namespace swfplayer
