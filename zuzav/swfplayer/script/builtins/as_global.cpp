/*
 * Native functions behind the script's global calls, each taking its arguments from fn and writing
 * to fn.result where it has an answer. Two of them pass values to and from the player, and trace
 * only writes to the log. The longest one rewrites the low three flag bits on an object's members,
 * with rules that depend on the movie's version.
 */
#include "script/builtins/as_global.h"

#include "base/swfplayer_log.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_root.h"

namespace swfplayer {

void as_global_trace(const fn_call& fn) {
    // A call without arguments traces undefined rather than stopping.
    const as_value& val = fn.arg(0);
    log_msg("[trace] %s\n", val.is_undefined() ? "undefined" : val.to_string());
}

void as_global_assetpropflags(const fn_call& fn) {
    root* r = fn.get_root();
    // Without a root the version is 0, which follows the rules for later movies.
    const int version = r ? r->get_movie_version() : 0;
    // Version 5 movies call it with exactly three arguments; later ones
    // with three or four. Other calls change nothing.
    if (fn.nargs < 3 || fn.nargs > 4 || (version == 5 && fn.nargs != 3)) {
        log_error("ASSetPropFlags: %d arguments, nothing changed\n", fn.nargs);
        return;
    }
    as_object* obj = fn.arg(0).to_object();
    if (obj == nullptr) {
        log_error("error: assetpropflags for NULL object\n");
        return;
    }
    // A list of names is an object (an array); a text is no list.
    as_object* list = fn.arg(1).to_object();
    int set_flags = fn.arg(2).to_int() & 7;
    // A version 5 call clears all three bits first, so its set flags replace the old ones. Later
    // versions clear nothing unless a fourth argument says so.
    int clear_flags = (fn.nargs == 4 ? fn.arg(3).to_int() : (version == 5 ? 7 : 0)) & 7;
    // With nothing to set or clear, the list is dropped and every member gets DONT_ENUM.
    if (set_flags == 0 && clear_flags == 0) {
        list = nullptr;
        set_flags = as_value::DONT_ENUM;
    }
    stringi_hash<as_value>& members = obj->members();
    if (list == nullptr) {
        for (stringi_hash<as_value>::iterator it = members.begin(); it != members.end(); ++it) {
            // Clearing comes before setting, so a bit in both masks ends up set: flags 7 with
            // clear 4 and set 1 become 3.
            it->second.set_flags((it->second.get_flags() & ~clear_flags) | set_flags);
        }
        return;
    }
    // Names are copied first: the list may be the object itself.
    array<tu_stringi> names;
    for (stringi_hash<as_value>::iterator it = list->members().begin(); it != list->members().end(); ++it) {
        // The names are the list's values, not its keys; values that are not strings are skipped.
        if (it->second.is_string()) names.push_back(it->second.to_tu_string());
    }
    for (int i = 0; i < names.size(); i++) {
        stringi_hash<as_value>::iterator it = members.find(names[i]);
        // A name the object lacks is passed over; no member is created for it.
        if (it == members.end()) continue;
        it->second.set_flags((it->second.get_flags() & ~clear_flags) | set_flags);
    }
}

void as_global_get_version(const fn_call& fn) {
    if (fn.result) fn.result->set_string(get_swfplayer_version());
}

void as_global_update_after_event(const fn_call&) {}

void as_global_get_param(const fn_call& fn) {
    log_msg("get_param start");
    player* p = fn.get_player();
    if (p && fn.result) *fn.result = p->get_param();
}

void as_global_set_param(const fn_call& fn) {
    log_msg("set_param start");
    player* p = fn.get_player();
    // The types are checked, not converted, so a number written as text is refused.
    if (p == nullptr || !fn.arg(0).is_string() || !fn.arg(1).is_number() || !fn.arg(2).is_number()) {
        log_msg("set_param error");
        return;
    }
    const tu_string type = fn.arg(0).to_tu_string();
    const float param1 = fn.arg(1).to_float();
    const float param2 = fn.arg(2).to_float();
    // Any other type changes nothing but is still logged below.
    if (type == "content_size") p->set_content_size(param1, param2);
    log_msg("set_param[type=%s][param1=%f][param2=%f]", type.c_str(), param1, param2);
}

}  // namespace swfplayer
